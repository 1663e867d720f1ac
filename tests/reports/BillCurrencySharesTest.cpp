// Bills in dollars, at a rate below the company's currency (0.2667, where a cent of the company's money is almost four
// dollar cents) and above it (3.75): each line keeps its share in the bill's own currency beside that in the
// company's, and the reports of sold lines in dollars show each dollar bill at what it charged, net and VAT, their
// totals the sums of their rows and one figure in every report.
//
//   bill        lines                                           besides
//   OnTop       7 oil at 10.35, 3 rice at 4.125, VAT on top     3.33 off, 1.11 added
//   Included    3 tea at 35.50, 2 bread at 1.005, VAT in price  10 % off, 5 added
//   Small       4 oil at 2.995, VAT on top                      1 off
//   Back        2 oil of OnTop
//   AtHome      5 oil at 10 in the company's currency           0.07 off
#include "documents/Bill.h"
#include "documents/header/BillHeader.h"
#include "documents/lines/BillDetail.h"
#include "migration/Migration.h"
#include "migration/Steps.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/ReportRun.h"
#include "support/SessionTest.h"

#include <cmath>
#include <functional>
#include <map>
#include <numeric>

using namespace testing;
using namespace Template;

namespace {

double Cents(double value)
{
    return std::round(value * 100) / 100;
}

double Shown(const ReportAnswer& answer, const QString& field)
{
    const QList<double> figures = answer.Numbers(field);
    return Cents(std::accumulate(figures.begin(), figures.end(), 0.0));
}

class BillCurrencyShares : public SessionTest, public WithParamInterface<double>
{
protected:
    BillCurrencyShares()
    {
        SetOption("EnableVat", 1);
        SetOption("accSyear", "2025-01-01");
        Db.Execute("update bill_type set btype_usevat = 1 where BType_Has_Bond = 1");
        Db.Execute(Sql("update bill_type set btype_refbills = {} where BType_ID = {}", IdList{SalesBill}.ToQuotedText(),
                       SalesReturnBill));
        Included = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
        LoginAsAdmin();
        Write();
    }

    ~BillCurrencyShares() override { ExpectSoundBooks(Db); }

    int Save(TestCompany::Bill bill, int day)
    {
        bill->SetMovement_Date(DateTime::FromDate(2025, 3, day));
        EXPECT_TRUE(bill->SaveData());
        return bill->bill_id;
    }

    TestCompany::Bill Sale(int type, const QList<LineSpec>& lines, int currency)
    {
        auto bill = company.NewBill(type, Client);
        if (currency != 1)
            bill->Setcur_id(currency);
        for (const LineSpec& line : lines)
            company.AddLine(*bill, line);
        return bill;
    }

    void Write()
    {
        Save(company.NewPurchase(Supplier, {{Oil, 200, 5}, {Rice, 100, 2}, {Bread, 50, 1}, {Tea, 30, 20}}), 1);
        auto bill = Sale(SalesBill, {{Oil, 7, 10.35}, {Rice, 3, 4.125}}, Dollar);
        bill->SetBillDiscount(3.33);
        bill->SetBillAdd(1.11);
        const int onTop = Save(std::move(bill), 2);
        bill = Sale(Included, {{Tea, 3, 35.50}, {Bread, 2, 1.005}}, Dollar);
        bill->SetBillDiscountPercent(10);
        bill->SetBillAdd(5);
        Save(std::move(bill), 3);
        bill = Sale(SalesBill, {{Oil, 4, 2.995}}, Dollar);
        bill->SetBillDiscount(1);
        Save(std::move(bill), 4);
        auto back = company.NewReturn(SalesReturnBill, onTop);
        const auto lines = back->bill_detailsList->Items();
        back->Delete(*lines.at(1));
        lines.at(0)->SetAmount(2);
        Save(std::move(back), 5);
        bill = Sale(SalesBill, {{Oil, 5, 10}}, 1);
        bill->SetBillDiscount(0.07);
        Save(std::move(bill), 6);
    }

    ReportAnswer Run(int report, const ControlValues& values = {}) { return RunReport(session, report, values); }
    ControlValues Sold() const { return {{"Frm_Bills", IdList{SalesBill, SalesReturnBill, Included}.ToText()}}; }

