// Building the main menu for the logged-in user: the fixed entries, the entries of the company's document types under
// the user's rights, the plug-ins' menus, the clean-up passes and the stored templates.
#include "core/IniOption.h"
#include "dashboard/Menu.h"
#include "dashboard/MenuCatalogue.h"
#include "dashboard/Plugins.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Languages.h"
#include "session/Permissions.h"
#include "session/options/Options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// A company of this feature has no documents of its own in the menu.
constexpr int ReportsOnlyFeature = 48;
constexpr int NamedGroupBase = 1000000;
constexpr int OnlineUsersPrivilege = 516;

// The conditions under which fixed entries are made, by their number in the catalogue.
enum MenuCondition
{
    BranchCard = 1,
    Sync,
    PosTransfer,
    SelectQuestions,
    BondTypeCard,
    PaperNoteCards,
    CustomPaymentCard,
    BillTypeCard,
    OwnDocuments,
    DeleteExpiredReferences,
    PosCard,
    CentralCash,
    PosSync,
    PosPosting,
    RestaurantPrinters,
    Consumption,
    DeviceFollowUp,
    Insurance,
    OptionsCard,
    Backup,
    UpdatePassword,
    OnlineUsers,
    VatStatement,
    PaymentKinds,
    Statement,
    ProgramUpdate,
};

int ImageOfLanguage(const QString& code)
{
    static const QHash<QString, int> images{{"ar", 139}, {"en", 140}, {"de", 156}, {"fr", 157}, {"tr", 158}};
    return images.value(code.left(2).toLower(), -1);
}

}  // namespace

class TDC_MenuItems::Builder
{
public:
    Builder(TDC_MenuItems& menu, const MenuBuild& how) : FMenu(menu), FSession(menu.FSession), FHow(how) {}

    void Run()
    {
        FMenu.Clear();
        std::vector<TDC_Menu*> parents;
        int skippedBelow = -1;
        TDC_Menu* customReports = nullptr;
        for (const FixedMenuEntry& entry : FixedMenuEntries()) {
            if (skippedBelow >= 0 && entry.Depth > skippedBelow)
                continue;
            skippedBelow = -1;
            parents.resize(std::size_t(entry.Depth));
            TDC_Menu* parent = entry.Depth > 0 ? parents.back() : nullptr;
            if (entry.Condition != 0 && !Holds(entry.Condition)) {
                if (entry.Place == MenuPlace::Entry)
                    skippedBelow = entry.Depth;
                continue;
            }
            switch (entry.Place) {
            case MenuPlace::Entry: {
                TDC_Menu* made = AddFixed(parent, entry);
                if (entry.Depth == 0)
                    FTopGroup = made;
                if (QLatin1StringView(entry.Name) == QLatin1StringView("N_CustRep"))
                    customReports = made;
                parents.push_back(made);
                break;
            }
            case MenuPlace::Separator:
                // A separator goes to the section at the top, but for the one among the custom reports.
                AddMenuSeparator(parent && parent == customReports ? parent : nullptr);
                break;
            default:
                AddGenerated(entry.Place, parent);
            }
        }
    }

private:
    struct Item
    {
        TDC_Menu* Parent = nullptr;
        int MenuId = 0;
        int FormId = 0;
        QString Name;
        int Tag = 0;
        QString Caption;
        bool IsMainMenu = false;
        int GroupIndex = 0;
        int IntParam = 0;
        QString StrParam;
        QString ShortCut;
        bool ShowOnWeb = false;
        int ImageIndex = -1;
    };

    TDC_Menu* AddMenuItem(const Item& item)
    {
        QString caption = !item.Caption.isEmpty() ? item.Caption
                          : item.Tag != 0         ? FSession.LanguagesList->TranslateLang(item.Tag)
                                                  : QString("-");
        if (!FHow.AddSeparators && caption == "-")
            return nullptr;
        if (!FHow.AddShortCuts)
            caption.remove(u'&');
        QString shortCut = item.ShortCut;
        for (const TMenusShortCuts& record : FSession.Options->MenusShortCuts) {
            if (record.MenuName == item.Name && !record.ShortCutText.isEmpty()) {
                shortCut = record.ShortCutText;
                break;
            }
        }
        auto made = std::make_unique<TDC_Menu>(FSession, MenuEntry{.OriginCaption = caption,
                                                                   .Caption = caption,
                                                                   .ImageIndex = item.ImageIndex,
                                                                   .GroupIndex = item.GroupIndex,
                                                                   .IsMainMenu = item.IsMainMenu,
                                                                   .Name = item.Name,
                                                                   .IntParam = item.IntParam,
                                                                   .StrParam = item.StrParam,
                                                                   .ShortCut = shortCut,
                                                                   .ShowOnWeb = item.ShowOnWeb,
                                                                   .MenuId = item.MenuId,
                                                                   .FormId = item.FormId});
        return &(item.Parent ? item.Parent->Items : FMenu).Add(std::move(made));
    }

