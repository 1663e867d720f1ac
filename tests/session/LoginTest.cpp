#include "core/QorvanApp.h"
#include "session/Branch.h"
#include "session/CompanyOptions.h"
#include "session/DC_user_Unit.h"
#include "session/ModuleLibrary.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"

using Login = SessionTest;

TEST_F(Login, LoadsUserBranchAndApplicationFacts)
{
    const int north = company.AddBranch({.Name = "North"});
    const int clerk = company.AddUser({.Login = "o'neil", .Password = "pa\\ss", .Level = 1, .Branch = north});
    const QString cacheId = session.SessionCashId;

    ASSERT_TRUE(session.authenticate("o'neil", "pa\\ss"));

    EXPECT_EQ(session.user->UserID, clerk);
    EXPECT_FALSE(session.user->IsAdmin);
    EXPECT_EQ(session.Branch->br_id, north);
    EXPECT_NE(session.SessionCashId, cacheId);
    EXPECT_EQ(session.AccApp->User_Info.PermLevel, 1);
    EXPECT_EQ(session.AccApp->Company_Info.Name, CompanyName);
    EXPECT_EQ(session.AccApp->Company_Info.Brname, "North");
    EXPECT_EQ(session.AccApp->GetFollowUpState({}, 7), 0);
}

TEST_F(Login, EveryRefusalHasItsCodeAndKeepsThePresentUser)
{
    const int north = company.AddBranch();
    const int south = company.AddBranch();
    company.AddUser({.Login = "gone", .Set = "Is_Active = 'N'"});
    company.AddUser({.Login = "northern", .Branch = north});
    company.AddUser({.Login = "tied", .Set = "Host = 'another-computer'"});

    EXPECT_REFUSED(session.authenticate("northern", "wrong"), 600);
    EXPECT_REFUSED(session.authenticate("nobody", "password"), 600);
    EXPECT_REFUSED(session.authenticate("gone", "password"), 601);
    EXPECT_REFUSED(session.authenticate("northern", "password", south), 602);
    EXPECT_REFUSED(session.authenticate("tied", "password"), 603);
    EXPECT_REFUSED(session.authenticate(" ", "password"), 604);
    EXPECT_REFUSED(session.authenticate("northern", " "), 605);
    EXPECT_REFUSED(session.authenticate(AdminName, AdminPassword, 999), 606);
    EXPECT_TRUE(session.user->IsAdmin);
}

TEST_F(Login, AStoredDigestIsNoPassword)
{
    company.AddUser({.Login = "clerk", .Password = "pw"});
    const QString digest = Db.RunSelect("select Password from user_permissions where User_Name = 'clerk'", "");
    const QString adminDigest = session.user->GetAdminPwd();

    EXPECT_REFUSED(session.authenticate("clerk", digest), 600);
    EXPECT_REFUSED(session.authenticate("clerk", digest.toLower()), 600);
    EXPECT_REFUSED(session.authenticate(AdminName, adminDigest), 600);
    EXPECT_FALSE(session.user->CheckIsAdminPwd(adminDigest));
    EXPECT_FALSE(session.user->CheckSuperVisor(adminDigest, 7, 0));
    EXPECT_EQ(session.user->GetUserIdByPwd(digest), 0);
    EXPECT_TRUE(session.user->IsAdmin);

    // A password that looks like a digest is digested like any other.
    const QString hex(32, u'a');
    const int hexUser = company.AddUser({.Login = "hex", .Password = hex});
    ASSERT_TRUE(session.authenticate("hex", hex));
    EXPECT_EQ(session.user->UserID, hexUser);
    EXPECT_TRUE(session.user->CheckUserPassword(hex));

    // The report server's client names its user by the stored digest, once it has logged in with the service account.
    EXPECT_FALSE(session.AuthenticateServedUser("clerk", "pw"));
    EXPECT_TRUE(session.AuthenticateServedUser("clerk", digest));
}

