#include "documents/queries/PaymentConditionQuery.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"
#include "support/ReportRun.h"
#include "support/SessionTest.h"

using namespace testing;

namespace {

class DuePayments : public SessionTest
{
protected:
    DuePayments() { LoginAsAdmin(); }

    // A journal entry with one posting on the client's account.
    int Voucher(const TestClient& party, Extended value)
    {
        const int voucher = company.Insert("acc_bonds", "Bn_Type = 1, Bn_Date = '2024-03-01'");
        company.Insert("acc_moneymoves",
                       Sql("MM_Bn_Id = {}, MM_Acc_Id = {}, Client_accid = {}, MM_Val = {}, mm_date = '2024-03-01', "
                           "Cur_Id = 1, Cur_Equal = 1",
                           voucher, party.Account, party.AccountLink, value));
        return voucher;
    }

    int Due(const TestClient& party, Extended value, int inDays = -1)
    {
        const int voucher = Voucher(party, value);
        company.Insert("payment_conditions", Sql("pc_Orgin = 2, pc_Bnid = {}, pc_accid = {}, pc_Clientid = {}, "
                                                 "pc_MaturityDate = curdate() + interval {} day",
                                                 voucher, party.Account, party.Id, inDays));
        return voucher;
    }

    void Settle(const TestClient& party, int first, int second, Extended value)
    {
        company.Insert(
            "bond_relations",
            Sql("br_fbn_id = {}, br_sbn_id = {}, br_accid = {}, br_value = {}, br_Cur_id = 1, br_Cur_equal = 1", first,
                second, party.Account, value));
    }

    ReportAnswer Run(const ControlValues& values = {}) { return RunReport(session, 524, values); }

