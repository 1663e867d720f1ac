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
#include "reports/pos/RestaurantSalesReport.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/PointOfSale.h"
#include "support/ReportRun.h"
#include "support/SessionTest.h"

#include <QJsonDocument>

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
// stored before theirs from what they keep in the company's currency, the last priced line taking the rest: so they
// add up to what each bill charged too, and an unchanged save after it moves nothing of what it gave them.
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
    const auto saveAll = [&] {
        for (const Row& row : Db.Query("select Bill_ID from bill order by Bill_ID")) {
            auto bill = company.LoadBill(row[0].AsInteger());
            Answers = {true};  // a bill that a return took from keeps its links
            ASSERT_TRUE(bill->SaveData()) << row[0].AsInteger();
            Answers.clear();
        }
    };
    saveAll();
    EXPECT_EQ(stored(), saved);

    Db.Execute("update bill_detail set bd_curnet = 0, bd_curvat = 0");
    MigrationPlan plan = CompanyPlan();
    std::erase_if(plan.Steps, [](const MigrationStep& step) { return step.Id != 15; });
    ASSERT_EQ(plan.Steps.size(), 1u);
    Migration migration(Db, {"step_test_done", plan.Steps});
    for (const Migration::Job& job : migration.StepJobs())
        job();
    expectEachBillAddsUp();
    const auto stepped = stored();
    saveAll();
    EXPECT_EQ(stored(), stepped);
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
    // such a bill's takers all of it, which an unchanged save keeps.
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
    expectItAddsUp("after the step");
    const auto stepped = stored();
    resave([](TBC_bill&) {});
    EXPECT_EQ(stored(), stepped);
    EXPECT_NE(stepped, saved);
}