    // Counted also when it is not made, so that the names follow the order of the calls.
    void AddMenuSeparator(TDC_Menu* parent)
    {
        ++FSeparators;
        AddMenuItem({.Parent = parent ? parent : FTopGroup, .Name = "NSeparator_" + QString::number(FSeparators)});
    }

    TDC_Menu* AddFixed(TDC_Menu* parent, const FixedMenuEntry& entry)
    {
        Item item{.Parent = parent,
                  .MenuId = entry.MenuId,
                  .FormId = entry.FormId,
                  .Name = entry.Name,
                  .Tag = entry.Tag,
                  .IsMainMenu = entry.IsMainMenu,
                  .ShortCut = entry.ShortCut,
                  .ShowOnWeb = entry.ShowOnWeb};
        if (entry.Tag == -1)
            item.Caption = OptionCaption(item.Name);
        if (item.Name == "N_CustomExternal_Tools")
            item.MenuId = 67002 + FExternalToolRows;
        return AddMenuItem(item);
    }

    QString OptionCaption(const QString& name) const
    {
        const TBC_Options& options = *FSession.Options;
        if (name == "N_Employed")
            return options.EmployeementName;
        if (name == "N_mot")
            return options.MotagaraName;
        if (name == "N_wings")
            return options.WingAndLostName;
        if (name == "N_balancesheet")
            return options.BalanceSheetName;
        return {};
    }

    // The first child of the same caption or group name, else a new group.
    TDC_Menu* AddGroupMenuItem(TDC_Menu* parent, int menuIdBase, int formId, const QString& menuName,
                               const QString& groupName)
    {
        TDC_MenuItems& siblings = parent ? parent->Items : FMenu;
        for (int index = 0; index < siblings.Count(); ++index) {
            TDC_Menu& sibling = siblings.Get(index);
            if (sibling.Caption.trimmed() == menuName.trimmed() || sibling.Name == groupName)
                return &sibling;
        }
        return AddMenuItem({.Parent = parent,
                            .MenuId = NamedGroupBase + menuIdBase,
                            .FormId = formId,
                            .Name = groupName,
                            .Tag = -1,
                            .Caption = menuName,
                            .IsMainMenu = true});
    }

    bool Holds(int condition) const
    {
        const TBC_Options& options = *FSession.Options;
        const bool admin = FSession.user->IsAdmin;
        switch (condition) {
        case BranchCard:
            return !options.LockBranchDefCard;
        case Sync:
            return admin && FSession.Branch->br_id == 0;
        case PosTransfer:
            return !FSession.Ptp->PtpEnabled;
        case SelectQuestions:
            return options.Res_EnableSelectQuest;
        case BondTypeCard:
            return !options.LockBondDefCard;
        case PaperNoteCards:
            return !options.LockPnDefCard;
        case CustomPaymentCard:
            return !options.LockCustomBondDefCard;
        case BillTypeCard:
            return !options.LockBillDefCard;
        case OwnDocuments:
            return FSession.FeatureId() != ReportsOnlyFeature;
        case DeleteExpiredReferences:
            return options.DelExpireRef;
        case PosCard:
            return !options.LockPosDefCard;
        case CentralCash:
            return options.CentralCash;
        case PosSync:
            return FSession.IsLocalServer() && FSession.FeatureId() != ReportsOnlyFeature;
        case PosPosting:
            return !options.AutoPostPosBills;
        case RestaurantPrinters:
            return admin && FSession.IsLocalServer();
        case Consumption:
            return !options.Res_AutoConsumption;
        case DeviceFollowUp:
            return !options.Pocket_GpsUser.isEmpty() && !options.Pocket_GpsPwd.isEmpty();
        case Insurance:
            return options.EnableInsurance;
        case OptionsCard:
            return !options.LockOptionsDefCard;
        case Backup:
            return !FSession.company->comp_RepDb;
        case UpdatePassword:
            return admin;
        case OnlineUsers:
            return admin || FSession.user->Check_privileges(OnlineUsersPrivilege);
        case VatStatement:
            return options.EnableVat;
        case PaymentKinds:
            return !options.LockPaymentsDefCard;
        case Statement:
            return true;  // the operating system's version that the entry asks for is always there
        case ProgramUpdate:
            return FSession.ini_option->ThereUpdate();
        }
        return true;
    }

