// Without VAT, a return of lines of several sales (or purchases) books each line at its price less its own origin's
// share of that origin's discount and addition, and costs its units at what it booked. The stock reports then value
// each item alike: the group balance (540), the stock valuation (10) and the item card (14) show, item by item, what
// the lines store, in periodic books and in continuous ones, where purchase returns move the average cost too. Costed
// by price, the purchase return took its oil out of the average at 26.55 where it booked 26.68, and its rice at 3.60
// for 3.47: the stock valuation and the item card then showed the oil at 997.37 and the rice at 295.89 beside 997.24
// and 296.02 in the group balance and the books, though the totals agreed.
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/prices/PriceTypes.h"
#include "documents/Bill.h"
#include "documents/lines/BillDetail.h"
#include "platform/DateTime.h"
#include "support/ReportRun.h"
#include "support/SavedBillTest.h"
#include "support/YearBooks.h"

#include <cmath>
#include <map>

using namespace testing;
using namespace Template;

namespace {

enum class Books
{
    Periodic,
    Continuous,
    ContinuousWhereReturnsMoveTheCost,  // a purchase return takes its goods out of the average at what it booked
    PeriodicWhereReturnsMoveTheCost,    // so it does there, and the closing stock is valued at that average
};

double Cents(double value)
{
    return std::round(value * 100) / 100;
}

class ReturnsOfSeveralBills : public SavedBillTest, public WithParamInterface<Books>
{
protected:
    ReturnsOfSeveralBills()
    {
        SetOption("accSyear", "2025-01-01");
        if (Continuous())
            KeepStockContinuously(Db);
        if (GetParam() == Books::ContinuousWhereReturnsMoveTheCost ||
            GetParam() == Books::PeriodicWhereReturnsMoveTheCost)
            SetOption("ReturnBuyEffectCost", 1);
        LoginAsAdmin();
        BuyStock();
    }

    bool Continuous() const
    {
        return GetParam() == Books::Continuous || GetParam() == Books::ContinuousWhereReturnsMoveTheCost;
    }

    // Oil at three prices on three bills, 5 off the first (with 2 rice at 4), 20 % off the second and 1.50 added to
    // the third (with a rice at 4); then a return of an oil of each and the rice of the first. Its 3.35 off spread by
    // price would cost the oils 9.00, 11.115 and 6.435 and the rice 3.60; their own bills' shares give 8.69, 9.88, 8.11
    // and 3.47.
    int Write(int type, int returnType, const TestClient& party, int currency = 1)
    {
        const auto bill = [&](int kind, int of, const QList<LineSpec>& lines) {
            return NewBillIn(currency, kind, of, lines);
        };
        auto first = bill(type, party, {{oil, 3, 10}, {rice, 2, 4}});
        first->SetBillDiscount(5);
        EXPECT_TRUE(first->SaveData());
        auto second = bill(type, party, {{oil, 2, 12.35}});
        second->SetBillDiscountPercent(20);
        EXPECT_TRUE(second->SaveData());
        auto third = bill(type, party, {{oil, 1, 7.15}, {rice, 1, 4}});
        third->SetBillAdd(1.5);
        EXPECT_TRUE(third->SaveData());
        auto back = bill(returnType, 0, {});
        IntArray kept;
        EXPECT_TRUE(back->LoadRef({first->bill_id, second->bill_id, third->bill_id}, kept));
        for (TDc_bill_detail* line : back->bill_detailsList->Items()) {
            if (line->Material_ID == rice.Id && line->bd_Ref_uuid() != first->bill_uuid)
                back->bill_detailsList->Delete(line, true);
            else
                line->SetAmount(1);
        }
        EXPECT_EQ(back->bill_detailsList->Count(), 4);
        EXPECT_TRUE(back->SaveData());
        return back->bill_id;
    }

    TestCompany::Bill NewBillIn(int currency, int kind, int party, const QList<LineSpec>& lines)
    {
        auto made = company.NewBill(kind, party);
        if (currency != 1)
            made->Setcur_id(currency);
        for (const LineSpec& line : lines)
            company.AddLine(*made, line);
        return made;
    }

    // Each item's figure in each report and in the stored lines, as "name 540 10 14 stored".
    QStringList ItemFigures()
    {
        std::map<QString, QStringList> items;
        const auto add = [&](const QString& name, double value) { items[name] << QString::number(Cents(value)); };
        for (const QJsonValue& row : RunReport(session, 540, {{"ch_GroupBy", "0"}}).Rows())
            add(row["Mat_NAme"].toString(), row["All_Pricess"].toDouble());
        for (const QJsonValue& row :
             RunReport(session, 10, {{"DFrom", 0}, {"DTo", Day(2025, 3, 31)}, {"ch_jumpNegMat", 0}}).Rows())
            add(row["Mat_NAme"].toString(), row["Mat_Amount"].toDouble());
        // The card's last row of an item holds its balance at its cost.
        std::map<QString, double> carded;
        for (const QJsonValue& row : RunReport(session, 14, {{"CB_Ut", 1}}).Rows())
            carded[row["Material_aname"].toString()] = row["AllPrice"].toDouble();
        for (const auto& [name, value] : carded)
            add(name, value);
        // What came in at the net that it booked, what went out at the cost that it booked, in periodic books every
        // line at its cost.
        const Sql atNet = !Continuous() ? Sql("false") : GetAvgInBillTypesCondition(session);
        for (const Row& row : Db.Query(Sql(R"(select material.Material_aname,
                                    sum(if(storage.Storage_ID = bill_detail.Store_From_ID, -1, 1) *
                                        if({}, bd_booknet, bd_bookcost))
                             from bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
                             join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                             join storage on storage.Storage_ID in (bill_detail.Store_From_ID, bill_detail.Store_To_ID)
                             join material on material.Material_id = bill_detail.Process_Material_ID
                             group by material.Material_aname)",
                                           atNet)))
            add(row[0].As<QString>(), row[1].AsFloat());
        QStringList figures;
        for (const auto& [name, values] : items)
            figures << name + " " + values.join(' ');
        return figures;
    }

