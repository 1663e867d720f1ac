#include "dashboard/Menu.h"
#include "session/DC_user_Unit.h"
#include "support/SessionTest.h"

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

}  // namespace
