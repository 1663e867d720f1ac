// The ageing of stock on the report ledger: the periods in which the balance came in, and the purchases that still
// hold it. Oil came in on the 1st (100) and 2nd (2 boxes) to Main, 30 went to Van on the 3rd; Main sold 12, 4 and took
// 2 back from the sale of the 7th; Van sold a box and 3. So Oil: Main 76, Van 17.
#include "catalogue/stock/prices/PriceTypes.h"
#include "session/AccountException.h"
#include "session/DC_user_Unit.h"
#include "session/Permissions.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"
#include "support/core/ChildProcess.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QScopeGuard>
#include <thread>

using namespace testing;

namespace {

enum Report
{
    Valuation = 10,
    GroupBalance = 540,
    StockAge = 483,
    Ageing = 857,
};

class StockAge_ : public ReportLedger
{
protected:
    ReportAnswer Run(int report, const ControlValues& values = {}) { return RunReport(session, report, values); }

    // Periods of two days back from the 20th: f1 the 19th and 20th ... f10 the 1st and 2nd, f11 what is older.
    ReportAnswer ByTwoDays(const ControlValues& more = {})
    {
        return Run(Ageing, ControlValues{{"F_Material", Oil.Id},
                                         {"Cb_Ut", 1},
                                         {"Cb_PeriodType", 1},
                                         {"Edt_PeriodLength", 2},
                                         {"Edt_PeriodCount", 10},
                                         {"DTo", Day(2024, 3, 20)}} +
                               more);
    }
};

// Another device: a delegate's program logs in.
const ChildWork LogIn("log-in", [](const QStringList&) {
    Tu_session own({.AppDir = ProgramFolder()});
    own.ConnectToCompany(SessionTest::CompanyId);
    if (!own.authenticate(SessionTest::AdminName, SessionTest::AdminPassword))
        throw Exception("The login failed");
});

QList<double> Buckets(const ReportAnswer& answer, int row = 0)
{
    QList<double> buckets;
    for (int index = 1; index <= 11; ++index)
        buckets << answer.Rows()[row].toObject()[QStringLiteral("f%1").arg(index)].toDouble();
    return buckets;
}

TEST_F(StockAge_, AgeingSpreadsTheBalanceOverThePeriodsItCameIn)
{
    // The transfer is a fresh receipt of Van on the 3rd; the return lowers what the sale of the 7th took, once.
    const ReportAnswer whole = ByTwoDays();
    EXPECT_THAT(whole.Numbers("Bal"), ElementsAre(93));
    EXPECT_THAT(Buckets(whole), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 30, 63, 0));

    const ReportAnswer byStore = ByTwoDays({{"ch_GroupBy", "0,2"}});
    EXPECT_THAT(byStore.Texts("storage_name"), ElementsAre(_, "Van"));
    EXPECT_THAT(byStore.Numbers("Bal"), ElementsAre(76, 17));
    EXPECT_THAT(Buckets(byStore, 0), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0, 76, 0));
    EXPECT_THAT(Buckets(byStore, 1), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 17, 0, 0));

    // In boxes of 10.
    EXPECT_THAT(ByTwoDays({{"Cb_Ut", 2}}).Numbers("Bal"), ElementsAre(9.3));

    // Without periods the open one holds the whole balance.
    const ReportAnswer none = ByTwoDays({{"Edt_PeriodCount", 0}});
    EXPECT_THAT(none.Numbers("Bal"), ElementsAre(93));
    EXPECT_THAT(none.Numbers("f1"), ElementsAre(93));
}