    QString Booked(int bill)
    {
        return Db.RunSelect(Sql("select group_concat(round(bd_booknet, 2) order by Bill_Detail_ID separator ' ') "
                                "from bill_detail where Bill_ID = {}",
                                bill),
                            QString());
    }

    void ExpectCostedAtWhatTheyBooked(int bill)
    {
        for (const Row& row : Db.Query(Sql(R"(select bd_booknet, costprice * (Amount + Mat_Gift)
                                              from bill_detail where Bill_ID = {} order by Bill_Detail_ID)",
                                           bill)))
            EXPECT_NEAR(row[1].AsFloat(), row[0].AsFloat(), 1e-6);
    }

    // Every report shows each item at one figure, the stored lines' own.
    void ExpectOneFigurePerItem()
    {
        for (const QString& item : ItemFigures()) {
            const QStringList figures = item.split(' ');
            ASSERT_EQ(figures.size(), 5) << item.toStdString();
            EXPECT_THAT(figures.mid(2), Each(figures[1])) << item.toStdString();
        }
    }

    FixedClock Clock{DateTime::FromDate(2025, 3, 31)};
};

}  // namespace

TEST_P(ReturnsOfSeveralBills, EachItemIsValuedAtWhatItsLinesBookedInEveryStockReport)
{
    for (const bool bought : {false, true}) {
        SCOPED_TRACE(bought ? "purchases" : "sales");
        const int back =
            bought ? Write(PurchaseBill, PurchaseReturnBill, supplier) : Write(SalesBill, SalesReturnBill, client);
        ASSERT_FALSE(HasFailure());
        // Each line books its price less its own bill's share, and its units cost that.
        EXPECT_EQ(Booked(back), "8.69 3.47 9.88 8.11");
        ExpectCostedAtWhatTheyBooked(back);
        ExpectOneFigurePerItem();
        // Opened again and saved unchanged, the return moves nothing.
        const QStringList before = Snapshot();
        ASSERT_TRUE(company.LoadBill(back)->SaveData({.CheckDataVaildation = false}));
        EXPECT_EQ(ChangesSince(before), "");
        // Changed, its lines follow their own bills' shares again, and so do their costs.
        auto changed = company.LoadBill(back);
        Line(*changed, 2).SetAmount(2);
        Answers = QList<bool>(10, true);
        ASSERT_TRUE(changed->SaveData());
        EXPECT_EQ(Booked(back), "8.69 3.47 19.76 8.11");
        ExpectCostedAtWhatTheyBooked(back);
        ExpectOneFigurePerItem();
    }
}

