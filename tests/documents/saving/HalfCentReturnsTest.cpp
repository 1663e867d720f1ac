// Returns of bills whose lines come to a half cent: taken back in parts, together or one at a time, they give back
// what their bills charged, whatever the kind of bill, its unit or its currency, and settle each bill to nothing.
#include "support/SavedBillTest.h"

using namespace Template;

namespace {

// What becomes of the first return once the others are stored.
enum class Afterwards
{
    Nothing,
    Deleted,  // and what it took comes back in a return of its own
    Changed,  // to take two units
};

struct HalfCentCase
{
    const char* Name;
    int Origin, Return;
    const char* TypeFlags = nullptr;  // of both types
    int Origins = 1;
    QList<Extended> Units = {1, 1, 0};  // each return's units of every line, 0 for all that is left
    Extended Discount = 0;              // as a percent of the lines
    bool Dollars = false;
    bool InBoxes = false;
    double LineDiscount = 0;  // a percent of the line's own
    double Gift = 0;
    Afterwards Then = Afterwards::Nothing;
    bool ByMaterial = false;  // the vouchers post each line on its material's accounts
};

void PrintTo(const HalfCentCase& which, std::ostream* out)
{
    *out << which.Name;
}

class HalfCentReturns : public SavedBillTest, public testing::WithParamInterface<HalfCentCase>
{
protected:
    HalfCentReturns()
    {
        SetOption("EnableVat", 1);
        LoginAsAdmin();
        BuyStock();
    }

    const FixedClock Clock{DateTime::FromDate(2026, 6, 15).At(DateTime::FromTime(9, 0))};
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .Units = {{"Box", 12}}, .VatPercent = 15});
    const int dollar = company.AddCurrency({.Rate = 3.75L});
};

}  // namespace

