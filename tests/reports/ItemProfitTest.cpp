// Profit per item on the report ledger. Over the sale and return types Oil went out 27 times (12 with the gift, a box,
// 3 and 4, less 2 back) and Rice 15; at their costs of 5 and 2 that is 165 against the net sales of 271.
#include "catalogue/stock/prices/PriceTypes.h"
#include "core/QorvanConnection.h"
#include "core/sql/SqlThread.h"
#include "dashboard/Dashboard.h"
#include "reports/stock/MatStatReport.h"
#include "session/DC_user_Unit.h"
#include "session/Permissions.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"

#include <QFile>
#include <QJsonDocument>
#include <array>
#include <numeric>
#include <random>

using namespace testing;

namespace {

const QString TracePath = qEnvironmentVariable("TARVO_RANDOM_TRACE");

enum Report
{
    BillDetails = 201,
    Sales = 509,
    GroupBalance = 540,
    Profit = 685,
};

class ItemProfit : public ReportLedger
{
protected:
    ReportAnswer Run(int report, const ControlValues& values = {}) { return RunReport(session, report, values); }

    // The sale and return types only, as the agreements with the other reports take them.
    ControlValues Sold() const
    {
        return {{"Frm_Bills", IdList{Template::SalesBill, Template::SalesReturnBill}.ToText()}};
    }
    ReportAnswer Profits(const ControlValues& values = {}) { return Run(Profit, Sold() + values); }
    ReportAnswer Whole(const ControlValues& values = {}) { return Profits(ControlValues{{"ch_GroupBy", ""}} + values); }

    // On a worker of its own, as a screen runs it.
    ReportAnswer Threaded(const ControlValues& values)
    {
        TBC_Report report(session, Profit);
        report.get_param_search();
        SetControls(report.json, Sold() + values);
        ReportAnswer answer;
        const auto fail = [](std::exception_ptr error) { EXPECT_NO_THROW(std::rethrow_exception(error)); };
        EXPECT_TRUE(report.DoSearch(&answer.Document, {.AUseThreadSearch = true, .OnError = fail}));
        TSQLThread::WaitForThread(report.ReportGuid());
        return answer;
    }
};

TEST_F(ItemProfit, AgreesWithTheOtherReportsOnQuantitiesAndSales)
{
    const ReportAnswer items = Profits();
    EXPECT_THAT(items.Texts("Mat_NAme"), ElementsAre("Oil", "Rice"));
    EXPECT_THAT(items.Numbers("OutAmount"), ElementsAre(27, 15));
    EXPECT_THAT(items.Numbers("TotalCost"), ElementsAre(135, 30));
    EXPECT_EQ(items.Total("NetSellpr"), 271);
    EXPECT_EQ(items.Total("TotalCost"), 165);
    EXPECT_EQ(items.Total("totalwin"), 106);
    for (const QJsonValue& row : items.Rows()) {
        const QJsonObject line = row.toObject();
        EXPECT_NEAR(line["totalwin"].toDouble(), line["NetSellpr"].toDouble() - line["TotalCost"].toDouble(), 0.01);
    }

    // 11 sells what 540 takes out net of returns.
    const ReportPlan status =
        GetMatStatReport(session, {.Status = StockStatus::InRange,
                                   .BillTypes = IdList{Template::SalesBill, Template::SalesReturnBill},
                                   .From = -1000,
                                   .To = 1000});
    Extended sold = 0;
    for (const Row& row : status.Open(*session.Connection).Main)
        sold += row["mat_sellamt"].AsFloat();
    EXPECT_EQ(sold, 42);
    EXPECT_THAT(Run(GroupBalance, Sold() + ControlValues{{"Cb_ShowOptions", "0,3"}, {"Cb_Ut", 1}, {"ch_GroupBy", ""}})
                    .Numbers("net_outAmount"),
                ElementsAre(42));
    EXPECT_THAT(Whole().Numbers("OutAmount"), ElementsAre(42));

    // The net sales are those of the sales analysis and of the bills' lines.
    EXPECT_EQ(Run(Sales, {{"ch_GroupBy", ""}}).Total("total"), 271);
    EXPECT_EQ(Run(BillDetails, {{"DatetimeFrom", Day(2024, 3, 1)}, {"Frm_bill", "1,3"}}).Total("total"), 271);
    EXPECT_THAT(Whole().Numbers("NetSellpr"), ElementsAre(271));
}

// The transfer of oil from Main to the van is no sale: each store counts what it sold, and a form that names the
// transfer's type finds nothing.
TEST_F(ItemProfit, EachStoreCountsOnlyItsOwnSide)
{
    EXPECT_THAT(Run(Profit, {{"F_Storage", Main}}).Numbers("OutAmount"), ElementsAre(12 + 4 - 2, 15));
    EXPECT_THAT(Run(Profit, {{"F_Storage", Van}}).Numbers("OutAmount"), ElementsAre(10 + 3));
    EXPECT_EQ(Run(Profit).Numbers("OutAmount"), Profits().Numbers("OutAmount"));
    EXPECT_TRUE(Run(Profit, {{"Frm_Bills", QString::number(Template::TransferBill)}}).Rows().isEmpty());
}

TEST_F(ItemProfit, EachRowTakesTheCostOfItsOwnLinesAndTheBalanceOnce)
{
    // By client: Samir took 12 + 3 + 4 - 2 oil and 5 rice, Huda a box of oil and 10 rice.
    for (const int kind : {int(PriceKind::Cost), int(PriceKind::Fifo)}) {
        SCOPED_TRACE(kind);
        const ReportAnswer clients = Profits({{"ch_GroupBy", "1,9"}, {"CB_PriceType", kind}});
        EXPECT_THAT(clients.Numbers("OutAmount"), UnorderedElementsAre(17, 10, 5, 10));
        EXPECT_THAT(clients.Numbers("TotalCost"), UnorderedElementsAre(85, 50, 10, 20));
        EXPECT_EQ(clients.Total("TotalCost"), 165);
    }
    // The balance of an item stands once in each row, whatever lines the row sums: Oil 93 and Rice 30.
    EXPECT_THAT(Whole().Numbers("mat_ammount"), ElementsAre(123));
    EXPECT_THAT(Profits({{"ch_GroupBy", "1,3"}}).Numbers("mat_ammount"), Each(AnyOf(93, 30)));
}

// A user who may not see Huda's account keeps her lines, by client and in the totals, without her name.
TEST_F(ItemProfit, AClientThatTheUserMayNotSeeLeavesHerLinesWithoutHerName)
{
    const ControlValues byClient{{"ch_GroupBy", "1,9"}};
    const ReportAnswer all = Profits(byClient);
    LoginAs(company.AddUser(
        {.Accounts = Db.SelectIds(Sql("select Acc_Id from acc_account where Acc_Id != {}", Huda.Account))}));
    const ReportAnswer kept = Profits(byClient);
    EXPECT_THAT(kept.Numbers("OutAmount"), UnorderedElementsAreArray(all.Numbers("OutAmount")));
    EXPECT_EQ(kept.Total("TotalCost"), all.Total("TotalCost"));
    EXPECT_THAT(all.Texts("Client_Name"), Contains("Huda"));
    EXPECT_THAT(kept.Texts("Client_Name"), AllOf(Not(Contains("Huda")), Contains("Samir"), Contains("")));
    // Chosen in the form, the clients that he may see still filter.
    EXPECT_THAT(Profits({{"ch_GroupBy", "1,9"}, {"F_Client", Samir.Id}}).Texts("Client_Name"), Each("Samir"));
}

// The card's sale price stands for the lines' net prices, 10 for oil and 4 for rice; the lines' own gross values,
// discounts, additions and VAT stay. The profit can be a percent of the sales instead of the cost.
TEST_F(ItemProfit, AStandardSalePriceAndAPercentOfTheSales)
{
    const ReportAnswer lines = Profits();
    const ReportAnswer card = Profits({{"CB_BillPrType", PriceKind::Sell}});
    EXPECT_THAT(card.Numbers("NetSellpr"), ElementsAre(270, 60));
    EXPECT_THAT(card.Numbers("totalwin"), ElementsAre(270 - 135, 60 - 30));
    EXPECT_THAT(card.Numbers("sprice"), ElementsAre(10, 4));
    for (const char* field : {"TotalSellpr", "RowDiscount", "RowAdd", "RowVat", "TotalCost"})
        EXPECT_EQ(card.Numbers(field), lines.Numbers(field)) << field;
    EXPECT_THAT(card.Numbers("winpercent"), ElementsAre(100, 100));
    EXPECT_THAT(Profits({{"CB_BillPrType", PriceKind::Sell}, {"Cb_PercentType", 1}}).Numbers("winpercent"),
                ElementsAre(50, 50));

    // In dollars, at 2 on every day, each figure is half, the card's prices too.
    const ReportAnswer dollars = Profits({{"Frm_Currency", Dollar}});
    EXPECT_EQ(dollars.Total("NetSellpr"), 271.0 / 2);
    EXPECT_THAT(dollars.Numbers("TotalCost"), ElementsAre(135.0 / 2, 30.0 / 2));
    EXPECT_THAT(Profits({{"Frm_Currency", Dollar}, {"CB_BillPrType", PriceKind::Sell}}).Numbers("NetSellpr"),
                ElementsAre(270.0 / 2, 60.0 / 2));
}

// Oil was only ever bought at 5 a piece and rice at 2, so every kind of the buying side costs them so; the card's
// sale prices are 10 and 4.
TEST_F(ItemProfit, EveryKindOfCost)
{
    using namespace PriceKind;
    for (const int kind : {Buy, LastBuy, LastBuyGross, AverageBuy, ActualAverage, HighestBuy, LowestBuy, Cost, Fifo}) {
        SCOPED_TRACE(kind);
        EXPECT_THAT(Profits({{"CB_PriceType", kind}}).Numbers("TotalCost"), ElementsAre(135, 30));
    }
    EXPECT_THAT(Profits({{"CB_PriceType", Sell}}).Numbers("TotalCost"), ElementsAre(270, 60));
    EXPECT_THAT(Profits({{"CB_PriceType", Sell}}).Numbers("costprice"), ElementsAre(10, 4));
}

// However the rows are cut, by one key or with days too, they add up to the same books.
TEST_F(ItemProfit, EveryGroupingAddsUpToTheSameFigures)
{
    for (const char* keys : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "", "1,2,3,4,5,6,7,8,9,10,11"}) {
        for (const bool days : {false, true}) {
            SCOPED_TRACE(std::string(keys) + (days ? " by day" : ""));
            const ReportAnswer rows = Profits({{"ch_GroupBy", keys}, {"ch_GroupByPeriod", days}, {"cboEvery", 0}});
            double out = 0;
            for (const double amount : rows.Numbers("OutAmount"))
                out += amount;
            EXPECT_EQ(out, 42);
            EXPECT_EQ(rows.Total("NetSellpr"), 271);
            EXPECT_EQ(rows.Total("TotalCost"), 165);
            EXPECT_EQ(rows.Total("totalwin"), 106);
        }
    }
    // Samir's bills go with Ali: 17 oil and 5 rice; Huda's with Omar: a box of oil and 10 rice.
    const ReportAnswer delegates = Profits({{"ch_GroupBy", "8"}});
    EXPECT_THAT(delegates.Texts("Del_Name"), UnorderedElementsAre("Ali", "Omar"));
    EXPECT_THAT(delegates.Numbers("OutAmount"), UnorderedElementsAre(22, 20));
}