// Returns and the sales they take from, in a currency of their own, a sale changed into another since, points of sale
// in dollars: what each bill keeps and what the reports show of it in every currency.
class CurrencyOfReturns : public BillCurrencyShares
{
protected:
    // What the company's books hold of the sold bills, net and VAT, in its own currency.
    std::pair<double, double> Posted()
    {
        const auto posted = [&](const IdList& accounts) {
            return Cents(-double(Db.RunSelect(Sql(R"(select coalesce(sum(m.MM_Val * m.Cur_Equal), 0)
                                                     from acc_moneymoves m join bill on bill.Bill_Bonds_ID = m.MM_Bn_Id
                                                     where bill.Bill_Type_ID in {} and m.MM_Acc_Id in {})",
                                                  IdList{SalesBill, SalesReturnBill, Included}, accounts),
                                              Extended(0))));
        };
        return {posted({Sales, SalesReturns, DiscountAllowed, SalesAdditions}), posted({VatOnSales})};
    }

    // Shown in each currency, the sales analysis by bill and by item, the profit per item and the group balance come
    // to one net, each the sum of its rows; in the company's currency it is what the books hold. Each bill in the
    // currency shown shows what it charged.
    void ExpectTheReportsAgree(const QList<int>& currencies)
    {
        const std::map<int, Charged> charged = ChargedByBill();
        for (const int currency : currencies) {
            SCOPED_TRACE(Sql("in currency {}", currency).Text().toStdString());
            const ControlValues shown{{"Frm_Currency", currency}};
            const ReportAnswer byBill = Run(509, Sold() + shown + ControlValues{{"ch_GroupBy", "27"}});
            for (const QJsonValue& row : byBill.Rows())
                if (const int id = row["bill_id"].toVariant().toInt(); charged.at(id).Currency == currency) {
                    EXPECT_NEAR(row["netPrice"].toDouble(), charged.at(id).Net, 1e-9) << "bill " << id;
                    EXPECT_NEAR(row["Rowvat"].toDouble(), charged.at(id).Vat, 1e-9) << "bill " << id;
                }
            EXPECT_EQ(byBill.Total("total"), Shown(byBill, "netPrice"));
            EXPECT_EQ(byBill.Total("vat"), Shown(byBill, "Rowvat"));
            if (currency == 1) {
                EXPECT_EQ(byBill.Total("total"), Posted().first);
                EXPECT_EQ(byBill.Total("vat"), Posted().second);
            }
            const ReportAnswer byItem = Run(509, Sold() + shown + ControlValues{{"ch_GroupBy", "1"}});
            EXPECT_EQ(byItem.Total("total"), byBill.Total("total"));
            EXPECT_EQ(byItem.Total("total"), Shown(byItem, "netPrice"));
            EXPECT_EQ(byItem.Total("vat"), byBill.Total("vat"));
            const ReportAnswer profit = Run(685, Sold() + shown);
            EXPECT_EQ(profit.Total("NetSellpr"), byBill.Total("total"));
            EXPECT_EQ(profit.Total("NetSellpr"), Shown(profit, "NetSellpr"));
            EXPECT_EQ(Shown(profit, "RowVat"), byBill.Total("vat"));
            const ReportAnswer balance =
                Run(540, Sold() + shown + ControlValues{{"Cb_ShowOptions", "0,3"}, {"ch_GroupBy", "10"}});
            EXPECT_EQ(balance.Total("All_outpricess"), byBill.Total("total"));
            EXPECT_EQ(balance.Total("All_outpricess"), Shown(balance, "net_outpricess"));
        }
    }

    // All that a save writes of a bill: its lines' shares and kept parts of their sales, and its postings.
    QString Stored(int bill)
    {
        return Db.RunSelect(Sql(R"(select concat_ws(' | ',
                                     (select group_concat(concat_ws(' ', Amount, Price, bd_booknet, bd_bookvat,
                                                                    bd_bookcost, bd_curnet, bd_curvat, bd_backdisc,
                                                                    bd_backdiscvat, bd_backadd, bd_backaddvat,
                                                                    bd_backround, bd_backroundvat, costprice)
                                                          order by Bill_Detail_ID)
                                      from bill_detail where Bill_ID = {}),
                                     (select group_concat(concat_ws(' ', MM_Acc_Id, MM_Val, m.Cur_Equal) order by MM_Id)
                                      from acc_moneymoves m join bill on bill.Bill_Bonds_ID = m.MM_Bn_Id
                                      where bill.Bill_ID = {}))
                                )",
                                bill, bill),
                            QString());
    }

    void SaveAgain(int bill)
    {
        auto again = company.LoadBill(bill);
        Answers = QList<bool>(10, true);  // a sale keeps the links of its returns
        EXPECT_TRUE(again->SaveData()) << bill;
        Answers.clear();
    }

    // Oil 4 x 10.35 and rice 2 x 4.125 in dollars, VAT on top, 1.50 off and 0.70 added.
    int SaleInDollars()
    {
        auto sale = Sale(SalesBill, {{Oil, 4, 10.35}, {Rice, 2, 4.125}}, Dollar);
        sale->SetBillDiscount(1.5);
        sale->SetBillAdd(0.7);
        return Save(std::move(sale), 10);
    }

    // Each line of the bill keeps its part in the bill's own currency: together what the bill charged, net and VAT.
    void ExpectItsLinesAddUp(int bill, const Sql& bills = Sql("bill"), const Sql& lines = Sql("bill_detail"))
    {
        for (const Row& row : Db.Query(Sql(R"(select sum(d.bd_curnet), sum(d.bd_curvat), max(b.total - b.Bill_VAtVal),
                                                     max(b.Bill_VAtVal), count(*)
                                              from {} b join {} d on d.Bill_ID = b.Bill_ID where b.Bill_ID = {})",
                                           bills, lines, bill))) {
            EXPECT_GT(row[4].AsInteger(), 0) << bill;
            EXPECT_NEAR(double(row[0].AsFloat()), Cents(double(row[2].AsFloat())), 1e-9) << bill;
            EXPECT_NEAR(double(row[1].AsFloat()), Cents(double(row[3].AsFloat())), 1e-9) << bill;
        }
    }

    const int Euro = company.AddCurrency({.Name = "Euro", .Rate = Extended(1.1)});
};

INSTANTIATE_TEST_SUITE_P(, CurrencyOfReturns, Values(0.2667, 3.75), [](const TestParamInfo<double>& info) {
    return info.param < 1 ? std::string("BelowTheCompanysCurrency") : std::string("AboveIt");
});