// 3 x 22.265 = 66.795 is charged 66.80, and comes back a unit at a time as 22.26, 22.27 and 22.27. Given back to the
// supplier, a purchase came back as its returns' own lines rounded, 22.26 three times: the supplier was left 0.02. In
// dollars at 3.75, the second return saved again unchanged after the third settled 22.2693 of the sale instead of the
// 22.27 that both had open (the settlements before it, in riyals at the cent, 83.48 and 83.51 for 83.475 and 83.5125),
// and both vouchers kept a fraction open. The VAT comes back as it was charged, also where the first return is deleted
// or changed after the others. Each return, saved again unchanged, moves nothing.
TEST_P(HalfCentReturns, GiveBackWhatTheirBillsCharged)
{
    const HalfCentCase& which = GetParam();
    SetOption("MakeBond4mat", which.ByMaterial ? 1 : 0);
    const auto typeOf = [&](int like) {
        return which.TypeFlags ? company.AddBillType({.Like = like, .Set = Sql::Trusted(which.TypeFlags)}) : like;
    };
    const int originType = typeOf(which.Origin), returnType = typeOf(which.Return);
    const bool bought = which.Origin == PurchaseBill;
    const TestClient party = company.AddClient({.IsSupplier = bought});
    const int vatAccount = company.NewBill(originType, party.Id)->bill_type->BType_vat_Acc;
    const Extended vatBefore = vatAccount != 0 ? company.Balance(vatAccount) : Extended(0);
    IntArray origins;
    for (int count = 0; count < which.Origins; ++count) {
        auto origin = company.NewBill(originType, party.Id,
                                      {{.Material = tea,
                                        .Quantity = 3,
                                        .Price = 22.265,
                                        .DiscountPercent = which.LineDiscount,
                                        .Gift = which.Gift,
                                        .Unit = which.InBoxes ? 1 : 0}});
        if (which.Dollars)
            origin->Setcur_id(dollar);
        if (which.Discount != 0)
            origin->SetBillDiscountPercent(which.Discount);
        ASSERT_TRUE(origin->SaveData());
        origins << origin->bill_id;
    }
    const Extended owed = company.Balance(party.Account);
    ASSERT_NE(owed, 0);
    std::vector<Bill> stored;
    for (const Extended units : which.Units) {
        SCOPED_TRACE(stored.size());
        auto back = company.NewBill(returnType, 0);
        IntArray kept;
        ASSERT_TRUE(back->LoadRef(origins, kept));
        if (back->bill_detailsList->Count() == 0)
            break;
        if (units != 0)
            for (const auto& line : *back->bill_detailsList)
                line->SetUnitAmount(units);
        const Extended total = back->BillTotal();
        Answers = {true, true};
        ASSERT_TRUE(back->SaveData());
        EXPECT_AMOUNT(Load(*back)->BillTotal(), double(total));
        // Each posting at the cent: the voucher balances without a fraction spread over the party and the rest.
        for (const TestPosting& posting : Postings(*back))
            EXPECT_AMOUNT(posting.Value, std::round(double(posting.Value) * 100) / 100)
                << "on account " << posting.Account;
        stored.push_back(std::move(back));
    }
    // The first return deleted or changed after the later ones takes what the sale's rounding leaves given them.
    if (which.Then == Afterwards::Deleted) {
        Answers = {true, true};
        ASSERT_TRUE(Load(*stored.front())->DelBill());
        stored.erase(stored.begin());
        auto back = company.NewBill(returnType, 0);
        IntArray kept;
        ASSERT_TRUE(back->LoadRef(origins, kept));
        ASSERT_NE(back->bill_detailsList->Count(), 0);
        Answers = {true, true};
        ASSERT_TRUE(back->SaveData());
        stored.push_back(std::move(back));
    } else if (which.Then == Afterwards::Changed) {
        auto first = Load(*stored.front());
        for (const auto& line : *first->bill_detailsList)
            line->SetUnitAmount(2);
        Answers = {true, true};
        ASSERT_TRUE(first->SaveData());
    }
    EXPECT_THAT(company.Balance(party.Account), IsAmount(0)) << "owed " << double(owed);
    if (vatAccount != 0) {
        EXPECT_THAT(company.Balance(vatAccount), IsAmount(double(vatBefore))) << "the VAT";
    }
    for (const Bill& back : stored) {
        const QStringList before = Snapshot();
        Answers = {true, true};
        ASSERT_TRUE(Load(*back)->SaveData());
        EXPECT_EQ(ChangesSince(before), "")
            << "return of voucher " << back->Bill_Bonds_ID << " worth " << double(back->BillTotal());
    }
    ExpectSoundBooks(Db);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HalfCentReturns,
    testing::Values(
        HalfCentCase{"Sales", SalesBill, SalesReturnBill},
        HalfCentCase{"SalesInBoxes", SalesBill, SalesReturnBill, nullptr, 1, {1, 1, 0}, 0, false, true},
        HalfCentCase{"SalesInDollars", SalesBill, SalesReturnBill, nullptr, 1, {1, 1, 0}, 0, true},
        HalfCentCase{"SalesWithADiscount", SalesBill, SalesReturnBill, nullptr, 1, {1, 1, 0}, 10},
        HalfCentCase{"SalesVatOnTopWithADiscount", SalesBill, SalesReturnBill, "btype_usevat = 1", 2, {1, 1, 0}, 10},
        HalfCentCase{"SalesVatIncludedWithADiscount", SalesBill, SalesReturnBill, "btype_usettc = 1", 2, {1, 1, 0}, 10},
        HalfCentCase{"SalesVatOnTopInDollars", SalesBill, SalesReturnBill, "btype_usevat = 1", 1, {1, 1, 0}, 0, true},
        HalfCentCase{"SalesVatOnTopWithADiscountInDollars",
                     SalesBill,
                     SalesReturnBill,
                     "btype_usevat = 1",
                     2,
                     {1, 1, 0},
                     10,
                     true},
        HalfCentCase{"SalesVatOnTopWithAGift",
                     SalesBill,
                     SalesReturnBill,
                     "btype_usevat = 1",
                     1,
                     {1, 1, 0},
                     0,
                     false,
                     false,
                     0,
                     1},
        HalfCentCase{
            "PurchasesVatOnTopInDollars", PurchaseBill, PurchaseReturnBill, "btype_usevat = 1", 1, {1, 1, 0}, 10, true},
        // The line's own discount of 6.6795, charged 6.68, came back as 2.23 three times: the client was left owing
        // 0.01.
        HalfCentCase{"SalesWithALineDiscount", SalesBill, SalesReturnBill, nullptr, 1, {1, 1, 0}, 0, false, false, 10},
        HalfCentCase{
            "SalesWithALineDiscountTwoThenOne", SalesBill, SalesReturnBill, nullptr, 1, {2, 0}, 0, false, false, 10},
        HalfCentCase{"SalesWithALineDiscountAndADiscount",
                     SalesBill,
                     SalesReturnBill,
                     nullptr,
                     1,
                     {1, 1, 0},
                     10,
                     false,
                     false,
                     10},
        HalfCentCase{
            "SalesWithALineDiscountInDollars", SalesBill, SalesReturnBill, nullptr, 1, {1, 1, 0}, 0, true, false, 10},
        HalfCentCase{"SalesWithALineDiscountVatOnTop",
                     SalesBill,
                     SalesReturnBill,
                     "btype_usevat = 1",
                     2,
                     {1, 1, 0},
                     0,
                     false,
                     false,
                     10},
        HalfCentCase{"SalesWithALineDiscountVatIncluded",
                     SalesBill,
                     SalesReturnBill,
                     "btype_usettc = 1",
                     2,
                     {1, 1, 0},
                     0,
                     false,
                     false,
                     10},
        // Two sales' own discounts of 2.2265 a unit come back at 2.23 each, 4.46 where their sum rounds to 4.45: with
        // vouchers by material the lines posted 4.45 and the voucher's save spread the cent in fractions over the
        // discount and the client.
        HalfCentCase{.Name = "TwoSalesWithALineDiscountByMaterial",
                     .Origin = SalesBill,
                     .Return = SalesReturnBill,
                     .Origins = 2,
                     .LineDiscount = 10,
                     .ByMaterial = true},
        HalfCentCase{.Name = "TwoSalesWithALineDiscountAndAGiftVatIncludedByMaterial",
                     .Origin = SalesBill,
                     .Return = SalesReturnBill,
                     .TypeFlags = "btype_usettc = 1",
                     .Origins = 2,
                     .LineDiscount = 10,
                     .Gift = 1,
                     .ByMaterial = true},
        HalfCentCase{.Name = "TwoPurchasesWithALineDiscountByMaterial",
                     .Origin = PurchaseBill,
                     .Return = PurchaseReturnBill,
                     .Origins = 2,
                     .LineDiscount = 10,
                     .ByMaterial = true},
        HalfCentCase{"SalesWithAGift", SalesBill, SalesReturnBill, nullptr, 1, {1, 1, 0}, 0, false, false, 0, 1},
        HalfCentCase{"Purchases", PurchaseBill, PurchaseReturnBill},
        HalfCentCase{"TwoPurchasesTogether", PurchaseBill, PurchaseReturnBill, nullptr, 2, {0}},
        HalfCentCase{"PurchasesVatOnTop", PurchaseBill, PurchaseReturnBill, "btype_usevat = 1", 2},
        HalfCentCase{"PurchasesVatIncludedWithADiscount",
                     PurchaseBill,
                     PurchaseReturnBill,
                     "btype_usettc = 1",
                     2,
                     {1, 1, 0},
                     10},
        HalfCentCase{
            "PurchasesWithALineDiscount", PurchaseBill, PurchaseReturnBill, nullptr, 1, {1, 1, 0}, 0, false, false, 10},
        HalfCentCase{"PurchasesWithALineDiscountVatIncluded",
                     PurchaseBill,
                     PurchaseReturnBill,
                     "btype_usettc = 1",
                     2,
                     {1, 1, 0},
                     0,
                     false,
                     false,
                     10},
        HalfCentCase{"PurchasesInDollars", PurchaseBill, PurchaseReturnBill, nullptr, 1, {1, 1, 0}, 0, true},
        // A unit at a time, the first then deleted and its unit returned again: 66.81 was given back of 66.80 (0.02
        // with the line's own discount). Two units back, the first then given the third: 6.67 of the line's discount
        // of 6.68 came back; with the VAT on top and 10 % off, 0.01 was left owed.
        HalfCentCase{
            .Name = "SalesFirstDeleted", .Origin = SalesBill, .Return = SalesReturnBill, .Then = Afterwards::Deleted},
        HalfCentCase{.Name = "SalesFirstChanged",
                     .Origin = SalesBill,
                     .Return = SalesReturnBill,
                     .Units = {1, 1},
                     .Then = Afterwards::Changed},
        HalfCentCase{.Name = "SalesWithALineDiscountFirstDeleted",
                     .Origin = SalesBill,
                     .Return = SalesReturnBill,
                     .LineDiscount = 10,
                     .Then = Afterwards::Deleted},
        HalfCentCase{.Name = "SalesWithALineDiscountFirstChanged",
                     .Origin = SalesBill,
                     .Return = SalesReturnBill,
                     .Units = {1, 1},
                     .LineDiscount = 10,
                     .Then = Afterwards::Changed},
        HalfCentCase{.Name = "SalesVatOnTopWithADiscountFirstDeleted",
                     .Origin = SalesBill,
                     .Return = SalesReturnBill,
                     .TypeFlags = "btype_usevat = 1",
                     .Origins = 2,
                     .Discount = 10,
                     .Then = Afterwards::Deleted},
        HalfCentCase{.Name = "SalesVatOnTopWithADiscountFirstChanged",
                     .Origin = SalesBill,
                     .Return = SalesReturnBill,
                     .TypeFlags = "btype_usevat = 1",
                     .Origins = 2,
                     .Units = {1, 1},
                     .Discount = 10,
                     .Then = Afterwards::Changed},
        HalfCentCase{.Name = "SalesVatIncludedWithADiscountFirstDeleted",
                     .Origin = SalesBill,
                     .Return = SalesReturnBill,
                     .TypeFlags = "btype_usettc = 1",
                     .Origins = 2,
                     .Discount = 10,
                     .Then = Afterwards::Deleted},
        HalfCentCase{.Name = "SalesVatIncludedWithADiscountFirstChanged",
                     .Origin = SalesBill,
                     .Return = SalesReturnBill,
                     .TypeFlags = "btype_usettc = 1",
                     .Origins = 2,
                     .Units = {1, 1},
                     .Discount = 10,
                     .Then = Afterwards::Changed},
        HalfCentCase{.Name = "SalesWithALineDiscountInDollarsFirstDeleted",
                     .Origin = SalesBill,
                     .Return = SalesReturnBill,
                     .Dollars = true,
                     .LineDiscount = 10,
                     .Then = Afterwards::Deleted},
        HalfCentCase{.Name = "SalesWithALineDiscountInDollarsFirstChanged",
                     .Origin = SalesBill,
                     .Return = SalesReturnBill,
                     .Units = {1, 1},
                     .Dollars = true,
                     .LineDiscount = 10,
                     .Then = Afterwards::Changed},
        HalfCentCase{.Name = "PurchasesWithALineDiscountFirstChanged",
                     .Origin = PurchaseBill,
                     .Return = PurchaseReturnBill,
                     .Units = {1, 1},
                     .LineDiscount = 10,
                     .Then = Afterwards::Changed}),
    [](const testing::TestParamInfo<HalfCentCase>& info) { return info.param.Name; });