// Over a large company the lines are summed in ranges of bills at once, and the sums of the ranges are the rows.
TEST_F(ItemProfit, LinesReadInRangesOfBillsGiveTheSameRows)
{
    const QList<ControlValues> options{{{"ch_GroupBy", "1"}},
                                       {{"ch_GroupBy", "1,3,8,9,10"}},
                                       {{"ch_GroupBy", "2,4"}, {"ch_GroupByPeriod", true}, {"cboEvery", 0}},
                                       {{"ch_GroupBy", ""}},
                                       {{"ch_GroupBy", "1"}, {"F_Storage", Van}},
                                       {{"ch_GroupBy", "1,9"}, {"CB_BillPrType", PriceKind::Sell}}};
    const auto rows = [&] {
        QList<std::string> all;
        for (const ControlValues& values : options) {
            const ReportAnswer answer = Profits(values);
            all << QJsonDocument(answer.Rows()).toJson(QJsonDocument::Compact).toStdString()
                << QString("%1 %2 %3")
                       .arg(*answer.Total("NetSellpr"))
                       .arg(*answer.Total("TotalCost"))
                       .arg(*answer.Total("totalwin"))
                       .toStdString();
        }
        return all;
    };
    const QList<std::string> whole = rows();
    const LinesReadInRanges ranges;
    const QList<std::string> inRanges = rows();
    ASSERT_EQ(inRanges.size(), whole.size());
    for (int index = 0; index < whole.size(); ++index) {
        SCOPED_TRACE(index / 2);
        EXPECT_NE(whole[index], "[]");
        EXPECT_EQ(inRanges[index], whole[index]);
    }
}

TEST_F(ItemProfit, EachLineIsPricedAtItsOwnBranch)
{
    // The last purchase prices, 5 for oil and 2 for rice, are those of the branch of the lines; no branch is chosen.
    SetOption("SepeatecostByBr", 1);
    const ControlValues lastBuy{{"CB_PriceType", PriceKind::LastBuy}, {"frm_bransh", 0}};
    EXPECT_THAT(Profits(lastBuy).Numbers("TotalCost"), ElementsAre(135, 30));
    EXPECT_THAT(Profits(lastBuy + ControlValues{{"CB_PriceType", PriceKind::Buy}}).Numbers("TotalCost"),
                ElementsAre(135, 30));
}