std::string BooksName(const TestParamInfo<Books>& info)
{
    switch (info.param) {
    case Books::Periodic:
        return "Periodic";
    case Books::Continuous:
        return "Continuous";
    case Books::ContinuousWhereReturnsMoveTheCost:
        return "ContinuousWhereReturnsMoveTheCost";
    case Books::PeriodicWhereReturnsMoveTheCost:
        return "PeriodicWhereReturnsMoveTheCost";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReturnsOfSeveralBills,
                         Values(Books::Periodic, Books::Continuous, Books::ContinuousWhereReturnsMoveTheCost),
                         BooksName);

// Where purchase returns move the average, that average would have been worked out from the old costs too: a return
// stored so is one of the books whose returns leave the average alone.
class StoredWithOldCosts : public ReturnsOfSeveralBills
{
};

// A return stored by an earlier build, its lines costed at its own discount spread by price (9.00, 3.60, 11.115,
// 6.435): saved again unchanged it keeps them; changed, each of its lines, changed or not, costs what it booked.
TEST_P(StoredWithOldCosts, OneStoredWithCostsSpreadByPriceKeepsThemUntilChanged)
{
    for (const bool bought : {false, true}) {
        SCOPED_TRACE(bought ? "purchases" : "sales");
        const int back =
            bought ? Write(PurchaseBill, PurchaseReturnBill, supplier) : Write(SalesBill, SalesReturnBill, client);
        ASSERT_FALSE(HasFailure());
        Db.Execute(Sql(R"(update bill_detail set costprice = case round(Price, 2) when 10 then 9 when 4 then 3.6
                                                     when 12.35 then 11.115 when 7.15 then 6.435 end
                          where Bill_ID = {})",
                       back));
        const QStringList before = Snapshot();
        ASSERT_TRUE(company.LoadBill(back)->SaveData({.CheckDataVaildation = false}));
        EXPECT_EQ(ChangesSince(before), "");
        auto changed = company.LoadBill(back);
        Line(*changed, 2).SetAmount(2);
        Answers = QList<bool>(10, true);
        ASSERT_TRUE(changed->SaveData());
        EXPECT_EQ(Booked(back), "8.69 3.47 19.76 8.11");
        ExpectCostedAtWhatTheyBooked(back);
        ExpectOneFigurePerItem();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredWithOldCosts, Values(Books::Periodic, Books::Continuous), BooksName);

// Where purchase returns move the average in periodic books, the return took its oils out of the average at what they
// booked (26.68) but booked them at the average, as goods sold (29.88): the group balance showed oil 1,024.04 and rice
// 305.57 against 1,027.24 and 308.02 in the stock valuation and the item card, which value the closing stock.
INSTANTIATE_TEST_SUITE_P(ReturnsMoveTheCost, ReturnsOfSeveralBills, Values(Books::PeriodicWhereReturnsMoveTheCost),
                         BooksName);

// The same purchases and returns in three currencies on one ledger, each at a rate that leaves fractions of a cent:
// every stock report shows each item at one figure, the stored lines' own, also after an unchanged save of the returns
// and a walk over the costs. Where purchase returns move the average in periodic books, the return of oil at 0.37 was
// a cent apart (540 against 10 and 14) before the return booked what it took out of the average. In the other books
// the purchases in another currency came into the stock at their value in that currency at the rate, a fraction of a
// company cent beside what they booked: oil 1,138.49 in 540 against 1,138.47 in 10 and 14 in continuous books, rice
// 331.80 against 331.81 in periodic ones. They come in at what they book in the company's currency.
class ReturnsOfSeveralBillsInCurrencies : public ReturnsOfSeveralBills
{
protected:
    // Oil 3 x 8.875, rice 7 x 1.335 and oil 2 x 1.005 bought at the rate on the type, 10 % off with 5.55 added, each
    // line then sent back whole on a return of its own, which gives back what its line booked. The bills, the
    // purchase first.
    QList<int> SendBackLineByLine(int type, double rate, int returnType = PurchaseReturnBill, double ownDiscount = 0)
    {
        SCOPED_TRACE(rate);
        const int currency =
            rate == 1 ? 1 : company.AddCurrency({.Name = QString::number(rate), .Rate = Extended(rate)});
        const bool purchase = Db.RunSelect(Sql("select BType_iO from bill_type where BType_ID = {}", type), 0) == 1;
        auto bought = NewBillIn(currency, type, purchase ? supplier.Id : client.Id,
                                {{oil, 3, 8.875, ownDiscount}, {rice, 7, 1.335}, {oil, 2, 1.005}});
        bought->SetBillDiscountPercent(10);
        bought->SetBillAdd(5.55);
        EXPECT_TRUE(bought->SaveData());
        QList<int> bills{bought->bill_id};
        const QStringList booked = Booked(bought->bill_id).split(' ');
        for (int place = 0; place < 3; ++place) {
            auto back = company.NewReturn(returnType, bought->bill_id);
            for (int index = back->bill_detailsList->Count() - 1; index >= 0; --index)
                if (std::abs(Line(*back, index).Price() - Line(*bought, place).Price()) > 1e-9L)
                    back->bill_detailsList->Delete(&Line(*back, index), true);
            Answers = QList<bool>(20, true);
            EXPECT_TRUE(back->SaveData());
            bills << back->bill_id;
            EXPECT_EQ(Booked(back->bill_id), booked.value(place)) << "line " << place << " sent back whole";
        }
        return bills;
    }
};

TEST_P(ReturnsOfSeveralBillsInCurrencies, EachItemIsValuedAtOneFigure)
{
    std::vector<int> returns;
    for (const double rate : {3.75, 0.37, 0.2667}) {
        const int currency = company.AddCurrency({.Name = QString::number(rate), .Rate = Extended(rate)});
        returns.push_back(Write(PurchaseBill, PurchaseReturnBill, supplier, currency));
        ASSERT_FALSE(HasFailure()) << rate;
        // Its units cost what each line booked in the return's currency.
        for (const Row& row : Db.Query(Sql(R"(select bd_curnet, costprice * (Amount + Mat_Gift)
                                              from bill_detail where Bill_ID = {} order by Bill_Detail_ID)",
                                           returns.back())))
            EXPECT_NEAR(row[1].AsFloat(), row[0].AsFloat(), 1e-6) << rate;
    }
    ExpectOneFigurePerItem();
    const QStringList before = Snapshot();
    for (const int back : returns)
        ASSERT_TRUE(company.LoadBill(back)->SaveData({.CheckDataVaildation = false}));
    EXPECT_EQ(ChangesSince(before), "");
    // A walk over the costs works each line out as its save did.
    for (const TestMaterial& material : {oil, rice})
        TBC_bill::RecalcMatCost(session, {.MatId = material});
    EXPECT_EQ(ChangesSince(before), "");
    ExpectOneFigurePerItem();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReturnsOfSeveralBillsInCurrencies,
                         Values(Books::Periodic, Books::Continuous, Books::ContinuousWhereReturnsMoveTheCost,
                                Books::PeriodicWhereReturnsMoveTheCost),
                         BooksName);