namespace {

// What a return of a sale of two lines does afterwards, once the later returns of the sale are stored.
enum class FirstReturn
{
    LosesItsFirstLine,  // which is returned again on its own
    GoesToDollarsAndBack,
    StoredBeforeItsRoundingWasKept,
    ChangedToTwoUnits,
    StaysAndTheLastIsDeleted,
    HasItsLinesSwapped,
};

class ReturnsOfTwoLines : public SavedBillTest
{
protected:
    ReturnsOfTwoLines()
    {
        SetOption("EnableVat", 1);
        LoginAsAdmin();
        BuyStock();
    }

    const FixedClock Clock{DateTime::FromDate(2026, 6, 15).At(DateTime::FromTime(9, 0))};
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
    const TestMaterial coffee = company.AddMaterial({.Name = "Coffee", .VatPercent = 15});
    const int dollar = company.AddCurrency({.Rate = 3.75L});
};

}  // namespace

// 3 x 22.265 of tea and of coffee, each 10 % off its line, come back a unit of each at a time. The first return keeps
// the sale's rounding on its first line; whatever becomes of it or of that line, the returns give back what the sale
// charged, each of their lines keeps a figure, and saved again unchanged they move nothing.
TEST_F(ReturnsOfTwoLines, GiveBackWhatTheSaleChargedWhateverBecomesOfTheFirst)
{
    for (const FirstReturn then : {FirstReturn::LosesItsFirstLine, FirstReturn::GoesToDollarsAndBack,
                                   FirstReturn::StoredBeforeItsRoundingWasKept, FirstReturn::ChangedToTwoUnits,
                                   FirstReturn::StaysAndTheLastIsDeleted, FirstReturn::HasItsLinesSwapped}) {
        SCOPED_TRACE(int(then));
        const TestClient party = company.AddClient({});
        auto sale = company.NewBill(SalesBill, party.Id,
                                    {{.Material = tea, .Quantity = 3, .Price = 22.265, .DiscountPercent = 10},
                                     {.Material = coffee, .Quantity = 3, .Price = 22.265, .DiscountPercent = 10}});
        ASSERT_TRUE(sale->SaveData());
        IntArray origins;
        origins << sale->bill_id;
        std::vector<Bill> stored;
        const auto giveBack = [&](Extended units) {
            auto back = company.NewBill(SalesReturnBill, 0);
            IntArray kept;
            ASSERT_TRUE(back->LoadRef(origins, kept));
            if (back->bill_detailsList->Count() == 0)
                return;
            if (units != 0)
                for (const auto& line : *back->bill_detailsList)
                    line->SetUnitAmount(units);
            Answers = {true, true};
            ASSERT_TRUE(back->SaveData());
            stored.push_back(std::move(back));
        };
        for (const Extended units :
             then == FirstReturn::ChangedToTwoUnits ? QList<Extended>{1, 1} : QList<Extended>{1, 1, 0})
            giveBack(units);
        auto first = Load(*stored.front());
        switch (then) {
        case FirstReturn::LosesItsFirstLine:
            first->bill_detailsList->Delete(&(*first->bill_detailsList)[0], true);
            break;
        case FirstReturn::GoesToDollarsAndBack:
            first->Setcur_id(dollar);
            Answers = {true, true};
            ASSERT_TRUE(first->SaveData());
            first = Load(*first);
            first->Setcur_id(1);
            break;
        case FirstReturn::StoredBeforeItsRoundingWasKept:
            Db.Execute(Sql("update bill_detail set bd_backround = null, bd_backrounddisc = null, "
                           "bd_backroundadd = null, bd_backroundvat = null where Bill_ID = {}",
                           first->bill_id));
            first = Load(*first);
            break;
        case FirstReturn::ChangedToTwoUnits:
            for (const auto& line : *first->bill_detailsList)
                line->SetUnitAmount(2);
            break;
        case FirstReturn::StaysAndTheLastIsDeleted:
            Answers = {true, true};
            ASSERT_TRUE(Load(*stored.back())->DelBill());
            stored.pop_back();
            break;
        case FirstReturn::HasItsLinesSwapped:
            first->bill_detailsList->ExchangeItmesIndex(0, 1);
            break;
        }
        if (then != FirstReturn::StaysAndTheLastIsDeleted) {
            Answers = {true, true};
            ASSERT_TRUE(first->SaveData());
        }
        giveBack(0);
        EXPECT_THAT(company.Balance(party.Account), IsAmount(0));
        for (const Bill& back : stored) {
            EXPECT_EQ(Db.RunSelect(Sql("select count(*) from bill_detail where Bill_ID = {} and (bd_backround is null "
                                       "or bd_backrounddisc is null or bd_backroundadd is null "
                                       "or bd_backroundvat is null)",
                                       back->bill_id),
                                   -1),
                      0);
            const QStringList before = Snapshot();
            Answers = {true, true};
            ASSERT_TRUE(Load(*back)->SaveData());
            EXPECT_EQ(ChangesSince(before), "") << "return worth " << double(back->BillTotal());
        }
    }
    ExpectSoundBooks(Db);
}

