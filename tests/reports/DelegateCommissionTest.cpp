// A delegate's commission on a sale, on the usual type, which books it on an account of its own, and on a type without
// one, whose goods bear it; by bill and by material. Oil 4 x 25 and rice 10 x 3, 5 off, the delegate's tenth of the
// lines 13; 96 oil at 5 and 90 rice at 2 stay in stock of the 100 of each bought, so what left cost 40.
//
// The client owes 125 and the delegate is owed 13 either way. On its own account the commission is an expense beside
// the goods, whose account holds the 125 they were sold for; borne by the goods it comes out of their account, which
// holds 112. The lines store what the client was charged for them, 125, and the reports of sold lines read that; the
// income statement and the trading account read the books. An unchanged save moves none of it.
#include "documents/Bill.h"
#include "documents/header/BillHeader.h"
#include "reports/accounts/FinalAccountsQuery.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/ReportRun.h"
#include "support/SessionTest.h"

#include <vector>

using namespace testing;
using namespace Template;

namespace {

struct Commission
{
    bool OwnAccount;
    bool ByMaterial;
    bool Reopened;  // and saved again unchanged
};

std::string PrintToString(const Commission& commission)
{
    return std::string(commission.OwnAccount ? "OnItsOwnAccount" : "BorneByTheGoods") +
           (commission.ByMaterial ? "ByMaterial" : "") + (commission.Reopened ? "SavedAgain" : "");
}

class DelegateCommission : public SessionTest, public WithParamInterface<Commission>
{
protected:
    DelegateCommission()
    {
        SetOption("accSyear", "2025-01-01");
        if (GetParam().ByMaterial)
            SetOption("MakeBond4mat", 1);
        Type = GetParam().OwnAccount ? int(SalesBill)
                                     : company.AddBillType({.Like = SalesBill, .Set = "BType_delperacc = 0"});
        LoginAsAdmin();
        Clerk = company.AddUser({});
        auto purchase = company.NewPurchase(Supplier, {{Oil, 100, 5}, {Rice, 100, 2}});
        purchase->SetMovement_Date(DateTime::FromDate(2025, 3, 1));
        EXPECT_TRUE(purchase->SaveData());
        Sale = Sell();
    }

    // The sale with the delegate's commission, in the basic currency or the one given; 0 where it was not saved.
    int Sell(int currency = 0)
    {
        auto sale = company.NewBill(Type, Client, {{Oil, 4, 25}, {Rice, 10, 3}});
        if (currency != 0)
            sale->Setcur_id(currency);
        sale->SetMovement_Date(DateTime::FromDate(2025, 3, 2));
        sale->SetDel_id(Delegate);
        sale->SetDel_Pers(10);
        sale->SetBillDiscount(5);
        EXPECT_TRUE(sale->SaveData());
        return sale->bill_id;
    }

    ~DelegateCommission() override { ExpectSoundBooks(Db); }

    double Stored(const char* column)
    {
        return double(Db.RunSelect(Sql("select sum(bill_detail.{}) from bill_detail join bill using (Bill_ID) "
                                       "where bill.Bill_Type_ID = {}",
                                       Identifier(column), Type),
                                   0.0));
    }

    double GrossResult()
    {
        const ControlValues sections{{"frm_SellAcc", 50},
                                     {"Frm_BuyAcc", 40},
                                     {"frm_FirstPeriodAcc", 81},
                                     {"frm_otherIncome", 70},
                                     {"frm_otherexpence", int(Expenses)}};
        for (const QJsonValue& row : RunReport(session, 359, sections).Rows())
            if (row["RecType"].toVariant().toInt() == 8)
                return row["Total"].toDouble();
        ADD_FAILURE() << "no gross result";
        return 0;
    }

    double TradingResult()
    {
        for (const QJsonValue& row : RunReport(session, 31, {{"Cb_BalanceStyle", 0}}).Rows())
            if (row["RecType"].toVariant().toInt() == FinalRow::NetResult)
                return row["AccBal"].toDouble();
        ADD_FAILURE() << "no result of the trading account";
        return 0;
    }

