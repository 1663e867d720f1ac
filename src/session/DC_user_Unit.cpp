// The user's own record: loading, checking, saving and deleting it.
#include "session/DC_user_Unit.h"

#include "core/Images.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/Languages.h"
#include "session/options/Options.h"

namespace {

constexpr int MaxSignatureWidth = 300;

constexpr int AdministratorLevel = 3;

constexpr auto UserFields = std::tuple{
    Field{"Name", &UserRecord::Name, Stored::Trimmed},
    Field{"Father_Name", &UserRecord::Father_Name, Stored::Trimmed},
    Field{"Mother_Name", &UserRecord::Mother_Name, Stored::Trimmed},
    Field{"Mobile", &UserRecord::Mobile, Stored::Trimmed},
    Field{"Phone", &UserRecord::Phone, Stored::Trimmed},
    Field{"Address", &UserRecord::Address, Stored::Trimmed},
    Field{"Host", &UserRecord::Host, Stored::Trimmed},
    Field{"User_Type", &UserRecord::User_Type},
    Field{"Is_Active", &UserRecord::Is_Active},
    Field{"Super_User", &UserRecord::Super_User},
    Field{"per_level", &UserRecord::per_level},
    Field{"user_brid", &UserRecord::user_brid},
    Field{"user_tempid", &UserRecord::user_tempid},
    Field{"autoupdate_template", &UserRecord::autoupdate_template},
    Field{"Permision", &TDc_Permissions::Permision},
};

constexpr auto UserColumns =
    std::tuple_cat(UserFields, std::tuple{
                                   Field{"User_Name", &UserRecord::Login_Name, Stored::Trimmed},
                                   Field{"Password", &UserRecord::Password},
                                   Field{"backup_password", &UserRecord::backup_password},
                               });

constexpr auto UserJsonMembers =
    std::tuple_cat(UserFields, std::tuple{
                                   Field{"UserID", &UserRecord::UserID},
                                   Field{"Login_Name", &UserRecord::Login_Name},
                                   Field{"IsAdmin", &UserRecord::IsAdmin},
                                   Field{"ThereAdvancedPerms", &UserRecord::ThereAdvancedPerms},
                                   Field{"MaxPrivilageId", &UserRecord::MaxPrivilageId},
                               });

// In the order of CardKind.
constexpr Field<TDc_Permissions, IdList> CardLists[] = {
    {"Perm_BranchCard", &TDc_Permissions::Perm_BranchCard}, {"Perm_AccCard", &TDc_Permissions::Perm_AccCard},
    {"Perm_CcCard", &TDc_Permissions::Perm_CcCard},         {"Perm_ClassCard", &TDc_Permissions::Perm_ClassCard},
    {"Perm_StorCard", &TDc_Permissions::Perm_StorCard},
};

// Where a user leaves a trace: table and column.
constexpr std::pair<const char*, const char*> UserReferences[] = {
    {"acc_account", "Acc_UId"},
    {"acc_bonds", "Bn_UserId"},
    {"acc_conformity", "Con_Uid"},
    {"acc_costcenter", "CC_UId"},
    {"bill", "User_ID"},
    {"bill_detail", "User_ID"},
    {"bill_type", "BType_UID"},
    {"client", "User_ID"},
    {"cust_or", "User_ID"},
    {"installment", "Ins_UID"},
    {"installment_details", "Ind_UID"},
    {"material_class", "U_ID"},
    {"or_detail", "User_ID"},
    {"pr_detail", "User_ID"},
    {"pr_offer", "User_ID"},
    {"process", "User_ID"},
    {"process_details", "U_ID"},
    {"section", "User_ID"},
    {"storage", "U_ID"},
    {"taxes", "U_ID"},
    {"tbnotes", "User_ID"},
    {"temp", "User_ID"},
};

}  // namespace

TBC_user::TBC_user(Tu_session& session, bool loadPermissionTypes) : TDc_Permissions(session, loadPermissionTypes) {}

void TBC_user::Clear()
{
    TDc_Permissions::Clear();
    static_cast<UserRecord&>(*this) = {};
    FLoadedPassword.clear();
}

