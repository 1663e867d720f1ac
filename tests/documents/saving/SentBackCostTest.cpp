// What goods sent back to their supplier and goods given away on a purchase or its return cost, as their save books it
// and as a walk over the costs books it again, in the four kinds of books: periodic and continuous, with and without
// purchase returns that move the average (`ReturnBuyEffectCost`).
#include "catalogue/stock/prices/PriceTypes.h"
#include "documents/Bill.h"
#include "documents/lines/BillDetail.h"
#include "platform/DateTime.h"
#include "support/SavedBillTest.h"
#include "support/YearBooks.h"

using namespace testing;
using namespace Template;

namespace {

enum Books
{
    Periodic = 0,
    Continuous = 1,
    PeriodicWhereReturnsMoveTheCost = 2,
    ContinuousWhereReturnsMoveTheCost = 3,
};

std::string BooksName(Books books)
{
    switch (books) {
    case Periodic:
        return "Periodic";
    case Continuous:
        return "Continuous";
    case PeriodicWhereReturnsMoveTheCost:
        return "PeriodicWhereReturnsMoveTheCost";
    case ContinuousWhereReturnsMoveTheCost:
        return "ContinuousWhereReturnsMoveTheCost";
    }
    return "";
}

class CostsOfBooks : public SavedBillTest
{
protected:
    void Open(Books books)
    {
        SetOption("accSyear", "2025-01-01");
        if (books & Continuous)
            KeepStockContinuously(Db);
        if (books & PeriodicWhereReturnsMoveTheCost)
            SetOption("ReturnBuyEffectCost", 1);
    }

    void WalkTheCosts()
    {
        for (const TestMaterial& material : {oil, rice})
            TBC_bill::RecalcMatCost(session, {.MatId = material});
    }

    // Each item's stock in each store, "material/store quantity value".
    QString Stock()
    {
        return Db.RunSelect(Sql(R"(select group_concat(concat(mat_id, '/', storage_id, ' ', round(mat_amount, 4), ' ',
                                                             round(mat_totalprice, 6))
                                                      order by mat_id, storage_id separator ', ')
                                   from mat_balancing where mat_amount != 0 or mat_totalprice != 0)"),
                            QString());
    }

    FixedClock Clock{DateTime::FromDate(2025, 3, 31)};
};

// A return to the supplier takes oil from the van, where its purchase did not bring it, and rice from the van and
// from the main store, which both hold some: where such returns move the average, each line leaves the stock at its own
// cost at the cent and books that (24.57, 9.93, 16.33), and a walk over the costs books each line as its save did,
// with one average for all stores and with one for each store. The save's rule has one store; the walk's form of it
// (not a transfer, and some quantity) came to the same, so no figure was wrong there. Saved again unchanged where each
// store keeps its own cost, the return was costed from the average of all stores (oil 12.285 -> 10.025 a unit, rice
// 9.01 -> 7.51 and 6.17 -> 7.77): it now keeps what its first save and the walk gave it. Deleted, the return leaves
// the stock as it was.
class SentBackFromSeveralStores : public CostsOfBooks, public WithParamInterface<std::tuple<Books, bool>>
{
};

}  // namespace

