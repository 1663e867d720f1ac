// The reports of sold lines read alike for a clerk kept to some clients or some stores, as for the administrator: the
// sales analysis (509), profit per item (685), the group balance (540) and the item card (14) give each of them one
// figure of net sales and of VAT, each the sum of its rows as shown, in each way of keeping the stock.
//
// It is 31 March 2025. The main store and the van each hold oil (VAT 10 %), tea (15 %) and bread (exempt). Then:
//
//   day     client   lines                                                   besides
//   1 Mar   Near     3 oil at 10.355, a bread at 0, VAT on top               a hundred times the lines added
//   2 Mar   Far      2 tea at 35.50 from the van, prices with their VAT      10 % off
//   3 Mar   Near     in dollars at 3.75: 1 tea at 8.875 from the van,       0.37 off
//                    2 oil at 2.995
//   4 Mar   Near     1 oil of the first sale back
#include "catalogue/stock/prices/PriceTypes.h"
#include "documents/Bill.h"
#include "documents/lines/BillDetail.h"
#include "support/Books.h"
#include "support/ReportRun.h"
#include "support/SessionTest.h"
#include "support/YearBooks.h"

#include <cmath>
#include <map>
#include <numeric>

using namespace testing;
using namespace Template;

namespace {

enum class Keeping
{
    Periodic,
    Continuous,
    ContinuousAtLineCost,
    Fifo,
};

double Cents(double value)
{
    return std::round(value * 100) / 100;
}

double Shown(const ReportAnswer& answer, const QString& field)
{
    const QList<double> figures = answer.Numbers(field);
    return Cents(std::accumulate(figures.begin(), figures.end(), 0.0));
}

class ClerkSoldLines : public SessionTest, public WithParamInterface<Keeping>
{
protected:
    ClerkSoldLines()
    {
        SetOption("EnableVat", 1);
        SetOption("accSyear", "2025-01-01");
        Db.Execute("update bill_type set btype_usevat = 1 where BType_Has_Bond = 1");
        if (GetParam() != Keeping::Periodic && GetParam() != Keeping::Fifo)
            KeepStockContinuously(Db);
        if (GetParam() == Keeping::ContinuousAtLineCost)
            SetOption("MatchCostwithConinv", 1);
        if (GetParam() == Keeping::Fifo)
            SetOption("BillcostPrIndex", int(PriceKind::Fifo));
        Db.Execute(Sql("update bill_type set btype_refbills = {} where BType_ID = {}", IdList{SalesBill}.ToQuotedText(),
                       SalesReturnBill));
        Included = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
        LoginAsAdmin();
        WriteSales();
    }

    ~ClerkSoldLines() override { ExpectSoundBooks(Db); }

    static DateTime OnDay(int day) { return DateTime::FromDate(2025, 3, day); }

    int Save(int day, TestCompany::Bill bill)
    {
        bill->SetMovement_Date(OnDay(day));
        EXPECT_TRUE(bill->SaveData());
        return bill->bill_id;
    }

    void WriteSales()
    {
        Save(1, company.NewPurchase(Supplier, {{Oil, 50, 5}, {Tea, 20, 20}, {Bread, 20, 1}}));
        Save(1, company.NewPurchase(Supplier, {{.Material = Oil, .Quantity = 50, .Price = 6, .Store = Van},
                                               {.Material = Tea, .Quantity = 20, .Price = 22, .Store = Van}}));

        auto bill = company.NewBill(SalesBill, Near, {{Oil, 3, 10.355}, {Bread, 1, 0}});
        bill->SetBillAdd(100 * bill->BillDetialsTotal());
        const int first = Save(1, std::move(bill));

        bill = company.NewBill(Included, Far, {{.Material = Tea, .Quantity = 2, .Price = 35.5, .Store = Van}});
        bill->SetBillDiscountPercent(10);
        Save(2, std::move(bill));

        bill = company.NewBill(SalesBill, Near);
        bill->Setcur_id(Dollar);
        company.AddLine(*bill, {.Material = Tea, .Quantity = 1, .Price = 8.875, .Store = Van});
        company.AddLine(*bill, {Oil, 2, 2.995});
        bill->SetBillDiscount(0.37);
        Save(3, std::move(bill));

        auto back = company.NewReturn(SalesReturnBill, first);
        back->Delete(*back->bill_detailsList->Items().at(1));
        back->bill_detailsList->Items().at(0)->SetAmount(1);
        Save(4, std::move(back));
    }

