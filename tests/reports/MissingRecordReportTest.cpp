#include "support/ReportRun.h"
#include "support/SessionTest.h"

using namespace testing;

namespace {

using MissingNumbers = SessionTest;

TEST_F(MissingNumbers, AreListedForEachSeriesFromItsStart)
{
    for (const int number : {1, 3, 3, 4})
        company.Insert("acc_bonds", Sql("Bn_Type = 1, Bond_Type_ID = 0, bn_series = {}", number));
    company.Insert("acc_bonds", Sql("Bn_Type = 1, Bond_Type_ID = {}, Bn_Origin = 3", Template::Receipt));
    Db.Execute("update bill_type set BType_startbillid = 100 where BType_ID = 1");
    for (const int number : {101, 1236, 24050007})
        company.Insert("bill", Sql("Bill_Type_ID = 1, bill_uuid = uuid(), bill_tid = {}", number));

    const ReportAnswer vouchers = RunReport(session, 765, {{"Frm_Bills", ""}});
    EXPECT_THAT(vouchers.Numbers("Record_Number"), ElementsAre(2, 1, 2));
    EXPECT_EQ(vouchers.Texts("Type_Name").first(), session.Text(99_tag));

    QList<double> expected{100};
    for (int number = 102; number < 1236; ++number)
        expected << number;
    EXPECT_EQ(RunReport(session, 765, {{"Frm_bn", ""}}).Numbers("Record_Number"), expected);
}

// The report names no client and no store, so a bill of a type that the user may see holds its number whoever its
// client and wherever its lines: to a clerk kept to some accounts and stores, and to the administrator, whose level
// is below a client's. A bill above the user's level is still not his.
TEST_F(MissingNumbers, AreOnlyThoseThatNoBillHasThoughTheUserMayNotSeeItsClientOrStore)
{
    const TestClient outsideHisAccounts = company.AddClient({.Name = "Outside"});
    const TestClient aboveHisLevel = company.AddClient({.Name = "Above", .Level = 9});
    const int store = company.AddStore({.Name = "Hidden store"});
    IdList accounts = Db.SelectIds("select Acc_Id from acc_account");
    accounts.removeAll(outsideHisAccounts.Account);
    const int clerk =
        company.AddUser({.Login = "clerk",
                         .Accounts = accounts,
                         .Stores = Db.SelectIds(Sql("select Storage_ID from storage where Storage_ID != {}", store))});

    Db.Execute("update bill_type set BType_startbillid = 1 where BType_ID = 1");
    const auto bill = [&](int number, const Sql& set = "per_level = 0") {
        return company.Insert("bill", Sql("Bill_Type_ID = 1, bill_uuid = uuid(), bill_tid = {}, {}", number, set));
    };
    bill(1);
    bill(2, Sql("Client_ID = {}", outsideHisAccounts.Id));
    bill(3, Sql("Client_ID = {}", aboveHisLevel.Id));
    company.Insert("bill_detail", Sql("Bill_ID = {}, Store_From_ID = {}", bill(4), store));
    bill(6);
    bill(7, "per_level = 9");
    bill(8);

    for (const int user : {clerk, 1}) {
        SCOPED_TRACE(user);
        LoginAs(user);
        EXPECT_THAT(RunReport(session, 765, {{"Frm_bn", ""}}).Numbers("Record_Number"), ElementsAre(5, 7));
    }
}

}  // namespace