TEST_F(ItemProfit, APeriodOfNoLengthIsOneDay)
{
    const ReportAnswer days =
        Whole({{"ch_GroupByPeriod", true}, {"edtEvery", 0}, {"cboEvery", 0}, {"DTP_To", Day(2024, 3, 10)}});
    // Days 4 to 9: the first sale with its gift and rice, the box, 3, 4, the 2 back and the dollar sale's rice.
    EXPECT_THAT(days.Numbers("OutAmount"), ElementsAre(17, 10, 3, 4, -2, 10));
}

TEST_F(ItemProfit, ClassesCanBeThoseOfALevelOfTheTree)
{
    const int longGrain = company.AddClass({.Name = "Long grain", .Father = Grain});
    Db.Execute(Sql("update material set Material_Class_ID = {} where Material_ID = {}", longGrain, Rice.Id));
    EXPECT_THAT(Profits({{"ch_GroupBy", "2"}}).Texts("material_class"), Contains("Long grain"));
    const ReportAnswer top = Profits({{"ch_GroupBy", "2"}, {"ch_Classlevel", true}, {"Edit_Level", 1}});
    EXPECT_THAT(top.Texts("material_class"), AllOf(Contains("Grain"), Not(Contains("Long grain"))));
    EXPECT_THAT(top.Numbers("OutAmount"), UnorderedElementsAre(27, 15));
}

// The FIFO costs and the classes of a level are worked out in stages; a run on a worker gives what one on the
// session does.
TEST_F(ItemProfit, AThreadedRunGivesTheSameFigures)
{
    for (const ControlValues& values :
         {ControlValues{{"CB_PriceType", PriceKind::Fifo}, {"ch_GroupBy", "1,9"}},
          ControlValues{{"ch_GroupBy", "2"}, {"ch_Classlevel", true}, {"Edit_Level", 1}},
          ControlValues{{"CB_PriceType", PriceKind::LastBuy}, {"ch_GroupByPeriod", true}, {"cboEvery", 0}}}) {
        SCOPED_TRACE(values.first().second.toString().toStdString());
        const ReportAnswer here = Profits(values);
        const ReportAnswer there = Threaded(values);
        ASSERT_FALSE(here.Rows().isEmpty());
        EXPECT_EQ(there.Rows(), here.Rows());
        for (const char* total : {"NetSellpr", "TotalCost", "totalwin"})
            EXPECT_EQ(there.Total(total), here.Total(total)) << total;
    }
}

// Rice bought again at 3, sold across both purchases, partly returned, and moved to the van before its last sale.
class ItemProfitLayers : public ItemProfit
{
protected:
    ItemProfitLayers()
    {
        SaveBill(12, company.NewPurchase(Supplier, {{Rice, 20, 3}}));
        Sale = SaveBill(13, Bill(Samir, Main, {{Rice, 40, 4}}));
        auto back = company.NewReturn(Template::SalesReturnBill, Sale);
        for (const auto& line : back->bill_detailsList->Items())
            line->SetAmount(5);
        SaveBill(14, std::move(back));
        SaveBill(15, company.NewTransfer(Main, Van, {{Rice, 8, 3}}));
        SaveBill(16, Bill(Huda, Van, {{Rice, 6, 4}}));
    }

    TestCompany::Bill Bill(const TestClient& client, int store, const QList<LineSpec>& lines)
    {
        auto bill = company.NewSale(client.Id, lines);
        bill->SetStorId(store);
        return bill;
    }

    ReportAnswer Fifo(const ControlValues& values = {})
    {
        return Whole(ControlValues{{"CB_PriceType", PriceKind::Fifo}, {"F_Material", Rice.Id}} + values);
    }

    int Sale = 0;
};

TEST_F(ItemProfitLayers, FifoTakesTheOldestLayersAcrossAReturnAndATransfer)
{
    // Before the 12th: 50 at 2, less 5 and 10 sold and 5 sent back to the supplier, leave 30 at 2. The 40 sold take
    // those and 10 at 3 (90); the 5 brought back are the newest taken, at 3 (15); the van's 6 come of the 8 moved
    // there at 3 (18).
    const ControlValues later{{"DTP_From", Day(2024, 3, 12)}};
    EXPECT_THAT(Fifo(later).Numbers("TotalCost"), ElementsAre(90 - 15 + 18));
    EXPECT_THAT(Fifo(later).Numbers("OutAmount"), ElementsAre(40 - 5 + 6));
    EXPECT_THAT(Fifo().Numbers("TotalCost"), ElementsAre(10 + 20 + 90 - 15 + 18));
    EXPECT_THAT(Fifo(later + ControlValues{{"DTP_To", Day(2024, 3, 13)}}).Numbers("TotalCost"), ElementsAre(90));
    // What came in after the sales, and the stock of now, change nothing of what they cost.
    SaveBill(20, company.NewPurchase(Supplier, {{Rice, 100, 9}}));
    EXPECT_THAT(Fifo(later + ControlValues{{"DTP_To", Day(2024, 3, 13)}}).Numbers("TotalCost"), ElementsAre(90));
    EXPECT_THAT(Fifo(later).Numbers("TotalCost"), ElementsAre(90 - 15 + 18));

    // Where the stores keep their costs apart the transfer takes its layer out of Main and into the van.
    SetOption("SeperateMatCostForStor", 1);
    EXPECT_THAT(Fifo(later).Numbers("TotalCost"), ElementsAre(90 - 15 + 18));
    EXPECT_THAT(Fifo(later + ControlValues{{"F_Storage", Van}}).Numbers("TotalCost"), ElementsAre(18));
}

// Whatever statement of a FIFO run fails, the run fails with it: none may leave the costs at 0 and answer.
TEST_F(ItemProfitLayers, AFailingStatementOfTheCostsFailsTheRun)
{
    const ControlValues byClient{{"ch_GroupBy", "1,9"}};
    const QList<double> costs = Fifo(byClient).Numbers("TotalCost");
    ASSERT_THAT(costs, Not(Each(0)));
    ExpectDatabaseError("A fault made by a test");
    int failed = 0;
    for (int nth = 1; nth < 1000; ++nth) {
        SCOPED_TRACE(nth);
        session.Connection->FailStatement(nth);
        std::optional<QList<double>> answered;
        try {
            answered = Fifo(byClient).Numbers("TotalCost");
        } catch (const EDatabaseError&) {
            ++failed;
        }
        const bool struck = session.Connection->FaultStruck();
        session.Connection->FailStatement(0);
        if (!struck)
            break;
        // Only the dropping of a work table may fail unseen, and that changes no figure.
        if (answered) {
            EXPECT_EQ(*answered, costs);
        }
    }
    EXPECT_GT(failed, 5);
}