    // The maturities are days from today and the report counts the days to them: today stands still, for the program
    // and its database server alike, so that a test that passes midnight keeps its counts.
    const FixedClock Clock{DateTime::FromDate(2026, 6, 15).At(DateTime::FromTime(9, 0))};
    const TestClient client = company.AddClient({.Name = "Amal"});
    const TestClient supplier = company.AddClient({.Name = "Basel", .IsSupplier = true});
};

TEST_F(DuePayments, RestsAreListedByMaturityAndTotalledBySide)
{
    const int sale = Due(client, 100, 5);
    Settle(client, sale, Voucher(client, -30), 30);
    Settle(client, Voucher(client, -25), sale, 20);
    Settle(supplier, Due(supplier, -80, -2), Voucher(supplier, 10), 10);
    Settle(client, Due(client, 7, 9), Voucher(client, -7), 7);

    const ReportAnswer open = Run();
    EXPECT_THAT(open.Numbers("pc_DayCount"), ElementsAre(-2, 5));
    EXPECT_THAT(open.Numbers("orginalVal"), ElementsAre(-80, 100));
    EXPECT_THAT(open.Numbers("PaymentVal"), ElementsAre(-10, 50));
    EXPECT_THAT(open.Numbers("remainval"), ElementsAre(-70, 50));
    for (const auto& [name, value] : {std::pair{"income_total", 100},
                                      {"income_paid", 50},
                                      {"income_rest", 50},
                                      {"payment_total", 80},
                                      {"payment_paid", 10},
                                      {"payment_rest", 70}})
        EXPECT_THAT(open.Total(name), Optional(value)) << name;

    EXPECT_THAT(Run({{"cb_PaidType", 2}}).Numbers("orginalVal"), ElementsAre(7));
    EXPECT_THAT(Run({{"Cb_PayType", 2}}).Numbers("remainval"), ElementsAre(-70));
    EXPECT_THAT(Run({{"cb_PcSource", ""}}).Numbers("remainval"), ElementsAre(-5, -70, 50));
    const ReportAnswer byClient = Run({{"ch_GroupBy", "2"}, {"cb_PaidType", 0}});
    EXPECT_THAT(byClient.Texts("Client_Name"), ElementsAre("Amal", "Basel"));
    EXPECT_THAT(byClient.Numbers("orginalVal"), ElementsAre(107, -80));
}

TEST_F(DuePayments, JoinsRepeatNeitherAPostingNorAPayment)
{
    const int seller = company.AddDelegate({.Name = "Seller"});
    const int collector = company.AddDelegate({.Name = "Collector"});
    company.AddClient({.Name = "Aaron", .Set = Sql("Client_Acc_ID = {}", client.Account)});
    const int voucher = Due(client, 100);
    const int bill = company.Insert("bill", Sql("Bill_Type_ID = 1, bill_tid = 44, Del_id = {}", seller));
    Db.Execute(Sql("update acc_bonds set Bn_Orgin2 = 65, bn_extref1 = 1, Bn_OrginId = {}; "
                   "update acc_moneymoves set mm_delid = {}",
                   bill, collector));
    for (int paper = 0; paper < 2; ++paper)
        company.Insert("paper_note", Sql("pb_bnid = {}, pn_type = 1", voucher));
    Settle(client, voucher, Voucher(client, -40), 40);

    const ReportAnswer answer = Run({{"cb_PcSource", "1"}});
    EXPECT_THAT(answer.Numbers("remainval"), ElementsAre(60));
    EXPECT_THAT(answer.Numbers("Bn_Origin"), ElementsAre(44));
    EXPECT_THAT(answer.Texts("Client_Name"), ElementsAre("Amal"));
    EXPECT_THAT(Run({{"ch_GroupBy", "5"}}).Texts("del_Name"), ElementsAre("Collector"));
    EXPECT_THAT(Run({{"frm_del", seller}}).Numbers("remainval"), ElementsAre(60));
}

TEST_F(DuePayments, AClientIsOverdueUntilTheInstalmentIsPaidWhateverTheRateDoes)
{
    const int dollar = company.AddCurrency({.Rate = 4});
    company.Insert("Currency_Bulletin",
                   Sql("cb_curid = {}, cb_CurEqaul = 2, cb_Sdate = '2024-03-01', cb_Edate = '2024-03-31'", dollar));
    const auto overdue = [&] {
        return GetPaymentConditionReport(session, {.Maturity = {.To = Now()},
                                                   .CurId = dollar,
                                                   .AccountId = client.Account,
                                                   .ValueSign = PaymentConditionFilter::Receivable,
                                                   .PaidState = PaymentConditionFilter::Unpaid,
                                                   .OnlyWithCondition = true});
    };
    Due(client, 500, 2);
    EXPECT_TRUE(overdue().IsEmpty());

    const int instalment = Due(client, 100);
    Settle(client, instalment, Voucher(client, -50), 50);
    EXPECT_EQ(overdue()["remainval"].AsFloat(), 25);
    Settle(client, instalment, Voucher(client, -50), 50);
    EXPECT_TRUE(overdue().IsEmpty());
}

// A user sees the rest of a voucher only where he may see its account, its client, and the bill that made it with all
// of that bill's lines: its due amount holds them all.
class DueOnTheLedger : public ReportLedger
{
protected:
    int DueSale(const QList<LineSpec>& lines, int dueDay)
    {
        auto bill = company.NewSale(Samir, lines);
        bill->PaymentCondition->SetPaymentConditionVal({.pc_count = 1});
        bill->PaymentCondition->MaturityDate = March(dueDay);
        return SaveBill(11, std::move(bill));
    }
};

TEST_F(DueOnTheLedger, AUserSeesTheRestsOfHisAccountsClientsStoresAndBillsOnly)
{
    // BoxSale is Huda's from Van, 81 due on the 10th.
    DueSale({{Oil, 4, 10}}, 12);
    const int mixed = DueSale({{Oil, 1, 10}, {.Material = Oil, .Quantity = 1, .Price = 10, .Store = Van}}, 14);
    struct Case
    {
        const char* Who;
        UserSpec User;
        Sql Change;
        std::vector<double> Rests;
    };
    const QList<Case> cases{
        {"the administrator", {}, {}, {81, 40, 20}},
        {"a clerk of Main", {.Stores = {Main}}, {}, {40}},
        {"a clerk of Samir's account", {.Accounts = {Samir.Account}}, {}, {40, 20}},
        {"a clerk of Samir's account and Main", {.Accounts = {Samir.Account}, .Stores = {Main}}, {}, {40}},
        {"a clerk below the level of a bill",
         {},
         Sql("update bill set per_level = 9 where Bill_ID = {}", BoxSale),
         {40, 20}},
        {"a clerk below the level of a line",
         {},
         Sql("update bill_detail set per_level = 9 where Bill_ID = {}", mixed),
         {81, 40}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Who);
        LoginAsAdmin();
        Db.Execute("update bill set per_level = 0; update bill_detail set per_level = 0");
        if (!test.Change.IsEmpty())
            Db.Execute(test.Change);
        if (test.Who != cases.first().Who)
            LoginAs(company.AddUser(test.User));
        EXPECT_THAT(RunReport(session, 524).Numbers("remainval"), ElementsAreArray(test.Rests));
    }
}

}  // namespace