// A dollar sale taken back in part in euros or in the company's currency, and its rest in dollars. The return takes
// the sale's lines at the prices carried over, as figures of its own currency, and its share of the sale's discount
// and addition so: 3 of the 4 oils and the rice give back 42.12 of the sale's 53.33, and the rest in dollars 11.21,
// the 1.50 off and 0.70 added shared 1.19 / 0.31 and 0.55 / 0.15. Each return's lines add up to what it charged in its
// own currency, each saves again unchanged, and the reports agree in the company's currency, in dollars and in euros.
TEST_P(CurrencyOfReturns, ReturnsInAnotherCurrencyThanTheirSale)
{
    for (const int currency : {Euro, 1}) {
        SCOPED_TRACE(currency == 1 ? "in the company's currency" : "in euros");
        const int sale = SaleInDollars();
        auto back = company.NewReturn(SalesReturnBill, sale);
        back->Setcur_id(currency);
        back->bill_detailsList->Items().at(0)->SetAmount(3);
        const int part = Save(std::move(back), 11);
        const int rest = Save(company.NewReturn(SalesReturnBill, sale), 12);
        const std::map<int, Charged> charged = ChargedByBill();
        EXPECT_NEAR(charged.at(part).Net + charged.at(part).Vat, -42.12, 1e-9);
        EXPECT_NEAR(charged.at(rest).Net + charged.at(rest).Vat, -11.21, 1e-9);
        EXPECT_NEAR(charged.at(part).Vat + charged.at(rest).Vat, -4.48, 1e-9);
        EXPECT_EQ(charged.at(rest).Currency, Dollar);
        for (const int bill : {sale, part, rest}) {
            ExpectItsLinesAddUp(bill);
            const QString stored = Stored(bill);
            SaveAgain(bill);
            EXPECT_EQ(Stored(bill), stored) << bill;
        }
    }
    ExpectTheReportsAgree({1, Dollar, Euro});
}

// A dollar sale, 3 of its oils taken back in dollars, then reopened at another rate, in euros or in the company's
// currency: the stored return keeps all that it stored, saved again unchanged too, and so does the return of the rest
// made after the change; the sale's lines and each return's add up to what each charged, and the reports agree with
// the books in every currency.
TEST_P(CurrencyOfReturns, ASaleChangedIntoAnotherCurrencyOrRateUnderItsReturns)
{
    const struct
    {
        const char* Name;
        int Currency;
        double Rate;
    } changes[] = {{"at another rate", Dollar, GetParam() * 1.13}, {"in euros", Euro, 1.1}, {"at home", 1, 1}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Name);
        const int sale = SaleInDollars();
        auto back = company.NewReturn(SalesReturnBill, sale);
        back->bill_detailsList->Items().at(0)->SetAmount(3);
        back->Delete(*back->bill_detailsList->Items().at(1));
        const int part = Save(std::move(back), 11);
        const QString stored = Stored(part);
        {
            auto edited = company.LoadBill(sale);
            if (change.Currency != Dollar)
                edited->Setcur_id(change.Currency);
            edited->SetCur_Equal(Extended(change.Rate));
            Answers = QList<bool>(10, true);  // it keeps the link of its return
            EXPECT_TRUE(edited->SaveData());
            Answers.clear();
        }
        EXPECT_EQ(Stored(part), stored);
        SaveAgain(part);
        EXPECT_EQ(Stored(part), stored);
        const int rest = Save(company.NewReturn(SalesReturnBill, sale), 12);
        const QString restStored = Stored(rest);
        SaveAgain(rest);
        SaveAgain(part);
        EXPECT_EQ(Stored(rest), restStored);
        EXPECT_EQ(Stored(part), stored);
        const std::map<int, Charged> charged = ChargedByBill();
        EXPECT_NEAR(charged.at(part).Net + charged.at(part).Vat + charged.at(rest).Net + charged.at(rest).Vat, -53.33,
                    1e-9);
        for (const int bill : {sale, part, rest})
            ExpectItsLinesAddUp(bill);
    }
    ExpectTheReportsAgree({1, Dollar, Euro});
}