    bool MayOpen(DocumentKind kind, int typeId) const
    {
        return FSession.user->Check_user_privileges_spec(kind, typeId, 1);
    }

    void AddGenerated(MenuPlace place, TDC_Menu* parent)
    {
        const bool ownDocuments = FSession.FeatureId() != ReportsOnlyFeature;
        switch (place) {
        case MenuPlace::BondTypes:
            if (ownDocuments)
                AddBondTypes(parent);
            break;
        case MenuPlace::PaperNoteTypes:
            if (ownDocuments)
                AddPaperNoteTypes(parent);
            break;
        case MenuPlace::CustomPayments:
            if (ownDocuments)
                AddCustomPayments(parent);
            break;
        case MenuPlace::BillTypes:
            if (ownDocuments)
                AddBillTypes(parent);
            break;
        case MenuPlace::PointsOfSale:
            if (ownDocuments)
                AddPointsOfSale(parent);
            break;
        case MenuPlace::OrderTypes:
            if (ownDocuments)
                AddOrderTypes(parent);
            break;
        case MenuPlace::CustomReports:
            AddCustomReports(parent);
            break;
        case MenuPlace::Languages:
            AddLanguages(parent);
            break;
        case MenuPlace::ExternalTools:
            AddExternalTools(parent);
            break;
        case MenuPlace::Plugins:
            AddPlugins();
            break;
        default:
            break;
        }
    }

    // The name of the interface's language.
    // A type with a menu name goes into the group of that name, which `groupParent` holds.
    TDC_Menu* PlaceOf(TDC_Menu* parent, TDC_Menu* groupParent, const Row& row, const char* menuColumn, int base,
                      int formId, const QString& groupPrefix)
    {
        const QString menuName = row[menuColumn].AsString();
        if (menuName.isEmpty())
            return parent;
        const int group = row["groupid"].AsInteger();
        return AddGroupMenuItem(groupParent, base + group, formId, menuName, groupPrefix + QString::number(group));
    }

    // Inside a named group an entry has tag 0 rather than -1; the caption is given either way.
    void AddTypeEntry(TDC_Menu* parent, bool grouped, int id, int base, int formId, const QString& name,
                      const QString& caption, bool web = false)
    {
        AddMenuItem({.Parent = parent,
                     .MenuId = base + id,
                     .FormId = formId,
                     .Name = name + QString::number(id),
                     .Tag = grouped ? 0 : -1,
                     .Caption = caption,
                     .IntParam = id,
                     .ShowOnWeb = web});
    }

    // The entries that the company's types, points of sale, reports and tools give, all in one statement, each kind
    // in its own order.
    enum GeneratedKind : int
    {
        BondTypes = 1,
        PaperNoteTypes,
        CustomPayments,
        BillTypes,
        PointsOfSale,
        OrderTypes,
        CustomReports,
        ExternalTools,
    };