// A meal is made of half a rice each: Samir buys 4 meals on the 12th, Huda 2 in dollars on the 13th.
class ItemProfitRecipe : public ItemProfit
{
protected:
    ItemProfitRecipe()
    {
        SetOption("DEF_HASManf", 1);  // a recipe takes its parts out of the stock as it is sold
        company.Insert("process_details", Sql("Process_ID = {}, Material_Id = {}, Material_Unit_ID = {}, "
                                              "Material_Ammount = 0.5",
                                              Meal.Id, Rice.Id, Rice.Unit()));
        SaveBill(12, company.NewSale(Samir.Id, {{Meal, 4, 20}}));
        auto bill = company.NewSale(Huda.Id, {{Meal, 2, 10}});
        bill->Setcur_id(Dollar);
        SaveBill(13, std::move(bill));
    }

    const TestMaterial Meal = company.AddMaterial({.Name = "Meal", .SellPrice = 20, .Set = "is_pr = 'Y'"});
};

TEST_F(ItemProfitRecipe, AMealCostsItsOwnPartsInEachRowOnce)
{
    SetOption("Res_AutoConsumption", 1);
    for (const int kind : {int(PriceKind::Cost), int(PriceKind::Fifo), int(PriceKind::Buy)}) {
        SCOPED_TRACE(kind);
        const ControlValues meal{{"F_Material", Meal.Id}, {"CB_PriceType", kind}};
        const ReportAnswer clients = Profits(meal + ControlValues{{"ch_GroupBy", "1,9"}});
        EXPECT_THAT(clients.Texts("Client_Name"), ElementsAre("Samir", "Huda"));
        EXPECT_THAT(clients.Numbers("OutAmount"), ElementsAre(4, 2));
        // Two rice at 2, and one; the dollars of Huda's bill change nothing of the parts' cost.
        EXPECT_THAT(clients.Numbers("TotalCost"), ElementsAre(4, 2));
        EXPECT_THAT(clients.Numbers("NetSellpr"), ElementsAre(80, 40));
        const ReportAnswer days = Profits(
            meal + ControlValues{{"ch_GroupBy", "1"}, {"ch_GroupByPeriod", true}, {"edtEvery", 1}, {"cboEvery", 0}});
        EXPECT_THAT(days.Numbers("TotalCost"), ElementsAre(4, 2));
        EXPECT_EQ(Profits(meal + ControlValues{{"ch_GroupBy", ""}}).Total("TotalCost"), 6);
    }
}

TEST_F(ItemProfit, ARestrictedUserGetsNoRowOrFigureBeyondHisRights)
{
    // A form that carries a kind he may not see values nothing at it.
    LoginAs(company.AddUser({.Denied = {Privilege::ShowCostPrices, 449}}));
    for (const int kind : {int(PriceKind::Cost), int(PriceKind::Fifo)}) {
        const ReportAnswer refused = Profits({{"CB_PriceType", kind}});
        EXPECT_TRUE(refused.Column("TotalCost").isEmpty());
        EXPECT_TRUE(refused.Column("totalwin").isEmpty());
        EXPECT_EQ(refused.Total("totalwin"), std::nullopt);
        EXPECT_EQ(refused.Total("NetSellpr"), 271);
    }

    LoginAs(company.AddUser({.Stores = {Van}}));
    const ReportAnswer van = Profits();
    EXPECT_THAT(van.Texts("Mat_NAme"), ElementsAre("Oil"));
    EXPECT_THAT(van.Numbers("OutAmount"), ElementsAre(13));
    EXPECT_THAT(van.Numbers("mat_ammount"), ElementsAre(17));

    LoginAs(company.AddUser({.Classes = {Grain}}));
    EXPECT_THAT(Profits().Texts("Mat_NAme"), ElementsAre("Rice"));
}

// Sales that end on half a cent come to one figure in profit per item and in the sales analysis.
TEST_F(ItemProfit, HalfCentsComeToTheSameNetSalesAsInTheSalesAnalysis)
{
    const TestMaterial salt = company.AddMaterial({.Name = "Salt", .SellPrice = 1, .BuyPrice = 0.5});
    SaveBill(12, company.NewPurchase(Supplier, {{salt, 100, 0.5}}));
    const int sale = SaveBill(13, company.NewSale(Samir.Id, {{salt, 3, 0.595}}));
    const ControlValues onlySalt{{"F_Material", salt.Id}};
    const ReportAnswer profit = Profits(onlySalt);
    const ReportAnswer sales = Run(Sales, Sold() + onlySalt);
    // 1.785 goes to the even cent, as the bill's own total does.
    EXPECT_EQ(Db.RunSelect(Sql("select Total from bill where Bill_ID = {}", sale), 0.0), 1.78);
    EXPECT_THAT(profit.Numbers("NetSellpr"), ElementsAre(1.78));
    EXPECT_THAT(sales.Numbers("netPrice"), ElementsAre(1.78));
    EXPECT_EQ(profit.Total("NetSellpr"), 1.78);
    EXPECT_EQ(sales.Total("total"), 1.78);
}

// Half cents in every shape of line, a sack, a discount, a gift and a bill in dollars, add up to one net sales figure
// in profit per item and in the sales analysis, in either currency: 1.785 + 7.145 + 5.85 + 1.75 + 1.995.
TEST_F(ItemProfit, NetSalesOfManyLinesAgreeWithTheSalesAnalysis)
{
    const TestMaterial salt = company.AddMaterial(
        {.Name = "Salt", .SellPrice = 1, .BuyPrice = 0.5, .Units = {{.Name = "Sack", .Factor = 12}}});
    SaveBill(12, company.NewPurchase(Supplier, {{salt, 100, 0.5}}));
    SaveBill(13, company.NewSale(Samir.Id, {{salt, 3, 0.595}}));
    SaveBill(13, company.NewSale(Samir.Id, {{.Material = salt, .Quantity = 1, .Price = 7.145, .Unit = 1}}));
    SaveBill(14, company.NewSale(Samir.Id, {{.Material = salt, .Quantity = 5, .Price = 1.3, .DiscountPercent = 10}}));
    SaveBill(14, company.NewSale(Samir.Id, {{.Material = salt, .Quantity = 2, .Price = 0.875, .Gift = 1}}));
    auto dollars = company.NewSale(Huda.Id, {{salt, 3, 0.3325}});
    dollars->Setcur_id(Dollar);
    SaveBill(15, std::move(dollars));
    for (const int currency : {1, Dollar}) {
        SCOPED_TRACE(currency);
        const ControlValues onlySalt{{"F_Material", salt.Id}, {"Frm_Currency", currency}};
        const std::optional<double> profit = Profits(onlySalt).Total("NetSellpr");
        ASSERT_TRUE(profit);
        EXPECT_EQ(Run(Sales, Sold() + onlySalt).Total("total"), profit);
        if (currency == 1) {
            // 18.525 in all goes to the even cent, as a bill rounds its total.
            EXPECT_EQ(*profit, 18.52);
        }
    }
}