TEST_F(Login, ThePasswordAloneNamesTheUserWhenThatIsSwitchedOn)
{
    const int clerk = company.AddUser({.Password = "4711"});
    session.Options->UsePasswordTologin = true;

    ASSERT_TRUE(session.authenticate("", "4711"));
    EXPECT_EQ(session.user->UserID, clerk);
}

TEST_F(Login, UpdateCallbacksRunInOrderAndNotForAnUnknownCompany)
{
    QString heard;
    const auto note = [&](char letter) { return [&heard, letter](Tu_session&) { heard += letter; }; };
    const UpdateCallbacks callbacks{note('b'), note('s'), note('e')};

    EXPECT_REFUSED(session.ConnectToCompany(99, callbacks), 304);
    EXPECT_TRUE(session.ConnectToCompany(CompanyId, callbacks));
    EXPECT_EQ(heard, "bse");
}

TEST_F(Login, OnlyTheFirstOpenSessionMigrates)
{
    Db.Execute("delete from update_database");
    Tu_session second(FreshSessionSetup());

    EXPECT_TRUE(second.ConnectToCompany(CompanyId));
    EXPECT_EQ(company.Count("update_database"), 0);

    session.Connection->Close_connecttion();
    second.ConnectToCompany(CompanyId);
    EXPECT_GT(company.Count("update_database"), 0);
}

TEST_F(Login, WorkTableSizesFollowTheBranchOptions)
{
    SetOption("tmp_table_size", 1048576);
    session.SetDefaultConnectionSettings(2);

    const TQuery sizes = session.Connection->Query("select @@tmp_table_size, @@max_heap_table_size");
    EXPECT_EQ(sizes[0].AsInteger(), 2097152);
    EXPECT_EQ(sizes[1].AsInteger(), 829145088);  // the server rounds to whole kilobytes
}

TEST_F(Login, AModuleLibraryMustExistLoadAndHaveItsEntryPoints)
{
    TQorvanFollowUpModule module;
    EXPECT_EQ(module.LoadModule(session, ProgramFolder() + "QorvanFUM.dll"), ModuleLoadResult::Loaded);
    EXPECT_EQ(module.LoadModule(session, ProgramFolder() + "Arabic.lng"), ModuleLoadResult::Failed);
    EXPECT_EQ(module.LoadModule(session, ProgramFolder() + "../lib/libtarvo-platform.so"),
              ModuleLoadResult::EntryPointMissing);
    EXPECT_THROW(module.LoadLibrary(session, ScratchFolder()), Exception);
    EXPECT_THROW(module.GetFollowUpState({}, 1), Exception);
}

TEST_F(Login, AnInstallationOptionKeepsItsFirstDefault)
{
    EXPECT_EQ(GetCompanyOption(Db, "Colour", "red"), "red");
    EXPECT_EQ(GetCompanyOption(Db, "colour", "blue"), "red");
    SetCompanyOption(Db, "COLOUR", "it's green");
    EXPECT_EQ(GetCompanyOption(Db, "colour", ""), "it's green");
}

TEST_F(Login, TheCompanyBuilderMakesRowsThatJoin)
{
    const int dollar = company.AddCurrency({.Name = "Dollar", .Rate = 2.5});
    const auto client = company.AddClient({.Currency = dollar, .Delegate = company.AddDelegate()});
    const auto oil = company.AddMaterial({.Class = company.AddClass(), .SellPrice = 2, .Units = {{"Box", 12}}});
    const int type = company.AddBillType({.Like = Template::PurchaseBill});

    EXPECT_EQ(company.Count("client join acc_account on Acc_Id = Client_Acc_ID", "Acc_FatherAcc = 13"), 1);
    EXPECT_EQ(company.Count("units", Sql("Ut_Id = {} and Ut_Sell_Price = 24", oil.Units[1])), 1);
    EXPECT_EQ(company.Count("bill_type", Sql("BType_ID = {} and BType_iO = 1", type)), 1);
    EXPECT_EQ(company.Balance(client.Account), 0);
    EXPECT_EQ(company.Stock(oil), 0);
}
