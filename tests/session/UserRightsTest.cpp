#include "session/DC_user_Unit.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"

using testing::ElementsAre;

TEST(PrivilegeText, HoldsASegmentForEachApplication)
{
    const TUserPermissions rights("0101,40:10,40:01");
    EXPECT_EQ(rights.Get_Permission(), "0101,40:10,40:01");
    EXPECT_TRUE(rights.Grants(4));
    EXPECT_TRUE(rights.Grants(2, 40));
    for (const auto& [privilege, app] : {std::pair{0, 0}, {3, 0}, {5, 0}, {1, 40}, {2, 7}})
        EXPECT_FALSE(rights.Grants(privilege, app)) << privilege << " of " << app;

    EXPECT_EQ(TUserPermissions::UpdatePrivilageVal("1,40:01", 40, {{7, true}, {2, false}}), "1,40:0000001");
    EXPECT_EQ(TUserPermissions::UpdatePrivilageVal("1", 40, {{1, true}}), "1");
}

class UserRights : public SessionTest
{
protected:
    QString Stored(const Sql& column, int userId)
    {
        return Db.RunSelect(Sql("select {} from user_permissions where User_Permissions_ID = {}", column, userId), "");
    }

    static void Fill(TBC_user& user, const QString& login, const QString& password)
    {
        user.Clear();
        user.Name = user.Login_Name = login;
        user.Password = user.ConfirmPassword = password;
    }
};

TEST_F(UserRights, ANewPrivilegeLandsInTheAccountingSegment)
{
    const std::pair<QString, QString> cases[] = {
        {"11", "11001"}, {"11,40:11", "11001,40:11"}, {"40:11", "00001,40:11"}, {"111100", "111100"}};
    for (const auto& [before, after] : cases) {
        const int user = company.AddUser({.Set = Sql("Permision = {}", before)});
        TUserPermissions::UpdateAllUserPerm(Db, 5, true);
        EXPECT_EQ(Stored("Permision", user), after);
    }
}

TEST_F(UserRights, ChecksFollowTheUsersSwitches)
{
    const int clerk = company.AddUser({.Granted = IdList{4}});
    company.DenyDocumentRights(clerk, 1, Template::PurchaseBill, {DocumentRight::Use, 9});
    LoginAs(clerk);
    const TBC_user& user = *session.user;

    EXPECT_TRUE(user.Check_privileges(4, true));
    EXPECT_FALSE(user.Check_privileges(5));
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_FALSE(user.Check_privileges(5, true));
    EXPECT_EQ(Messages.size(), 1);

    EXPECT_FALSE(user.Check_user_privileges_spec(DocumentKind::Bill, Template::PurchaseBill, 9));
    EXPECT_TRUE(user.Check_user_privileges_spec(DocumentKind::Bill, Template::PurchaseBill, 60));
    EXPECT_TRUE(user.Check_user_privileges_spec(DocumentKind::Bill, Template::SalesBill, 50));
    EXPECT_FALSE(user.Check_user_privileges_spec(DocumentKind::Bill, Template::SalesBill, 51));
    EXPECT_TRUE(user.UserTypePer.UserBillPer.contains(Template::SalesBill));
    EXPECT_FALSE(user.UserTypePer.UserBillPer.contains(Template::PurchaseBill));
    EXPECT_TRUE(user.UserTypePer.UserBondPer.contains(Template::Payment));
}

TEST_F(UserRights, AUserThatDoesNotExistHoldsNothing)
{
    session.user->SetUserInfo(999);

    EXPECT_FALSE(session.user->Check_privileges(1));
    EXPECT_FALSE(session.user->Check_user_privileges_spec(DocumentKind::Bill, Template::SalesBill, 1));
    EXPECT_FALSE(session.user->Perm_StorCard.isEmpty());
    EXPECT_TRUE(session.user->UserTypePer.UserBillPer.isEmpty());
}

TEST_F(UserRights, ASupervisorIsAskedForUntilOneFitsOrNoneIsGiven)
{
    const int boss = company.AddUser({.Password = "boss"});
    LoginAs(company.AddUser({.Password = "clerk", .Denied = {7}}));
    const auto check = [&] {
        return session.user->Check_PrivilegesWithSupervisorCheck(7, 0, true, session.Host().InputDialoge);
    };

    TypedTexts = {"wrong", "clerk", " "};
    EXPECT_FALSE(check());
    TypedTexts = {"wrong", "boss"};
    EXPECT_EQ(check().SuperVisorId, boss);
}

TEST_F(UserRights, ANewCardJoinsTheListsOfItsMakerAndOfThoseWhoSeeItsFather)
{
    const int maker = company.AddUser({.Accounts = {16}});
    const int seesFather = company.AddUser({.Accounts = {13}});
    const int other = company.AddUser({.Accounts = {130}});
    const int unlimited = company.AddUser();
    LoginAs(maker);

    session.user->AddIdToAdvancedPrivilage(CardKind::Account, 500, 13);
    session.user->AddIdToAdvancedPrivilage(CardKind::Account, 500, 13);

    EXPECT_THAT(session.user->Perm_AccCard, ElementsAre(16, 500));
    EXPECT_EQ(Stored("Perm_AccCard", seesFather), "13,500");
    EXPECT_EQ(Stored("Perm_AccCard", other), "130");
    EXPECT_EQ(Stored("Perm_AccCard", unlimited), "");
}