// Bills of a point of sale in dollars, half cents on their lines (oil 3 x 2.995, bread 2 x 1.005), one at a table,
// kept at the point of sale or posted at once: each line keeps its part in dollars, together what the bill charged.
// In dollars the sales analysis shows each at what it charged, the table bills list (724) its total and VAT beside it,
// and the sales of the day (688) the VAT that the analysis sums, in the company's currency too.
TEST_P(CurrencyOfReturns, PointOfSaleBillsInAnotherCurrency)
{
    for (const bool posted : {false, true}) {
        SCOPED_TRACE(posted ? "posted at once" : "kept at the point of sale");
        SetOption("AutoPostPosBills", int(posted));
        PointOfSale pos(session, company);
        const int table = pos.AddTable(posted ? "2" : "1", pos.AddSection(posted ? "Terrace" : "Hall"));
        const int waiter = pos.AddWaiter("Lina");
        const int front = pos.AddPoint("Front");
        const int date = posted ? 21 : 20;
        const auto at = [&](int hour) { return DateTime::FromDate(2025, 3, date).AddSeconds(hour * 3600); };
        const ServedBill small = pos.Serve({.Table = table,
                                            .Waiter = waiter,
                                            .Lines = {{Oil, 3, 2.995}, {Rice, 1, 4.125}, {Bread, 2, 1.005}},
                                            .Opened = at(12),
                                            .Closed = at(13),
                                            .PointOfSale = front,
                                            .Currency = Dollar});
        const ServedBill large = pos.Serve(
            {.Lines = {{Oil, 7, 10.35}, {Rice, 3, 4.125}}, .Opened = at(14), .PointOfSale = front, .Currency = Dollar});
        const ServedBill home = pos.Serve({.Lines = {{Oil, 1, 10}}, .Opened = at(15), .PointOfSale = front});
        const Sql bills = posted ? Sql("bill") : Sql("pos_bill");
        const Sql lines = posted ? Sql("bill_detail") : Sql("pos_bill_detail");
        std::map<int, std::pair<double, double>> charged;
        for (const ServedBill& bill : {small, large, home}) {
            ExpectItsLinesAddUp(bill.Id, bills, lines);
            for (const Row& row :
                 Db.Query(Sql("select total - Bill_VAtVal, Bill_VAtVal from {} where Bill_ID = {}", bills, bill.Id)))
                charged[bill.Id] = {Cents(double(row[0].AsFloat())), Cents(double(row[1].AsFloat()))};
        }
        const ControlValues day{{"DTP_From", Day(2025, 3, date)}, {"DTP_To", Day(2025, 3, date)}, {"frm_bransh", 0}};
        for (const int currency : {Dollar, 1}) {
            SCOPED_TRACE(Sql("in currency {}", currency).Text().toStdString());
            const ControlValues shown = day + ControlValues{{"Frm_Currency", currency}};
            const ReportAnswer byBill =
                RunReport(session, 509, shown + ControlValues{{"cb_BillSource", posted ? 0 : 1}, {"ch_GroupBy", "27"}});
            std::map<int, double> gross, vatOf;
            for (const QJsonValue& row : byBill.Rows()) {
                const int id = row["bill_id"].toVariant().toInt();
                gross[id] = Cents(row["netPrice"].toDouble() + row["Rowvat"].toDouble());
                vatOf[id] = row["Rowvat"].toDouble();
                if (currency == Dollar && id != home.Id) {
                    EXPECT_NEAR(row["netPrice"].toDouble(), charged.at(id).first, 1e-9) << id;
                    EXPECT_NEAR(row["Rowvat"].toDouble(), charged.at(id).second, 1e-9) << id;
                }
            }
            EXPECT_EQ(gross.size(), 3u);
            EXPECT_EQ(byBill.Total("total"), Shown(byBill, "netPrice"));
            const ReportAnswer tables = RunReport(session, 724, shown);
            ASSERT_EQ(tables.Rows().size(), 1);
            EXPECT_EQ(tables.Rows()[0].toObject()["bill_id"].toVariant().toInt(), small.Id);
            EXPECT_NEAR(tables.Numbers("total").value(0), gross[small.Id], 1e-9);
            EXPECT_NEAR(tables.Numbers("BillVat").value(0), vatOf[small.Id], 1e-9);
            // The sales of the day value the goods at their prices, a till's gross and no share; their VAT is the
            // bills'.
            double vat = 0;
            for (const QJsonValue& row : RunReport(session, 688, shown).Rows())
                if (row["RowType_ID"].toInt() == SalesLine::Vat)
                    vat += row["col_note"].toString().toDouble();
            EXPECT_NEAR(vat, *byBill.Total("vat"), 1e-9);
        }
    }
}