TEST_P(SentBackFromSeveralStores, IsCostedByItsWalkAsByItsSave)
{
    const Books books = std::get<0>(GetParam());
    const bool byStore = std::get<1>(GetParam());
    Open(books);
    if (byStore)
        SetOption("SeperateMatCostForStor", 1);
    LoginAsAdmin();
    BuyStock();
    const int van = company.AddStore({.Name = "Van"});
    Save(OpeningStockBill, NoClient, {{.Material = rice, .Quantity = 10, .Price = 7.3, .Store = van}});
    Save(PurchaseBill, supplier, {{oil, 3, 12.37}});
    ASSERT_FALSE(HasFailure());
    const QString before = Stock();
    auto back = company.NewBill(PurchaseReturnBill, supplier,
                                {{.Material = oil, .Quantity = 2, .Price = 12.37, .Store = van},
                                 {.Material = rice, .Quantity = 3, .Price = 3.333, .Store = van},
                                 {.Material = rice, .Quantity = 4, .Price = 4.111}});
    back->SetBillDiscount(0.35);
    ASSERT_TRUE(back->SaveData());
    if (books & PeriodicWhereReturnsMoveTheCost) {
        EXPECT_EQ(Db.RunSelect(Sql("select group_concat(round(bd_bookcost, 6) order by Bill_Detail_ID separator ' ') "
                                   "from bill_detail where Bill_ID = {}",
                                   back->bill_id),
                               QString()),
                  "24.570000 9.930000 16.330000");
    }
    const QStringList saved = Snapshot();
    WalkTheCosts();
    EXPECT_EQ(ChangesSince(saved), "");
    ASSERT_TRUE(company.LoadBill(back->bill_id)->SaveData({.CheckDataVaildation = false}));
    EXPECT_EQ(ChangesSince(saved), "");
    ASSERT_TRUE(company.LoadBill(back->bill_id)->DelBill({.CheckDelVaildation = false, .ForceDelBill = true}));
    EXPECT_EQ(Stock(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SentBackFromSeveralStores,
    Combine(Values(Periodic, Continuous, PeriodicWhereReturnsMoveTheCost, ContinuousWhereReturnsMoveTheCost), Bool()),
    [](const TestParamInfo<std::tuple<Books, bool>>& info) {
        return BooksName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "ByStore" : "AllStores");
    });

// Rice given away on a purchase return, on a purchase and on a return of two rice lines, the second giving one away,
// priced at the average that the balances keep (the default kind): each line's gift costs what the goods cost before
// that line moved them, after the lines before it, as its save prices it. By bill the save posted the return's gift
// at 6.00, the average before it, and a walk over the costs at 6.98, the average after the return's own rice had left;
// by material the save itself posted 6.98, read once all lines had moved. The bill, its materials, the walk and an
// unchanged save now post one figure, and the walk leaves the stock as it found it.
namespace {

class GiftsOnPurchases : public CostsOfBooks, public WithParamInterface<std::tuple<Books, bool>>
{
};

}  // namespace

TEST_P(GiftsOnPurchases, ArePostedAtOneFigureBySaveAndWalk)
{
    const Books books = std::get<0>(GetParam());
    const bool byMaterial = std::get<1>(GetParam());
    Open(books);
    SetOption("GfPrIndex", PriceKind::AverageBuy);
    SetOption("MakeBond4mat", byMaterial);
    LoginAsAdmin();
    BuyStock();
    const auto gifts = [&](int bill) {
        QStringList values;
        for (const TestPosting& posting : company.Postings(company.LoadBill(bill)->Bill_Bonds_ID))
            if (posting.Account == Gifts)
                values << QString::number(double(posting.Value), 'f', 2);
        return values.join(' ');
    };
    struct Case
    {
        const char* Name;
        int Type;
        QList<LineSpec> Lines;
        const char* Gift;
    };
    const Case cases[] = {
        {"a purchase return", PurchaseReturnBill, {{rice, 7, 1.01, 0, 1}}, "6.00"},
        {"a purchase after it", PurchaseBill, {{rice, 7, 1.01, 0, 1}}, "-6.98"},
        {"a return of two lines", PurchaseReturnBill, {{rice, 2, 1}, {rice, 3, 1, 0, 1}}, "6.21"},
    };
    std::vector<int> bills;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        auto bill = company.NewBill(test.Type, supplier, test.Lines);
        bill->SetBillDiscount(0.35);
        ASSERT_TRUE(bill->SaveData());
        bills.push_back(bill->bill_id);
        EXPECT_EQ(gifts(bill->bill_id), test.Gift);
        const QString stock = Stock();
        WalkTheCosts();
        EXPECT_EQ(gifts(bill->bill_id), test.Gift);
        EXPECT_EQ(Stock(), stock);
    }
    // The average that the balances keep is that of now: walked, each bill posts what a save of it would post now,
    // the earlier ones too, and saved again unchanged none moves.
    WalkTheCosts();
    const QStringList walked = Snapshot();
    for (const int bill : bills)
        ASSERT_TRUE(company.LoadBill(bill)->SaveData({.CheckDataVaildation = false}));
    EXPECT_EQ(ChangesSince(walked), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GiftsOnPurchases,
    Combine(Values(Periodic, Continuous, PeriodicWhereReturnsMoveTheCost, ContinuousWhereReturnsMoveTheCost), Bool()),
    [](const TestParamInfo<std::tuple<Books, bool>>& info) {
        return BooksName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "ByMaterial" : "ByBill");
    });