    // Shown in the currency that `shown` names: the sales analysis by bill (`byBill`), by item and by group has its
    // totals the sums of its rows, and the profit per item, the group balance and the bill details show them too.
    void ExpectTotalsAlike(const ReportAnswer& byBill, const ControlValues& shown)
    {
        EXPECT_EQ(byBill.Total("total"), Shown(byBill, "netPrice"));
        EXPECT_EQ(byBill.Total("vat"), Shown(byBill, "Rowvat"));
        for (const QString grouping : {"1", "5"}) {
            SCOPED_TRACE(grouping.toStdString());
            const ReportAnswer grouped = Run(509, Sold() + shown + ControlValues{{"ch_GroupBy", grouping}});
            EXPECT_EQ(grouped.Total("total"), byBill.Total("total"));
            EXPECT_EQ(grouped.Total("total"), Shown(grouped, "netPrice"));
            EXPECT_EQ(grouped.Total("vat"), byBill.Total("vat"));
            EXPECT_EQ(grouped.Total("vat"), Shown(grouped, "Rowvat"));
        }
        const ReportAnswer profit = Run(685, Sold() + shown);
        EXPECT_EQ(profit.Total("NetSellpr"), byBill.Total("total"));
        EXPECT_EQ(profit.Total("NetSellpr"), Shown(profit, "NetSellpr"));
        EXPECT_EQ(Shown(profit, "RowVat"), byBill.Total("vat"));
        const ReportAnswer balance =
            Run(540, Sold() + shown + ControlValues{{"Cb_ShowOptions", "0,3"}, {"ch_GroupBy", "10"}});
        EXPECT_EQ(balance.Total("All_outpricess"), byBill.Total("total"));
        EXPECT_EQ(balance.Total("All_outpricess"), Shown(balance, "net_outpricess"));
        const ReportAnswer details =
            Run(201, shown + ControlValues{{"DatetimeFrom", Day(2025, 1, 1)},
                                           {"Frm_bill", IdList{SalesBill, SalesReturnBill, Included}.ToText()},
                                           {"ch_ShowBuyAsNeg", 1}});
        EXPECT_EQ(details.Total("vat"), byBill.Total("vat"));
    }

    // Each bill's net and VAT as it charged them in its own currency, signed as its goods leave.
    struct Charged
    {
        int Currency = 0;
        double Net = 0;
        double Vat = 0;
    };
    std::map<int, Charged> ChargedByBill()
    {
        std::map<int, Charged> bills;
        for (const Row& row : Db.Query(Sql(R"(select bill.Bill_ID, bill.Cur_Id, -bill_type.BType_iO * bill.total,
                                                     -bill_type.BType_iO * bill.Bill_VAtVal
                                              from bill join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                                              where bill.Bill_Type_ID in {})",
                                           IdList{SalesBill, SalesReturnBill, Included})))
            bills[row[0].AsInteger()] = {row[1].AsInteger(), Cents(double(row[2].AsFloat() - row[3].AsFloat())),
                                         Cents(double(row[3].AsFloat()))};
        return bills;
    }

    FixedClock Clock{DateTime::FromDate(2025, 3, 31)};
    const int Dollar = company.AddCurrency({.Name = "Dollar", .Rate = Extended(GetParam())});
    const TestMaterial Oil = company.AddMaterial({.Name = "Oil", .SellPrice = 10, .BuyPrice = 5, .VatPercent = 10});
    const TestMaterial Rice = company.AddMaterial({.Name = "Rice", .SellPrice = 4, .BuyPrice = 2, .VatPercent = 5});
    const TestMaterial Bread = company.AddMaterial({.Name = "Bread", .SellPrice = 3, .BuyPrice = 1});
    const TestMaterial Tea = company.AddMaterial({.Name = "Tea", .SellPrice = 35.5, .BuyPrice = 20, .VatPercent = 15});
    const TestClient Client = company.AddClient({.Name = "Client"});
    const TestClient Supplier = company.AddClient({.Name = "Supplier", .IsSupplier = true});
    int Included = 0;
};

INSTANTIATE_TEST_SUITE_P(, BillCurrencyShares, Values(0.2667, 3.75), [](const TestParamInfo<double>& info) {
    return info.param < 1 ? std::string("BelowTheCompanysCurrency") : std::string("AboveIt");
});