    Sql GeneratedSql() const
    {
        const auto name = [&](const Sql& arabic, const Sql& latin) { return FSession.NameColumn(arabic, latin); };
        QList<Sql> kinds;
        if (FSession.FeatureId() != ReportsOnlyFeature) {
            kinds << Sql(R"(select {} as kind, bn_typeid as id, {} as name, {} as menu,
                                   (select min(bn_typeid) from bond_type b where b.menuName = bond_type.menuName) as groupid,
                                   '' as flag, bondType_order as sort1, bn_typeid as sort2
                            from bond_type where bn_typeid != -1 {})",
                         BondTypes, name(Sql("bn_name"), Sql("bn_Ename")), name(Sql("MenuName"), Sql("MenueName")),
                         FSession.Functions->AddBranshBn());
            kinds << Sql(R"(select {}, pnt_id, {}, {},
                                   (select min(pnt_id) from paper_notetype b where b.pnt_menu = paper_notetype.pnt_menu),
                                   '', pnt_id, 0
                            from paper_notetype where pnt_id != -1 {})",
                         PaperNoteTypes, name(Sql("pnt_name"), Sql("pnt_ename")),
                         name(Sql("pnt_menu"), Sql("pnt_emenu")),
                         FSession.Functions->AddBranshPn("paper_notetype.pnt_id", true));
            kinds << Sql(R"(select {}, cp_id, {}, '', 0, '', cp_id, 0
                            from tbl_custom_payments where cp_id != -1 and pre_level <= {} {})",
                         CustomPayments, name(Sql("cp_arname"), Sql("cp_enname")), FSession.user->per_level,
                         FSession.Branch->addbranshConditionToSql("tbl_custom_payments.branch_id",
                                                                  "or tbl_custom_payments.branch_id = 0"));
            kinds << Sql(R"(select {}, BType_id, {}, {},
                                   (select min(btype_id) from bill_type b where b.menuName = bill_type.menuName),
                                   btype_usestockres, BType_order, BType_id
                            from bill_type where BType_Part_ID = 0 {})",
                         BillTypes, name(Sql("BType_Name"), Sql("BType_EName")),
                         name(Sql("MenuName"), Sql("MenueName")), FSession.Functions->AddBranshBill());
            Sql pointsOfSale(R"(select {}, id, {}, '', 0, '', id, 0 from pos where id != -1)", PointsOfSale,
                             name(Sql("POS_Name"), Sql("POS_EName")));
            if (FSession.Options->Cur_Pospos != 0)
                pointsOfSale += Sql(" and id = {}", FSession.Options->Cur_Pospos);
            kinds << pointsOfSale + FSession.Functions->AddBranshPos(true);
            kinds << Sql(R"(select {}, Ortype_Id, {}, '', 0, '', Ortype_Id, 0 from or_type where Ortype_Id != -1 {})",
                         OrderTypes, name(Sql("Ortype_Name"), Sql("Ortype_EName")),
                         FSession.Functions->AddBranshOrder(true));
        }
        kinds << Sql(R"(select {}, rep_id, {}, MenuName,
                               (select min(rep_id) from cust_reports b where b.menuName = cust_reports.menuName),
                               '', rep_id, 0
                        from cust_reports where rep_id != -1)",
                     CustomReports, name(Sql("rep_name"), Sql("rep_ename")));
        kinds << Sql("select {}, id, app_name, app_path, 0, '', id_sort, id from tools_external", ExternalTools);
        return Sql("({})", Sql::Join(kinds, Sql(") union all ("))) + Sql("order by kind, sort1, sort2");
    }

    // The rows of one kind, read on the first call.
    QList<Row> Generated(GeneratedKind kind)
    {
        if (!FGenerated) {
            FGenerated = FSession.Connection->Query(GeneratedSql());
            for (int position = 0; position < FGenerated->RecordCount(); ++position)
                FGeneratedRows[FGenerated->RowAt(position)["kind"].AsInteger()].append(position);
        }
        QList<Row> rows;
        for (const int position : FGeneratedRows.value(kind))
            rows.append(FGenerated->RowAt(position));
        return rows;
    }

    void AddBondTypes(TDC_Menu* parent)
    {
        for (const Row& row : Generated(BondTypes)) {
            const int id = row["id"].AsInteger();
            if (!MayOpen(DocumentKind::Bond, id))
                continue;
            TDC_Menu* place = PlaceOf(parent, parent, row, "menu", 35000, 35, "DynamicBn_Group_");
            AddTypeEntry(place, place != parent, id, 35000, 35, "DynamicBn_", row["name"].AsString());
        }
    }

    void AddPaperNoteTypes(TDC_Menu* parent)
    {
        for (const Row& row : Generated(PaperNoteTypes)) {
            const int id = row["id"].AsInteger();
            if (!MayOpen(DocumentKind::PaperNote, id))
                continue;
            FMenu.FHavePaperNotes = true;
            TDC_Menu* place = PlaceOf(parent, parent, row, "menu", 642000, 642, "Dynamicpayper_Group_");
            AddTypeEntry(place, place != parent, id, 642000, 642, "Dynamicpayper_", row["name"].AsString());
        }
    }

    void AddCustomPayments(TDC_Menu* parent)
    {
        for (const Row& row : Generated(CustomPayments))
            AddTypeEntry(parent, false, row["id"].AsInteger(), 637000, 637, "DynamicCustpayment_",
                         row["name"].AsString());
    }

    void AddBillTypes(TDC_Menu* parent)
    {
        TBC_Options& options = *FSession.Options;
        options.CheckUseContinousInvCost();
        options.UseResSotck = false;
        // The named groups follow N_Bills in N_Bill, the section at the top.
        TDC_Menu* bills = FTopGroup;
        for (const Row& row : Generated(BillTypes)) {
            if (row["flag"].AsString() == "Y")
                options.UseResSotck = true;
            const int id = row["id"].AsInteger();
            if (!MayOpen(DocumentKind::Bill, id))
                continue;
            FMenu.FHaveBills = true;
            TDC_Menu* place = PlaceOf(parent, bills ? bills : parent, row, "menu", 39000, 39, "DynamicBill_Group_");
            AddTypeEntry(place, place != parent, id, 39000, 39, "DynamicBill_", row["name"].AsString());
        }
    }

    void AddPointsOfSale(TDC_Menu* parent)
    {
        for (const Row& row : Generated(PointsOfSale)) {
            const int id = row["id"].AsInteger();
            if (MayOpen(DocumentKind::PointOfSale, id))
                AddTypeEntry(parent, false, id, 197000, 197, "DynamicPos_", row["name"].AsString());
        }
    }

    void AddOrderTypes(TDC_Menu* parent)
    {
        for (const Row& row : Generated(OrderTypes)) {
            const int id = row["id"].AsInteger();
            if (MayOpen(DocumentKind::Order, id))
                AddTypeEntry(parent, false, id, 53000, 53, "DynamicOrder_", row["name"].AsString());
        }
    }

    void AddCustomReports(TDC_Menu* parent)
    {
        // The named groups follow N_CustRep in N_Report.
        for (const Row& row : Generated(CustomReports)) {
            TDC_Menu* place = PlaceOf(parent, FTopGroup, row, "menu", 497000, 497, "DynamicCustRep_Group_");
            AddTypeEntry(place, place != parent, row["id"].AsInteger(), 497000, 497, "DynamicCustRep_",
                         row["name"].AsString(), true);
        }
    }

    void AddLanguages(TDC_Menu* parent)
    {
        const TBC_LanguagesList& languages = *FSession.LanguagesList;
        for (int position = 0; position < languages.Count(); ++position) {
            const TBC_Languages& language = languages.GetItem(position);
            AddMenuItem({.Parent = parent,
                         .MenuId = 66001 + position,
                         .FormId = 66,
                         .Name = "Lang_" + QString::number(language.lang_id),
                         .Caption = language.lang_name,
                         .GroupIndex = 2,
                         .IntParam = language.lang_id,
                         .ImageIndex = ImageOfLanguage(language.lang_Code)});
        }
    }

    // A path without a folder lies beside the program.
    static bool ExternalToolExists(const QString& path)
    {
        const bool bare = !path.contains(u'\\') && !path.contains(u'/');
        return QFileInfo::exists(bare ? QDir(QCoreApplication::applicationDirPath()).filePath(path) : path);
    }

    void AddExternalTools(TDC_Menu* parent)
    {
        const QList<Row> tools = Generated(ExternalTools);
        FExternalToolRows = int(tools.size());
        for (int position = 0; position < tools.size(); ++position) {
            const Row& row = tools[position];
            if (!ExternalToolExists(row["menu"].AsString()))
                continue;
            const int id = row["id"].AsInteger();
            AddMenuItem({.Parent = parent,
                         .MenuId = 67001 + position,
                         .FormId = 67,
                         .Name = "ExtrnalTools_" + QString::number(id),
                         .Caption = row["name"].AsString(),
                         .IntParam = id});
        }
    }

    void CopyMenuTree(TDC_Menu* parent, const TDC_Menu& source)
    {
        TDC_Menu* copy = AddMenuItem({.Parent = parent,
                                      .MenuId = source.MenuId,
                                      .FormId = source.FormId,
                                      .Name = source.Name,
                                      .Caption = source.Caption,
                                      .IntParam = source.IntParam,
                                      .StrParam = source.StrParam});
        if (!copy)
            return;
        for (int index = 0; index < source.Items.Count(); ++index)
            CopyMenuTree(copy, source.Items.Get(index));
    }

    void AddPlugins()
    {
        if (!FSession.PluginManager)
            return;
        const TDC_MenuItems& menus = FSession.PluginManager->DLLMenu;
        for (int index = 0; index < menus.Count(); ++index)
            CopyMenuTree(nullptr, menus.Get(index));
    }

    TDC_MenuItems& FMenu;
    Tu_session& FSession;
    const MenuBuild& FHow;
    TDC_Menu* FTopGroup = nullptr;
    int FSeparators = 0;
    int FExternalToolRows = 0;
    std::optional<TQuery> FGenerated;
    QHash<int, QList<int>> FGeneratedRows;  // positions in FGenerated by kind
};