TEST_F(StockAge_, AgeingCountsTheToDateInTheFirstMonthAndNothingAfterIt)
{
    const ReportAnswer first = Run(Ageing, {{"F_Material", Oil.Id}, {"Cb_Ut", 1}, {"DTo", Day(2024, 3, 1)}});
    EXPECT_THAT(first.Numbers("Bal"), ElementsAre(100));
    EXPECT_THAT(first.Numbers("f1"), ElementsAre(100));

    // Rice: 50 in, 5 sold, 10 sold, 5 back to the supplier: balance 30, all of the 1st.
    const ReportAnswer rice = Run(Ageing, {{"F_Material", Rice.Id}, {"Cb_Ut", 1}});
    EXPECT_THAT(rice.Numbers("Bal"), ElementsAre(30));
    EXPECT_THAT(rice.Numbers("f1"), ElementsAre(30));

    // The form as it comes: every item, in months.
    EXPECT_THAT(Run(Ageing).Numbers("Bal"), ElementsAre(93, 30));

    // No document type: no line counts.
    EXPECT_THAT(Run(Ageing, {{"Frm_Bills", ""}}).Rows(), IsEmpty());
}

TEST_F(StockAge_, AgeingPutsEachDayInTheBucketThatBeginsOrEndsOnIt)
{
    // Oil received 100 on the 1st, 20 on the 2nd and, at Van, 30 on the 3rd; 12 were sold on the 4th.
    struct Case
    {
        int Month, Day, Kind, Length, Count;
        QList<double> Held;
    };
    const QList<Case> cases{
        {3, 3, 1, 1, 3, {30, 20, 70, 0}},
        {3, 2, 1, 1, 3, {20, 100, 0, 0}},
        {3, 3, 1, 2, 2, {50, 70, 0}},
        {3, 4, 1, 3, 1, {50, 58}},
        // A month back from the 2nd of April begins on the 2nd of March, from the 1st on the 1st.
        {4, 2, 0, 1, 2, {50, 43, 0}},
        {4, 1, 0, 1, 2, {93, 0, 0}},
        {5, 1, 0, 1, 2, {0, 93, 0}},
        {5, 2, 0, 1, 2, {0, 50, 43}},
    };
    for (const Case& c : cases) {
        const ReportAnswer answer = Run(Ageing, {{"F_Material", Oil.Id},
                                                 {"Cb_Ut", 1},
                                                 {"Cb_PeriodType", c.Kind},
                                                 {"Edt_PeriodLength", c.Length},
                                                 {"Edt_PeriodCount", c.Count},
                                                 {"DTo", Day(2024, c.Month, c.Day)}});
        QList<double> held;
        for (int index = 1; index <= c.Count + 1; ++index)
            held << answer.Rows()[0].toObject()[QStringLiteral("f%1").arg(index)].toDouble();
        EXPECT_EQ(held, c.Held) << c.Month << "/" << c.Day << " kind " << c.Kind << " length " << c.Length;
    }
}

// The bucket of a day as the periods' own bounds give it: the first whose first day the day reaches, else the open one.
int BucketByBounds(DateTime to, bool months, int length, int count, DateTime day)
{
    for (int period = 1; period <= count; ++period) {
        const DateTime from = months ? to.AddMonths(-length * period) : to.AddDays(-qint64(length) * period).AddDays(1);
        if (day >= from)
            return period - 1;
    }
    return count;
}