namespace {

class ReturnsOfAChangedSale : public SavedBillTest
{
protected:
    ReturnsOfAChangedSale()
    {
        SetOption("EnableVat", 1);
        LoginAsAdmin();
        BuyStock();
    }

    const FixedClock Clock{DateTime::FromDate(2026, 6, 15).At(DateTime::FromTime(9, 0))};
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
};

}  // namespace

// With the VAT on top at 15 %, 2 x 22.265 of tea, 10 % off, one unit back; the sale's price then 20.00 (its discount
// stays 4.45). The second return of a unit came to a net of 17.77 with a VAT of 2.33, what the sale's 5.33 left beside
// the first return's 3.00, where 15 % of its net is 2.67. Each return carries the VAT of its own net at its rate,
// within a cent of it, on its lines as in its total; nothing of the sale is left to give back, and each return saved
// again unchanged moves nothing: the first went to 3.01, its total and the client's posting with it. So too a purchase
// given back, but for the cost at which its goods leave the stock: the first return left at 20.04 a unit, and saved
// again takes what its purchase as repriced makes them cost (17.775 at 20.00), as the walk over the costs finds it;
// kept at 20.04, the walk moved it and its booked cost, where the same return on a type without VAT took 17.775.
TEST_F(ReturnsOfAChangedSale, CarryTheVatOfTheirOwnNet)
{
    struct Case
    {
        bool Bought;  // a purchase given back to the supplier
        double Price;
    };
    for (const Case& which : {Case{false, 22.265}, Case{false, 20.0}, Case{false, 25.0}, Case{true, 22.265},
                              Case{true, 20.0}, Case{true, 25.0}}) {
        const double price = which.Price;
        SCOPED_TRACE(testing::Message() << (which.Bought ? "purchase at " : "sale at ") << price);
        const int saleType = company.AddBillType(
            {.Like = which.Bought ? PurchaseBill : SalesBill, .Set = Sql::Trusted("btype_usevat = 1")});
        const int returnType = company.AddBillType(
            {.Like = which.Bought ? PurchaseReturnBill : SalesReturnBill, .Set = Sql::Trusted("btype_usevat = 1")});
        const TestClient party = company.AddClient({.IsSupplier = which.Bought});
        auto sale = company.NewBill(saleType, party.Id, {{.Material = tea, .Quantity = 2, .Price = 22.265}});
        sale->SetBillDiscountPercent(10);
        ASSERT_TRUE(sale->SaveData());
        IntArray origins;
        origins << sale->bill_id;
        std::vector<Bill> stored;
        const auto giveBack = [&] {
            auto back = company.NewBill(returnType, 0);
            IntArray kept;
            ASSERT_TRUE(back->LoadRef(origins, kept));
            ASSERT_EQ(back->bill_detailsList->Count(), 1);
            Line(*back, 0).SetUnitAmount(1);
            Answers = {true, true};
            ASSERT_TRUE(back->SaveData());
            stored.push_back(std::move(back));
        };
        giveBack();
        auto changed = Load(*sale);
        Line(*changed, 0).SetPrice(price);
        Answers = {true, true};
        ASSERT_TRUE(changed->SaveData());
        giveBack();
        for (const Bill& back : stored) {
            const Extended net = back->BillTotal() - back->BillVat();
            EXPECT_LE(std::fabs(double(back->BillVat() - net * 15 / 100)), 0.01)
                << "VAT " << double(back->BillVat()) << " on " << double(net);
            const Extended onLines =
                Db.RunSelect(Sql("select sum(bd_vatval) from bill_detail where Bill_ID = {}", back->bill_id), -1.0);
            EXPECT_AMOUNT(onLines, double(back->BillVat()));
        }
        auto more = company.NewBill(returnType, 0);
        IntArray kept;
        more->LoadRef(origins, kept);
        EXPECT_EQ(more->bill_detailsList->Count(), 0) << "left to give back";
        EXPECT_EQ(Db.RunSelect(Sql("select bill_status from bill where Bill_ID = {}", sale->bill_id), -1), 1);
        // The first return too, which booked the sale's share of its VAT (3.00) before the sale was repriced. Goods
        // given back to the supplier leave the stock at what they cost it as it now stands: the first time, the first
        // return takes what the walk over the costs gives it, and after that nothing moves.
        for (const bool first : {true, false}) {
            for (const Bill& back : stored) {
                const QStringList before = Snapshot();
                Answers = {true, true};
                ASSERT_TRUE(Load(*back)->SaveData());
                if (!first || !which.Bought) {
                    EXPECT_EQ(ChangesSince(before), "") << "return worth " << double(back->BillTotal());
                }
            }
            if (first && which.Bought) {
                IdList returns;
                for (const Bill& back : stored)
                    returns << back->bill_id;
                const auto costs = [&] {
                    return Db.RunSelect(Sql(R"(select group_concat(concat(costBuyprice + 0, ' ', bd_bookcost + 0)
                                                                   order by Bill_Detail_ID separator '; ')
                                               from bill_detail where Bill_ID in {})",
                                            returns),
                                        QString());
                };
                const QString saved = costs();
                TBC_bill::RecalcMatCost(session, {.MatId = tea.Id});
                EXPECT_EQ(costs(), saved) << "the costs walked again";
            }
        }
    }
    ExpectSoundBooks(Db);
}