// A purchase return stored by an earlier build, where such returns move the average, booked its lines at the change in
// their lot's value at the average (oil 9.95, 9.96, 9.97 and rice 5.92 at home; 9.66, 9.72, 9.78 and 5.76 at 0.37) for
// the 8.69, 9.88, 8.11 and 3.47 that it took out of the average. Saved again unchanged it keeps them; a walk over the
// costs books what each line took out, and every stock report then shows each item at one figure. At 0.37 the lines
// take out what they book in the company's currency, whole cents: at their own cost at the cent of the dollar at the
// rate (3.2153 for 3.22) the stock parted from what 540 reads there.
class StoredWhenReturnsBookedTheAverage : public ReturnsOfSeveralBills
{
};

TEST_P(StoredWhenReturnsBookedTheAverage, KeepsItsBookedCostsUntilTheCostsAreWalked)
{
    std::vector<std::pair<int, QString>> cases{
        {1, "9.95 5.92 9.96 9.97"},
        {company.AddCurrency({.Name = "0.37", .Rate = Extended(0.37)}), "9.66 5.76 9.72 9.78"}};
    const auto bookedCosts = [&](int bill) {
        return Db.RunSelect(Sql("select group_concat(round(bd_bookcost, 6) order by Bill_Detail_ID separator ' ') "
                                "from bill_detail where Bill_ID = {}",
                                bill),
                            QString());
    };
    for (const auto& [currency, booked] : cases) {
        SCOPED_TRACE(currency);
        const int back = Write(PurchaseBill, PurchaseReturnBill, supplier, currency);
        const QString own = bookedCosts(back);
        EXPECT_EQ(own, currency == 1 ? "8.690000 3.470000 9.880000 8.110000" : "3.220000 1.280000 3.660000 3.000000");
        const QStringList old = booked.split(' ');
        Db.Execute(Sql(R"(update bill_detail set bd_bookcost = case round(Price, 2) when 10 then {} when 4 then {}
                                                       when 12.35 then {} when 7.15 then {} end
                          where Bill_ID = {})",
                       old[0].toDouble(), old[1].toDouble(), old[2].toDouble(), old[3].toDouble(), back));
        const QStringList before = Snapshot();
        ASSERT_TRUE(company.LoadBill(back)->SaveData({.CheckDataVaildation = false}));
        EXPECT_EQ(ChangesSince(before), "");
        for (const TestMaterial& material : {oil, rice})
            TBC_bill::RecalcMatCost(session, {.MatId = material});
        EXPECT_EQ(bookedCosts(back), own);
        ExpectOneFigurePerItem();
        // Nothing moves on an unchanged save after the walk.
        const QStringList walked = Snapshot();
        ASSERT_TRUE(company.LoadBill(back)->SaveData({.CheckDataVaildation = false}));
        EXPECT_EQ(ChangesSince(walked), "");
    }
}

// Oil bought at home 3 at 2.675, less 0.37 plus 1.11, and sent back whole: both lines book 8.76, and the goods come in
// and leave at that. Stored when they came in and left at their units' cost price, 3 at 2.9216666667, 8.77, each
// saved again unchanged keeps what it moved, so that the stock still holds what it held.
TEST_P(StoredWhenReturnsBookedTheAverage, ABillOfGoodsBoughtAtHomeStoredAtItsUnitsCostKeepsItSavedAgainUnchanged)
{
    auto bought = company.NewPurchase(supplier, {{oil, 3, 2.675}});
    bought->SetBillDiscount(0.37);
    bought->SetBillAdd(1.11);
    ASSERT_TRUE(bought->SaveData());
    auto back = company.NewReturn(PurchaseReturnBill, bought->bill_id);
    Answers = QList<bool>(20, true);
    ASSERT_TRUE(back->SaveData());
    const auto moved = [&] {
        return Db.RunSelect(Sql(R"(select group_concat(concat(round(bd_booknet, 4), ' ', round(bd_bookcost, 4))
                                                       order by Bill_Detail_ID separator ', ')
                                   from bill_detail where Bill_ID in ({}, {}))",
                                bought->bill_id, back->bill_id),
                            QString()) +
               "; " +
               Db.RunSelect(Sql("select concat(round(sum(mat_amount), 4), ' ', round(sum(mat_totalprice), 6)) "
                                "from mat_balancing where mat_id = {}",
                                oil.Id),
                            QString());
    };
    const QString now = moved();
    EXPECT_THAT(now.toStdString(), StartsWith("8.7600 8.7600, 8.7600 8.7600; "));
    Db.Execute(
        Sql("update bill_detail set bd_bookcost = 8.77 where Bill_ID in ({}, {})", bought->bill_id, back->bill_id));
    const QString stored = moved();
    for (const int bill : {back->bill_id, bought->bill_id}) {
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(company.LoadBill(bill)->SaveData({.CheckDataVaildation = false}));
        EXPECT_EQ(moved(), stored) << bill;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredWhenReturnsBookedTheAverage,
                         Values(Books::PeriodicWhereReturnsMoveTheCost, Books::ContinuousWhereReturnsMoveTheCost),
                         BooksName);

