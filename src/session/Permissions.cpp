#include "session/Permissions.h"

#include "core/QorvanGlobalProcs.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"

namespace {

constexpr int AllPrivilegesLength = 20001;

struct DocumentTable
{
    DocumentKind Kind;
    Sql Table;
    Sql Id;
    Sql Name;
    Sql LatinName;
    IdList userTypesPerRecord::*Allowed;
};

const DocumentTable DocumentTables[] = {
    {DocumentKind::Bill, "bill_type", "BType_ID", "BType_Name", "BType_EName", &userTypesPerRecord::UserBillPer},
    {DocumentKind::Bond, "bond_type", "bn_typeid", "bn_name", "bn_Ename", &userTypesPerRecord::UserBondPer},
    {DocumentKind::PointOfSale, "pos", "pos.id", "POS_Name", "POS_EName", &userTypesPerRecord::UserPOsPer},
    {DocumentKind::Order, "or_type", "Ortype_Id", "Ortype_Name", "Ortype_EName", &userTypesPerRecord::UserOrderPer},
    {DocumentKind::PaperNote, "paper_notetype", "pnt_id", "pnt_name", "pnt_ename", &userTypesPerRecord::UserPnPer},
    {DocumentKind::PaperOperation, "paper_operationtype", "Pnop_id", "Pnop_name", "Pnop_ename", nullptr},
};

// Of two segments of one application the last counts.
template <class Segments>
auto* EffectiveSegment(Segments& segments, int appId)
{
    const auto found = std::find_if(segments.rbegin(), segments.rend(),
                                    [appId](const permissionRec& segment) { return segment.ApplicationId == appId; });
    return found == segments.rend() ? nullptr : &*found;
}

void GrantInTable(Tconnection& connection, const Sql& table, const Sql& key, int privilege, bool justNotExist)
{
    for (const Row& row : connection.Query(Sql("select {}, Permision from {} for update", key, table))) {
        TUserPermissions rights(row[1].AsString());
        if (!EffectiveSegment(rights.Permissions, 0))
            rights.Permissions.emplace(rights.Permissions.begin());
        QString& switches = EffectiveSegment(rights.Permissions, 0)->privileges;
        if (justNotExist && switches.size() >= privilege)
            continue;
        SetSwitch(switches, privilege, true);
        connection.Execute(
            Sql("update {} set Permision = {} where {} = {}", table, rights.Get_Permission(), key, row[0].AsInteger()));
    }
}

}  // namespace

bool IsSwitchOn(const QString& switches, int position)
{
    return position >= 1 && position <= switches.size() && switches[position - 1] == u'1';
}

void SetSwitch(QString& switches, int position, bool on)
{
    if (position < 1)
        throw Exception("Switches are counted from 1");
    switches = switches.leftJustified(position, u'0');
    switches[position - 1] = on ? u'1' : u'0';
}

void TUserPermissions::Load_Permission(const QString& text)
{
    Permissions.clear();
    for (const QString& segment : SplitText(text, ",")) {
        const qsizetype colon = segment.indexOf(u':');
        Permissions.push_back({segment.mid(colon + 1), colon < 0 ? 0 : StrToIntDefEx(segment.left(colon), 0)});
    }
}

QString TUserPermissions::Get_Permission() const
{
    QStringList segments;
    for (const auto& [switches, appId] : Permissions)
        segments << (appId == 0 ? switches : QString("%1:%2").arg(appId).arg(switches));
    return segments.join(u',');
}

bool TUserPermissions::Grants(int privilege, int appId) const
{
    const permissionRec* segment = EffectiveSegment(Permissions, appId);
    return segment && IsSwitchOn(segment->privileges, privilege);
}

QString TUserPermissions::UpdatePrivilageVal(const QString& text, int appId,
                                             const std::vector<PrivilegeChange>& changes)
{
    TUserPermissions rights(text);
    const auto segment = std::ranges::find(rights.Permissions, appId, &permissionRec::ApplicationId);
    if (segment == rights.Permissions.end())
        return text;
    for (const PrivilegeChange& change : changes)
        SetSwitch(segment->privileges, change.Privilege, change.Granted);
    return rights.Get_Permission();
}

void TUserPermissions::UpdateAllUserPerm(Tconnection& connection, int privilege, bool justNotExist)
{
    Transaction transaction(connection);
    GrantInTable(connection, "user_permissions", "User_Permissions_ID", privilege, justNotExist);
    GrantInTable(connection, "user_pertemplate", "template_ID", privilege, justNotExist);
    transaction.Commit();
}