namespace {

class ReturnsOfSalesOfMaterials : public SavedBillTest
{
protected:
    ReturnsOfSalesOfMaterials()
    {
        SetOption("EnableVat", 1);
        SetOption("MakeBond4mat", 1);
        LoginAsAdmin();
        BuyStock();
    }

    const FixedClock Clock{DateTime::FromDate(2026, 6, 15).At(DateTime::FromTime(9, 0))};
    const int dollar = company.AddCurrency({.Rate = 3.75L});
};

}  // namespace

// Three bills, each of one material 10 % off its line: tea 22.265 charged a discount of 2.23, coffee 10.065 one of
// 1.01, sugar 10.00 one of 1.00, each material on a discount account of its own. Taken back together, each account
// gets back what its bill charged it: the cent of the coffee's bill went to the sugar, the last line with a discount.
// Saved again unchanged, the return moves nothing.
TEST_F(ReturnsOfSalesOfMaterials, GiveEachMaterialItsOwnDiscountBack)
{
    struct Case
    {
        int Origin, Return;
        const char* TypeFlags;
        bool Dollars;
    };
    int caseNo = 0;
    for (const Case& which :
         {Case{SalesBill, SalesReturnBill, nullptr, false}, Case{PurchaseBill, PurchaseReturnBill, nullptr, false},
          Case{SalesBill, SalesReturnBill, nullptr, true},
          Case{SalesBill, SalesReturnBill, "btype_usettc = 1", false}}) {
        ++caseNo;
        SCOPED_TRACE(testing::Message() << which.Origin << (which.Dollars ? " in dollars " : " ")
                                        << (which.TypeFlags ? which.TypeFlags : ""));
        const auto typeOf = [&](int like) {
            return which.TypeFlags ? company.AddBillType({.Like = like, .Set = Sql::Trusted(which.TypeFlags)}) : like;
        };
        const int originType = typeOf(which.Origin), returnType = typeOf(which.Return);
        const TestClient party = company.AddClient({.IsSupplier = which.Origin == PurchaseBill});
        IntArray origins;
        IdList accounts;
        for (const auto& [name, price] : {std::pair{"Tea", 22.265}, {"Coffee", 10.065}, {"Sugar", 10.0}}) {
            const QString named = QString("%1 %2").arg(name).arg(caseNo);
            const TestMaterial material = company.AddMaterial({.Name = named, .VatPercent = 15});
            const int account = company.AddAccount({.Name = named + " discounts", .Father = DiscountAllowed});
            for (const int type : {originType, returnType})
                company.Insert("mat_account",
                               Sql("mat_bill_type_id = {}, recordtype = 0, mat_id = {}, mat_acc_disc = {}", type,
                                   material.Id, account));
            accounts << account;
            auto origin = company.NewBill(
                originType, party.Id, {{.Material = material, .Quantity = 1, .Price = price, .DiscountPercent = 10}});
            if (which.Dollars)
                origin->Setcur_id(dollar);
            ASSERT_TRUE(origin->SaveData());
            ASSERT_NE(company.Balance(account), 0) << name;
            origins << origin->bill_id;
        }
        auto back = company.NewBill(returnType, 0);
        IntArray kept;
        ASSERT_TRUE(back->LoadRef(origins, kept));
        ASSERT_EQ(back->bill_detailsList->Count(), 3);
        Answers = {true, true};
        ASSERT_TRUE(back->SaveData());
        for (const int account : accounts)
            EXPECT_AMOUNT(company.Balance(account), 0) << "account " << account;
        const QStringList before = Snapshot();
        Answers = {true, true};
        ASSERT_TRUE(Load(*back)->SaveData());
        EXPECT_EQ(ChangesSince(before), "");
    }
    ExpectSoundBooks(Db);
}