// In its own currency each line keeps what the bill charges for it there, at any rate: a point-of-sale bill with
// nothing off keeps each line's own net (bread 2 x 1.005, oil 3 x 2.995), a sale with the VAT on top and a discount and
// an addition, or with the VAT in its prices, keeps its own share-out there. Reopened at another rate with nothing
// else changed, the sale keeps them; taken back whole in two dollar returns, the sales analysis in dollars by item
// shows nothing left of it.
TEST_P(CurrencyOfReturns, EachLineKeepsWhatItsBillChargesForItInItsOwnCurrency)
{
    using Figures = QList<std::pair<double, double>>;
    const auto lines = [&](int bill, const Sql& table) {
        Figures figures;
        for (const Row& row : Db.Query(Sql("select bd_curnet, bd_curvat from {} where Bill_ID = {} and Process_Id = 0 "
                                           "order by Bill_Detail_ID",
                                           table, bill)))
            figures.append({double(row[0].AsFloat()), double(row[1].AsFloat())});
        return figures;
    };
    SetOption("AutoPostPosBills", 0);
    PointOfSale pos(session, company);
    const ServedBill served = pos.Serve({.Lines = {{Bread, 2, 1.005}, {Oil, 3, 2.995}},
                                         .Opened = DateTime::FromDate(2025, 3, 20).AddSeconds(12 * 3600),
                                         .PointOfSale = pos.AddPoint("Front"),
                                         .Currency = Dollar});
    const int sale = SaleInDollars();
    const int included = Db.RunSelect(Sql("select min(Bill_ID) from bill where Bill_Type_ID = {}", Included), 0);
    const struct
    {
        const char* Name;
        int Bill;
        Sql Lines;
        Figures Expected;
    } cases[] = {
        {"a point-of-sale bill with nothing off", served.Id, Sql("pos_bill_detail"), {{2.01, 0}, {8.99, 0.90}}},
        {"VAT on top, 1.50 off and 0.70 added", sale, Sql("bill_detail"), {{40.73, 4.07}, {8.12, 0.41}}},
        {"VAT in the prices, 10 % off and 5 added", included, Sql("bill_detail"), {{87.62, 13.14}, {1.90, 0}}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        EXPECT_EQ(lines(each.Bill, each.Lines), each.Expected);
    }
    {
        auto edited = company.LoadBill(sale);
        edited->SetCur_Equal(Extended(0.301371));
        EXPECT_TRUE(edited->SaveData());
    }
    EXPECT_EQ(lines(sale, Sql("bill_detail")), cases[1].Expected);
    auto back = company.NewReturn(SalesReturnBill, sale);
    back->bill_detailsList->Items().at(0)->SetAmount(3);
    Save(std::move(back), 11);
    Save(company.NewReturn(SalesReturnBill, sale), 12);
    const ReportAnswer byItem = Run(509, Sold() + ControlValues{{"Frm_Currency", Dollar},
                                                                {"DTP_From", Day(2025, 3, 10)},
                                                                {"DTP_To", Day(2025, 3, 12)},
                                                                {"ch_GroupBy", "1"}});
    std::map<QString, std::pair<double, double>> left;
    for (const QJsonValue& row : byItem.Rows()) {
        left[row["Mat_NAme"].toString()].first += row["netPrice"].toDouble();
        left[row["Mat_NAme"].toString()].second += row["Rowvat"].toDouble();
    }
    EXPECT_EQ(left.size(), 2u) << QJsonDocument(byItem.Rows()).toJson().toStdString();
    for (const auto& [item, figures] : left) {
        EXPECT_NEAR(figures.first, 0, 1e-9) << item.toStdString();
        EXPECT_NEAR(figures.second, 0, 1e-9) << item.toStdString();
    }
    EXPECT_EQ(byItem.Total("total").value_or(0), 0);
    EXPECT_EQ(byItem.Total("vat").value_or(0), 0);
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

// A dollar bill at a rate of exactly 1 is still a dollar bill: its lines keep what it charges in dollars as any other
// rate gives them, not its shares in the company's currency. A dollar sale at the rate of the case, with the VAT on
// top (oil 4 x 10.35, rice 2 x 4.125, 1.50 off, 0.70 added) or in the prices (tea 3 x 35.50, bread 2 x 1.005, 10 % off,
// 5 added), taken back in two returns, either of them at a rate of 1: every sale line comes back whole in dollars, net
// and VAT. A sale at a rate of 1 keeps its own share-out there as at any other (40.73 / 4.07, 8.12 / 0.41); an
// unchanged save of each bill moves nothing, and the reports agree in dollars and at home.
TEST_P(CurrencyOfReturns, AtARateOfOneADollarBillKeepsWhatItChargesInDollars)
{
    const auto leftPerItem = [&](const IdList& bills) {
        std::map<int, std::pair<double, double>> items;
        for (const Row& row : Db.Query(Sql(R"(select Process_Material_ID, sum(-t.BType_iO * d.bd_curnet),
                                                     sum(-t.BType_iO * d.bd_curvat)
                                              from bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                                              join bill_type t on t.BType_ID = b.Bill_Type_ID
                                              where d.Bill_ID in {} and d.Process_Id = 0
                                              group by Process_Material_ID)",
                                           bills)))
            items[row[0].AsInteger()] = {Cents(double(row[1].AsFloat())), Cents(double(row[2].AsFloat()))};
        return items;
    };
    const auto includedSale = [&] {
        auto bill = Sale(Included, {{Tea, 3, 35.50}, {Bread, 2, 1.005}}, Dollar);
        bill->SetBillDiscountPercent(10);
        bill->SetBillAdd(5);
        return Save(std::move(bill), 10);
    };
    const auto returnAt = [&](int sale, int day, bool atOne, int amount) {
        auto back = company.NewReturn(SalesReturnBill, sale);
        if (amount != 0)
            back->bill_detailsList->Items().at(0)->SetAmount(amount);
        back->SetMovement_Date(DateTime::FromDate(2025, 3, day));
        if (atOne)
            back->SetCur_Equal(1);
        EXPECT_TRUE(back->SaveData());
        EXPECT_EQ(Db.RunSelect(Sql("select Cur_Equal = 1 from bill where Bill_ID = {}", back->bill_id), 0), int(atOne));
        return back->bill_id;
    };
    const struct
    {
        const char* Name;
        bool Included;
        bool PartAtOne, RestAtOne;
    } cases[] = {
        {"VAT on top, the rest at 1", false, false, true},
        {"VAT on top, the part at 1", false, true, false},
        {"VAT on top, both at 1", false, true, true},
        {"VAT in the prices, the rest at 1", true, false, true},
        {"VAT in the prices, the part at 1", true, true, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        const int sale = each.Included ? includedSale() : SaleInDollars();
        const int part = returnAt(sale, 11, each.PartAtOne, each.Included ? 2 : 3);
        const int rest = returnAt(sale, 12, each.RestAtOne, 0);
        for (const auto& [item, left] : leftPerItem({sale, part, rest})) {
            EXPECT_NEAR(left.first, 0, 1e-9) << "item " << item;
            EXPECT_NEAR(left.second, 0, 1e-9) << "item " << item;
        }
        for (const int bill : {sale, part, rest}) {
            ExpectItsLinesAddUp(bill);
            const QString stored = Stored(bill);
            SaveAgain(bill);
            EXPECT_EQ(Stored(bill), stored) << bill;
        }
    }
    const int atOne = SaleInDollars();
    {
        auto edited = company.LoadBill(atOne);
        edited->SetCur_Equal(1);
        EXPECT_TRUE(edited->SaveData());
    }
    QList<std::pair<double, double>> lines;
    for (const Row& row : Db.Query(
             Sql("select bd_curnet, bd_curvat from bill_detail where Bill_ID = {} order by Bill_Detail_ID", atOne)))
        lines.append({double(row[0].AsFloat()), double(row[1].AsFloat())});
    EXPECT_EQ(lines, (QList<std::pair<double, double>>{{40.73, 4.07}, {8.12, 0.41}}));
    ExpectItsLinesAddUp(atOne);
    ExpectTheReportsAgree({1, Dollar});
}

// Without VAT, a dollar return of lines of several dollar sales takes back in dollars what each sale line keeps there:
// oil 3 x 10 and rice 2 x 4 with 5 off, oil 2 x 12.35 with 20 % off, oil 7.15 and rice 4 with 1.50 added; an oil of
// each and the rice of the first come back, then all the rest in a second return. Every sale line comes back whole
// in dollars, and each return's lines add up to what it charged, saved again unchanged too.
TEST_P(CurrencyOfReturns, WithoutVatAReturnOfSeveralSalesTakesBackWhatEachKeepsInDollars)
{
    const int sales = company.AddBillType({.Like = SalesBill, .Set = Sql("btype_usevat = 0, btype_usettc = 0")});
    const int returns = company.AddBillType(
        {.Like = SalesReturnBill,
         .Set = Sql("btype_usevat = 0, btype_usettc = 0, btype_refbills = {}", IdList{sales}.ToQuotedText())});
    auto first = Sale(sales, {{Oil, 3, 10}, {Rice, 2, 4}}, Dollar);
    first->SetBillDiscount(5);
    auto second = Sale(sales, {{Oil, 2, 12.35}}, Dollar);
    second->SetBillDiscountPercent(20);
    auto third = Sale(sales, {{Oil, 1, 7.15}, {Rice, 1, 4}}, Dollar);
    third->SetBillAdd(1.5);
    QList<int> sold = {Save(std::move(first), 10), Save(std::move(second), 10), Save(std::move(third), 10)};
    const auto returnOf = [&](bool part) {
        auto back = company.NewBill(returns, Client);
        if (const int currency = Db.RunSelect(Sql("select Cur_Id from bill where Bill_ID = {}", sold[0]), 1);
            currency != 1)
            back->Setcur_id(currency);
        IntArray kept;
        EXPECT_TRUE(back->LoadRef({sold[0], sold[1], sold[2]}, kept));
        const QString firstUuid =
            Db.RunSelect(Sql("select bill_uuid from bill where Bill_ID = {}", sold[0]), QString());
        if (part)
            for (TDc_bill_detail* line : back->bill_detailsList->Items()) {
                if (line->Material_ID == Rice.Id && line->bd_Ref_uuid() != firstUuid)
                    back->bill_detailsList->Delete(line, true);
                else
                    line->SetAmount(1);
            }
        return Save(std::move(back), part ? 11 : 12);
    };
    const int part = returnOf(true);
    const int rest = returnOf(false);
    // So too of one sale alone: oil 3 x 10.35 and rice 2 x 4.125 with 1.50 off, an oil and a rice back, then the rest.
    auto alone = Sale(sales, {{Oil, 3, 10.35}, {Rice, 2, 4.125}}, Dollar);
    alone->SetBillDiscount(1.5);
    const int one = Save(std::move(alone), 13);
    auto back = company.NewReturn(returns, one);
    for (TDc_bill_detail* line : back->bill_detailsList->Items())
        line->SetAmount(1);
    const int onePart = Save(std::move(back), 14);
    const int oneRest = Save(company.NewReturn(returns, one), 15);
    sold << one;
    // What is left of each sale line in dollars, by the sale and the item.
    for (const Row& row : Db.Query(Sql(R"(select s.Bill_ID, d.Process_Material_ID,
                                                 sum(if(b.Bill_ID = s.Bill_ID, d.bd_curnet, -d.bd_curnet))
                                          from bill s join bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                                          where s.Bill_ID in {} and d.Process_Id = 0
                                            and (d.Bill_ID = s.Bill_ID or d.bd_Ref_uuid = s.bill_uuid)
                                          group by s.Bill_ID, d.Process_Material_ID)",
                                       IdList(sold)))) {
        SCOPED_TRACE(Sql("sale {} item {}", row[0].AsInteger(), row[1].AsInteger()).Text().toStdString());
        EXPECT_NEAR(Cents(double(row[2].AsFloat())), 0, 1e-9);
    }
    for (const int bill : {sold[0], sold[1], sold[2], part, rest, one, onePart, oneRest}) {
        ExpectItsLinesAddUp(bill);
        const QString stored = Stored(bill);
        SaveAgain(bill);
        EXPECT_EQ(Stored(bill), stored) << bill;
    }
    // In the company's currency too each sale line comes back whole, the first sale's rice (1.85 at 0.2667) with it,
    // and so does the case with every bill at home.
    const auto expectNothingLeft = [&](const QList<int>& bills) {
        for (const Row& row : Db.Query(Sql(R"(select s.Bill_ID, d.Process_Material_ID,
                                                     sum(if(b.Bill_ID = s.Bill_ID, d.bd_booknet, -d.bd_booknet)),
                                                     sum(if(b.Bill_ID = s.Bill_ID, d.bd_bookvat, -d.bd_bookvat)),
                                                     sum(if(b.Bill_ID = s.Bill_ID, d.bd_curnet, -d.bd_curnet))
                                              from bill s join bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                                              where s.Bill_ID in {} and d.Process_Id = 0
                                                and (d.Bill_ID = s.Bill_ID or d.bd_Ref_uuid = s.bill_uuid)
                                              group by s.Bill_ID, d.Process_Material_ID)",
                                           IdList(bills)))) {
            SCOPED_TRACE(Sql("sale {} item {}", row[0].AsInteger(), row[1].AsInteger()).Text().toStdString());
            for (const int figure : {2, 3, 4})
                EXPECT_NEAR(Cents(double(row[figure].AsFloat())), 0, 1e-9) << figure;
        }
    };
    expectNothingLeft(sold);
    first = Sale(sales, {{Oil, 3, 10}, {Rice, 2, 4}}, 1);
    first->SetBillDiscount(5);
    second = Sale(sales, {{Oil, 2, 12.35}}, 1);
    second->SetBillDiscountPercent(20);
    third = Sale(sales, {{Oil, 1, 7.15}, {Rice, 1, 4}}, 1);
    third->SetBillAdd(1.5);
    sold = {Save(std::move(first), 10), Save(std::move(second), 10), Save(std::move(third), 10)};
    const int homePart = returnOf(true);
    const int homeRest = returnOf(false);
    EXPECT_EQ(Db.RunSelect(Sql("select count(*) from bill where Bill_ID in {} and Cur_Id = {}",
                               IdList{sold[0], sold[1], sold[2], homePart, homeRest}, Dollar),
                           -1),
              0);
    expectNothingLeft(sold);
    for (const int bill : {homePart, homeRest}) {
        ExpectItsLinesAddUp(bill);
        const QString stored = Stored(bill);
        SaveAgain(bill);
        EXPECT_EQ(Stored(bill), stored) << bill;
    }
    expectNothingLeft(sold);
}