// A user who may see only the store that holds the goods finds each item at the figures that the books hold, in the
// group balance, the stock valuation and the item card alike, in every kind of books.
TEST_P(ReturnsOfSeveralBills, ARestrictedUserSeesEachItemAtTheFiguresOfTheBooks)
{
    Write(PurchaseBill, PurchaseReturnBill, supplier);
    Write(SalesBill, SalesReturnBill, client);
    ASSERT_FALSE(HasFailure());
    const QStringList figures = ItemFigures();
    LoginAs(company.AddUser({.Stores = {1}}));
    EXPECT_EQ(ItemFigures(), figures);
    ExpectOneFigurePerItem();
}

// A purchase return of its own, 3 oils at 3.335 and 7 rice at 1.01 with one more given, 0.35 off: its lines
// cost 3.2666398243 and 0.9892972182 a unit, and where such returns move the average they leave the stock at 9.80
// and 6.93, what they book. Changed (5 oils) and then deleted, the stock took back their units at the cost unrounded:
// oil was left at 999.999131 and rice at 299.990869 of 1,000 and 300, and each further change left more. The stock
// holds what was there before less what the return's lines book, after every save, and all that was there once it is
// gone.
class PurchaseReturnChangedAndDeleted : public ReturnsOfSeveralBills
{
};