TEST_F(StockAge_, AgeingPutsEveryDayWhereThePeriodsBoundsPutIt)
{
    // One purchase of a fresh material for each day around the bounds; the k-th brings 2^k, so that each bucket's
    // figure tells which days it holds.
    const TestMaterial dated = company.AddMaterial({.Name = "Dated", .BuyPrice = 1});
    constexpr int Days = 21;
    QList<int> bills;
    for (int k = 0; k < Days; ++k)
        bills << SaveBill(1, company.NewPurchase(Supplier, {{dated, double(1 << k), 1}}));

    const QList<QDate> toDates{{2024, 2, 29}, {2024, 2, 28}, {2023, 2, 28},  {2024, 3, 1},  {2023, 3, 1},
                               {2024, 3, 28}, {2024, 3, 29}, {2023, 3, 29},  {2024, 3, 30}, {2024, 3, 31},
                               {2023, 3, 31}, {2024, 5, 31}, {2024, 12, 31}, {2025, 1, 30}, {2024, 1, 1}};
    struct Periods
    {
        int Kind, Length, Count;
    };
    const QList<Periods> periods{{0, 1, 3},
                                 {0, 2, 3},
                                 {0, 30, 2},
                                 {1, 1, 3},
                                 {1, 2, 3},
                                 {1, 30, 2},
                                 {0, 1, 14},
                                 {1, 1, 14},
                                 {1, 2, 51},
                                 {0, 1, 51},
                                 // No length, and periods that reach before the first year.
                                 {1, 0, 3},
                                 {0, -1, 3},
                                 {1, 1000000, 3},
                                 {0, 9000, 3}};
    for (const QDate& toDay : toDates) {
        const DateTime to(toDay);
        QList<DateTime> lines{to,
                              to.AddDays(-1),
                              to.AddDays(-2),
                              to.AddDays(-29),
                              to.AddDays(-30),
                              to.AddDays(-31),
                              to.AddDays(-59),
                              to.AddDays(-60),
                              to.AddDays(-61)};
        for (int months = 1; months <= 3; ++months) {
            const DateTime edge = to.AddMonths(-months);
            lines << edge.AddDays(-1) << edge << edge.AddDays(1);
        }
        lines << to.AddMonths(-60).AddDays(1) << to.AddMonths(-60) << to.AddYears(-9);
        ASSERT_LE(lines.size(), Days);
        for (int k = 0; k < Days; ++k) {
            // Days left over lie after the balance date and take no part.
            const DateTime date = k < lines.size() ? lines[k] : to.AddDays(1);
            Db.Execute(Sql("update bill set Movement_Date = {} where Bill_ID = {}", date, bills[k]));
        }
        for (const Periods& p : periods) {
            QList<double> expected(p.Count + 1, 0);
            for (int k = 0; k < lines.size(); ++k)
                expected[BucketByBounds(to, p.Kind == 0, p.Length, p.Count, lines[k])] += 1 << k;
            const ReportAnswer answer = Run(Ageing, {{"F_Material", dated.Id},
                                                     {"Cb_Ut", 1},
                                                     {"Cb_PeriodType", p.Kind},
                                                     {"Edt_PeriodLength", p.Length},
                                                     {"Edt_PeriodCount", p.Count},
                                                     {"DTo", Day(toDay.year(), toDay.month(), toDay.day())}});
            ASSERT_EQ(answer.Rows().size(), 1);
            QList<double> held;
            for (int index = 1; index <= p.Count + 1; ++index)
                held << answer.Rows()[0].toObject()[QStringLiteral("f%1").arg(index)].toDouble();
            EXPECT_EQ(held, expected) << toDay.toString(Qt::ISODate).toStdString()
                                      << (p.Kind == 0 ? " months " : " days ") << p.Length << " x " << p.Count;
            EXPECT_EQ(answer.Numbers("Bal"), QList<double>{double((1 << lines.size()) - 1)});
        }
    }
}

TEST_F(StockAge_, AgeingPutsALineOfTheZeroDateInTheOpenBucket)
{
    // The server keeps a date of zeros where one is written; the boxes of the 2nd are older than any period.
    Db.Execute(Sql("update bill set Movement_Date = '0000-00-00' where Bill_ID = {}", DollarPurchase));
    for (const int kind : {0, 1}) {
        const ReportAnswer answer = Run(Ageing, {{"F_Material", Oil.Id},
                                                 {"Cb_Ut", 1},
                                                 {"Cb_PeriodType", kind},
                                                 {"Edt_PeriodCount", 3},
                                                 {"DTo", Day(2024, 3, 3)}});
        EXPECT_THAT(answer.Numbers("Bal"), ElementsAre(120)) << kind;
        // A month holds the 1st and 3rd; by days the 1st holds what the transfer leaves.
        EXPECT_THAT(answer.Numbers(kind == 0 ? "f1" : "f3"), ElementsAre(kind == 0 ? 120 : 90)) << kind;
        EXPECT_THAT(answer.Numbers("f4"), ElementsAre(0)) << kind;
    }
}