// The sales as each user may see them are one figure in every report that sums them, 509, 201, 540 and 685, and in
// the dashboard's best clients. Beyond the ledger, Samir buys a lamp for 1,784.825 that cost 1,037.996, and Nadia a
// rice for 4. One clerk may not see the accounts of Huda and Nadia, another is kept from them by his level alone: each
// keeps their lines, in one row without a name. Every row's profit is its net less its cost as they are shown.
class SalesAgreement : public ItemProfit
{
protected:
    SalesAgreement()
    {
        SaveBill(12, company.NewPurchase(Supplier, {{Lamp, 2, 1037.996}}));
        SaveBill(13, company.NewSale(Samir.Id, {{Lamp, 1, 1784.825}}));
        SaveBill(14, company.NewSale(Nadia.Id, {{Rice, 1, 4}}));
        Db.Execute(Sql("update client set per_level = 2 where Client_ID = {}", Huda.Id));
    }

    using Figures = std::map<QString, double>;

    // Each row's figure under its name.
    static Figures ByName(const ReportAnswer& answer, const QString& name, const QString& value)
    {
        Figures figures;
        for (const QJsonValue& row : answer.Rows()) {
            if (row["rowstyle"].toString().isEmpty())
                figures[row[name].toString()] += row[value].toDouble();
        }
        return figures;
    }

    Figures BestClients()
    {
        const auto section = TDC_section::create_sec_by_func_id(session, 9);
        section->set_user_func_params(R"({"periodid":2,"count":10})");
        section->Do_new_Report();
        const QJsonObject shown = QJsonDocument::fromJson(section->AsJson().toUtf8()).object();
        Figures figures;
        for (const QJsonValue& row : shown["data"].toArray())
            figures[row[shown["Name"].toString()].toString()] += row[shown["Value"].toString()].toVariant().toDouble();
        return figures;
    }

    const TestMaterial Lamp = company.AddMaterial({.Name = "Lamp", .SellPrice = 1784.825, .BuyPrice = 1037.996});
    const TestClient Nadia = company.AddClient({.Name = "Nadia", .Level = 2});
};

TEST_F(SalesAgreement, EveryReportOfSalesGivesEachUserOneFigure)
{
    const int byAccounts =
        company.AddUser({.Accounts = Db.SelectIds(Sql("select Acc_Id from acc_account where Acc_Id not in {}",
                                                      IdList{Huda.Account, Nadia.Account}))});
    const int byLevel = company.AddUser({.Level = 1});
    const int byStores = company.AddUser({.Stores = {Main}});
    // Lists of every class and store keep him from nothing.
    const int byAccountsOfAll =
        company.AddUser({.Accounts = Db.SelectIds(Sql("select Acc_Id from acc_account where Acc_Id not in {}",
                                                      IdList{Huda.Account, Nadia.Account})),
                         .Classes = Db.SelectIds("select Material_Class_ID from material_class"),
                         .Stores = Db.SelectIds("select Storage_ID from storage")});
    // Their bills are listed to none who may not see them, neither as bills nor by their numbers.
    const QStringList unseenBills = [&] {
        QStringList numbers;
        for (const int id :
             Db.SelectIds(Sql("select bill_tid from bill where Client_ID in {}", IdList{Huda.Id, Nadia.Id})))
            numbers << QString::number(id);
        return numbers;
    }();
    ASSERT_EQ(unseenBills.size(), 3);
    struct Seen
    {
        int User;
        Figures Clients;
        double Net, Cost, FifoCost;
    };
    // 150 + 1,784.825 for Samir, to the even cent; 271 + 1,784.825 + 4 in all, at a cost of 165 + 1,037.99 + 2: the
    // lamp takes 1,037.99 off the 2,075.99 that the two came in at, and leaves the other at 1,038.00. Costed first in,
    // first out as the profit is read, the lamp costs its purchase's 1,037.996, shown 1,038.00.
    const Figures everyone{{"Samir", 1934.82}, {"Huda", 121}, {"Nadia", 4}};
    const Figures restricted{{"Samir", 1934.82}, {"", 125}};
    // In Main only: the 30 of Samir and the 81 of Huda were sold from the van, and 13 oil at 5 went out of it.
    const Figures inMain{{"Samir", 1904.82}, {"Huda", 40}, {"Nadia", 4}};
    // The sums of the bill details' rows, by their kind and by what the user sees.
    std::map<std::pair<bool, double>, double> rowSums;
    for (const auto& [user, clients, net, booked, fifo] :
         {Seen{1, everyone, 2059.82, 1204.99, 1205}, Seen{byAccounts, restricted, 2059.82, 1204.99, 1205},
          Seen{byLevel, restricted, 2059.82, 1204.99, 1205}, Seen{byStores, inMain, 1948.82, 1139.99, 1140},
          Seen{byAccountsOfAll, restricted, 2059.82, 1204.99, 1205}}) {
        SCOPED_TRACE(user);
        LoginAs(user);
        EXPECT_EQ(Run(Sales, Sold() + ControlValues{{"ch_GroupBy", ""}}).Total("total"), net);
        EXPECT_EQ(Run(BillDetails, {{"DatetimeFrom", Day(2024, 3, 1)}, {"Frm_bill", "1,3"}}).Total("total"), net);
        EXPECT_EQ(Whole().Total("NetSellpr"), net);
        EXPECT_EQ(Run(GroupBalance, Sold() + ControlValues{{"Cb_ShowOptions", "0,3"}, {"ch_GroupBy", ""}})
                      .Total("All_outpricess"),
                  net);

        EXPECT_EQ(ByName(Run(Sales, Sold() + ControlValues{{"ch_GroupBy", "5"}}), "Client_Name", "netPrice"), clients);
        const ReportAnswer profits = Profits({{"ch_GroupBy", "9"}});
        EXPECT_EQ(ByName(profits, "Client_Name", "NetSellpr"), clients);
        EXPECT_EQ(profits.Rows().size(), qsizetype(clients.size())) << "one row for all that he may not see";
        const ReportAnswer balance =
            Run(GroupBalance, Sold() + ControlValues{{"Cb_ShowOptions", "0,3"}, {"ch_GroupBy", "3"}});
        EXPECT_EQ(ByName(balance, "Client_Name", "net_outpricess"), clients);
        EXPECT_EQ(balance.Rows().size(), qsizetype(clients.size()));
        const bool seesAll = !clients.contains("");
        const ReportAnswer details = Run(BillDetails, {{"DatetimeFrom", Day(2024, 3, 1)}, {"Frm_bill", "1,3"}});
        // Bill by bill, or line by line with each line's bill: the rows add up to the same figure for every user.
        for (const bool byBills : {true, false}) {
            SCOPED_TRACE(byBills ? "bills" : "lines");
            const ReportAnswer apart = Run(BillDetails, {{"DatetimeFrom", Day(2024, 3, 1)},
                                                         {"Frm_bill", "1,3"},
                                                         {"ch_GroupByBills", byBills},
                                                         {"ch_ShowDetails", !byBills}});
            const QList<double> totals = apart.Numbers("Col_Tot");
            const double sum = std::round(std::accumulate(totals.begin(), totals.end(), 0.0) * 100) / 100;
            EXPECT_EQ(sum, rowSums.try_emplace({byBills, net}, sum).first->second);
            EXPECT_EQ(apart.Total("total"), details.Total("total"));
            for (const QString& number : unseenBills) {
                EXPECT_TRUE(seesAll || !apart.Texts("Col_Id").contains(number)) << number.toStdString();
            }
            // The row of what he may not see is of the kind of the others.
            for (const QJsonValue& row : apart.Rows()) {
                EXPECT_EQ(row.toObject().contains("Col_CT"), byBills);
                EXPECT_EQ(row.toObject().contains("Col_CT,CRo"), !byBills);
            }
        }
        const ReportAnswer byBill = Run(Sales, Sold() + ControlValues{{"ch_GroupBy", "27"}});
        const ReportAnswer balanceByBill =
            Run(GroupBalance, Sold() + ControlValues{{"Cb_ShowOptions", "0,3"}, {"ch_GroupBy", "10"}});
        // Only the administrator sees every one of them; the clerk of Main, those of Main.
        for (const QString& number : unseenBills) {
            if (!seesAll || user == 1) {
                EXPECT_EQ(details.Texts("Col_Id").contains(number), seesAll) << number.toStdString();
                EXPECT_EQ(byBill.Texts("bill_tid").contains(number), seesAll) << number.toStdString();
                EXPECT_EQ(balanceByBill.Texts("bill_tid").contains(number), seesAll) << number.toStdString();
            }
        }
        EXPECT_EQ(byBill.Total("total"), net);
        EXPECT_EQ(balanceByBill.Total("All_outpricess"), net);
        // All that he may not see is one row without a bill, in each.
        if (!seesAll) {
            const auto nameless = [](const ReportAnswer& answer, const QString& number) {
                return std::ranges::count_if(answer.Rows(), [&](const QJsonValue& row) {
                    return row.toObject().contains(number) && row[number].toString().isEmpty();
                });
            };
            EXPECT_EQ(nameless(details, "Col_Id"), 1);
            EXPECT_EQ(nameless(byBill, "bill_tid"), 1);
            EXPECT_EQ(nameless(balanceByBill, "bill_tid"), 1);
        }
        Figures named = clients;
        named.erase("");
        EXPECT_EQ(BestClients(), named);
        // The bill search shows a bill by its header, and so none of a client that he may not see; the item card
        // lists the lines without her.
        for (const ReportAnswer& bills :
             {Run(42, {{"DatetimeFrom", Day(2024, 3, 1)}, {"Frm_bill", "1,3"}}), Run(14, {{"CB_Ut", 1}})}) {
            QStringList shown = bills.Texts("Client_Name");
            shown.removeAll("");
            shown.removeAll("Supplier");
            shown.removeDuplicates();
            QStringList expected;
            for (const auto& [name, figure] : named)
                expected << name;
            EXPECT_THAT(shown, UnorderedElementsAreArray(expected));
        }

        // The lamp's 1,784.82 less 1,037.99 is 746.83 as they are shown, and the totals 854.83; first in, first out
        // 1,784.82 less 1,038.00 is 746.82, though 746.829 is nearer 746.83, and so are the totals: 854.82 for
        // 854.829. Each profit is its row's net less its cost as shown.
        for (const int kind : {int(PriceKind::Cost), int(PriceKind::Fifo)}) {
            SCOPED_TRACE(kind);
            const double cost = kind == PriceKind::Fifo ? fifo : booked;
            for (const QString grouping : {"1", "9"}) {
                const ReportAnswer shown = Profits({{"ch_GroupBy", grouping}, {"CB_PriceType", kind}});
                EXPECT_EQ(shown.Total("TotalCost"), cost);
                EXPECT_EQ(shown.Total("totalwin"), std::round((net - cost) * 100) / 100);
                for (const QJsonValue& row : shown.Rows()) {
                    const double rowNet = row["NetSellpr"].toDouble();
                    EXPECT_DOUBLE_EQ(row["totalwin"].toDouble(),
                                     std::round((rowNet - row["TotalCost"].toDouble()) * 100) / 100);
                    if (grouping == "1" && row["Mat_NAme"] == "Lamp") {
                        EXPECT_EQ(rowNet, 1784.82);
                    }
                }
            }
        }
    }
}