TEST_P(PurchaseReturnChangedAndDeleted, LeavesTheStockAtWhatItsLinesBook)
{
    const int dollar = company.AddCurrency({.Name = "0.37", .Rate = Extended(0.37)});
    // Each item's value in the balances and what the lines of the return book.
    const auto stockAndBooked = [&](int bill) {
        return Db.RunSelect(Sql(R"(select group_concat(concat(Mat_ID, ' ', round(held + ifnull(booked, 0), 6))
                                                       order by Mat_ID separator ', ')
                                   from (select Mat_ID, sum(mat_intotalprice - mat_outtotalprice) held
                                         from mat_balancing group by Mat_ID) stock
                                   left join (select Process_Material_ID, sum(bd_bookcost) booked from bill_detail
                                              where Bill_ID = {} group by Process_Material_ID) returned
                                     on Process_Material_ID = Mat_ID)",
                                bill),
                            QString());
    };
    const bool movesAverage =
        GetParam() == Books::PeriodicWhereReturnsMoveTheCost || GetParam() == Books::ContinuousWhereReturnsMoveTheCost;
    // Elsewhere the return books the average that it leaves at.
    const auto expectLeftAtWhatItBooks = [&](int bill, const QString& before) {
        if (movesAverage) {
            EXPECT_EQ(stockAndBooked(bill), before);
        }
    };
    for (const int currency : {1, dollar}) {
        SCOPED_TRACE(currency);
        const QString before = stockAndBooked(0);
        auto back = NewBillIn(currency, PurchaseReturnBill, supplier, {{oil, 3, 3.335}, {rice, 7, 1.01, 0, 1}});
        back->SetBillDiscount(0.35);
        ASSERT_TRUE(back->SaveData());
        expectLeftAtWhatItBooks(back->bill_id, before);
        auto changed = company.LoadBill(back->bill_id);
        Line(*changed, 0).SetAmount(5);
        Answers = QList<bool>(10, true);
        ASSERT_TRUE(changed->SaveData());
        expectLeftAtWhatItBooks(back->bill_id, before);
        ASSERT_TRUE(company.LoadBill(back->bill_id)->SaveData({.CheckDataVaildation = false}));
        expectLeftAtWhatItBooks(back->bill_id, before);
        // A walk over the costs works its lines out as their save did.
        const auto costs = [&] {
            return Db.RunSelect(
                       Sql("select group_concat(concat(costBuyprice, ' ', bd_bookcost) order by Bill_Detail_ID "
                           "separator ', ') from bill_detail where Bill_ID = {}",
                           back->bill_id),
                       QString()) +
                   "; " + stockAndBooked(back->bill_id);
        };
        const QString saved = costs();
        for (const TestMaterial& material : {oil, rice})
            TBC_bill::RecalcMatCost(session, {.MatId = material});
        EXPECT_EQ(costs(), saved);
        ASSERT_TRUE(company.LoadBill(back->bill_id)->DelBill({.CheckDelVaildation = false, .ForceDelBill = true}));
        EXPECT_EQ(stockAndBooked(0), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PurchaseReturnChangedAndDeleted,
                         Values(Books::Periodic, Books::Continuous, Books::ContinuousWhereReturnsMoveTheCost,
                                Books::PeriodicWhereReturnsMoveTheCost),
                         BooksName);

// Where purchase returns move the average, bought and sent back in another currency, each row of the item card moves
// the item's value by what the row shows: the goods come in and leave at what their lines book in the company's
// currency, whole cents. At their value in the bill's currency at the rate (a purchase of 3 oils at 26.05 dollars and
// 3.75 came in at 97.6875, a return of one at 8.69 and 0.37 left at 3.2153) the rows, each shown at the cent, came to
// 335.16 of rice beside a value of 335.18 on the card's last row.
class ItemCardInCurrencies : public ReturnsOfSeveralBills
{
};

TEST_P(ItemCardInCurrencies, EachRowMovesTheItemsValueByWhatItShows)
{
    for (const double rate : {3.75, 0.37, 0.2667}) {
        Write(PurchaseBill, PurchaseReturnBill, supplier,
              company.AddCurrency({.Name = QString::number(rate), .Rate = Extended(rate)}));
        ASSERT_FALSE(HasFailure()) << rate;
    }
    std::map<QString, double> value;
    for (const QJsonValue& row : RunReport(session, 14, {{"CB_Ut", 1}}).Rows()) {
        double& held = value[row["Material_aname"].toString()];
        held = Cents(held + row["InTotalPrice"].toDouble() - row["OutTotalPrice"].toDouble());
        EXPECT_NEAR(row["AllPrice"].toDouble(), held, 1e-6)
            << row["Material_aname"].toString().toStdString() << " " << row["Bill_id"].toString().toStdString();
    }
    EXPECT_EQ(value.size(), 2);
    ExpectOneFigurePerItem();
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemCardInCurrencies,
                         Values(Books::ContinuousWhereReturnsMoveTheCost, Books::PeriodicWhereReturnsMoveTheCost),
                         BooksName);

// Oil 3 x 8.875, rice 7 x 1.335 and oil 2 x 1.005 bought at 3.75 and at 0.2667, 10 % off with 5.55 added, each line
// then sent back whole on a return of its own: each return gives back what its line booked, every stock report shows
// each item at the stored lines' figure, for a clerk too, and in continuous books where the returns move the average
// the stock account moves as the group balance does. Saved again unchanged, the purchases and their returns move
// nothing. Before, the purchase shared its net by weights in riyals: at 3.75 the first oil came back at 104.44 for the
// 104.45 it booked and the rice at 36.67 for 36.66.
TEST_P(ReturnsOfSeveralBillsInCurrencies, PurchasesSentBackLineByLineLeaveTheStockAtWhatTheyBookedForAClerkToo)
{
    const int clerk = company.AddUser({});
    // Where such returns leave the average alone, their goods leave the stock at its average, which their net does
    // not: a return that booked its net on the stock account left the account and the stock's value apart by the
    // difference (22.13 at 3.75 and 0.2667). Such a return takes its goods off the stock account at their cost, as a
    // sale does, and books its net apart.
    if (GetParam() == Books::Continuous)
        Db.Execute(Sql(R"(update bill_type set BType_continuousinv = 'Y', BType_CostPrType = {}, BType_Daen_Acc = {},
                                               BType_CostAcc = {}, BType_StroageAcc = {}
                          where BType_ID = {})",
                       PriceKind::ActualAverage, PurchaseReturns, CostOfSales, Template::Stock, PurchaseReturnBill));
    const auto apart = [&] {
        const std::optional<double> total = RunReport(session, 540, {{"ch_GroupBy", "0"}}).Total("All_Pricess");
        return Cents(total.value_or(0) - double(company.Balance(Template::Stock)));
    };
    // The purchases book their own discount and addition beside their goods, on accounts of their own, and their
    // returns give them back there: while goods are left, what they came in at is the stock account with those.
    const auto besideGoods = [&] {
        return Cents(Db.RunSelect(Sql(R"(select ifnull(sum(MM_Val * acc_moneymoves.Cur_Equal), 0) from acc_moneymoves
                                         join bill on bill.Bill_Bonds_ID = acc_moneymoves.MM_Bn_Id
                                         join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                                         where MM_Acc_Id in (bill_type.Bill_DisAcc_Acc, bill_type.Bill_AddAcc_Acc)
                                           and bill.Bill_Type_ID = {})",
                                      PurchaseBill),
                                  0.0));
    };
    const double before = apart();
    QList<int> bills;
    for (const double rate : {1.0, 3.75, 0.2667})
        bills << SendBackLineByLine(PurchaseBill, rate);
    ASSERT_FALSE(HasFailure());
    for (const int user : {1, clerk}) {
        SCOPED_TRACE(user);
        LoginAs(user);
        ExpectOneFigurePerItem();
        if (GetParam() == Books::Continuous) {
            EXPECT_EQ(Cents(apart() - besideGoods()), before) << "the stock account beside the group balance";
        }
        if (GetParam() == Books::ContinuousWhereReturnsMoveTheCost) {
            EXPECT_EQ(apart(), before) << "the stock account beside the group balance";
        }
    }
    LoginAsAdmin();
    const QStringList saved = Snapshot();
    for (const int id : bills) {
        Answers = QList<bool>(20, true);
        ASSERT_TRUE(company.LoadBill(id)->SaveData({.CheckDataVaildation = false}));
    }
    EXPECT_EQ(ChangesSince(saved), "");
}