void TDC_MenuItems::BuildMenus(const MenuBuild& how)
{
    Builder(*this, how).Run();
    if (how.ClearNonWeb)
        KeepWebItems();
    if (how.ClearSingelFather)
        LiftSingleFather();
    CleanSeparatorsAndEmptyGroups();
    if (how.LoadCompanmyTempate)
        AssginMenuTemplates(how.ClearNonWeb ? MenuOrigin::CompanyWeb : MenuOrigin::Company, 0,
                            how.ShowUnVisibleItem && !how.LoadUserTemplate);
    if (how.LoadUserTemplate)
        AssginMenuTemplates(how.ClearNonWeb ? MenuOrigin::UserWeb : MenuOrigin::User,
                            how.TemplateOfUserId != 0 ? how.TemplateOfUserId : FSession.user->UserID,
                            how.ShowUnVisibleItem);
}

// Separators go too; what carries children or is offered on the web stays.
void TDC_MenuItems::KeepWebOnly()
{
    for (int index = Count() - 1; index >= 0; --index) {
        TDC_Menu& item = Get(index);
        if (item.Items.Count() > 0 || item.ShowOnWeb)
            item.Items.KeepWebOnly();
        else
            Delete(&item);
    }
}

void TDC_MenuItems::KeepWebItems()
{
    KeepWebOnly();
    LiftSingleFather();
    CleanSeparatorsAndEmptyGroups();
}