void TBC_user::SetUserInfo(int id)
{
    Tconnection& connection = *FParentSession.Connection;
    Clear();
    DenyAll();
    const TQuery row = connection.Query(Sql("select * from user_permissions where User_Permissions_ID = {}", id));
    if (row.IsEmpty())
        return;

    for (const auto& list : CardLists)
        this->*list.Member = IdList::Parse(row[list.Name].AsString());
    LoadFields(*this, row, UserColumns);
    UserID = id;
    ConfirmPassword = FLoadedPassword = Password;
    user_sign = row["user_sign"].AsBytes();
    IsAdmin = id == AdministratorId;
    if (IsAdmin)
        per_level = AdministratorLevel;

    ThereAdvancedPerms = connection.CheckIfQueryHaveResult(
        R"(select 1 from user_permissions
           where Perm_AccCard != '' or Perm_CcCard != '' or Perm_ClassCard != '' or Perm_StorCard != '' limit 1)");
    MaxPrivilageId = GetMaxPrivilageId();
    UserPermissions.Load_Permission(Permision);
    GetUserTypesPermissions(id);
    if (!Permission_details.Items.empty())
        Permission_details.Load(id);
}

bool TBC_user::CheckData()
{
    const auto anotherUserHas = [this](const Sql& column, const QString& value) {
        return FParentSession.Connection->CheckIfQueryHaveResult(
            Sql("select 1 from user_permissions where {} = {} and User_Permissions_ID <> {}", column, value, UserID));
    };

    if (Name.trimmed().isEmpty())
        FParentSession.Refuse(4004, 4161_tag);
    if (Password.trimmed().isEmpty())
        FParentSession.Refuse(4003, 4162_tag);
    if (Login_Name.trimmed().isEmpty())
        FParentSession.Refuse(4001, 2907_tag);
    if (anotherUserHas("User_Name", Login_Name.trimmed()))
        FParentSession.Refuse(4002, 2899_tag);
    if (Password != ConfirmPassword)
        FParentSession.Refuse(4006, 4163_tag);
    if (Host.isEmpty())
        Host = "%";
    if (FParentSession.Options->UsePasswordTologin && anotherUserHas("Password", PasswordToStore()))
        FParentSession.Refuse(4005, 4163_tag);
    return true;
}

QString TBC_user::PasswordToStore() const
{
    return !FLoadedPassword.isEmpty() && Password == FLoadedPassword ? Password : CorrectPWd(Password);
}

bool TBC_user::SaveData(OPerationMode mode)
{
    const bool isUpdate = mode != MyInsert && UserID != 0;
    Super_User = isUpdate && UserID == AdministratorId;
    if (Super_User) {
        user_tempid = 0;
        autoupdate_template = false;
        GrantAll();
    }
    CheckData();
    Password = ConfirmPassword = PasswordToStore();

    Transaction transaction(*FParentSession.Connection);
    transaction.RestoreOnRollback(UserID);
    WriteRow(isUpdate);
    if (!Permission_details.Items.empty())
        Permission_details.SaveData(UserID);
    if (user_tempid != 0)
        FParentSession.Functions->applytemplatetouser(UserID, user_tempid);
    transaction.Commit();
    FLoadedPassword = Password;

    if (user_tempid != 0)
        SetUserInfo(UserID);
    else
        UserPermissions.Load_Permission(Permision);
    return true;
}

void TBC_user::WriteRow(bool isUpdate)
{
    QList<Sql> columns{AssignFields(*this, UserColumns)};
    for (const auto& list : CardLists)
        columns << Sql("{} = {}", Identifier(list.Name), (this->*list.Member).ToText());
    if (const QImage signature = LoadPictureFromField(user_sign); signature.width() > MaxSignatureWidth)
        user_sign = PictureToJpeg(ShrinkPictureToWidth(signature, MaxSignatureWidth));
    columns << (user_sign.isEmpty() ? Sql("user_sign = null") : Sql("user_sign = {}", user_sign));

    Tconnection& connection = *FParentSession.Connection;
    if (isUpdate)
        connection.Execute(
            Sql("update user_permissions set {} where User_Permissions_ID = {}", Sql::Join(columns), UserID));
    else
        UserID = connection.Insert(Sql("insert into user_permissions set {}", Sql::Join(columns)));
}