    FixedClock Clock{DateTime::FromDate(2025, 3, 31)};
    const TestMaterial Oil = company.AddMaterial({.Name = "Oil", .SellPrice = 25, .BuyPrice = 5});
    const TestMaterial Rice = company.AddMaterial({.Name = "Rice", .SellPrice = 3, .BuyPrice = 2});
    const TestClient Client = company.AddClient({.Name = "Client"});
    const TestClient Supplier = company.AddClient({.Name = "Supplier", .IsSupplier = true});
    const int Delegate = company.AddDelegate({.Set = "Del_Pers = 10"});
    int Type = 0;
    int Clerk = 0;
    int Sale = 0;
};

INSTANTIATE_TEST_SUITE_P(, DelegateCommission, ValuesIn([] {
                             std::vector<Commission> kinds;
                             for (const bool reopened : {false, true})
                                 for (const bool byMaterial : {false, true})
                                     for (const bool own : {true, false})
                                         kinds.push_back({own, byMaterial, reopened});
                             return kinds;
                         }()),
                         [](const TestParamInfo<Commission>& info) { return PrintToString(info.param); });

}  // namespace

TEST_P(DelegateCommission, TheSoldLinesShowWhatTheClientWasChargedAndTheBooksWhatTheGoodsAccountHolds)
{
    if (GetParam().Reopened) {
        ASSERT_TRUE(company.LoadBill(Sale)->SaveData());
    }
    const bool own = GetParam().OwnAccount;
    const int delegateAccount = Db.RunSelect(Sql("select del_Acc_ID from delegate where del_ID = {}", Delegate), 0);
    EXPECT_EQ(double(company.Balance(Client.Account)), 125);
    EXPECT_EQ(double(company.Balance(delegateAccount)), -13);
    EXPECT_EQ(double(company.Balance(Commissions)), own ? 13 : 0);
    const double goods = -double(company.Balance(50));
    EXPECT_EQ(goods, own ? 125 : 112);
    EXPECT_EQ(Stored("bd_booknet") + Stored("bd_bookvat"), 125);

    const ControlValues sold{{"Frm_Bills", IdList{Type}.ToText()}};
    for (const int user : {1, Clerk}) {
        SCOPED_TRACE(user);
        LoginAs(user);
        EXPECT_EQ(RunReport(session, 509, sold + ControlValues{{"ch_GroupBy", "5"}}).Total("total"), 125);
        const ReportAnswer profit = RunReport(session, 685, sold);
        EXPECT_EQ(profit.Total("NetSellpr"), 125);
        EXPECT_EQ(profit.Total("TotalCost"), 40);
        EXPECT_EQ(profit.Total("totalwin"), 85);
        // The books' gross profit is what the goods' account holds less their cost: with the commission on an
        // account of its own, the profit per item's; borne by the goods, that less the commission.
        EXPECT_EQ(GrossResult(), goods - 40);
        EXPECT_EQ(TradingResult(), goods - 40);
    }
}

// The sale, and the same in a currency above 1 and in one below, taken back in parts, the oils 1 and 3 and then the
// rest, on the return type of the kind: the delegate gives back his commission with the goods, and the client, the
// delegate, the commission's account and the goods' accounts each end at nothing.
TEST_P(DelegateCommission, ASaleTakenBackInPartsGivesBackTheCommissionWhereverItWasBooked)
{
    const int returnType = GetParam().OwnAccount
                               ? int(SalesReturnBill)
                               : company.AddBillType({.Like = SalesReturnBill, .Set = "BType_delperacc = 0"});
    const int delegateAccount = Db.RunSelect(Sql("select del_Acc_ID from delegate where del_ID = {}", Delegate), 0);
    for (const Extended rate : {1.0L, 3.75L, 0.2667L}) {
        SCOPED_TRACE(double(rate));
        const int sale = rate == 1 ? Sale : Sell(company.AddCurrency({.Rate = rate}));
        ASSERT_NE(sale, 0);
        for (const double oils : {1, 3, -1}) {
            auto back = company.NewReturn(returnType, sale);
            if (oils > 0)
                back->bill_detailsList->GetItem(0).SetUnitAmount(oils);
            Answers = QList<bool>(20, true);
            if (back->bill_detailsList->Count() > 0) {
                ASSERT_TRUE(back->SaveData());
            }
        }
        for (const int account : {Client.Account, delegateAccount, int(Commissions), 50})
            EXPECT_NEAR(double(company.Balance(account)), 0, 1e-9) << "account " << account;
    }
}