TEST_F(StockAge_, AgeingTakesAReturnedPurchaseFromTheReceiptsOfItsBill)
{
    // One of the two boxes of the 2nd goes back on the 3rd: the 2nd received 10, and the 1st holds what the 3rd's
    // transfer and the 2nd leave of the 110.
    auto bill = company.NewReturn(Template::PurchaseReturnBill, DollarPurchase);
    for (const auto& line : bill->bill_detailsList->Items())
        line->SetAmount(10);
    SaveBill(3, std::move(bill));
    const ControlValues days{{"F_Material", Oil.Id},  {"Cb_Ut", 1},           {"Cb_PeriodType", 1},
                             {"Edt_PeriodLength", 1}, {"Edt_PeriodCount", 3}, {"DTo", Day(2024, 3, 3)}};
    const ReportAnswer answer = Run(Ageing, days);
    EXPECT_THAT(answer.Numbers("Bal"), ElementsAre(110));
    EXPECT_THAT(answer.Numbers("f1"), ElementsAre(30));
    EXPECT_THAT(answer.Numbers("f2"), ElementsAre(10));
    EXPECT_THAT(answer.Numbers("f3"), ElementsAre(70));
    // The same with the buckets spread by the window.
    const ReportAnswer spread = Run(Ageing, days + ControlValues{{"Edt_PeriodCount", 60}});
    EXPECT_THAT(spread.Numbers("f2"), ElementsAre(10));
    EXPECT_THAT(spread.Numbers("f3"), ElementsAre(70));
}

TEST_F(StockAge_, AgeingTakesAnIssueOfNegativeQuantityAsAReceipt)
{
    // The sale of the 4th, written with a quantity of -10 beside its gift of 2, brings 8 into Main: Oil holds 128, of
    // which the 4th 8, the 3rd the transfer's 30 at Van, the 2nd 20 and the 1st, a period or older, what is left of
    // its 100.
    // The line alone is changed, and changed back at the end, so that the stored balances stay those of the lines.
    const auto negate = [&] {
        Db.Execute(Sql(R"(update bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
                          set bill_detail.Amount = -bill_detail.Amount
                          where bill.Movement_Date = '2024-03-04' and bill_detail.Process_Material_ID = {})",
                       Oil.Id));
    };
    negate();
    const ControlValues days{{"F_Material", Oil.Id},  {"Cb_Ut", 1},           {"Cb_PeriodType", 1},
                             {"Edt_PeriodLength", 1}, {"Edt_PeriodCount", 3}, {"DTo", Day(2024, 3, 4)}};
    for (const int count : {3, 20, 60}) {
        const ReportAnswer whole = Run(Ageing, days + ControlValues{{"Edt_PeriodCount", count}});
        EXPECT_THAT(whole.Numbers("Bal"), ElementsAre(128)) << count;
        QList<double> held;
        for (int index = 1; index <= 4; ++index)
            held << whole.Numbers(QStringLiteral("f%1").arg(index)).value(0);
        EXPECT_THAT(held, ElementsAre(8, 30, 20, 70)) << count;
    }
    const ReportAnswer byStore = Run(Ageing, days + ControlValues{{"ch_GroupBy", "0,2"}});
    EXPECT_THAT(byStore.Numbers("Bal"), ElementsAre(98, 30));
    EXPECT_THAT(byStore.Numbers("f1"), ElementsAre(8, 0));
    EXPECT_THAT(byStore.Numbers("f2"), ElementsAre(0, 30));
    EXPECT_THAT(byStore.Numbers("f4"), ElementsAre(70, 0));
    negate();
}

TEST_F(StockAge_, AgeingLeavesOutTheMaterialsOfAClassTheUserMayNotSee)
{
    LoginAs(company.AddUser({.Classes = {Grain}}));
    for (const int count : {3, 20, 60}) {
        EXPECT_THAT(Run(Ageing, {{"Cb_Ut", 1}, {"Edt_PeriodCount", count}}).Texts("Mat_NAme"), ElementsAre("Rice"))
            << count;
        const ReportAnswer byStore = Run(Ageing, {{"Cb_Ut", 1}, {"Edt_PeriodCount", count}, {"ch_GroupBy", "0,2"}});
        EXPECT_THAT(byStore.Texts("Mat_NAme"), ElementsAre("Rice")) << count;
        EXPECT_THAT(byStore.Numbers("Bal"), ElementsAre(30)) << count;
        // By class alone the hidden class has no row.
        EXPECT_THAT(Run(Ageing, {{"Cb_Ut", 1}, {"Edt_PeriodCount", count}, {"ch_GroupBy", "1"}}).Numbers("Bal"),
                    ElementsAre(30))
            << count;
    }
}