bool TBC_user::HasRecords() const
{
    QList<Sql> tests;
    for (const auto& [table, column] : UserReferences)
        tests << Sql("exists (select 1 from {} where {} = {})", Identifier(table), Identifier(column), UserID);
    return FParentSession.Connection->RunSelect(Sql("select {}", AnyOf(tests)), false);
}

bool TBC_user::DeleteRecord()
{
    if (UserID == 0)
        return false;  // the options of user 0 are everybody's
    if (UserID == AdministratorId)
        FParentSession.Refuse(4007, 3561_tag);
    if (HasRecords())
        FParentSession.Refuse(4008, 3389_tag);

    Tconnection& connection = *FParentSession.Connection;
    Transaction transaction(connection);
    Permission_details.DeleteRecords(UserID);
    connection.Execute(Sql("delete from user_permissions where User_Permissions_ID = {}", UserID));
    connection.Execute(Sql("delete from user_options where USER_ID = {}", UserID));
    FParentSession.DeleteUserMenus(UserID);
    transaction.Commit();
    return true;
}

void TBC_user::AddIdToAdvancedPrivilage(CardKind kind, int id, int fatherId)
{
    if (!FParentSession.user->ThereAdvancedPerms)
        return;

    const Identifier list(CardLists[int(kind) - int(CardKind::Branch)].Name);
    const auto extend = [&](const Sql& table, const Sql& ownRow) {
        FParentSession.Connection->Execute(Sql(R"(update {} set {} = concat({}, ',', {})
                                                  where {} != '' and (find_in_set({}, {}) > 0 or {})
                                                    and find_in_set({}, {}) = 0)",
                                               table, list, list, id, list, fatherId, list, ownRow, id, list));
    };
    if (autoupdate_template && user_tempid != 0) {
        extend("user_pertemplate", Sql("template_ID = {}", user_tempid));
        FParentSession.Functions->updateuserTemplate(user_tempid);
    } else {
        extend("user_permissions", Sql("User_Permissions_ID = {}", UserID));
    }
    SetUserInfo(UserID);
}

QString TBC_user::ShownName() const
{
    const QString latin = FParentSession.Connection->RunSelect(
        Sql("select del_EName from delegate where Del_UserId = {} and del_EName <> '' order by del_ID limit 1",
            UserID != 0 ? UserID : -1),
        QString());
    return FParentSession.Name(Name, latin.trimmed());
}

Sql TBC_user::ShownNameColumn(const Tu_session& session, const Sql& userId, const Sql& name)
{
    if (session.LanguagesList->Selected().IsArabicLang())
        return name;
    return Sql(R"(ifnull((select trim(del_EName) from delegate where Del_UserId = {} and trim(del_EName) <> ''
                          order by del_ID limit 1), {}))",
               userId, name);
}

Sql TBC_user::ShownNameColumn(const Tu_session& session, const char* table)
{
    const Identifier user(table);
    return ShownNameColumn(session, Sql("{}.User_Permissions_ID", user), Sql("{}.Name", user));
}

QJsonObject TBC_user::AsMereonJson() const
{
    QJsonObject json = FieldsToJson(*this, UserJsonMembers);
    for (const auto& list : CardLists)
        json[list.Name] = (this->*list.Member).ToText();
    json["UserTypePer"] = QJsonObject{{"UserBillPer", UserTypePer.UserBillPer.ToQuotedText()},
                                      {"UserBondPer", UserTypePer.UserBondPer.ToQuotedText()},
                                      {"UserOrderPer", UserTypePer.UserOrderPer.ToQuotedText()},
                                      {"UserPOsPer", UserTypePer.UserPOsPer.ToQuotedText()},
                                      {"UserPnPer", UserTypePer.UserPnPer.ToQuotedText()}};

    QJsonArray segments;
    for (const permissionRec& segment : UserPermissions.Permissions)
        segments.append(QJsonObject{{"privileges", segment.privileges}, {"ApplicationId", segment.ApplicationId}});
    json["UserPermissions"] = QJsonObject{{"Permissions", segments}};

    QJsonArray details;
    for (const TPermission_detail& item : Permission_details.Items)
        details.append(QJsonObject{{"permission", item.permission},
                                   {"per_type", int(item.per_type)},
                                   {"per_type_det", item.per_type_det},
                                   {"per_type_Name", item.per_type_Name}});
    json["Permission_details"] = details;
    return json;
}