// Rice given away on several bills whose days are not in the order of their saves: purchases, a return to the
// supplier, a sale, a transfer and an issue, in two stores. A walk over the costs takes each bill's stock out of the
// balances and puts it back to price what the bill gives away: every balance row ends as it was, to its last column,
// in each kind of books and for each kind of gift price, and each bill then posts what an unchanged save of it posts.
namespace {

class GiftBillsOutOfOrder : public CostsOfBooks, public WithParamInterface<std::tuple<Books, int, bool>>
{
protected:
    // Every column of every balance row, the empty ones too, but the last cost, which the walk sets anew from the
    // receipts.
    QStringList Balances()
    {
        QStringList rows;
        const TQuery balances = Db.Query("select * from mat_balancing order by id");
        for (const Row& row : balances) {
            QStringList values;
            for (const TField& field : balances.Fields)
                if (field.FieldName != "mat_lastcost")
                    values << field.FieldName + '=' + row[field.FieldName].AsString();
            rows << values.join(' ');
        }
        return rows;
    }
};

}  // namespace

TEST_P(GiftBillsOutOfOrder, LeaveTheBalancesAsTheyWereWhenWalked)
{
    const auto [books, kind, byStore] = GetParam();
    Open(books);
    SetOption("GfPrIndex", kind);
    if (byStore)
        SetOption("SeperateMatCostForStor", 1);
    LoginAsAdmin();
    BuyStock();
    const int van = company.AddStore({.Name = "Van"});
    struct Dated
    {
        int Day;
        int Type;
        bool FromSupplier;
        QList<LineSpec> Lines;
    };
    const Dated bills[] = {
        {20, PurchaseBill, true, {{.Material = rice, .Quantity = 10, .Price = 9.17, .Gift = 1}}},
        {10, PurchaseReturnBill, true, {{.Material = rice, .Quantity = 4, .Price = 6, .Gift = 1}}},
        {15, SalesBill, false, {{.Material = rice, .Quantity = 5, .Price = 12, .Gift = 2}, {oil, 2, 15}}},
        {5,
         PurchaseBill,
         true,
         {{.Material = rice, .Quantity = 8, .Price = 7.53, .Gift = 1, .Store = van},
          {.Material = rice, .Quantity = 3, .Price = 8.11, .Gift = 1}}},
        {12, TransferBill, false, {{.Material = rice, .Quantity = 6, .Price = 7, .Gift = 1, .Store = van}}},
        {25, StockOutBill, false, {{.Material = rice, .Quantity = 2, .Gift = 1}}},
        {8, PurchaseReturnBill, true, {{.Material = rice, .Quantity = 3, .Price = 7.53, .Gift = 1, .Store = van}}},
    };
    std::vector<int> saved;
    for (const Dated& dated : bills) {
        const int party = dated.FromSupplier ? int(supplier) : dated.Type == SalesBill ? int(client) : NoClient;
        auto bill = company.NewBill(dated.Type, party, dated.Lines);
        bill->SetMovement_Date(DateTime::FromDate(2025, 3, dated.Day));
        if (dated.Type == TransferBill)
            bill->SetToStorId(MainStore);
        ASSERT_TRUE(bill->SaveData()) << dated.Day;
        saved.push_back(bill->bill_id);
    }
    const QStringList balances = Balances();
    WalkTheCosts();
    EXPECT_EQ(RowChanges(balances, Balances()), "");
    const QStringList walked = Snapshot();
    for (const int bill : saved)
        ASSERT_TRUE(company.LoadBill(bill)->SaveData({.CheckDataVaildation = false}));
    EXPECT_EQ(ChangesSince(walked), "");
    WalkTheCosts();
    EXPECT_EQ(ChangesSince(walked), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GiftBillsOutOfOrder,
    Combine(Values(Periodic, Continuous, PeriodicWhereReturnsMoveTheCost, ContinuousWhereReturnsMoveTheCost),
            Values(PriceKind::AverageBuy, PriceKind::ActualAverage, PriceKind::Fifo, PriceKind::LastBuy), Bool()),
    [](const TestParamInfo<std::tuple<Books, int, bool>>& info) {
        const int kind = std::get<1>(info.param);
        return BooksName(std::get<0>(info.param)) +
               (kind == PriceKind::AverageBuy      ? "AverageBuy"
                : kind == PriceKind::ActualAverage ? "ActualAverage"
                : kind == PriceKind::Fifo          ? "Fifo"
                                                   : "LastBuy") +
               (std::get<2>(info.param) ? "ByStore" : "AllStores");
    });

// Tea given away where it is priced at the actual average, which stands for the last cost before the bill, and where
// nothing came in before it for the oldest receipt of any day. The bill's own goods are left out of that price: the
// bill's purchase of tea written before the line that gives one away was taken for its last cost (9.00, where only a
// sale came before, or beside a purchase of an earlier day at 7.50 where all of a day's sales share one cost), while
// the same gift on the bill's first line cost nothing, and 6.00, its own line's cost, once an edit kept the lines as
// stored. The save, a walk over the costs, an unchanged save and an edit that keeps
// the lines now post one figure.
namespace {

struct OwnBillGift
{
    const char* Name;
    int Type;
    QList<std::pair<int, LineSpec>> Earlier;  // of the tea, on the 5th
    QList<LineSpec> Lines;                    // of the bill of the 10th, tea being the material 0
    const char* Gift;                         // what it posts on the gifts account, at each step
    bool SameDayCost = false;
    bool ReturnsMoveTheCost = false;
};

class GiftsAtTheActualAverage : public CostsOfBooks, public WithParamInterface<OwnBillGift>
{
};

}  // namespace

TEST_P(GiftsAtTheActualAverage, LeaveOutTheirOwnBillsGoods)
{
    const OwnBillGift& row = GetParam();
    Open(row.ReturnsMoveTheCost ? PeriodicWhereReturnsMoveTheCost : Periodic);
    SetOption("GfPrIndex", PriceKind::ActualAverage);
    SetOption("FixCostDurSameDay", row.SameDayCost);
    LoginAsAdmin();
    const TestMaterial tea = company.AddMaterial({.Name = "Tea"});
    const auto withTea = [&](QList<LineSpec> lines) {
        for (LineSpec& line : lines)
            line.Material = tea;
        return lines;
    };
    const auto partyOf = [&](int type) {
        return type == SalesBill || type == SalesReturnBill ? int(client) : int(supplier);
    };
    const auto save = [&](int type, const QList<LineSpec>& lines, int day) {
        auto bill = company.NewBill(type, partyOf(type), withTea(lines));
        bill->SetMovement_Date(DateTime::FromDate(2025, 3, day));
        EXPECT_TRUE(bill->SaveData()) << day;
        return bill->bill_id;
    };
    for (const auto& [type, line] : row.Earlier)
        save(type, {line}, 5);
    const int bill = save(row.Type, row.Lines, 10);
    ASSERT_FALSE(HasFailure());
    const auto gifts = [&] {
        QStringList values;
        for (const TestPosting& posting : company.Postings(company.LoadBill(bill)->Bill_Bonds_ID))
            if (posting.Account == Gifts)
                values << QString::number(double(posting.Value), 'f', 2);
        return values.isEmpty() ? QString("none") : values.join(' ');
    };
    QStringList steps{"saved " + gifts()};
    TBC_bill::RecalcMatCost(session, {.MatId = tea});
    steps << "walked " + gifts();
    ASSERT_TRUE(company.LoadBill(bill)->SaveData({.CheckDataVaildation = false}));
    steps << "saved again " + gifts();
    ASSERT_TRUE(company.LoadBill(bill)->SaveData({.CheckDataVaildation = false, .ARetransFerBillDetails = false}));
    steps << "lines kept " + gifts();
    TBC_bill::RecalcMatCost(session, {.MatId = tea});
    steps << "walked " + gifts();
    const QString gift = row.Gift;
    EXPECT_EQ(steps.join(", ").toStdString(),
              QString("saved %1, walked %1, saved again %1, lines kept %1, walked %1").arg(gift).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GiftsAtTheActualAverage,
    Values(OwnBillGift{.Name = "OnlyASaleBeforeTheGiftOnTheSecondLine",
                       .Type = PurchaseBill,
                       .Earlier = {{SalesBill, {.Quantity = 2, .Price = 12}}},
                       .Lines = {{.Quantity = 10, .Price = 9}, {.Quantity = 3, .Price = 8, .Gift = 1}},
                       .Gift = "none"},
           OwnBillGift{.Name = "OnlyASaleBeforeTheGiftOnTheFirstLine",
                       .Type = PurchaseBill,
                       .Earlier = {{SalesBill, {.Quantity = 2, .Price = 12}}},
                       .Lines = {{.Quantity = 3, .Price = 8, .Gift = 1}, {.Quantity = 10, .Price = 9}},
                       .Gift = "none"},
           OwnBillGift{.Name = "APurchaseBeforeWhereTheDaysSalesShareOneCost",
                       .Type = PurchaseBill,
                       .Earlier = {{PurchaseBill, {.Quantity = 4, .Price = 7.5}}},
                       .Lines = {{.Quantity = 10, .Price = 9}, {.Quantity = 3, .Price = 8, .Gift = 1}},
                       .Gift = "-7.50",
                       .SameDayCost = true},
           OwnBillGift{.Name = "AReturnToTheSupplierThatMovesTheCostWhereOnlyASaleCameBefore",
                       .Type = PurchaseReturnBill,
                       .Earlier = {{SalesBill, {.Quantity = 2, .Price = 12}}},
                       .Lines = {{.Quantity = 2, .Price = 8}, {.Quantity = 1, .Price = 8, .Gift = 1}},
                       .Gift = "none",
                       .ReturnsMoveTheCost = true},
           OwnBillGift{.Name = "ASaleAfterAPurchase",
                       .Type = SalesBill,
                       .Earlier = {{PurchaseBill, {.Quantity = 4, .Price = 7.5}}},
                       .Lines = {{.Quantity = 3, .Price = 12, .Gift = 1}},
                       .Gift = "7.50"}),
    [](const TestParamInfo<OwnBillGift>& info) { return std::string(info.param.Name); });

// Rice sold and issued with some given away, out of a stock at 6.46875 a unit, in continuous books: an edit that keeps
// the lines as stored (`ARetransFerBillDetails` off) posted their cost at their units' cost, 71.1563 for the 71.16
// that the sale's two lines booked as their stock moved, a fraction of a cent on the stock account. It now posts what
// they booked, and moves nothing.
namespace {

class LinesKeptByAnEdit : public CostsOfBooks, public WithParamInterface<Books>
{
};

}  // namespace

TEST_P(LinesKeptByAnEdit, PostTheCostThatTheyBooked)
{
    Open(GetParam());
    LoginAsAdmin();
    BuyStock();
    Save(PurchaseBill, supplier, {{rice, 14, 8.75}});
    struct Case
    {
        const char* Name;
        int Type;
        QList<LineSpec> Lines;
    };
    const Case cases[] = {
        {"a sale", SalesBill, {{rice, 5, 12, 0, 2}, {rice, 3, 8, 0, 1}, {oil, 1, 15}}},
        {"an issue", StockOutBill, {{rice, 3, 0, 0, 1}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const Bill bill = Save(test.Type, test.Type == SalesBill ? int(client) : NoClient, test.Lines);
        const QStringList saved = Snapshot();
        ASSERT_TRUE(
            company.LoadBill(bill->bill_id)->SaveData({.CheckDataVaildation = false, .ARetransFerBillDetails = false}));
        EXPECT_EQ(ChangesSince(saved), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinesKeptByAnEdit, Values(Continuous, ContinuousWhereReturnsMoveTheCost),
                         [](const TestParamInfo<Books>& info) { return BooksName(info.param); });

// A stored purchase of tea with one given away, opened, a purchase line of tea put in before the gift, and saved: the
// gift is still priced at the last cost before the bill, never at the line just put in before it (9.00), by the edit
// and by a walk over the costs after it.
TEST_F(CostsOfBooks, AGiftIsPricedWithoutTheLinesThatAnEditPutsBeforeIt)
{
    Open(Periodic);
    SetOption("GfPrIndex", PriceKind::ActualAverage);
    LoginAsAdmin();
    for (const bool sameDayCost : {false, true}) {
        SCOPED_TRACE(sameDayCost ? "the day's sales share one cost" : "each sale at its own cost");
        SetOption("FixCostDurSameDay", sameDayCost);
        const TestMaterial tea = company.AddMaterial({.Name = sameDayCost ? "Green tea" : "Black tea"});
        const auto dated = [&](Bill bill, int day) {
            bill->SetMovement_Date(DateTime::FromDate(2025, 3, day));
            EXPECT_TRUE(bill->SaveData()) << day;
            return bill->bill_id;
        };
        dated(company.NewBill(PurchaseBill, supplier, {{tea, 4, 7.5}}), 5);
        const int bill = dated(
            company.NewBill(PurchaseBill, supplier, {{.Material = tea, .Quantity = 3, .Price = 8, .Gift = 1}}), 10);
        ASSERT_FALSE(HasFailure());
        const auto gifts = [&] {
            QStringList values;
            for (const TestPosting& posting : company.Postings(company.LoadBill(bill)->Bill_Bonds_ID))
                if (posting.Account == Gifts)
                    values << QString::number(double(posting.Value), 'f', 2);
            return values.join(' ').toStdString();
        };
        EXPECT_EQ(gifts(), "-7.50");
        const Bill opened = company.LoadBill(bill);
        company.AddLine(*opened, {tea, 10, 9});
        opened->bill_detailsList->ExchangeItmesIndex(1, 0);
        ASSERT_TRUE(opened->SaveData());
        EXPECT_EQ(gifts(), "-7.50") << "saved";
        TBC_bill::RecalcMatCost(session, {.MatId = tea});
        EXPECT_EQ(gifts(), "-7.50") << "walked";
    }
}

// An edit that keeps the stored lines (`ARetransFerBillDetails` off) posts what they booked only for the lines that
// stand as stored: a line whose quantity it changes posts the cost of what it now holds, as before.
TEST_P(LinesKeptByAnEdit, ButALineChangedPostsItsNewCost)
{
    Open(GetParam());
    LoginAsAdmin();
    BuyStock();
    Save(PurchaseBill, supplier, {{rice, 14, 8.75}});
    const Bill sale = Save(SalesBill, client, {{rice, 5, 12, 0, 2}, {rice, 3, 8, 0, 1}, {oil, 1, 15}});
    const auto cost = [&] {
        Extended value = 0;
        for (const TestPosting& posting : company.Postings(company.LoadBill(sale->bill_id)->Bill_Bonds_ID))
            if (posting.Account == CostOfSales)
                value += posting.Value;
        return value;
    };
    const Extended before = cost();
    const Bill opened = company.LoadBill(sale->bill_id);
    Line(*opened, 0).SetAmount(7);
    ASSERT_TRUE(opened->SaveData({.CheckDataVaildation = false, .ARetransFerBillDetails = false}));
    const Extended unit = Db.RunSelect(
        Sql("select continuousinv_price from bill_detail where Bill_ID = {} and Process_Material_ID = {} limit 1",
            sale->bill_id, rice.Id),
        0.0L);
    EXPECT_NEAR(double(cost() - before), double(2 * unit), 0.006);
}