TEST_F(UserRights, AUserFollowsATemplateAndItsNewCards)
{
    TBC_user user(session);
    Fill(user, "clerk", "pw");
    user.user_tempid = company.Insert("user_pertemplate", "Permision = '01', per_level = 2, Perm_StorCard = '1'");
    user.autoupdate_template = true;
    user.SaveData(MyInsert);
    EXPECT_EQ(user.Permision, "01");

    ASSERT_TRUE(session.authenticate("clerk", "pw"));
    session.user->AddIdToAdvancedPrivilage(CardKind::Store, 9, 0);
    EXPECT_THAT(session.user->Perm_StorCard, ElementsAre(1, 9));
}

TEST_F(UserRights, SavesEditsAndDeletesAUser)
{
    TBC_user user(session, true);
    Fill(user, "clerk", "pw");
    user.Perm_StorCard = {1, 2};
    user.user_sign = QByteArray("\xff\xd8\0'", 4);
    user.Permission_details.GetItemByType(DocumentKind::Bond, Template::Receipt)->SetPerVal(DocumentRight::Add, false);
    user.SaveData(MyInsert);
    user.Mobile = "0999";
    user.SaveData(Myedit);

    TBC_user stored(session, true);
    stored.SetUserInfo(user.UserID);
    EXPECT_EQ(stored.Mobile, "0999");
    EXPECT_EQ(stored.user_sign, user.user_sign);
    EXPECT_THAT(stored.Perm_StorCard, ElementsAre(1, 2));
    EXPECT_TRUE(stored.CheckUserPassword("pw"));
    EXPECT_FALSE(stored.Check_user_privileges_spec(DocumentKind::Bond, Template::Receipt, DocumentRight::Add));
    EXPECT_FALSE(QJsonDocument(stored.AsMereonJson()).toJson().contains(stored.Password.toUtf8()));

    const int store = company.AddStore({.Set = Sql("U_ID = {}", user.UserID)});
    EXPECT_REFUSED(stored.DeleteRecord(), 4008);
    EXPECT_REFUSED(session.user->DeleteRecord(), 4007);
    Db.Execute(Sql("delete from storage where Storage_ID = {}", store));
    stored.DeleteRecord();
    EXPECT_EQ(company.Count("user_permissions") + company.Count("permission_details"), 1);
}

TEST_F(UserRights, RefusesABadUserRuleByRule)
{
    TBC_user user(session);
    EXPECT_REFUSED(user.CheckData(), 4004);
    user.Name = "Clerk";
    EXPECT_REFUSED(user.CheckData(), 4003);
    user.Password = AdminPassword;
    EXPECT_REFUSED(user.CheckData(), 4001);
    user.Login_Name = AdminName;
    EXPECT_REFUSED(user.CheckData(), 4002);
    user.Login_Name = "clerk";
    EXPECT_REFUSED(user.CheckData(), 4006);
    user.ConfirmPassword = AdminPassword;
    EXPECT_TRUE(user.CheckData());
    session.Options->UsePasswordTologin = true;
    EXPECT_REFUSED(user.CheckData(), 4005);
}

TEST_F(UserRights, TheAdministratorCannotBeRestricted)
{
    session.user->Permision = "0101,40:0011";
    session.user->Perm_AccCard = {16};
    session.user->user_tempid = 3;
    session.user->SaveData(Myedit);

    EXPECT_EQ(Stored("concat(Permision, '|', Perm_AccCard, '|', user_tempid, Super_User)", 1), "1111,40:1111||0Y");
}

TEST_F(UserRights, PricesAreHiddenByLevelAndWithoutTheCostPrivilege)
{
    // Two boxes of 12 at 30 each, with a discount of 8 and VAT of 4 on the line.
    const auto value = [&](const Sql& expression, int type) {
        return Db.RunSelect(Sql(R"(select {} from bill_type, (select 12 as Ut_Equal) units,
                                   (select 30 as Price, 20 as costprice, 24 as Amount, 8 as MatDiscount, 0 as MatAdd,
                                           0 as MatDiscount2, 4 as bd_vatval) bill_detail
                                   where BType_ID = {})",
                                expression, type),
                            -1.0L);
    };
    const int sale = company.AddBillType({.Set = "btype_usettc = 'Y'"});
    const int secret = company.AddBillType({.Level = 2});
    LoginAs(company.AddUser({.Denied = {Privilege::ShowCostPrices}, .Level = 1}));
    const TBC_user& user = *session.user;

    EXPECT_EQ(value(user.CorrectPricePrivilage(), Template::SalesReturnBill), 30);
    EXPECT_EQ(value(user.CorrectPricePrivilage(), Template::PurchaseBill), 0);
    EXPECT_EQ(value(user.CorrectPricePrivilage(), secret), 0);
    EXPECT_EQ(value(user.CorrectPricePrivilage({.IgnorPricePrivilage = true}), secret), 30);
    EXPECT_EQ(value(user.CorrectPricePrivilage({.GetRowTotal = true}), sale), 60);
    EXPECT_EQ(value(user.CorrectPricePrivilage({.GetNetPrice = true, .excludeMatVat4ttc = true}), sale), 24);
    EXPECT_EQ(value(user.CorrectPricePrivilage({.GetNetPrice = true, .GetRowTotal = true}), sale), 52);
    EXPECT_EQ(value(user.CorrectCostPricePrivilage({.AddMatVat4ttc = true}), sale), 22);
    EXPECT_EQ(value(user.CorrectCostPricePrivilage(), Template::PurchaseBill), 0);
    EXPECT_EQ(value(user.CorrectCostPricePrivilage({.CheckCostPricePrivilage = false}), Template::PurchaseBill), 20);
}