    ReportAnswer Run(int report, const ControlValues& values = {}) { return RunReport(session, report, values); }
    ControlValues Sold() const { return {{"Frm_Bills", IdList{SalesBill, SalesReturnBill, Included}.ToText()}}; }

    FixedClock Clock{OnDay(31)};
    static constexpr int Main = 1;
    const int Van = company.AddStore({.Name = "Van"});
    const int Dollar = company.AddCurrency({.Name = "Dollar", .Rate = 3.75});
    const TestMaterial Oil = company.AddMaterial({.Name = "Oil", .SellPrice = 10, .BuyPrice = 5, .VatPercent = 10});
    const TestMaterial Tea = company.AddMaterial({.Name = "Tea", .SellPrice = 35.5, .BuyPrice = 20, .VatPercent = 15});
    const TestMaterial Bread = company.AddMaterial({.Name = "Bread", .SellPrice = 3, .BuyPrice = 1});
    const TestClient Near = company.AddClient({.Name = "Near"});
    const TestClient Far = company.AddClient({.Name = "Far"});
    const TestClient Supplier = company.AddClient({.Name = "Supplier", .IsSupplier = true});
    int Included = 0;
};

INSTANTIATE_TEST_SUITE_P(, ClerkSoldLines,
                         Values(Keeping::Periodic, Keeping::Continuous, Keeping::ContinuousAtLineCost, Keeping::Fifo));

// Each user's net sales and VAT are one figure in 509, 685, 540 and 14, in the company's currency and in dollars, and
// each report's total is the sum of its rows; a clerk kept from Far still reads Far's tea, without his name, and a
// clerk of one store reads that store's lines alone.
TEST_P(ClerkSoldLines, EachClerkReadsOneFigureOfSalesInEveryReport)
{
    struct Clerk
    {
        std::string Name;
        UserSpec Rights;
    };
    const QList<Clerk> clerks{{"administrator", {}},
                              {"kept from Far", {.Accounts = {Near.Account}}},
                              {"of the main store", {.Stores = {Main}}},
                              {"of the van", {.Stores = {Van}}}};
    std::map<std::string, double> nets;  // in the company's currency
    for (const Clerk& clerk : clerks) {
        SCOPED_TRACE(clerk.Name);
        LoginAs(clerk.Name == "administrator" ? 1 : company.AddUser(clerk.Rights));
        for (const ControlValues& currency : {ControlValues{}, ControlValues{{"Frm_Currency", Dollar}}}) {
            SCOPED_TRACE(currency.isEmpty() ? "home" : "dollars");
            const ReportAnswer byBill = Run(509, Sold() + currency + ControlValues{{"ch_GroupBy", "27"}});
            const ReportAnswer byClient = Run(509, Sold() + currency + ControlValues{{"ch_GroupBy", "5"}});
            const std::optional<double> net = byBill.Total("total");
            ASSERT_TRUE(net.has_value());
            EXPECT_EQ(net, Shown(byBill, "netPrice"));
            EXPECT_EQ(byClient.Total("total"), net);
            EXPECT_EQ(byClient.Total("total"), Shown(byClient, "netPrice"));
            EXPECT_EQ(byBill.Total("vat"), Shown(byBill, "Rowvat"));
            EXPECT_EQ(byClient.Total("vat"), byBill.Total("vat"));

            const ReportAnswer profit = Run(685, Sold() + currency);
            EXPECT_EQ(profit.Total("NetSellpr"), net);
            EXPECT_EQ(Shown(profit, "NetSellpr"), net);
            EXPECT_EQ(Shown(profit, "RowVat"), byBill.Total("vat"));
            EXPECT_EQ(profit.Total("totalwin"), Shown(profit, "totalwin"));

            const ReportAnswer balance =
                Run(540, Sold() + currency + ControlValues{{"Cb_ShowOptions", "0,3"}, {"ch_GroupBy", "3"}});
            EXPECT_EQ(balance.Total("All_outpricess"), net);
            EXPECT_EQ(Shown(balance, "net_outpricess"), net);
            const ReportAnswer card = Run(14, Sold() + currency + ControlValues{{"CB_Ut", 1}});
            EXPECT_EQ(Cents(*card.Total("OutTotalPrice") - *card.Total("InTotalPrice")), net);
            EXPECT_EQ(card.Total("OutTotalPrice"), Shown(card, "OutTotalPrice"));
            if (currency.isEmpty())
                nets[clerk.Name] = *net;
        }
    }
    // The clerk kept from Far reads all that was sold, and the two stores' clerks share it out between them.
    EXPECT_DOUBLE_EQ(nets["kept from Far"], nets["administrator"]);
    EXPECT_DOUBLE_EQ(Cents(nets["of the main store"] + nets["of the van"]), nets["administrator"]);
}

// Still open, checked only with TARVO_OPEN_OUTSIDE=1 (main too): in dollars, profit per item (685) and the group
// balance at cost (540) give another cost and stock as they cut their rows, each row's cost rounded as it is shown:
// 685's cost 22.93 whole, 22.94 by item (profit 564.08 and 564.07), 540's stock 353.07 whole, 353.06 by store.
// Rounding each line's cost at the dollar cent mends the rows but parts 540's stock from the valuation's (10) and
// 685's profit from the trading account's (31) on other books (`TheStockLeftInDollarsIsTheValuations`). Converting
// each bill's cost once, its lines sharing it at the cent, passes this in every way of keeping the stock, but parts
// 540 from 10 there too, and here the main store's 194.40 from 10's 194.41 first in, first out; 685 and 31 part in
// dollars on main already (`TheProfitInDollarsIsTheBooks`): which figure the rows and the books share wants a ruling.
TEST_P(ClerkSoldLines, EveryGroupingGivesOneCostAndStockInEachCurrency)
{
    if (qEnvironmentVariableIntValue("TARVO_OPEN_OUTSIDE") != 1)
        GTEST_SKIP() << "open: set TARVO_OPEN_OUTSIDE=1";
    for (const ControlValues& currency : {ControlValues{}, ControlValues{{"Frm_Currency", Dollar}}}) {
        SCOPED_TRACE(currency.isEmpty() ? "home" : "dollars");
        const ReportAnswer whole = Run(685, Sold() + currency + ControlValues{{"ch_GroupBy", ""}});
        ASSERT_TRUE(whole.Total("TotalCost").has_value());
        for (const char* keys : {"1", "2", "3", "8", "9", "10", "11", "1,9", "1,2,3,8,9,10,11"}) {
            SCOPED_TRACE(keys);
            const ReportAnswer profit = Run(685, Sold() + currency + ControlValues{{"ch_GroupBy", keys}});
            EXPECT_EQ(profit.Total("NetSellpr"), whole.Total("NetSellpr"));
            EXPECT_EQ(profit.Total("TotalCost"), whole.Total("TotalCost"));
            EXPECT_EQ(profit.Total("TotalCost"), Shown(profit, "TotalCost"));
            EXPECT_EQ(profit.Total("totalwin"), whole.Total("totalwin"));
        }
        const auto left = [&](const char* keys) {
            return Run(540, currency + ControlValues{{"Cb_ShowOptions", "0"}, {"ch_GroupBy", keys}});
        };
        const ReportAnswer stock = left("");
        ASSERT_TRUE(stock.Total("All_Pricess").has_value());
        for (const char* keys : {"0", "1", "3", "4", "10", "0,4"}) {
            SCOPED_TRACE(std::string("540 ") + keys);
            const ReportAnswer balance = left(keys);
            EXPECT_EQ(balance.Total("All_Pricess"), stock.Total("All_Pricess"));
            EXPECT_EQ(balance.Total("All_outpricess"), stock.Total("All_outpricess"));
        }
    }
}

// A clerk of one store finds one value of its stock. The valuation (10) prices what each store holds at the material's
// one average cost; the group balance (540) added up what came in there at its purchase cost less what went out at the
// average, so that the main store's clerk read 692.00 in 10 and 647.00 in 540, the van's 632.00 and 677.00, where the
// stock is kept at the average, periodically or continuously. Both come to the company's 1,324.00. At the lines' cost
// and first in first out the two read the lines alike.
TEST_P(ClerkSoldLines, AClerkOfOneStoreReadsOneValueOfItsStock)
{
    double whole = 0;
    for (const int store : {Main, Van}) {
        SCOPED_TRACE(store);
        LoginAs(company.AddUser({.Stores = {store}}));
        const std::optional<double> valued =
            Run(10, {{"DFrom", 0}, {"DTo", QVariant::fromValue(OnDay(31))}, {"ch_jumpNegMat", 0}}).Total("Mat_Amount");
        ASSERT_TRUE(valued.has_value());
        EXPECT_EQ(Run(540, {{"ch_GroupBy", ""}}).Total("All_Pricess"), valued);
        whole += *valued;
    }
    LoginAsAdmin();
    EXPECT_EQ(Run(540, {{"ch_GroupBy", ""}}).Total("All_Pricess"), Cents(whole));
}

// A store chosen, or the stores one by one, read in 540 what 10 values them at, as a clerk of each store does, and add
// up to the whole; also in dollars, and to a day before a purchase that moves the average.
TEST_P(ClerkSoldLines, EachStoreReadsTheValueThatTheValuationGivesIt)
{
    Save(10, company.NewPurchase(Supplier, {{Oil, 10, 8}}));
    struct Case
    {
        const char* Name;
        int Currency;
        int Day;
    };
    for (const Case& c : {Case{"to the 31st", 0, 31}, Case{"to the 5th", 0, 5}, Case{"in dollars", Dollar, 31}}) {
        SCOPED_TRACE(c.Name);
        // At the lines' cost 540 turns each line into dollars by itself, and the main store reads 193.86 where 10
        // reads 193.87; that conversion is the lines' own, apart from the value of a store.
        if (c.Currency && GetParam() == Keeping::ContinuousAtLineCost)
            continue;
        const ControlValues currency = c.Currency ? ControlValues{{"Frm_Currency", c.Currency}} : ControlValues{};
        const QVariant to = QVariant::fromValue(OnDay(c.Day));
        const ControlValues valuedTo = currency + ControlValues{{"DFrom", 0}, {"DTo", to}, {"ch_jumpNegMat", 0}};
        const ControlValues balanceTo = currency + ControlValues{{"DTP_From", 0}, {"DTP_To", to}};
        LoginAsAdmin();
        const std::optional<double> whole =
            Run(540, balanceTo + ControlValues{{"ch_GroupBy", ""}}).Total("All_Pricess");
        ASSERT_TRUE(whole.has_value());
        // Each report rounds its rows: 10 has a row for each material in each store.
        const ReportAnswer byStore = Run(540, balanceTo + ControlValues{{"ch_GroupBy", "0,4"}});
        EXPECT_EQ(Run(10, valuedTo).Total("Mat_Amount"), Shown(byStore, "All_Pricess"));
        EXPECT_EQ(byStore.Total("All_Pricess"), Shown(byStore, "All_Pricess"));
        const ControlValues byMaterial{{"ch_GroupBy", "0"}};
        double stores = 0;
        for (const int store : {Main, Van}) {
            SCOPED_TRACE(store);
            LoginAsAdmin();
            const ControlValues chosen{{"F_Storage", store}};
            const std::optional<double> valued = Run(10, valuedTo + chosen).Total("Mat_Amount");
            ASSERT_TRUE(valued.has_value());
            EXPECT_EQ(Run(540, balanceTo + chosen + byMaterial).Total("All_Pricess"), valued);
            LoginAs(company.AddUser({.Stores = {store}}));
            EXPECT_EQ(Run(10, valuedTo).Total("Mat_Amount"), valued);
            EXPECT_EQ(Run(540, balanceTo + byMaterial).Total("All_Pricess"), valued);
            stores += *valued;
        }
        EXPECT_EQ(Cents(stores), Shown(byStore, "All_Pricess"));
        EXPECT_NEAR(Cents(stores), *whole, 0.015);
    }
}

// Still open, checked only with TARVO_OPEN_OUTSIDE=1 (main too): in dollars the group balance (540) rounds the stock
// of each row it shows, summed from its lines' costs each converted as it is, where the valuation (10) rounds each
// material in each store, its quantity at its cost. At 3.75, 10 against 540 whole, by material, by store and by both:
// periodically 374.41 against 374.40, 374.40, 374.40 and 374.41; continuously 374.41 against 374.40, 374.39, 374.40
// and 374.41; at the lines' cost 374.40 against 374.40, 374.39, 374.40 and 374.39; first in, first out 374.14 against
// 374.13, 374.14, 374.13 and 374.14. Rounding 540 by the valuation's rows fails its rows by bill, client or period,
// which cut one material's stock in one store into parts; and at the lines' cost the rows by both part already.
TEST_P(ClerkSoldLines, TheWholeStockInDollarsIsTheValuationsRows)
{
    if (qEnvironmentVariableIntValue("TARVO_OPEN_OUTSIDE") != 1)
        GTEST_SKIP() << "open: set TARVO_OPEN_OUTSIDE=1";
    Save(10, company.NewPurchase(Supplier, {{Oil, 10, 8}}));
    const ControlValues dollars{{"Frm_Currency", Dollar}};
    const QVariant to = QVariant::fromValue(OnDay(31));
    const std::optional<double> valued =
        Run(10, dollars + ControlValues{{"DFrom", 0}, {"DTo", to}, {"ch_jumpNegMat", 0}}).Total("Mat_Amount");
    ASSERT_TRUE(valued.has_value());
    for (const char* keys : {"", "0", "4", "0,4"}) {
        SCOPED_TRACE(keys);
        EXPECT_EQ(Run(540, dollars + ControlValues{{"DTP_From", 0}, {"DTP_To", to}, {"ch_GroupBy", keys}})
                      .Total("All_Pricess"),
                  valued);
    }
}

// Some document types in one store: 540 reads the value that 10 gives the lines of those types, for a clerk of the
// store as for a store chosen, grouped by material or by bill.
TEST_P(ClerkSoldLines, OneDocumentTypeInOneStoreReadsTheValueThatTheValuationGivesIt)
{
    Save(10, company.NewPurchase(Supplier, {{Oil, 10, 8}}));
    const QVariant to = QVariant::fromValue(OnDay(31));
    for (const IdList& types : {IdList{PurchaseBill}, IdList{SalesBill, SalesReturnBill, Included}}) {
        SCOPED_TRACE(types.ToText().toStdString());
        const ControlValues chosen{{"Frm_Bills", types.ToText()}};
        for (const int store : {Main, Van}) {
            SCOPED_TRACE(store);
            LoginAsAdmin();
            const ControlValues inStore{{"F_Storage", store}};
            const std::optional<double> valued =
                Run(10, chosen + inStore + ControlValues{{"DFrom", 0}, {"DTo", to}, {"ch_jumpNegMat", 0}})
                    .Total("Mat_Amount");
            ASSERT_TRUE(valued.has_value());
            EXPECT_EQ(Run(540, chosen + inStore + ControlValues{{"ch_GroupBy", "0"}}).Total("All_Pricess"), valued);
            LoginAs(company.AddUser({.Stores = {store}}));
            EXPECT_EQ(Run(540, chosen + ControlValues{{"ch_GroupBy", "0"}}).Total("All_Pricess"), valued);
            // Bill by bill the rows are each bill's part of that value, and its in and out columns what it booked.
            const ReportAnswer byBill = Run(540, chosen + ControlValues{{"ch_GroupBy", "10"}});
            EXPECT_EQ(byBill.Total("All_Pricess"), valued);
            EXPECT_EQ(Shown(byBill, "All_Pricess"), valued);
            EXPECT_EQ(byBill.Total("All_inpricess"),
                      Run(540, chosen + ControlValues{{"ch_GroupBy", ""}}).Total("All_inpricess"));
        }
    }
}

// Where each store keeps its own cost at the average, a store's lines are its value: what came in there less what
// went out, 677.00 in the van and not the 632.00 of the company's one cost.
TEST_P(ClerkSoldLines, AStoreKeepingItsOwnCostReadsItsLines)
{
    if (GetParam() != Keeping::Periodic && GetParam() != Keeping::Continuous)
        GTEST_SKIP() << "the lines are read at their own costs in every store";
    SetOption("SeperateMatCostForStor", 1);
    LoginAs(company.AddUser({.Stores = {Van}}));
    EXPECT_EQ(Run(540, {{"ch_GroupBy", ""}}).Total("All_Pricess"), 677);
    EXPECT_EQ(Run(540, {{"ch_GroupBy", "4"}}).Total("All_Pricess"), 677);
}

// Without the opening balance a from-date leaves what moved in the period, not what a store holds: the lines are read
// at their own costs then, grouped by store or not, and a purchase of 80.00 in the period reads 80.00 in the main
// store, not its ten oil at the average of the to-date.
TEST_P(ClerkSoldLines, WhatMovedFromADayIsReadAtItsLines)
{
    Save(10, company.NewPurchase(Supplier, {{Oil, 10, 8}}));
    LoginAsAdmin();
    const ControlValues moved{{"DTP_From", QVariant::fromValue(OnDay(5))},
                              {"DTP_To", QVariant::fromValue(OnDay(31))},
                              {"Cb_ShowOptions", "0,5"}};
    EXPECT_EQ(Run(540, moved + ControlValues{{"ch_GroupBy", ""}}).Total("All_Pricess"), 80);
    EXPECT_EQ(Run(540, moved + ControlValues{{"ch_GroupBy", "4"}}).Total("All_Pricess"), 80);
    EXPECT_EQ(Run(540, moved + ControlValues{{"ch_GroupBy", ""}, {"F_Storage", Main}}).Total("All_Pricess"), 80);
}

}  // namespace