// Where the prices include the VAT, each line and the addition carry the VAT of their own price, and the lines' values
// are without it as the books are. A purchase of 4 teas at 11.00 (40 and 4 of VAT at 10 %) and 2 cups at 1.00 (1.82
// and 0.18), with an addition of 500 (454.55 and 45.45), is 546, of which 49.63 is VAT: the stock takes 496.37. A sale
// of 3 teas with an addition of 500 is 533, of which 48.45 is VAT and 484.55 the goods; one of a tea with an addition
// of 20 (18.18 and 1.82) is 31, of which 2.82 is VAT; one of a cup at 2.00 (1.82 and 0.18) and a cup at 3.00 (2.73 and
// 0.27) with an addition of 500 is 505, of which 45.90 is VAT and 459.10 the goods, which its two lines share to the
// cent.
class VatIncludedAddition : public ItemProfit
{
protected:
    VatIncludedAddition()
    {
        SetOption("EnableVat", 1);
        LoginAsAdmin();
    }

    double Balance(const IdList& accounts)
    {
        double balance = 0;
        for (const int account : accounts)
            balance += RunReport(session, 25, {{"Frame_Acc1", account}}).Total("total").value_or(0);
        return balance;
    }
    std::optional<double> Stock() { return Run(10, {{"DFrom", 0}, {"DTo", Day(2024, 3, 31)}}).Total("Mat_Amount"); }