void TPermission_details::LoadTypes()
{
    QList<Sql> selects;
    for (const DocumentTable& table : DocumentTables)
        selects << Sql("select {} as id, {} as name, {} as typeid from {}", table.Id,
                       FSession.NameColumn(table.Name, table.LatinName), table.Kind, table.Table);

    Items.clear();
    for (const Row& row : FSession.Connection->Query(Sql::Join(selects, " union all ") + "order by typeid, id"))
        Items.push_back({.per_type = row["typeid"].As<DocumentKind>(),
                         .per_type_det = row["id"].AsInteger(),
                         .per_type_Name = row["name"].AsString()});
}

void TPermission_details::SetDefalutPermissions()
{
    for (TPermission_detail& item : Items)
        item.permission = TPermission_detail::GetDefaultPerVal();
}

void TPermission_details::Load(int userId)
{
    SetDefalutPermissions();
    for (const Row& row :
         FSession.Connection->Query(Sql("select * from permission_details where user_id = {}", userId)))
        if (auto item = GetItemByType(row["per_type"].As<DocumentKind>(), row["per_type_det"].AsInteger()))
            item->permission = row["permission"].AsString();
}

void TPermission_details::SaveData(int userId)
{
    if (userId == AdministratorId)
        return;
    QList<Sql> rows;
    for (const TPermission_detail& item : Items)
        rows << Sql("({}, {}, {}, {})", userId, item.permission, item.per_type, item.per_type_det);

    Transaction transaction(*FSession.Connection);
    DeleteRecords(userId);
    if (!rows.isEmpty())
        FSession.Connection->Execute(Sql(
            "insert into permission_details (user_id, permission, per_type, per_type_det) values {}", Sql::Join(rows)));
    transaction.Commit();
}

void TPermission_details::DeleteRecords(int userId)
{
    FSession.Connection->Execute(Sql("delete from permission_details where user_id = {}", userId));
}

TPermission_detail* TPermission_details::GetItemByType(DocumentKind kind, int typeId)
{
    const auto found = std::ranges::find_if(
        Items, [&](const TPermission_detail& item) { return item.per_type == kind && item.per_type_det == typeId; });
    return found == Items.end() ? nullptr : &*found;
}

int TPermission_details::GetTypeCount(DocumentKind kind) const
{
    return int(std::ranges::count(Items, kind, &TPermission_detail::per_type));
}

TDc_Permissions::TDc_Permissions(Tu_session& session, bool loadPermissionTypes)
    : Permission_details(session), FParentSession(session)
{
    if (loadPermissionTypes)
        Permission_details.LoadTypes();
}

void TDc_Permissions::Clear()
{
    GrantAll();
}

void TDc_Permissions::GrantAll()
{
    UserPermissions.Load_Permission(Permision.isEmpty() ? QString(AllPrivilegesLength, u'1') : Permision);
    for (permissionRec& segment : UserPermissions.Permissions)
        segment.privileges.fill(u'1');
    Permision = UserPermissions.Get_Permission();
    Perm_BranchCard = Perm_AccCard = Perm_CcCard = Perm_ClassCard = Perm_StorCard = IdList();
    Permission_details.SetDefalutPermissions();
}

void TDc_Permissions::DenyAll()
{
    constexpr int NoCard = -1;
    Permision.clear();
    UserPermissions.Permissions.clear();
    Perm_BranchCard = Perm_AccCard = Perm_CcCard = Perm_ClassCard = Perm_StorCard = IdList{NoCard};
    UserTypePer = {};
}

int TDc_Permissions::GetMaxPrivilageId() const
{
    return FParentSession.Connection->RunSelect("select max(privilege_no) from user_privileges", 0);
}

void TDc_Permissions::GetUserTypesPermissions(int userId)
{
    for (const DocumentTable& table : DocumentTables)
        if (table.Allowed)
            UserTypePer.*table.Allowed =
                FParentSession.Connection->SelectIds(Sql(R"(select {} from {}
                       left join permission_details on per_type_det = {} and per_type = {}
                                                   and permission_details.user_id = {}
                       where permission is null or permission like '1%'
                       order by 1)",
                                                         table.Id, table.Table, table.Id, table.Kind, userId));
}
