// A bill type without an account of its own for the delegate's commission takes it out of the goods: their account
// holds what they sold for less his commission. The reports of sold lines and the income statement then show one
// figure for the sales and one for the profit.
#include "documents/Bill.h"
#include "documents/header/BillHeader.h"
#include "documents/lines/BillDetail.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/ReportRun.h"
#include "support/SessionTest.h"

using namespace Template;

namespace {

class CommissionBorneByGoods : public SessionTest
{
protected:
    CommissionBorneByGoods()
    {
        SetOption("accSyear", "2025-01-01");
        Type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 0, BType_delperacc = 0"});
        LoginAsAdmin();
        auto purchase = company.NewPurchase(Supplier, {{Oil, 100, 5}, {Rice, 100, 2}});
        purchase->SetMovement_Date(DateTime::FromDate(2025, 3, 1));
        EXPECT_TRUE(purchase->SaveData());
        auto sale = company.NewBill(Type, Client, {{Oil, 4, 25}, {Rice, 10, 3}});
        sale->SetMovement_Date(DateTime::FromDate(2025, 3, 2));
        sale->SetDel_id(Delegate);
        sale->SetDel_Pers(10);
        sale->SetBillDiscount(5);
        EXPECT_TRUE(sale->SaveData());
    }

    FixedClock Clock{DateTime::FromDate(2025, 3, 31)};
    const TestMaterial Oil = company.AddMaterial({.Name = "Oil", .SellPrice = 25, .BuyPrice = 5});
    const TestMaterial Rice = company.AddMaterial({.Name = "Rice", .SellPrice = 3, .BuyPrice = 2});
    const TestClient Client = company.AddClient({.Name = "Client"});
    const TestClient Supplier = company.AddClient({.Name = "Supplier", .IsSupplier = true});
    const int Delegate = company.AddDelegate({.Set = "Del_Pers = 10"});
    int Type = 0;
};

}  // namespace

// Oil 4 x 25 and rice 10 x 3, 5 off, the delegate's tenth of the lines 13: the voucher credits the goods' account 112
// and the delegate's own account 13, and the cost of what left is 40, so the income statement's gross profit is 72.
// The lines store what the client was charged for them, 125, and the sales analysis and the profit per item read it:
// 125 sold and 85 of profit. Asked here: 112 sold and 72 of profit in both, which needs each line to store its net
// less its part of the commission, and so its net and VAT no longer to make up what the client owes for it.
TEST_F(CommissionBorneByGoods, DISABLED_TheSoldLinesShowWhatTheGoodsAccountHolds)
{
    const ControlValues sold{{"Frm_Bills", IdList{Type}.ToText()}};
    const double goods = -double(company.Balance(50));
    ASSERT_EQ(goods, 112);
    std::optional<double> gross;
    for (const QJsonValue& row : RunReport(session, 359,
                                           {{"frm_SellAcc", 50},
                                            {"Frm_BuyAcc", 40},
                                            {"frm_FirstPeriodAcc", 81},
                                            {"frm_otherIncome", 70},
                                            {"frm_otherexpence", int(Expenses)}})
                                     .Rows())
        if (row["RecType"].toVariant().toInt() == 8)  // the gross result
            gross = row["Total"].toDouble();
    ASSERT_EQ(gross, 72);
    EXPECT_EQ(RunReport(session, 509, sold + ControlValues{{"ch_GroupBy", "5"}}).Total("total"), goods);
    const ReportAnswer profit = RunReport(session, 685, sold);
    EXPECT_EQ(profit.Total("NetSellpr"), goods);
    EXPECT_EQ(profit.Total("totalwin"), gross);
}