// A dollar sale at a rate of exactly 1 stored with its shares in the company's currency as its figures in dollars, as
// the step and the last version stored it: saved again unchanged, it moves nothing; with a line changed, it is shared
// out in dollars as a sale saved so from the start.
TEST_P(CurrencyOfReturns, AtARateOfOneADollarSaleStoredWithTheCompanysSharesKeepsThemUntilChanged)
{
    const auto atOne = [&](double oil, double oils) {
        auto sale = Sale(SalesBill, {{Oil, oils, oil}, {Rice, 2, 4.125}, {Bread, 3, 1.005}}, Dollar);
        sale->SetBillDiscount(1.5);
        sale->SetBillAdd(0.7);
        sale->SetMovement_Date(DateTime::FromDate(2025, 3, 10));
        sale->SetCur_Equal(1);
        EXPECT_TRUE(sale->SaveData());
        EXPECT_EQ(Db.RunSelect(Sql("select Cur_Equal = 1 from bill where Bill_ID = {}", sale->bill_id), 0), 1);
        return sale->bill_id;
    };
    const auto own = [&](int bill) {
        QList<std::pair<double, double>> lines;
        for (const Row& row : Db.Query(
                 Sql("select bd_curnet, bd_curvat from bill_detail where Bill_ID = {} order by Bill_Detail_ID", bill)))
            lines.append({double(row[0].AsFloat()), double(row[1].AsFloat())});
        return lines;
    };
    for (const double oil : {10.35, 10.355, 9.995}) {
        SCOPED_TRACE(oil);
        const int sale = atOne(oil, 4);
        Db.Execute(
            Sql("update bill_detail set bd_curnet = bd_booknet, bd_curvat = bd_bookvat where Bill_ID = {}", sale));
        const QString stored = Stored(sale);
        SaveAgain(sale);
        EXPECT_EQ(Stored(sale), stored);
        {
            auto edited = company.LoadBill(sale);
            edited->bill_detailsList->Items().at(0)->SetAmount(5);
            EXPECT_TRUE(edited->SaveData());
        }
        ExpectItsLinesAddUp(sale);
        EXPECT_EQ(own(sale), own(atOne(oil, 5)));
    }
}
