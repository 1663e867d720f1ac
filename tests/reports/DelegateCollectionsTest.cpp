#include "documents/queries/DelegateCollections.h"
#include "support/SessionTest.h"

using namespace testing;

namespace {

class Collections : public SessionTest
{
protected:
    static DateTime Day(int day) { return DateTime::FromDate(2024, 1, 1).AddDays(day); }

    // A voucher with one posting; a credit is positive.
    int Post(int day, Extended credit, int account, int delegate, const Sql& voucher = "Bn_Type = 1")
    {
        const int id = company.Insert("acc_bonds", Sql("bn_isposted = 'Y', Bn_Date = {}", DateToSql(Day(day))));
        Db.Execute(Sql("update acc_bonds set {} where Bn_Id = {}", voucher, id));
        company.Insert(
            "acc_moneymoves",
            Sql("MM_Bn_Id = {}, MM_Acc_Id = {}, MM_Val = {}, mm_Date = {}, mm_delid = {}, Cur_Id = 1, Cur_Equal = 1",
                id, account, -credit, DateToSql(Day(day)), delegate));
        return id;
    }

    int Collect(int day, Extended value, const Sql& voucher = "Bn_Type = 1")
    {
        return Post(day, value, Client.Account, Delegate, voucher);
    }

    QList<Extended> Column(const char* name, DelegateCollectionFilter filter = {})
    {
        filter.DelId = Delegate;
        QList<Extended> values;
        for (const Row& row : GetDelCollReport(session, filter))
            values << row[name].AsFloat();
        return values;
    }

    const int Delegate = company.AddDelegate();
    const TestClient Client = company.AddClient();
};

TEST_F(Collections, CountTheDelegatesPostedVouchersApartFromHisCommission)
{
    const int ownAccount = company.AddAccount();
    Db.Execute(Sql("update delegate set Del_Acc_ID = {} where Del_ID = {}", ownAccount, Delegate));
    Collect(1, 100);
    Post(2, 7, ownAccount, 0, "Bn_Orgin2 = 61");
    Collect(3, 40, "Bn_Orgin2 = 65, Bn_OrginId = 12, bn_extref1 = 1");  // a sale
    Collect(3, 1000, "bn_isposted = 'N'");
    Collect(3, 1000, "Bn_Orgin2 = 66");
    Post(3, 1000, Client.Account, company.AddDelegate());

    EXPECT_THAT(Column("DelCommVal"), ElementsAre(100, 0, 40));
    EXPECT_THAT(Column("DelCommPer"), ElementsAre(0, 7, 0));
    EXPECT_THAT(Column("MM_Val", {.GroupByAccountOnly = true}), UnorderedElementsAre(140, 7));
    EXPECT_THAT(Column("MM_Val", {.ExcludedBillId = 12}), ElementsAre(100, 7));
    EXPECT_THAT(Column("MM_Val", {.SinceLastCommission = true}), ElementsAre(40));
    EXPECT_THAT(Column("MM_Val", {.ToDate = Day(1), .CurId = company.AddCurrency({.Rate = 4})}), ElementsAre(25));
    EXPECT_EQ(Column("clientid").first(), Client.Id);
}

// In another currency each collection counts at the cent, as the ledger in that currency shows its row: three of 10 at
// a rate of 3 are 3.33 each and 9.99 together, by voucher and by account alike (before, 10 by account).
TEST_F(Collections, InAnotherCurrencyEachCountsAtTheCent)
{
    for (int day = 1; day <= 3; ++day)
        Collect(day, 10);
    const int currency = company.AddCurrency({.Rate = 3});
    const auto shown = [&](const DelegateCollectionFilter& filter) {
        QList<double> values;
        for (const Extended value : Column("MM_Val", filter))
            values << double(value);
        return values;
    };
    const auto near = [](double value) { return DoubleNear(value, 1e-9); };
    EXPECT_THAT(shown({.CurId = currency}), ElementsAre(near(3.33), near(3.33), near(3.33)));
    EXPECT_THAT(shown({.CurId = currency, .GroupByAccountOnly = true}), ElementsAre(near(9.99)));
    EXPECT_THAT(shown({.GroupByAccountOnly = true}), ElementsAre(near(30)));
}

TEST_F(Collections, APaymentFallsIntoTheRangeOfEachVoucherThatItSettles)
{
    const int old = Post(0, -30, Client.Account, 0);
    const int recent = Post(45, -70, Client.Account, 0);
    const int payment = Collect(90, 100);
    Collect(91, 8);
    const auto settle = [&](int first, int second, int value) {
        company.Insert("bond_relations",
                       Sql("br_fbn_id = {}, br_sbn_id = {}, br_value = {}, br_accid = {}, br_Cur_id = 1", first, second,
                           value, Client.Account));
    };
    settle(payment, old, 30);
    settle(recent, payment, 70);

    DelegateCollectionFilter filter{.DelId = Delegate, .Ranges = {{0, 30, 5}, {31, 60, 3}}};
    Transaction transaction(*session.Connection);
    QList<IdList> rows;
    for (const Row& row : GetDelCollReport(session, filter))
        rows << IdList{row["DelCommVal"].AsInteger(), row["Daycount"].AsInteger(), row["dcp_daycount"].AsInteger()};
    EXPECT_THAT(rows, UnorderedElementsAre(IdList{30, 90, -1}, IdList{70, 45, 3}, IdList{8, 0, 5}));

    EXPECT_THAT(Column("MM_Val", {.GroupByAccountOnly = true, .Ranges = {}}), ElementsAre(108));
}

}  // namespace