// In dollars the sales analysis shows each dollar bill at what it charged, net and VAT; its totals, by bill and by
// item, are the sums of their rows, and the profit per item, the group balance and the bill details show them too.
TEST_P(BillCurrencyShares, InTheBillsCurrencyEachBillShowsWhatItCharged)
{
    const std::map<int, Charged> charged = ChargedByBill();
    const ControlValues dollars{{"Frm_Currency", Dollar}};
    const ReportAnswer byBill = Run(509, Sold() + dollars + ControlValues{{"ch_GroupBy", "27"}});
    int seen = 0;
    for (const QJsonValue& row : byBill.Rows()) {
        const int id = row["bill_id"].toVariant().toInt();
        ASSERT_TRUE(charged.contains(id)) << id;
        if (charged.at(id).Currency != Dollar)
            continue;
        ++seen;
        EXPECT_NEAR(row["netPrice"].toDouble(), charged.at(id).Net, 1e-9) << "bill " << id;
        EXPECT_NEAR(row["Rowvat"].toDouble(), charged.at(id).Vat, 1e-9) << "bill " << id;
    }
    EXPECT_EQ(seen, 4);
    ExpectTotalsAlike(byBill, dollars);
}

// Each line keeps its share in the bill's currency: a bill's lines add up to what it charged there, and one in the
// company's currency keeps the same figures in both; an unchanged save moves none of them. The step gives the lines
// stored before theirs from what they keep in the company's currency, the last priced line taking the rest: what a
// save stores.
TEST_P(BillCurrencyShares, EachLineKeepsItsShareInTheBillsCurrencyAndTheStepFillsIt)
{
    // By bill and place on it: a save writes the lines anew.
    const auto stored = [&] {
        std::map<std::pair<int, int>, std::pair<double, double>> lines;
        int bill = 0, place = 0;
        for (const Row& row :
             Db.Query("select Bill_ID, bd_curnet, bd_curvat from bill_detail order by Bill_ID, Bill_Detail_ID")) {
            place = row[0].AsInteger() == bill ? place + 1 : 0;
            bill = row[0].AsInteger();
            lines[{bill, place}] = {double(row[1].AsFloat()), double(row[2].AsFloat())};
        }
        return lines;
    };
    const auto expectEachBillAddsUp = [&] {
        for (const Row& row :
             Db.Query(Sql(R"(select bill.Bill_ID, bill.Cur_Id, sum(bill_detail.bd_curnet), sum(bill_detail.bd_curvat),
                                    bill.total - bill.Bill_VAtVal, bill.Bill_VAtVal,
                                    sum(bill_detail.bd_curnet <> bill_detail.bd_booknet
                                        or bill_detail.bd_curvat <> bill_detail.bd_bookvat)
                             from bill join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
                             where bill.Bill_Type_ID in {} group by bill.Bill_ID)",
                          IdList{SalesBill, SalesReturnBill, Included}))) {
            SCOPED_TRACE(row[0].AsInteger());
            EXPECT_NEAR(double(row[2].AsFloat()), Cents(double(row[4].AsFloat())), 1e-9);
            EXPECT_NEAR(double(row[3].AsFloat()), Cents(double(row[5].AsFloat())), 1e-9);
            if (row[1].AsInteger() == 1) {
                EXPECT_EQ(row[6].AsInteger(), 0);
            }
        }
    };
    expectEachBillAddsUp();
    const auto saved = stored();
    // Saved again unchanged, every bill keeps them.
    for (const Row& row : Db.Query("select Bill_ID from bill order by Bill_ID")) {
        auto bill = company.LoadBill(row[0].AsInteger());
        Answers = {true};  // a bill that a return took from keeps its links
        ASSERT_TRUE(bill->SaveData()) << row[0].AsInteger();
        Answers.clear();
    }
    EXPECT_EQ(stored(), saved);

    Db.Execute("update bill_detail set bd_curnet = 0, bd_curvat = 0");
    MigrationPlan plan = CompanyPlan();
    std::erase_if(plan.Steps, [](const MigrationStep& step) { return step.Id != 15; });
    ASSERT_EQ(plan.Steps.size(), 1u);
    Migration migration(Db, {"step_test_done", plan.Steps});
    for (const Migration::Job& job : migration.StepJobs())
        job();
    expectEachBillAddsUp();
    EXPECT_EQ(stored(), saved);
}