// Two sales, each of 2 x 22.265 of tea at 15 % and 2 x 10.065 of sugar at 5 %, 10 % off; a unit of each line back;
// both sales repriced to 20.00 and 9.00; the rest back. With the VAT on top, each sale's lines at 5 % in the second
// return took its VAT within a cent of their net, and both a cent the same way: 0.78 on 16.00. The lines of each
// rate on a return carry within a cent of the rate on all their net there. Each return saved again unchanged moves
// nothing, also changed and changed back; on the types whose prices include the VAT the first moved the discount's
// VAT at 15 %, its lines' booked net and VAT and the bill's VAT by a cent. With 5 % added beside the discount there,
// the first moved the addition's VAT at both rates and the bill's VAT from 6.40 to 6.42, its lines' booked VAT no
// longer what they carry of the sales' discount and addition. A return changed after its sales were repriced follows
// them as they are now, and the books stay sound.
TEST_F(ReturnsOfAChangedSale, KeepWhatTheyBookedAndTheVatOfTheirNetAtEachRate)
{
    const TestMaterial sugar = company.AddMaterial({.Name = "Sugar", .VatPercent = 5});
    struct Case
    {
        const char* Flags;
        double Addition;  // a percent of the sales' lines, beside their discount
    };
    for (const Case& which :
         {Case{"btype_usevat = 1", 0}, Case{"btype_usettc = 1", 0}, Case{"btype_usevat = 1, btype_usettc = 1", 0},
          Case{"btype_usevat = 1", 5}, Case{"btype_usettc = 1", 5}, Case{"btype_usevat = 1, btype_usettc = 1", 5}}) {
        const char* flags = which.Flags;
        SCOPED_TRACE(testing::Message() << flags << ", addition " << which.Addition << " %");
        const bool onTop = std::string_view(flags) == "btype_usevat = 1";
        const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(flags)});
        const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(flags)});
        const TestClient party = company.AddClient({});
        IntArray origins;
        for (int count = 0; count < 2; ++count) {
            auto sale = company.NewBill(saleType, party.Id,
                                        {{.Material = tea, .Quantity = 2, .Price = 22.265},
                                         {.Material = sugar, .Quantity = 2, .Price = 10.065}});
            sale->SetBillDiscountPercent(10);
            if (which.Addition != 0)
                sale->SetBillAddPercent(which.Addition);
            ASSERT_TRUE(sale->SaveData());
            origins << sale->bill_id;
        }
        std::vector<int> stored;
        const auto giveBack = [&] {
            auto back = company.NewBill(returnType, 0);
            IntArray kept;
            ASSERT_TRUE(back->LoadRef(origins, kept));
            ASSERT_EQ(back->bill_detailsList->Count(), 4);
            for (int index = 0; index < 4; ++index)
                Line(*back, index).SetUnitAmount(1);
            Answers = {true, true};
            ASSERT_TRUE(back->SaveData());
            stored.push_back(back->bill_id);
        };
        const auto expectVatOfNetAtEachRate = [&](int bill) {
            if (!onTop)
                return;
            for (const Row& row : Db.Query(Sql(R"(select bd_vatper, sum(bd_booknet) as net, sum(bd_bookvat) as vat
                                                  from bill_detail where Bill_ID = {} group by bd_vatper)",
                                               bill))) {
                const Extended rate = row["bd_vatper"].AsFloat(), net = row["net"].AsFloat();
                EXPECT_LE(std::fabs(double(row["vat"].AsFloat() - net * rate / 100)), 0.0100001)
                    << "return " << bill << " at " << double(rate) << " %: VAT " << double(row["vat"].AsFloat())
                    << " on " << double(net);
            }
        };
        const auto expectUnchangedSaveMovesNothing = [&](int bill, bool changeBack) {
            const QStringList before = Snapshot();
            auto back = company.LoadBill(bill);
            if (changeBack) {
                Line(*back, 0).SetUnitAmount(0.5);
                Line(*back, 0).SetUnitAmount(1);
            }
            Answers = {true, true};
            ASSERT_TRUE(back->SaveData());
            EXPECT_EQ(ChangesSince(before), "") << "return " << bill << (changeBack ? " changed back" : "");
        };
        giveBack();
        for (const int origin : origins) {
            auto changed = company.LoadBill(origin);
            Line(*changed, 0).SetPrice(20);
            Line(*changed, 1).SetPrice(9);
            Answers = {true, true};
            ASSERT_TRUE(changed->SaveData());
        }
        giveBack();
        for (const int bill : stored) {
            expectVatOfNetAtEachRate(bill);
            expectUnchangedSaveMovesNothing(bill, false);
            expectUnchangedSaveMovesNothing(bill, true);
        }
        // The first return without its last line works from its sales as they are now.
        auto first = company.LoadBill(stored.front());
        first->bill_detailsList->Delete(&Line(*first, 3), true);
        Answers = {true, true};
        ASSERT_TRUE(first->SaveData());
        expectVatOfNetAtEachRate(stored.front());
        expectUnchangedSaveMovesNothing(stored.front(), false);
    }
    ExpectSoundBooks(Db);
}
