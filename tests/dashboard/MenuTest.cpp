#include "dashboard/Menu.h"
#include "dashboard/MenuCatalogue.h"
#include "dashboard/Plugins.h"
#include "session/DC_user_Unit.h"
#include "session/Languages.h"
#include "session/Permissions.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"

#include <QCoreApplication>

namespace {

class Menu : public SessionTest
{
protected:
    // Storage
    //   Materials (the first of the two with id 165009)
    //   Updates (165009 as well)
    // Languages
    //   "-"
    Menu()
    {
        TDC_Menu& storage = Add(menu, {.Caption = "&Storage", .IsMainMenu = true, .Name = "N_Storage", .MenuId = 11});
        Add(storage.Items, {.Caption = "&Materials", .Name = "N_27", .MenuId = 165009, .FormId = 27});
        Add(storage.Items, {.Caption = "Updates", .Name = "N_Updateprogram", .MenuId = 165009});
        TDC_Menu& languages = Add(menu, {.Caption = "Languages", .IsMainMenu = true, .Name = "N_Languages"});
        Add(languages.Items, {.Caption = "-", .Name = "NSeparator_1"});
    }

    TDC_Menu& Add(TDC_MenuItems& list, const MenuEntry& entry)
    {
        return list.Add(std::make_unique<TDC_Menu>(session, entry));
    }

    TBC_MenuItems& menu = *session.Menu;
};

TEST_F(Menu, LookupsWalkTheTreeDepthFirst)
{
    EXPECT_EQ(menu.ItemById(165009)->Name, "N_27");
    EXPECT_EQ(menu.ItemByName("n_storage"), &menu.Get(0));
    EXPECT_EQ(menu.ItemByName("N_UPDATEPROGRAM")->Caption, "Updates");
    EXPECT_EQ(menu.ItemById(4711), nullptr);
    EXPECT_EQ(menu.ItemCaption(4711), "");
    EXPECT_EQ(menu.ItemCaption(165009), "&Materials");
    EXPECT_EQ(menu.ItemById(165009)->GetCaption(), "Materials");
    EXPECT_THROW(menu.Get(2), Exception);
}

TEST_F(Menu, DeleteTakesOnlyAnEntryOfItsOwnList)
{
    TDC_Menu* materials = menu.ItemById(165009);
    menu.Delete(materials);
    EXPECT_EQ(menu.ItemById(165009), materials);

    menu.Get(0).Items.Delete(materials);
    EXPECT_EQ(menu.ItemById(165009)->Name, "N_Updateprogram");
    EXPECT_EQ(menu.Get(0).Items.Count(), 1);
}

TEST_F(Menu, AssignCopiesTheWholeTreeAndForgetsTheHistory)
{
    menu.HistoryList.push_back(menu.ItemById(165009));
    TBC_MenuItems copy(session);
    copy.Assign(menu);
    copy.ItemById(165009)->Caption = "Changed";
    EXPECT_EQ(menu.ItemCaption(165009), "&Materials");
    EXPECT_EQ(copy.Get(1).Items.Get(0).Caption, "-");

    // A part of the tree may be made the whole of it.
    menu.Assign(menu.Get(0).Items);
    EXPECT_EQ(menu.Count(), 2);
    EXPECT_EQ(menu.Get(0).Name, "N_27");
    EXPECT_TRUE(menu.HistoryList.empty());
}

TEST_F(Menu, ADeletedUserLeavesNoTemplateBehind)
{
    TBC_user user(session, true);
    user.SetUserInfo(company.AddUser());
    for (const MenuOrigin origin : {MenuOrigin::Company, MenuOrigin::User, MenuOrigin::UserWeb})
        Db.Execute(Sql("insert into custom_menu set cm_Origin = {}, cm_Originid = {}, cm_menuid = 11", origin,
                       origin == MenuOrigin::Company ? 0 : user.UserID));

    user.DeleteRecord();
    EXPECT_EQ(Db.SelectIds("select cm_Origin from custom_menu"), IdList{int(MenuOrigin::Company)});
    menu.DeleteCustomMenu(MenuOrigin::Company, 0);
    EXPECT_EQ(company.Count("custom_menu"), 0);
}

class BuiltMenu : public SessionTest
{
protected:
    TBC_MenuItems& Build(const MenuBuild& how = {})
    {
        session.Menu->BuildMenus(how);
        return *session.Menu;
    }