TEST_F(StockAge_, AgeingBucketsAddUpToTheBalanceOfTheOtherReports)
{
    const ReportAnswer ageing = Run(Ageing, {{"Cb_Ut", 1}, {"Cb_PeriodType", 1}, {"Edt_PeriodLength", 3}});
    const ReportAnswer valuation = Run(Valuation, {{"ch_GroupBy", "0"}});
    EXPECT_EQ(ageing.Numbers("Bal"), valuation.Numbers("St_TotAmount"));
    for (const QJsonValue& row : ageing.Rows()) {
        double buckets = 0;
        for (int index = 1; index <= 7; ++index)
            buckets += row.toObject()[QStringLiteral("f%1").arg(index)].toDouble();
        if (row.toObject()["Bal"].toDouble() >= 0) {
            EXPECT_DOUBLE_EQ(buckets, row.toObject()["Bal"].toDouble());
        }
    }
}

// Over a large company the lines are read in ranges of bills at once, and a period of a material may then come from
// several ranges: every row stays the same, as the administrator and as a clerk of one store. A return of a box of the
// 2nd, saved last, lowers what the 2nd received from a range of its own.
TEST_F(StockAge_, AgeingReadInRangesOfBillsGivesTheSameRows)
{
    auto bill = company.NewReturn(Template::PurchaseReturnBill, DollarPurchase);
    for (const auto& line : bill->bill_detailsList->Items())
        line->SetAmount(10);
    SaveBill(3, std::move(bill));
    const ControlValues days{{"Cb_Ut", 1}, {"Cb_PeriodType", 1}, {"Edt_PeriodLength", 1}, {"DTo", Day(2024, 3, 20)}};
    const QList<ControlValues> forms{
        days + ControlValues{{"Edt_PeriodCount", 6}},
        days + ControlValues{{"Edt_PeriodCount", 20}},
        days + ControlValues{{"Edt_PeriodCount", 20}, {"ch_GroupBy", "0,2"}},
        {{"Cb_Ut", 2},
         {"Cb_PeriodType", 1},
         {"Edt_PeriodLength", 2},
         {"Edt_PeriodCount", 20},
         {"DTo", Day(2024, 3, 20)}},
        {{"Cb_Ut", 1}, {"ch_GroupBy", "0,2"}, {"Cb_PeriodType", 1}, {"Edt_PeriodLength", 3}},
        {{"Cb_Ut", 1}, {"ch_GroupBy", "1"}, {"Edt_PeriodCount", 3}},
        {{"Cb_Ut", 1}, {"Edt_PeriodCount", 0}},
    };
    const auto compare = [&] {
        for (qsizetype form = 0; form < forms.size(); ++form) {
            const QJsonArray whole = Run(Ageing, forms[form]).Rows();
            EXPECT_FALSE(whole.isEmpty()) << form;
            const LinesReadInRanges ranges;
            EXPECT_EQ(Run(Ageing, forms[form]).Rows(), whole) << form;
        }
    };
    compare();
    LoginAs(company.AddUser({.Stores = {Van}}));
    compare();
}