    const TestMaterial Tea = company.AddMaterial({.Name = "Tea", .SellPrice = 11, .BuyPrice = 11, .VatPercent = 10});
    const TestMaterial Cup = company.AddMaterial({.Name = "Cup", .SellPrice = 2, .BuyPrice = 1, .VatPercent = 10});
    const int SaleType =
        company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
    const int PurchaseType =
        company.AddBillType({.Like = Template::PurchaseBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
};

TEST_F(VatIncludedAddition, TheLinesHoldWhatTheBooksHold)
{
    const auto near = [](double expected) { return Optional(DoubleNear(expected, 1e-6)); };
    const double stockBefore = Stock().value_or(0);
    const double reclaimedBefore = Balance({Template::VatOnPurchases});
    auto purchase = company.NewBill(PurchaseType, Supplier.Id, {{Tea, 4, 11}, {Cup, 2, 1}});
    purchase->SetBillAdd(500);
    ASSERT_GT(purchase->AdditionVat(), 0);
    SaveBill(15, std::move(purchase));
    EXPECT_NEAR(Balance({Template::VatOnPurchases}) - reclaimedBefore, 49.63, 1e-6);
    EXPECT_THAT(Stock().value_or(0) - stockBefore, DoubleNear(496.37, 1e-6));

    const double salesBefore = -Balance({Template::Sales, Template::SalesAdditions});
    const double vatBefore = -Balance({Template::VatOnSales});
    auto large = company.NewBill(SaleType, Samir.Id, {{Tea, 3, 11}});
    large->SetBillAdd(500);
    ASSERT_GT(large->AdditionVat(), 0);
    SaveBill(16, std::move(large));
    auto carried = company.NewBill(SaleType, Samir.Id, {{Tea, 1, 11}});
    carried->SetBillAdd(20);
    ASSERT_GT(carried->AdditionVat(), 0);
    SaveBill(17, std::move(carried));
    auto cups = company.NewBill(SaleType, Samir.Id, {{Cup, 1, 2}, {Cup, 1, 3}});
    cups->SetBillAdd(500);
    ASSERT_GT(cups->AdditionVat(), 0);
    SaveBill(18, std::move(cups));
    EXPECT_NEAR(-Balance({Template::VatOnSales}) - vatBefore, 48.45 + 2.82 + 45.9, 1e-6);
    const double net = 484.55 + 28.18 + 459.1;
    EXPECT_NEAR(-Balance({Template::Sales, Template::SalesAdditions}) - salesBefore, net, 1e-6);

    const QString type = QString::number(SaleType);
    EXPECT_THAT(Run(Sales, {{"Frm_Bills", type}, {"ch_GroupBy", ""}}).Total("total"), near(net));
    // The bills' details total what the client pays, VAT and all.
    EXPECT_THAT(Run(BillDetails, {{"DatetimeFrom", Day(2024, 3, 1)}, {"Frm_bill", type}}).Total("total"),
                near(533 + 31 + 505));
    const ReportAnswer profit = Run(Profit, {{"Frm_Bills", type}, {"ch_GroupBy", ""}});
    EXPECT_THAT(profit.Total("NetSellpr"), near(net));
    EXPECT_THAT(profit.Total("TotalCost"), near(496.37));
    EXPECT_THAT(profit.Total("totalwin"), near(net - 496.37));
    EXPECT_THAT(Stock(), near(stockBefore));
}

// Bills whose lines end in half cents, each booking its own figures at the cent: three breads at 1.005 alone, and
// bills of several lines with line and bill discounts, an addition, VAT on top, prices that include it with an
// addition that the lines cannot carry, and a return. The net sales of profit per item, of the sales analysis and of
// the group balance, by client and in all, are those of the books and of the income statement, to the cent, and the
// profit is the net shown less the cost shown.
class BookedSales : public ItemProfit
{
protected:
    BookedSales()
    {
        SetOption("EnableVat", 1);
        LoginAsAdmin();
        SaveBill(14, company.NewPurchase(Supplier, {{Bread, 100, 0.505}, {Cake, 100, 1.115}, {Taxed, 100, 0.625}}));
        for (int n = 0; n < 3; ++n)
            SaveBill(15, company.NewSale(Samir.Id, {{Bread, 1, 1.005}}));
        auto discounted = company.NewSale(Huda.Id, {{Bread, 3, 1.005}, {Cake, 7, 2.335, 10}});
        discounted->SetBillDiscount(1.115);
        const int sale = SaveBill(16, std::move(discounted));
        auto added = company.NewSale(Samir.Id, {{Cake, 1, 2.335}, {Bread, 5, 1.005}});
        added->SetBillAdd(0.125);
        SaveBill(16, std::move(added));
        auto beyond = company.NewBill(Included, Samir.Id, {{Taxed, 3, 1.005}, {Taxed, 1, 2.335}});
        beyond->SetBillAdd(50);
        SaveBill(17, std::move(beyond));
        auto carried = company.NewBill(Included, Huda.Id, {{Taxed, 3, 1.005}, {Bread, 1, 2.335}});
        carried->SetBillAdd(0.015);
        SaveBill(17, std::move(carried));
        SaveBill(18, company.NewBill(OnTop, Huda.Id, {{Taxed, 3, 1.005}, {Taxed, 7, 0.335, 5}, {Cake, 1, 2.335}}));
        auto back = company.NewReturn(Template::SalesReturnBill, sale);
        for (const auto& line : back->bill_detailsList->Items())
            line->SetAmount(1);
        SaveBill(19, std::move(back));
    }

    ControlValues Period() const
    {
        return {{"Frm_Bills", IdList{Template::SalesBill, Template::SalesReturnBill, Included, OnTop}.ToText()},
                {"DTP_From", Day(2024, 3, 15)},
                {"DTP_To", Day(2024, 3, 19)}};
    }

    // What the sales accounts took on the days of these bills.
    double Books()
    {
        double balance = 0;
        for (const int account :
             {Template::Sales, Template::SalesReturns, Template::DiscountAllowed, Template::SalesAdditions}) {
            for (const auto& [day, sign] : {std::pair{19, -1}, std::pair{14, 1}})
                balance += sign * RunReport(session, 25, {{"Frame_Acc1", account}, {"DTo", Day(2024, 3, day)}})
                                      .Total("total")
                                      .value_or(0);
        }
        return std::round(balance * 100) / 100;
    }

    const TestMaterial Bread = company.AddMaterial({.Name = "Bread", .SellPrice = 1.005, .BuyPrice = 0.505});
    const TestMaterial Cake = company.AddMaterial({.Name = "Cake", .SellPrice = 2.335, .BuyPrice = 1.115});
    const TestMaterial Taxed =
        company.AddMaterial({.Name = "Taxed", .SellPrice = 1.005, .BuyPrice = 0.625, .VatPercent = 15});
    // Their flags as the company's types hold them, Y or N, which the reports' statements read.
    const int Included =
        company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 'N', btype_usettc = 'Y'"});
    const int OnTop =
        company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 'Y', btype_usettc = 'N'"});
};

TEST_F(BookedSales, EveryReportOfSalesNamesTheNetThatTheBooksHold)
{
    const double books = Books();
    const ReportAnswer income = Run(359, {{"frm_SellAcc", 50},
                                          {"Frm_BuyAcc", 40},
                                          {"frm_FirstPeriodAcc", 81},
                                          {"frm_otherIncome", 70},
                                          {"frm_otherexpence", int(Template::Expenses)},
                                          {"DFrom", Day(2024, 3, 15)},
                                          {"DTo", Day(2024, 3, 19)}});
    std::optional<double> statement;
    for (const QJsonValue& row : income.Rows()) {
        if (row["RecType"].toVariant().toInt() == 1)
            statement = row["Total"].toDouble();
    }
    EXPECT_THAT(statement, Optional(DoubleNear(books, 1e-6)));

    const ControlValues whole = Period() + ControlValues{{"ch_GroupBy", ""}};
    const ReportAnswer profit = Run(Profit, whole);
    EXPECT_THAT(profit.Total("NetSellpr"), Optional(DoubleNear(books, 1e-6)));
    EXPECT_THAT(profit.Total("totalwin"), Optional(DoubleNear(books - profit.Total("TotalCost").value_or(0), 1e-6)));
    EXPECT_THAT(Run(Sales, whole).Total("total"), Optional(DoubleNear(books, 1e-6)));
    const ControlValues atCost{{"Cb_ShowOptions", "0,3"}};
    EXPECT_THAT(Run(GroupBalance, whole + atCost).Total("All_outpricess"), Optional(DoubleNear(books, 1e-6)));

    // Client by client, the three agree.
    const auto byName = [](const ReportAnswer& answer, const char* name, const char* value) {
        std::map<QString, double> figures;
        for (const QJsonValue& row : answer.Rows())
            figures[row[name].toString()] += row[value].toDouble();
        for (auto& [client, figure] : figures)
            figure = std::round(figure * 100) / 100;
        return figures;
    };
    const auto clients = byName(Run(Profit, Period() + ControlValues{{"ch_GroupBy", "9"}}), "Client_Name", "NetSellpr");
    EXPECT_EQ(clients.size(), 2u);
    EXPECT_EQ(byName(Run(Sales, Period() + ControlValues{{"ch_GroupBy", "5"}}), "Client_Name", "netPrice"), clients);
    EXPECT_EQ(byName(Run(GroupBalance, Period() + atCost + ControlValues{{"ch_GroupBy", "3"}}), "Client_Name",
                     "net_outpricess"),
              clients);
}

// Bills drawn by a seeded generator, of the same kinds: the reports name the books' net sales each time. Where
// TARVO_RANDOM_TRACE names a file, each run writes there its seed, the books' figure, the three reports' and what the
// bills' lines hold beyond what their bills booked, so that two builds can be compared on the same bills.
TEST_F(BookedSales, RandomBillsAgreeWithTheBooks)
{
    const unsigned seed =
        qEnvironmentVariableIsSet("TARVO_RANDOM_SEED") ? qEnvironmentVariableIntValue("TARVO_RANDOM_SEED") : 20261231;
    SCOPED_TRACE(seed);
    const TestMaterial materials[] = {Bread, Cake, Taxed};
    const int types[] = {Template::SalesBill, Included, OnTop};
    SaveBill(14, company.NewPurchase(Supplier, {{Bread, 1000, 0.505}, {Cake, 1000, 1.115}, {Taxed, 1000, 0.625}}));
    std::mt19937 random{seed};
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    QList<int> sales;
    for (int n = 0; n < 30; ++n) {
        if (!sales.isEmpty() && pick(6) == 0) {
            auto back = company.NewReturn(Template::SalesReturnBill, sales[pick(int(sales.size()))]);
            for (const auto& line : back->bill_detailsList->Items())
                line->SetAmount(1);
            SaveBill(19, std::move(back));
            continue;
        }
        QList<LineSpec> lines;
        for (int line = 1 + pick(4); line > 0; --line)
            lines << LineSpec{materials[pick(3)], double(1 + pick(7)), (pick(400) * 10 + 5) / 1000.0,
                              pick(3) == 0 ? 12.5 : 0};
        const int type = types[pick(3)];
        auto bill = company.NewBill(type, pick(2) ? Samir.Id : Huda.Id, lines);
        if (pick(3) == 0)
            bill->SetBillDiscount(pick(100) / 200.0);
        if (pick(3) == 0)
            bill->SetBillAdd(type == Included && pick(2) ? 20 + pick(100) / 8.0 : pick(100) / 200.0);
        sales << SaveBill(15 + pick(4), std::move(bill));
    }
    const double books = Books();
    const ControlValues whole = Period() + ControlValues{{"ch_GroupBy", ""}};
    const auto figures = [&] {
        return std::array{
            Run(Profit, whole).Total("NetSellpr").value_or(0), Run(Sales, whole).Total("total").value_or(0),
            Run(GroupBalance, whole + ControlValues{{"Cb_ShowOptions", "0,3"}}).Total("All_outpricess").value_or(0)};
    };
    const auto [profit, sold, balance] = figures();
    {
        // As over a large company, each bill's share-out is worked out in ranges of bills at once.
        const LinesReadInRanges ranges;
        EXPECT_EQ(figures(), (std::array{profit, sold, balance}));
    }
    // What the bills' lines hold beyond what the bills booked, signed as sales.
    const double beyond = session.Connection->RunSelect(
        R"(select ifnull(sum(bill_type.BType_IO * ((bill.total - bill.Bill_VAtVal) - lines_.exact)), 0)
           from bill join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                join (select Bill_ID, sum(costprice * (Amount + Mat_Gift)) as exact from bill_detail
                      where process_id = 0 group by Bill_ID) lines_ on lines_.Bill_ID = bill.Bill_ID
           where bill.Movement_Date > '2024-03-14' and bill_type.BType_IO != 0)",
        0.0);
    if (!TracePath.isEmpty()) {
        QFile trace(TracePath);
        if (trace.open(QIODevice::Append))
            trace.write(QString("%1 books %2 profit %3 sales %4 balance %5 beyond %6\n")
                            .arg(seed)
                            .arg(books, 0, 'f', 2)
                            .arg(profit, 0, 'f', 2)
                            .arg(sold, 0, 'f', 2)
                            .arg(balance, 0, 'f', 2)
                            .arg(beyond, 0, 'f', 4)
                            .toUtf8());
    }
    EXPECT_NEAR(profit, books, 1e-6);
    EXPECT_NEAR(sold, books, 1e-6);
    EXPECT_NEAR(balance, books, 1e-6);
}

// One soap at 1 and two at 1.0025 are three worth 3.005, at an average cost that the line keeps as 1.0016666667: the
// item card values them at 3.00, the half cent to the even cent, as it does a half cent of whole prices.
TEST_F(ItemProfit, TheItemCardValuesItsBalanceAsTheCostsStandFor)
{
    const TestMaterial soap = company.AddMaterial({.Name = "Soap", .SellPrice = 2, .BuyPrice = 1});
    SaveBill(10, company.NewPurchase(Supplier, {{soap, 1, 1}}));
    SaveBill(11, company.NewPurchase(Supplier, {{soap, 2, 1.0025}}));
    const ReportAnswer card = Run(14, {{"F_Material", soap.Id}, {"CB_Ut", 1}});
    EXPECT_THAT(card.Numbers("balance"), ElementsAre(1, 3));
    EXPECT_THAT(card.Numbers("AllPrice"), ElementsAre(1, 3.00));
}

}  // namespace