    static QStringList Names(const TDC_MenuItems& list)
    {
        QStringList names;
        for (int index = 0; index < list.Count(); ++index)
            names << list.Get(index).Name;
        return names;
    }

    // Every entry of the tree, each as "parent/name", in order.
    static QStringList Paths(const TDC_MenuItems& list, const QString& parent = {})
    {
        QStringList paths;
        for (int index = 0; index < list.Count(); ++index) {
            const TDC_Menu& item = list.Get(index);
            const QString path = parent + u'/' + item.Name + u'=' + item.Caption + (item.Visible ? "" : " hidden");
            paths << path << Paths(item.Items, path);
        }
        return paths;
    }

    static void ExpectClean(const TDC_MenuItems& list)
    {
        for (int index = 0; index < list.Count(); ++index) {
            const TDC_Menu& item = list.Get(index);
            SCOPED_TRACE(item.Name.toStdString());
            // A list that began with two separators keeps the second.
            if (item.Caption == "-") {
                EXPECT_NE(index, list.Count() - 1);
                EXPECT_NE(list.Get(index + 1).Caption, "-");
            }
            EXPECT_FALSE(item.IsMainMenu && item.Items.Count() == 0) << "an empty group";
            ExpectClean(item.Items);
        }
    }
};

TEST_F(BuiltMenu, EveryCaptionOfTheCatalogueHasItsTextInBothLanguages)
{
    for (const int language : {0, 1}) {
        session.LanguagesList->SelectedLangIndex = language;
        for (const FixedMenuEntry& entry : FixedMenuEntries())
            if (entry.Tag > 0) {
                EXPECT_FALSE(session.LanguagesList->TranslateLang(entry.Tag).trimmed().isEmpty())
                    << entry.Name << " " << entry.Tag;
            }
    }
}

TEST_F(BuiltMenu, TheAdministratorGetsTheEntriesWhoseConditionsHold)
{
    const int named = company.AddBillType({.Name = "Van sale", .Set = "MenuName = 'Vans'"});
    const int second = company.AddBillType({.Name = "Van return", .Set = "MenuName = 'Vans'"});
    const int plain = company.AddBillType({.Name = "Plain", .Set = "MenuName = ''"});
    LoginAsAdmin();  // a login reads the types that the user may open
    TBC_MenuItems& menu = Build();

    EXPECT_EQ(Names(menu).first(), "N_31");
    EXPECT_NE(menu.ItemByName("N_Sync"), nullptr);
    EXPECT_NE(menu.ItemByName("N_ChangeUpdatePwd"), nullptr);
    EXPECT_EQ(menu.ItemByName("N_Insur"), nullptr) << "insurance is off";
    EXPECT_EQ(menu.ItemById(165009)->Name, "N_27");
    EXPECT_EQ(menu.ItemByName("N_AccCard")->ShortCut, "Ctrl+T");
    EXPECT_EQ(menu.Get(0).Items.Get(1).Name, "NSeparator_1");
    // A bill type without a menu name goes into N_Bills; two that share one make one group after it.
    TDC_Menu& bills = *menu.ItemByName("N_Bill");
    EXPECT_EQ(bills.Items.Get(0).Name, "N_Bills");
    EXPECT_EQ(Names(bills.Items.Get(0).Items), QStringList{"DynamicBill_" + QString::number(plain)});
    EXPECT_NE(menu.ItemById(39000 + Template::SalesBill), nullptr);
    EXPECT_TRUE(bills.Items.Get(1).Name.startsWith("DynamicBill_Group_")) << "the groups follow N_Bills";
    const TDC_Menu* vans = nullptr;
    for (int index = 0; index < bills.Items.Count(); ++index)
        if (bills.Items.Get(index).Caption == "Vans")
            vans = &bills.Items.Get(index);
    ASSERT_NE(vans, nullptr);
    EXPECT_EQ(vans->MenuId, 1000000 + 39000 + named);
    EXPECT_EQ(Names(vans->Items),
              (QStringList{"DynamicBill_" + QString::number(named), "DynamicBill_" + QString::number(second)}));
    EXPECT_TRUE(menu.HaveBills());
    ExpectClean(menu);

    session.Options->EnableInsurance = true;
    EXPECT_EQ(Names(Build().ItemByName("N_Insur")->Items), (QStringList{"N_Insurance", "N_InsurStatment"}));
}

// The generated entries come in one statement, yet each kind keeps its own order: bill types by their order field.
TEST_F(BuiltMenu, GeneratedEntriesKeepTheOrderOfTheirKind)
{
    const int last = company.AddBillType({.Name = "Last", .Set = "MenuName = 'Ordered', BType_order = 90"});
    const int first = company.AddBillType({.Name = "First", .Set = "MenuName = 'Ordered', BType_order = 10"});
    LoginAsAdmin();
    TBC_MenuItems& menu = Build();
    const TDC_Menu* ordered = nullptr;
    const TDC_Menu& bills = *menu.ItemByName("N_Bill");
    for (int index = 0; index < bills.Items.Count(); ++index)
        if (bills.Items.Get(index).Caption == "Ordered")
            ordered = &bills.Items.Get(index);
    ASSERT_NE(ordered, nullptr);
    EXPECT_EQ(Names(ordered->Items),
              (QStringList{"DynamicBill_" + QString::number(first), "DynamicBill_" + QString::number(last)}));
    // The group takes the smallest id of its types, whatever their order.
    EXPECT_EQ(ordered->MenuId, 1000000 + 39000 + last);
}

TEST_F(BuiltMenu, ARestrictedUserGetsNothingBeyondHisRightsAndNoEmptyGroup)
{
    const int hidden = company.AddBillType({.Name = "Secret"});
    const int open = company.AddBillType({.Name = "Open"});
    const int clerk = company.AddUser({.Denied = {516}});
    company.DenyDocumentRights(clerk, int(DocumentKind::Bill), hidden, {1});
    LoginAs(clerk);
    TBC_MenuItems& menu = Build();
    for (const char* name : {"N_Sync", "N_ChangeUpdatePwd", "N_ResPrinter", "N_OnlineUsers"})
        EXPECT_EQ(menu.ItemByName(name), nullptr) << name;
    EXPECT_EQ(menu.ItemById(39000 + hidden), nullptr);
    EXPECT_NE(menu.ItemById(39000 + open), nullptr);
    EXPECT_NE(menu.ItemById(39000 + Template::SalesBill), nullptr);
    ExpectClean(menu);

    EXPECT_FALSE(Paths(Build({.AddSeparators = false})).join(u'|').contains("=-"));
}

TEST_F(BuiltMenu, ToolsLanguagesShortCutsAndTheStockReservationOption)
{
    // The first tool's file is missing: it makes no entry but keeps its place in the numbering.
    Db.Execute(
        Sql("insert into tools_external (id_sort, app_path, app_name) values (1, 'missing.exe', 'Gone'), (2, {}, "
            "'Here')",
            QCoreApplication::applicationFilePath()));
    company.AddBillType({.Set = "btype_usestockres = 'Y'"});
    LoginAsAdmin();  // a login reads the types that the user may open
    session.Options->MenusShortCuts = {{.MenuName = "N_Bank"}, {.ShortCutText = "Ctrl+B", .MenuName = "N_Bank"}};
    TBC_MenuItems& menu = Build();

    const TDC_Menu& tools = *menu.ItemByName("N_External_Tools");
    ASSERT_EQ(tools.Items.Count(), 2);
    EXPECT_EQ(tools.Items.Get(0).Caption, "Here");
    EXPECT_EQ(tools.Items.Get(0).MenuId, 67002);
    EXPECT_EQ(tools.Items.Get(0).FormId, 67);
    EXPECT_EQ(tools.Items.Get(1).Name, "N_CustomExternal_Tools");
    EXPECT_EQ(tools.Items.Get(1).MenuId, 67004);
    EXPECT_EQ(menu.ItemByName("N_Bank")->ShortCut, "Ctrl+B") << "an empty record is passed over";

    const TDC_Menu& languages = *menu.ItemByName("N_Languages");
    ASSERT_EQ(languages.Items.Count(), session.LanguagesList->Count());
    for (int position = 0; position < languages.Items.Count(); ++position) {
        const TDC_Menu& language = languages.Items.Get(position);
        EXPECT_EQ(language.MenuId, 66001 + position);
        EXPECT_EQ(language.GroupIndex, 2);
        EXPECT_EQ(language.IntParam, session.LanguagesList->GetItem(position).lang_id);
    }
    EXPECT_TRUE(session.Options->UseResSotck);
    Db.Execute("update bill_type set btype_usestockres = 'N'");
    Build();
    EXPECT_FALSE(session.Options->UseResSotck);
}

TEST_F(BuiltMenu, CustomReportsWithAMenuNameMakeAGroupAfterTheirSectionAndStayOnTheWeb)
{
    Db.Execute(
        "insert into cust_reports (rep_id, rep_name, MenuName) values (4, 'Monthly', ''), (7, 'North', 'Areas'), "
        "(9, 'South', 'Areas')");
    TBC_MenuItems& menu = Build();
    const TDC_Menu& report = *menu.ItemByName("N_Report");
    const QStringList names = Names(report.Items);
    const qsizetype at = names.indexOf("N_CustRep");
    ASSERT_GE(at, 0);
    EXPECT_EQ(names.value(at + 1), "DynamicCustRep_Group_7");
    const TDC_Menu& areas = report.Items.Get(int(at) + 1);
    EXPECT_EQ(areas.MenuId, 1000000 + 497000 + 7);
    EXPECT_EQ(areas.FormId, 497);
    EXPECT_EQ(areas.Caption, "Areas");
    EXPECT_EQ(Names(areas.Items), (QStringList{"DynamicCustRep_7", "DynamicCustRep_9"}));
    EXPECT_TRUE(areas.Items.Get(1).ShowOnWeb);
    EXPECT_EQ(Names(report.Items.Get(int(at)).Items).first(), "DynamicCustRep_4");
    EXPECT_EQ(menu.ItemById(497004)->IntParam, 4);

    Build({.ClearNonWeb = true});
    for (const int id : {497004, 497007, 497009})
        EXPECT_NE(menu.ItemById(id), nullptr) << id;
    EXPECT_EQ(menu.ItemByName("N_CustRepDef"), nullptr);
}

TEST_F(BuiltMenu, LiftingASingleGroupKeepsItsWholeSubtrees)
{
    // Only the web's entries are left: the file menu's single group under the custom reports, and the rest.
    TBC_MenuItems& menu = Build({.ClearSingelFather = true, .ClearNonWeb = true});
    ASSERT_GT(menu.Count(), 1);
    const TDC_Menu* reports = menu.ItemByName("N_StorMovRep");
    ASSERT_NE(reports, nullptr);
    EXPECT_GT(reports->Items.Count(), 5) << "a lifted group keeps its children";
    ExpectClean(menu);
}

TEST_F(BuiltMenu, ASingleGroupGivesWayToItsChildrenWithTheirWholeSubtrees)
{
    // Tools { Pack { Export { Now, Later }, Log } }: Tools then holds Export, with both of its entries, and Log.
    TDC_MenuItems& plugins = session.PluginManager->DLLMenu;
    const auto add = [&](TDC_MenuItems& list, const QString& name, int id) -> TDC_Menu& {
        return list.Add(std::make_unique<TDC_Menu>(session, MenuEntry{.Caption = name, .Name = name, .MenuId = id}));
    };
    TDC_Menu& pack = add(add(plugins, "Tools", 2'017'000).Items, "Pack", 2'017'001);
    TDC_Menu& exports = add(pack.Items, "Export", 2'017'002);
    add(exports.Items, "Now", 2'017'003);
    add(exports.Items, "Later", 2'017'004);
    add(pack.Items, "Log", 2'017'005);

    TBC_MenuItems& menu = Build({.ClearSingelFather = true});
    const TDC_Menu* tools = menu.ItemByName("Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(Paths(tools->Items),
              (QStringList{"/Export=Export", "/Export=Export/Now=Now", "/Export=Export/Later=Later", "/Log=Log"}));
    EXPECT_EQ(menu.ItemByName("Pack"), nullptr);
    ExpectClean(menu);
}

TEST_F(BuiltMenu, ASavedTemplateComesBackAsItWasAndAFailedSaveKeepsTheOldOne)
{
    TBC_MenuItems& menu = Build({.AddSeparators = false});
    menu.ItemByName("N_Storage")->Caption = "My stock";
    menu.ItemByName("N_Bank")->Visible = false;
    const QStringList before = Paths(menu);
    menu.SaveAsCustomMenu(MenuOrigin::User, session.user->UserID);
    EXPECT_GT(menu.GetMenuTemplateId(MenuOrigin::User, session.user->UserID), 0);

    Build({.AddSeparators = false, .ShowUnVisibleItem = true, .LoadUserTemplate = true});
    EXPECT_EQ(Paths(menu), before);
    Build({.AddSeparators = false, .LoadUserTemplate = true});
    EXPECT_EQ(menu.ItemByName("N_Bank"), nullptr) << "a hidden entry is left out";
    EXPECT_EQ(menu.ItemByName("N_Storage")->OriginCaption, Build().ItemByName("N_Storage")->Caption);

    const int rows = company.Count("custom_menu");
    Build({.AddSeparators = false});
    menu.ItemByName("N_Storage")->Caption = QString(600, u'x');  // too long to store
    ExpectDatabaseError(1406);
    EXPECT_THROW(menu.SaveAsCustomMenu(MenuOrigin::User, session.user->UserID), Exception);
    EXPECT_EQ(company.Count("custom_menu"), rows);
}

TEST_F(BuiltMenu, EntriesThatATemplateLeavesOutComeBackHiddenUnderTheirFormerParent)
{
    TBC_MenuItems& menu = Build({.AddSeparators = false});
    const int bank = menu.ItemByName("N_Bank")->MenuId;
    const int bankEntries = menu.ItemById(bank)->Items.Count();
    const int card = menu.ItemByName("N_BankCard")->MenuId;
    const int reconciled = menu.ItemByName("N_bank_reconciled")->MenuId;
    menu.SaveAsCustomMenu(MenuOrigin::Company, 0);
    // The template drops two entries of the bank section.
    Db.Execute(Sql("delete from custom_menu where cm_menuid in ({}, {})", card, reconciled));
    const QStringList shown = Paths(Build({.AddSeparators = false, .LoadCompanmyTempate = true}));
    EXPECT_FALSE(shown.join(u'|').contains("N_BankCard"));

    Build({.AddSeparators = false, .ShowUnVisibleItem = true, .LoadCompanmyTempate = true});
    const TDC_Menu& banks = *menu.ItemById(bank);
    EXPECT_TRUE(banks.Visible);
    ASSERT_GE(banks.Items.Count(), 2);
    EXPECT_EQ(banks.Items.Get(banks.Items.Count() - 2).MenuId, card) << "appended after the template's entries";
    EXPECT_FALSE(banks.Items.Get(banks.Items.Count() - 2).Visible);
    EXPECT_EQ(banks.Items.Get(banks.Items.Count() - 1).MenuId, reconciled);

    // A section missing as a whole comes back hidden at the top, its entries hidden under it.
    Db.Execute(Sql("delete from custom_menu where cm_menuid = {}", bank));
    Build({.AddSeparators = false, .ShowUnVisibleItem = true, .LoadCompanmyTempate = true});
    ASSERT_EQ(menu.Get(menu.Count() - 1).MenuId, bank);
    EXPECT_FALSE(menu.Get(menu.Count() - 1).Visible);
    EXPECT_EQ(menu.Get(menu.Count() - 1).Items.Count(), bankEntries);
}

TEST_F(BuiltMenu, TheHistoryKeepsTheLastTenOnceEach)
{
    TBC_MenuItems& menu = Build();
    const int ids[] = {1, 2, 3, 4, 5, 9, 10, 12, 13, 14, 16};
    for (const int id : ids)
        menu.AddHistory(id);
    menu.AddHistory(16);
    ASSERT_EQ(menu.HistoryList.size(), 10u);
    EXPECT_EQ(menu.HistoryList.front()->MenuId, 2);
    menu.SAveHistory();

    Build();
    EXPECT_TRUE(menu.HistoryList.empty());
    menu.LoadHistory();
    ASSERT_EQ(menu.HistoryList.size(), 10u);
    EXPECT_EQ(menu.HistoryList.back()->MenuId, 16);

    // A repeated id comes once; a part that is no number is id 0, the first separator.
    session.Options->WriteUserOption(4055, "165009,x,165009", session.user->UserID);
    menu.LoadHistory();
    ASSERT_EQ(menu.HistoryList.size(), 2u);
    EXPECT_EQ(menu.HistoryList[0]->Name, "N_27");
    EXPECT_EQ(menu.HistoryList[1]->Name, "NSeparator_1");
}

}  // namespace