// Over the whole catalogue the lines are read in ranges of bills, each on a connection of its own, only while the
// database server has room to spare: a server close to its limit still lets a delegate log in while such a report
// runs, and the report's rows stay the same.
TEST_F(StockAge_, AgeingInRangesOfBillsLeavesTheServerRoomForLogins)
{
    const LinesReadInRanges ranges;
    const ControlValues form{{"Cb_Ut", 1}, {"Cb_PeriodType", 1}, {"Edt_PeriodLength", 1}, {"Edt_PeriodCount", 6}};
    const QJsonArray whole = Run(Ageing, form).Rows();
    ASSERT_FALSE(whole.isEmpty());

    // The report is held while it reads the lines, and the server is then all but full.
    Tconnection holder(TestServer(CompanyDatabase)), watcher(TestServer());
    const qint64 limit = Db.RunSelect("select @@max_connections", qint64(0));
    const auto restore = qScopeGuard([&] { Db.Execute(Sql("set global max_connections = {}", limit)); });
    holder.Execute("lock tables bill_detail write");
    const auto open = [&] { return watcher.Query("show global status like 'Threads_connected'")[1].AsInt64(); };
    const qint64 most = open() + 2;
    Db.Execute(Sql("set global max_connections = {}", most));

    int loggedIn = -1;
    std::jthread device([&] {
        const auto waiting = [&] {
            return watcher.RunSelect("select count(*) from information_schema.processlist "
                                     "where state like 'Waiting for table%' and info like '%bill_detail%'",
                                     0);
        };
        for (const QDeadlineTimer deadline(60'000); !deadline.hasExpired() && waiting() == 0;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Ranges read elsewhere would have opened their connections by now.
        for (const QDeadlineTimer deadline(1000); !deadline.hasExpired() && open() < most;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto login = LogIn.Start();
        loggedIn =
            login->waitForFinished(60'000) && login->exitStatus() == QProcess::NormalExit ? login->exitCode() : -1;
        holder.Execute("unlock tables");
    });
    const QJsonArray held = Run(Ageing, form).Rows();
    device.join();
    EXPECT_EQ(loggedIn, 0);
    EXPECT_EQ(held, whole);
}

TEST_F(StockAge_, AgeingKeepsToTheStoresOfTheUser)
{
    LoginAs(company.AddUser({.Stores = {Van}}));
    EXPECT_THAT(ByTwoDays({{"ch_GroupBy", "0,2"}}).Texts("storage_name"), ElementsAre("Van"));
}

TEST_F(StockAge_, ThePurchasesHoldTheBalanceNewestFirst)
{
    const ControlValues oil{{"F_Material", Oil.Id}, {"DTo", Day(2024, 3, 20)}};
    // The return of the 8th, the boxes of the 2nd, then 71 of the 100 of the 1st; all at 5 a piece.
    const ReportAnswer whole = Run(StockAge, oil);
    EXPECT_THAT(whole.Numbers("MatAgeAmount"), ElementsAre(2, 20, 71));
    EXPECT_THAT(whole.Numbers("Mat_Age_Movement_Date"), ElementsAre(12, 18, 19));
    EXPECT_EQ(whole.Total("MatAgeAmount"), 93);
    EXPECT_EQ(whole.Total("MatAgePrice"), 93 * 5);

    // By store the transfer is Van's purchase; the side that leaves Main holds nothing and is left out.
    const ReportAnswer byStore = Run(StockAge, oil + ControlValues{{"ch_GroupBy", "0,2"}});
    EXPECT_THAT(byStore.Numbers("MatAgeAmount"), ElementsAre(2, 20, 54, 17));
    EXPECT_THAT(byStore.Numbers("bill_id"), ElementsAre(SalesReturn, DollarPurchase, FirstPurchase, Transfer));

    // On the 1st only its purchase holds stock; nothing dated later takes part.
    EXPECT_THAT(Run(StockAge, {{"F_Material", Oil.Id}, {"DTo", Day(2024, 3, 1)}}).Numbers("MatAgeAmount"),
                ElementsAre(100));
    // The client is chosen after the balance is spread.
    EXPECT_THAT(Run(StockAge, oil + ControlValues{{"Frm_Client", Supplier.Id}}).Numbers("MatAgeAmount"),
                ElementsAre(20, 71));
}

TEST_F(StockAge_, WhatThePurchasesHoldIsThePositiveBalanceOfTheValuation)
{
    const ReportAnswer valuation = Run(Valuation, {{"ch_GroupBy", "0,2"}});
    const ReportAnswer held = Run(StockAge, {{"ch_GroupBy", "0,2"}});
    double positive = 0;
    for (const double balance : valuation.Numbers("St_TotAmount"))
        positive += std::max(0.0, balance);
    EXPECT_EQ(held.Total("MatAgeAmount"), positive);
}

TEST_F(StockAge_, ARestrictedUserSeesNeitherForbiddenStoresNorCosts)
{
    LoginAs(company.AddUser({.Denied = {Privilege::ShowCostPrices}, .Stores = {Van}}));
    const ReportAnswer held =
        Run(StockAge, {{"ch_GroupBy", "0,2"}, {"F_Material", Oil.Id}, {"Frm_PrType1", PriceKind::Cost}});
    EXPECT_THAT(held.Numbers("MatAgeAmount"), ElementsAre(17));
    EXPECT_TRUE(held.Column("MatAgePrice").isEmpty());
    EXPECT_EQ(held.Total("MatAgePrice"), std::nullopt) << "the cost is refused when the report runs";
}

}  // namespace

namespace {

constexpr int SalesBySupplier = 760;

TEST_F(StockAge_, TheSupplierSoldWhatHisPurchasesNoLongerHold)
{
    // Oil: the boxes of the 2nd are held whole, 71 of the 100 of the 1st; rice: 30 of the 50 of the 1st.
    const ControlValues supplier{{"Frm_Client", Supplier.Id}, {"ch_GroupBy", "1"}};
    const ReportAnswer sold = Run(SalesBySupplier, supplier);
    EXPECT_THAT(sold.Texts("Mat_NAme"), UnorderedElementsAre("Oil", "Rice"));
    EXPECT_THAT(sold.Numbers("MatAmount"), UnorderedElementsAre(91, 30));
    EXPECT_THAT(sold.Numbers("MatInAmount"), UnorderedElementsAre(120, 50));
    EXPECT_THAT(sold.Numbers("MatOutAmount"), UnorderedElementsAre(29, 20));

    // What remains is what the stock age gives the supplier's bills.
    const ReportAnswer held = Run(StockAge, {{"Frm_Client", Supplier.Id}});
    EXPECT_EQ(sold.Total("MatAmount"), held.Total("MatAgeAmount"));
    EXPECT_EQ(sold.Total("MatAgePrice"), held.Total("MatAgePrice"));

    // By bill: the purchase of the 1st holds 71 oil and 30 rice.
    const ReportAnswer bills = Run(SalesBySupplier, {{"Frm_Client", Supplier.Id}, {"ch_GroupBy", "0"}});
    EXPECT_THAT(bills.Numbers("bill_id"), UnorderedElementsAre(FirstPurchase, DollarPurchase));
    EXPECT_THAT(bills.Numbers("MatAmount"), UnorderedElementsAre(101, 20));
}

// By the materials' supplier alone the report takes the materials of the bills without a client, here the oil of the
// transfer; a cash purchase of rice into a store that the user may not see adds nothing of it for him.
TEST_F(StockAge_, TheSuppliersMaterialsAreThoseOfTheLinesThatTheUserMaySee)
{
    Db.Execute(Sql("update material set Material_SupId = {}", Supplier.Id));
    const ControlValues bySupplier{{"Frm_Client", 0}, {"F_MatSupplier", Supplier.Id}, {"ch_GroupBy", "1"}};
    const int clerk = company.AddUser({.Stores = {Main, Van}});
    LoginAs(clerk);
    const ReportAnswer before = Run(SalesBySupplier, bySupplier);
    EXPECT_THAT(before.Texts("Mat_NAme"), ElementsAre("Oil"));

    LoginAsAdmin();
    auto purchase = company.NewPurchase(0, {{Rice, 1, 2}});
    purchase->SetStorId(company.AddStore({.Name = "Back"}));
    SaveBill(11, std::move(purchase));
    EXPECT_THAT(Run(SalesBySupplier, bySupplier).Texts("Mat_NAme"), UnorderedElementsAre("Oil", "Rice"));
    LoginAs(clerk);
    const auto text = [](const ReportAnswer& answer) { return QJsonDocument(answer.Document).toJson().toStdString(); };
    EXPECT_EQ(text(Run(SalesBySupplier, bySupplier)), text(before));
}

TEST_F(StockAge_, SalesBySupplierNeedsASupplier)
{
    EXPECT_THROW(Run(SalesBySupplier, {{"Frm_Client", 0}}), EAccountException);
}

}  // namespace