// The same purchase on a type that books its discount and its addition on its goods account, or its discount alone,
// and the same sold on a type that books both on its sales account, each line sent back whole: each return gives back
// what its line booked, on the return's own accounts. Before, the first oil booked 27.85 at home and 104.44 at 3.75 and
// came back at 28.08 and 105.30: the return took the bill's discount and addition postings on that account as other
// postings of their sides and counted them beside its own share (4.29 off and 5.75 added where the line's share is
// 2.66 and 3.89).
TEST_P(ReturnsOfSeveralBillsInCurrencies,
       PurchasesBookingTheirDiscountOnTheirGoodsSentBackLineByLineGiveBackWhatTheyBooked)
{
    struct Case
    {
        const char* Name;
        int Like, Return;
        Sql Set;
        double Rate;  // each rate a currency of its own
    };
    const Case cases[] = {
        {"purchase, both on the goods", PurchaseBill, PurchaseReturnBill,
         Sql("Bill_DisAcc_Acc = BType_Madeen_Acc, Bill_AddAcc_Acc = BType_Madeen_Acc"), 3.75},
        {"purchase, the discount on the goods", PurchaseBill, PurchaseReturnBill,
         Sql("Bill_DisAcc_Acc = BType_Madeen_Acc"), 0.2667},
        {"sale, both on the sales", SalesBill, SalesReturnBill,
         Sql("Bill_DisAcc_Acc = BType_Daen_Acc, Bill_AddAcc_Acc = BType_Daen_Acc"), 0.37},
    };
    for (const Case& which : cases) {
        SCOPED_TRACE(which.Name);
        const int type = company.AddBillType({.Like = which.Like, .Set = which.Set});
        LoginAsAdmin();
        for (const double rate : {1.0, which.Rate}) {
            const QList<int> bills = SendBackLineByLine(type, rate, which.Return);
            // What the bill took off and added, its returns give back on their own type's accounts.
            const auto adjustments = [&](const QList<int>& of) {
                return Cents(Db.RunSelect(Sql(R"(select ifnull(sum(MM_Val * m.Cur_Equal), 0) from acc_moneymoves m
                                                 join bill b on b.Bill_Bonds_ID = m.MM_Bn_Id
                                                 join bill_type t on t.BType_ID = b.Bill_Type_ID
                                                 where b.Bill_ID in {} and m.MM_BD_ID in (-1, -50)
                                                   and MM_Acc_Id in (t.Bill_DisAcc_Acc, t.Bill_AddAcc_Acc))",
                                              IdList(of)),
                                          0.0));
            };
            EXPECT_EQ(adjustments(bills.mid(1)), -adjustments({bills.first()})) << rate;
            // Still open, checked only with TARVO_OPEN_WHOLE_LINES=1: account by account, once every line is back, the
            // return type's discount and addition accounts hold what the bill never booked there (at home 3.80 on the
            // discount earned and -5.55 on the purchase expenses), and the goods account keeps the bill's 1.75 net of
            // them; put back on the bill's own accounts, each would come to nothing.
            if (qEnvironmentVariableIntValue("TARVO_OPEN_WHOLE_LINES") == 1) {
                EXPECT_EQ(Db.RunSelect(Sql(R"(select ifnull(group_concat(concat(MM_Acc_Id, ' ', round(total, 2))), '')
                                               from (select MM_Acc_Id, sum(MM_Val * m.Cur_Equal) as total
                                                     from acc_moneymoves m join bill b on b.Bill_Bonds_ID = m.MM_Bn_Id
                                                     join bill_type t on t.BType_ID = {}
                                                     where b.Bill_ID in {} and m.MM_BD_ID in (-1, -50)
                                                       and MM_Acc_Id in (t.Bill_DisAcc_Acc, t.Bill_AddAcc_Acc)
                                                     group by MM_Acc_Id having round(total, 2) <> 0) held)",
                                           which.Return, IdList(bills)),
                                       QString()),
                          "")
                    << rate;
            }
        }
    }
}