// A stored dollar bill that a return took from, reopened at another rate with a line changed, then moved to the
// company's currency and back: each save gives its lines what the bill now charges in its own currency, and the sales
// analysis in dollars shows that.
TEST_P(BillCurrencyShares, AnEditedBillKeepsWhatItNowChargesInItsOwnCurrency)
{
    const int onTop = Db.RunSelect(
        Sql("select min(Bill_ID) from bill where Bill_Type_ID = {} and Cur_Id = {}", SalesBill, Dollar), 0);
    const auto resave = [&](const std::function<void(TBC_bill&)>& change) {
        auto bill = company.LoadBill(onTop);
        change(*bill);
        Answers = {true};  // the return keeps its links
        EXPECT_TRUE(bill->SaveData());
        Answers.clear();
    };
    const auto expectItAddsUp = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const Row& row : Db.Query(Sql(R"(select sum(bill_detail.bd_curnet), sum(bill_detail.bd_curvat),
                                               max(bill.total - bill.Bill_VAtVal), max(bill.Bill_VAtVal),
                                               sum(bill_detail.bd_curnet <> bill_detail.bd_booknet
                                                   or bill_detail.bd_curvat <> bill_detail.bd_bookvat),
                                               max(bill.Cur_Equal), max(bill.Cur_Id)
                                        from bill join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
                                        where bill.Bill_ID = {})",
                                           onTop))) {
            EXPECT_NEAR(double(row[0].AsFloat()), Cents(double(row[2].AsFloat())), 1e-9);
            EXPECT_NEAR(double(row[1].AsFloat()), Cents(double(row[3].AsFloat())), 1e-9);
            if (row[5].AsFloat() == 1) {
                EXPECT_EQ(row[4].AsInteger(), 0);
            }
            if (row[6].AsInteger() != Dollar)
                return;
            const ReportAnswer byBill =
                Run(509, Sold() + ControlValues{{"Frm_Currency", Dollar}, {"ch_GroupBy", "27"}});
            int seen = 0;
            for (const QJsonValue& shown : byBill.Rows())
                if (shown["bill_id"].toVariant().toInt() == onTop) {
                    ++seen;
                    EXPECT_NEAR(shown["netPrice"].toDouble(), Cents(double(row[2].AsFloat())), 1e-9);
                    EXPECT_NEAR(shown["Rowvat"].toDouble(), Cents(double(row[3].AsFloat())), 1e-9);
                }
            EXPECT_EQ(seen, 1);
        }
    };
    resave([&](TBC_bill& bill) {
        bill.SetCur_Equal(Extended(GetParam() * 1.13));
        bill.bill_detailsList->Items().at(0)->SetAmount(6);
    });
    expectItAddsUp("at another rate, a line changed");
    resave([&](TBC_bill& bill) { bill.Setcur_id(1); });
    expectItAddsUp("in the company's currency");
    resave([&](TBC_bill& bill) {
        bill.Setcur_id(Dollar);
        bill.bill_detailsList->Items().at(1)->SetAmount(4);
    });
    expectItAddsUp("in dollars again");
    // At a rate of 0 it books nothing in the company's currency, and keeps in its own what it charges; the step gives
    // such a bill's lines what the save gave them.
    resave([&](TBC_bill& bill) { bill.SetCur_Equal(0); });
    expectItAddsUp("at a rate of 0");
    const auto stored = [&] {
        QList<std::pair<double, double>> lines;
        for (const Row& row : Db.Query(
                 Sql("select bd_curnet, bd_curvat from bill_detail where Bill_ID = {} order by Bill_Detail_ID", onTop)))
            lines.append({double(row[0].AsFloat()), double(row[1].AsFloat())});
        return lines;
    };
    const auto saved = stored();
    Db.Execute(Sql("update bill_detail set bd_curnet = 0, bd_curvat = 0 where Bill_ID = {}", onTop));
    MigrationPlan plan = CompanyPlan();
    std::erase_if(plan.Steps, [](const MigrationStep& step) { return step.Id != 15; });
    Migration migration(Db, {"step_test_done", plan.Steps});
    for (const Migration::Job& job : migration.StepJobs())
        job();
    EXPECT_EQ(stored(), saved);
}
}  // namespace

// Shown in a third currency, each report's totals are the sums of its rows as shown, and the reports agree.
TEST_P(BillCurrencyShares, InAThirdCurrencyEveryTotalIsTheSumOfItsRows)
{
    const int euro = company.AddCurrency({.Name = "Euro", .Rate = 4.1234L});
    for (const auto& [name, currency] : {std::pair{"euro", euro}, std::pair{"dollar", Dollar}, std::pair{"home", 1}}) {
        SCOPED_TRACE(name);
        const ControlValues shown{{"Frm_Currency", currency}};
        ExpectTotalsAlike(Run(509, Sold() + shown + ControlValues{{"ch_GroupBy", "27"}}), shown);
    }
}