// A list that holds a single entry with children gets those children, each with its own subtree, in its place.
void TDC_MenuItems::LiftSingleFather()
{
    for (bool lifted = true; lifted;)
        lifted = LiftOnce();
}

bool TDC_MenuItems::LiftOnce()
{
    if (Count() == 1 && Get(0).Items.Count() > 0) {
        TDC_Menu& single = Get(0);
        for (auto& child : single.Items.FList)
            FList.push_back(std::move(child));
        single.Items.FList.clear();
        Delete(&single);
        return true;
    }
    for (int index = Count() - 1; index >= 0; --index)
        if (Get(index).Items.LiftOnce())
            return true;
    return false;
}

void TDC_MenuItems::CleanSeparatorsAndEmptyGroups()
{
    CleanSeparators();
    CleanEmptyGroups();
}

void TDC_MenuItems::CleanSeparators()
{
    if (Count() > 0 && Get(0).Caption == "-")
        Delete(&Get(0));
    for (int index = Count() - 1; index >= 0; --index) {
        if (index >= Count())
            continue;
        TDC_Menu& item = Get(index);
        item.Items.CleanSeparators();
        if (item.Caption == "-" && index + 1 < Count() && Get(index + 1).Caption == "-")
            Delete(&item);
    }
    if (Count() > 0 && Get(Count() - 1).Caption == "-")
        Delete(&Get(Count() - 1));
}

void TDC_MenuItems::CleanEmptyGroups()
{
    for (int index = Count() - 1; index >= 0; --index) {
        TDC_Menu& item = Get(index);
        item.Items.CleanEmptyGroups();
        if (item.Items.Count() == 0 && item.IsMainMenu)
            Delete(&item);
    }
}