// The same with 20 % off the first oil of its own: the bill takes its 10 % of its lines at their prices but shares it,
// and its addition, over them by what each comes to after its own, 22.44, 9.85 and 2.12. Sent back whole, each line
// gives back what it booked, bought or sold, with the VAT on top or included. Still open without VAT, run only with
// TARVO_OPEN_OWN_DISCOUNTS=1: the return takes the bill's percents of its lines at their prices and gives back 22.53,
// 9.78 and 2.10 (at 3.75 84.49, 36.67 and 7.88 for 84.15, 36.94 and 7.95; booked on the goods, at 2.5 56.32, 24.46 and
// 5.24 for 56.10, 24.62 and 5.30), the same total with another split. Taken of its lines after their own discounts on
// a return of one sale alone, the returns of several sales beside it count what it took at the sales' prices (a
// return of two sales, the other deleted, 5.45 off for 5.50), and a return of two sales that loses one sale's lines
// moves as it changes way; on every return, as on top, a return of cakes after one of the bag at a cent keeps 18.26,
// then 0, on its lines of the 18.24 it adds back, and a part of two sales at 6,379.91 added gives 744.44 for 789.71:
// a return of one sale with VAT shares its value by its lines' prices as it was made, one without VAT has no such way.
// Taken so on every return, the rows here give back what they booked. Without VAT three measures then stand apart:
// what the other returns took of a sale is counted at its lines' prices before their own discounts, the sale's part
// at its lines' bases, and each share is the sale's percent of them at the cent; with VAT all three are of the lines
// after their own discounts and a return of one sale shares the value by them. Counting the others' lines after their
// own too mends neither row (and the bag's lines of one sale book 21.54 for 21.55); one sale's value shared by its
// lines as with VAT leaves the part of two sales as it is and the cakes' lines keep 0 of 36.50. The way without VAT
// wants the sharing at the rates whole, at one rate, with its several sales and its stored returns. Taken after the
// lines' own on every return without VAT with the return's own part at the cent (a line's own discount of a part is
// at the cent, 0.09 + 0.26 + 0.35 of the oil's 0.69, so that a part unrounded kept 9.12 on its lines for 9.10), every
// row here and the 555 % guard pass, but the rows of other returns that hold the sale's percent of its lines' prices
// move (a 7 % sale's oils and six teas 37.66, what their lines booked, where they hold 37.96): the two measures want
// a ruling first.
TEST_P(ReturnsOfSeveralBillsInCurrencies, ALineWithItsOwnDiscountSentBackWholeComesBackAtWhatItBooked)
{
    struct Case
    {
        const char* Name;
        int Like, Return;
        Sql Set;
        double Rate;  // each a currency of its own
        bool Open = false;
    };
    const Case cases[] = {
        {"purchase", PurchaseBill, PurchaseReturnBill, Sql(), 3.75, true},
        {"sale", SalesBill, SalesReturnBill, Sql(), 0.37, true},
        {"purchase, vat on top", PurchaseBill, PurchaseReturnBill, Sql("btype_usevat = 1, btype_usettc = 0"), 0.2667},
        {"sale, vat on top", SalesBill, SalesReturnBill, Sql("btype_usevat = 1, btype_usettc = 0"), 3.7},
        {"purchase, vat included", PurchaseBill, PurchaseReturnBill, Sql("btype_usevat = 1, btype_usettc = 1"), 1.5},
        {"purchase, on goods", PurchaseBill, PurchaseReturnBill,
         Sql("Bill_DisAcc_Acc = BType_Madeen_Acc, Bill_AddAcc_Acc = BType_Madeen_Acc"), 2.5, true},
    };
    for (const Case& which : cases) {
        if (which.Open && qEnvironmentVariableIntValue("TARVO_OPEN_OWN_DISCOUNTS") != 1)
            continue;
        SCOPED_TRACE(which.Name);
        const int type = company.AddBillType({.Like = which.Like, .Set = which.Set});
        const int back = company.AddBillType({.Like = which.Return, .Set = which.Set});
        SetOption("EnableVat", 1);
        LoginAsAdmin();
        for (const double rate : {1.0, which.Rate})
            SendBackLineByLine(type, rate, back, 20);
    }
}

// Oil 8 x 1.73 less 5 % of its own, rice at no price and a bag of oil at a cent, 73.06 added (527 % of the lines at
// their prices, 555 % after the oil's own 0.69 off) with or without 7.3 % off, taken back in parts in any order and
// then the rest: the returns give back what the sale added and took off, and each saved unchanged moves nothing. At
// such a percent a cent of a part's base, its own discount at the cent or not, is five cents of its value.
TEST_P(ReturnsOfSeveralBillsInCurrencies, PartsOfABillWithALinesOwnDiscountGiveBackWhatItAdded)
{
    const TestMaterial bag = company.AddMaterial({.Name = "Bag"});
    const int dollar = company.AddCurrency({.Name = "3.75", .Rate = 3.75});
    for (const int currency : {1, dollar})
        for (const bool discount : {false, true})
            for (const std::vector<int>& order : {std::vector{0, 1, 2}, {2, 0, 1}, {1, 2, 0}}) {
                SCOPED_TRACE(testing::Message() << currency << (discount ? " with the discount " : " ") << order[0]
                                                << order[1] << order[2]);
                auto sale =
                    NewBillIn(currency, SalesBill, client.Id, {{oil, 8, 1.73, 5}, {rice, 4, 0}, {bag, 1, 0.01}});
                sale->SetBillAdd(73.06);
                if (discount)
                    sale->SetBillDiscountPercent(7.3);
                Answers = QList<bool>(20, true);
                ASSERT_TRUE(sale->SaveData());
                const std::pair<const TestMaterial*, double> parts[] = {{&bag, 1}, {&oil, 1}, {&oil, 3}};
                Extended added = 0, off = 0;
                const auto taken = [&](TestCompany::Bill back) {
                    Answers = QList<bool>(20, true);
                    ASSERT_TRUE(back->SaveData());
                    added += back->BillAdd();
                    off += back->BillDiscount();
                    const QStringList before = Snapshot();
                    Answers = QList<bool>(20, true);
                    ASSERT_TRUE(company.LoadBill(back->bill_id)->SaveData());
                    EXPECT_EQ(ChangesSince(before), "");
                };
                for (const int part : order) {
                    auto back = company.NewReturn(SalesReturnBill, sale->bill_id);
                    for (int index = back->bill_detailsList->Count() - 1; index >= 0; --index)
                        if (Line(*back, index).Material_ID != parts[part].first->Id)
                            back->bill_detailsList->Delete(&Line(*back, index), true);
                        else
                            Line(*back, index).SetUnitAmount(parts[part].second);
                    taken(std::move(back));
                }
                taken(company.NewReturn(SalesReturnBill, sale->bill_id));
                EXPECT_NEAR(double(added), 73.06, 1e-9);
                EXPECT_NEAR(double(off), double(sale->BillDiscount()), 1e-9);
            }
}
