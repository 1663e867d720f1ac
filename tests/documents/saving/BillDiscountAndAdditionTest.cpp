// The bill's own discount and addition, entered in any order, down to the voucher that the save books.
#include "core/QorvanGlobalProcs.h"
#include "support/SavedBillTest.h"

using namespace Template;

namespace {

enum class Entry
{
    Discount,
    DiscountPercent,
    Addition,
    AdditionPercent,
    FirstPrice,  // the first line's price, changed after the bill's own figures
    OneMoreOil,  // a further line of 1 oil at 10
    DropLine,    // the last line is deleted
    Dollars,     // the bill is written in dollars, which prices the lines again from the card
    Reopen,      // the bill is saved and opened again, as a stored bill is edited
};

struct Typed
{
    Entry What;
    Extended Value = 0;
};

enum class Kind
{
    Plain,
    Brief,
    WithoutAccounts,
    VatIncluded,  // the prices include the VAT, and the lines' total is what is left without it
    BriefVatIncluded,
    VatAddedAndIncluded,  // both flags: the prices include the VAT, which the bill shows apart
};

struct Sequence
{
    const char* Name;
    QList<Typed> Entries;
    Extended Discount, Addition;
    int Refusals = 0;
    int Type = SalesBill;
    Kind Of = Kind::Plain;
    bool ByAClerk = false;
};

void PrintTo(const Sequence& sequence, std::ostream* out)
{
    *out << sequence.Name;
}

// It is 15 June 2026: bills dated days back stay within the financial year, whatever the real day.
class BillDiscountAndAddition : public SavedBillTest
{
protected:
    BillDiscountAndAddition()
    {
        SetOption("EnableVat", 1);
        LoginAsAdmin();
        BuyStock();
    }

    void Enter(Bill& bill, const Typed& typed)
    {
        switch (typed.What) {
        case Entry::Discount:
            FTyped.ValueTyped(true);
            return bill->SetBillDiscount(typed.Value);
        case Entry::DiscountPercent:
            bill->SetBillDiscountPercent(typed.Value);
            return FTyped.PercentTyped(*bill, true);
        case Entry::Addition:
            FTyped.ValueTyped(false);
            return bill->SetBillAdd(typed.Value);
        case Entry::AdditionPercent:
            bill->SetBillAddPercent(typed.Value);
            return FTyped.PercentTyped(*bill, false);
        case Entry::FirstPrice:
            FTyped.GoodsChanged();
            return Line(*bill, 0).SetPrice(typed.Value);
        case Entry::OneMoreOil:
            FTyped.GoodsChanged();
            company.AddLine(*bill, {oil, 1, 10});
            return;
        case Entry::DropLine:
            FTyped.GoodsChanged();
            bill->bill_detailsList->Delete(&Line(*bill, bill->bill_detailsList->Count() - 1), true);
            return;
        case Entry::Dollars:
            FTyped.GoodsChanged();
            bill->Setcur_id(dollar);
            return;
        case Entry::Reopen: {
            const auto shown = Shown(*bill);
            ASSERT_TRUE(bill->SaveData());
            bill = Load(*bill);
            EXPECT_EQ(Shown(*bill), shown) << "opened again";
            return;
        }
        }
    }

    // The discount, its percent, the addition and its percent, as the bill's fields show them.
    static std::array<double, 4> Shown(const TBC_bill& bill)
    {
        return {double(RoundToDigits(bill.BillDiscount(), -2)), double(RoundToDigits(bill.BillDiscountPercent(), -2)),
                double(RoundToDigits(bill.BillAdd(), -2)), double(RoundToDigits(bill.BillAddPercent(), -2))};
    }

    // Each value is its percent of the lines, whichever of the two was typed and whatever came after it, but for a
    // percent that was typed and stands.
    void ExpectFieldsAgree(const TBC_bill& bill) const { FTyped.ExpectAgree(bill); }

    // The sum of the voucher's rows on an account, a debit positive.
    Extended Booked(const TBC_bill& bill, int account)
    {
        Extended sum = 0;
        for (const TestPosting& posting : Postings(bill))
            if (posting.Account == account)
                sum += posting.Value;
        return sum;
    }

    // An oil at 205 on a type that takes the offers, 10 % off bills from 100 to 999, and an expense of 10 on the
    // discount's side.
    Bill OfOilBesideAnOfferAndAnExpense()
    {
        company.AddOfferOnTheTotal(10, 100, 999);
        session.Options->TherePosTotalDiscount = true;
        const int type = company.AddBillType({.Set = "BType_AppliePOsDiscount = 'Y'"});
        auto bill = company.NewBill(type, client.Id, {{oil, 1, 205}});
        bill->OtherAccountsList->Add({.AccId = Expenses, .Madean = 10});
        bill->CalcBill();
        return bill;
    }

    const FixedClock Clock{DateTime::FromDate(2026, 6, 15).At(DateTime::FromTime(9, 0))};
    TypedPercents FTyped;
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
    const int dollar = company.AddCurrency({.Rate = 3.75L});
};

class BillDiscountAndAdditionSequence : public BillDiscountAndAddition, public testing::WithParamInterface<Sequence>
{
};

int TypeOf(TestCompany& company, const Sequence& sequence)
{
    switch (sequence.Of) {
    case Kind::Brief:
        return company.AddBillType({.Like = sequence.Type, .Set = "btype_usevat = 1, BType_briefbill = 'Y'"});
    case Kind::VatIncluded:
        return company.AddBillType({.Like = sequence.Type, .Set = "btype_usettc = 1"});
    case Kind::BriefVatIncluded:
        return company.AddBillType({.Like = sequence.Type, .Set = "btype_usettc = 1, BType_briefbill = 'Y'"});
    case Kind::VatAddedAndIncluded:
        return company.AddBillType({.Like = sequence.Type, .Set = "btype_usevat = 1, btype_usettc = 1"});
    case Kind::WithoutAccounts:
        return company.AddBillType(
            {.Like = sequence.Type, .Set = "btype_usevat = 1, Bill_DisAcc_Acc = 0, Bill_AddAcc_Acc = 0"});
    case Kind::Plain:
        break;
    }
    return company.AddBillType({.Like = sequence.Type, .Set = "btype_usevat = 1"});
}

}  // namespace

// On 106.50 with a VAT of 15.98. Each field keeps what was last typed, or says why it does not; after every entry each
// value and its percent agree; the net is always the total and its VAT less the discount plus the addition; the voucher
// books exactly those two figures; and the bill opens again with what its fields showed.
TEST_P(BillDiscountAndAdditionSequence, EachFigureIsWhatWasLastTypedUpToTheVoucher)
{
    const Sequence& sequence = GetParam();
    const int type = TypeOf(company, sequence);
    if (sequence.ByAClerk)
        LoginAs(company.AddUser());
    else
        LoginAsAdmin();
    const bool in = sequence.Type == PurchaseBill || sequence.Type == SalesReturnBill;
    const TestClient& party = sequence.Type == PurchaseBill ? supplier : client;
    auto bill = company.NewBill(type, party.Id, {{tea, 3, 35.5}});
    for (int entry = 0; entry < sequence.Entries.size(); ++entry) {
        SCOPED_TRACE(entry);
        Enter(bill, sequence.Entries[entry]);
        ExpectFieldsAgree(*bill);
    }

    EXPECT_EQ(Messages.size(), sequence.Refusals) << Messages.join(" | ").toStdString();
    EXPECT_AMOUNT(bill->BillDiscount(), sequence.Discount);
    EXPECT_AMOUNT(bill->BillAdd(), sequence.Addition);
    // Where the prices include the VAT, the discount and the addition carry their own.
    const Extended additionVat = bill->AdditionVat();
    const Extended discountVat = bill->DiscountVat();
    const Extended net =
        bill->BillDetialsTotal() + bill->BillVat() - sequence.Discount + sequence.Addition - additionVat + discountVat;
    EXPECT_AMOUNT(bill->BillTotal(), double(net));
    ASSERT_TRUE(bill->SaveData());

    // A sale books the discount on the debit side and the addition on the credit side; a purchase the other way. The
    // goods and their VAT stand on the side of the addition, never on the other.
    const int toward = in ? -1 : 1;
    if (sequence.Of != Kind::WithoutAccounts) {
        EXPECT_AMOUNT(Booked(*bill, bill->Bill_DisAcc_Acc()), double(toward * (sequence.Discount - discountVat)));
        EXPECT_AMOUNT(Booked(*bill, bill->Bill_AddAcc_Acc()), double(-toward * (sequence.Addition - additionVat)));
    }
    EXPECT_LE(double(toward * Booked(*bill, bill->PackageAcc())), 0);
    EXPECT_LE(double(toward * Booked(*bill, bill->bill_type->BType_vat_Acc)), 0);
    EXPECT_AMOUNT(Booked(*bill, party.Account), double(toward * net));
    const auto stored = Load(*bill);
    EXPECT_AMOUNT(stored->BillDiscount(), sequence.Discount);
    EXPECT_AMOUNT(stored->BillAdd(), sequence.Addition);
    EXPECT_AMOUNT(stored->BillTotal(), double(net));
    EXPECT_EQ(Shown(*stored), Shown(*bill)) << "opened again";
    ExpectFieldsAgree(*stored);
}

using enum Entry;

INSTANTIATE_TEST_SUITE_P(
    Sequences, BillDiscountAndAdditionSequence,
    testing::Values(
        Sequence{"PositiveEntriesInTurn", {{Discount, 10}, {Addition, 5}, {Discount, 0}, {Addition, 2}}, 0, 2},
        Sequence{"ANegativeDiscountIsRefused", {{Discount, -10}}, 0, 0, 1},
        Sequence{"ANegativeDiscountLeavesTheAdditionAlone", {{Discount, -10}, {Addition, 0}}, 0, 0, 1},
        Sequence{"ANegativeDiscountKeepsTheDiscountBefore", {{Discount, 10}, {Discount, -10}, {Addition, 0}}, 10, 0, 1},
        Sequence{"BackToZeroAfterRefusals",
                 {{Discount, -10},
                  {Addition, 0},
                  {Discount, 10},
                  {Discount, -10},
                  {Addition, 0},
                  {Addition, 5},
                  {Discount, 0},
                  {Addition, 0}},
                 0,
                 0,
                 2},
        Sequence{"ANegativeAdditionIsRefused", {{Addition, 4}, {Addition, -10}, {Discount, 0}}, 0, 4, 1},
        Sequence{"ANegativePercentIsRefused", {{DiscountPercent, 10}, {DiscountPercent, -5}}, 10.65, 0, 1},
        Sequence{"ANegativeAdditionPercentIsRefused", {{AdditionPercent, 10}, {AdditionPercent, -5}}, 0, 10.65, 1},
        Sequence{"NoDiscountTakesTheTotalBelowNothing",
                 {{DiscountPercent, 10}, {DiscountPercent, 150}, {Discount, 106.5}, {Discount, 106.51}},
                 106.5,
                 0,
                 2},
        Sequence{
            "NorTheAdditionTakenAway", {{Addition, 20}, {Discount, 120}, {Addition, 0}, {Addition, 15}}, 120, 15, 1},
        Sequence{"ABriefBillRefusesItToo",
                 {{DiscountPercent, 150}, {DiscountPercent, 50}},
                 53.25,
                 0,
                 1,
                 SalesBill,
                 Kind::Brief},
        Sequence{"AndSoDoPricesWithTheVat",
                 {{DiscountPercent, 150}, {Discount, 500}, {Addition, 3}, {Discount, 200}},
                 0,
                 3,
                 3,
                 SalesBill,
                 Kind::VatIncluded},
        Sequence{"APercentThenAValue", {{DiscountPercent, 10}, {Discount, 3}, {Addition, 1.5}}, 3, 1.5},
        Sequence{"ManyDecimalsAreRoundedOnce", {{Discount, 3.14159265}, {Addition, 2.71828182}}, 3.14, 2.72},
        Sequence{"TwelveDigits", {{Addition, 123456789012.25}, {Discount, 1}}, 1, 123456789012.25},
        Sequence{"LinesChangedAfterwards", {{Discount, 10}, {Addition, 5}, {FirstPrice, 40}, {OneMoreOil}}, 10, 5},
        Sequence{"APurchase",
                 {{Discount, -10}, {Addition, 0}, {Discount, 7}, {Addition, -3}, {Addition, 3}},
                 7,
                 3,
                 2,
                 PurchaseBill},
        Sequence{"EditedOnceSaved",
                 {{Discount, 10},
                  {Addition, 5},
                  {Reopen},
                  {Discount, -10},
                  {Addition, 0},
                  {DiscountPercent, 5},
                  {Reopen},
                  {Addition, 2}},
                 5.32,
                 2,
                 1},
        Sequence{"APurchaseEditedOnceSaved",
                 {{Addition, 3}, {Reopen}, {Discount, -2}, {Addition, 0}, {Discount, 2}},
                 2,
                 0,
                 1,
                 PurchaseBill},
        Sequence{"AReturn", {{Addition, -1}, {Discount, 6}, {Addition, 2}, {Discount, 0}}, 0, 2, 1, SalesReturnBill},
        Sequence{"ABriefBillFollowsItsPercent",
                 {{DiscountPercent, 10}, {Addition, -5}, {FirstPrice, 40}, {Discount, -1}, {Addition, 5}},
                 12,
                 5,
                 2,
                 SalesBill,
                 Kind::Brief},
        Sequence{"ABriefPurchase", {{Addition, 3}, {Discount, -2}, {Discount, 2}}, 2, 3, 1, PurchaseBill, Kind::Brief},
        Sequence{"WithoutAccountsNothingIsTaken",
                 {{Discount, 10}, {Discount, -10}, {Addition, 5}, {Addition, -5}},
                 0,
                 0,
                 4,
                 SalesBill,
                 Kind::WithoutAccounts},
        Sequence{"ByAClerk",
                 {{Discount, -10}, {Addition, 0}, {Discount, 4}, {Addition, 6}},
                 4,
                 6,
                 1,
                 SalesBill,
                 Kind::Plain,
                 true},
        // A bill that is not brief keeps its values when its lines change, and their percents follow; a brief bill's
        // value follows a percent that was typed. 10 % of 106.50 is 10.65, which is 9.14 % of 116.50.
        Sequence{"APercentThenALine", {{DiscountPercent, 10}, {OneMoreOil}}, 10.65, 0},
        Sequence{
            "ThePercentTypedAgainAfterALine", {{DiscountPercent, 10}, {OneMoreOil}, {DiscountPercent, 10}}, 11.65, 0},
        Sequence{"AnAdditionPercentThroughLinesChangedAddedAndDeleted",
                 {{AdditionPercent, 10}, {FirstPrice, 40}, {OneMoreOil}, {DropLine}, {AdditionPercent, 10}},
                 0,
                 12},
        // Of no lines a percent would give nothing and show as nothing once a line comes: it is refused.
        Sequence{"APercentBeforeAnyLine", {{DropLine}, {DiscountPercent, 10}, {OneMoreOil}}, 0, 0, 1},
        Sequence{"APurchasesPercentsBeforeAnyLineThenTypedAfter",
                 {{DropLine},
                  {AdditionPercent, 5},
                  {DiscountPercent, 0},
                  {DiscountPercent, 10},
                  {OneMoreOil},
                  {AdditionPercent, 5}},
                 0,
                 0.5,
                 2,
                 PurchaseBill},
        Sequence{"AValueAfterAPercentThenALine", {{DiscountPercent, 10}, {Discount, 3}, {OneMoreOil}}, 3, 0},
        Sequence{"TwelveDigitsThroughALine",
                 {{Addition, 123456789012.25}, {OneMoreOil}, {DiscountPercent, 10}},
                 11.65,
                 123456789012.25},
        Sequence{"APurchasesPercentAfterALineOnceSaved",
                 {{DiscountPercent, 10}, {OneMoreOil}, {Reopen}, {DiscountPercent, 10}},
                 11.65,
                 0,
                 0,
                 PurchaseBill},
        Sequence{
            "AReturnsAdditionPercentThenALine", {{AdditionPercent, 10}, {OneMoreOil}}, 0, 10.65, 0, SalesReturnBill},
        Sequence{"ByAClerkAPercentThenALine",
                 {{DiscountPercent, 10}, {OneMoreOil}, {DiscountPercent, 10}},
                 11.65,
                 0,
                 0,
                 SalesBill,
                 Kind::Plain,
                 true},
        Sequence{"ABriefBillsPercentsThroughLinesAddedAndDeleted",
                 {{DiscountPercent, 10}, {AdditionPercent, 4}, {OneMoreOil}, {DropLine}, {OneMoreOil}},
                 11.65,
                 4.66,
                 0,
                 SalesBill,
                 Kind::Brief},
        Sequence{"ABriefBillsPercentBeforeAnyLine",
                 {{DropLine}, {DiscountPercent, 10}, {OneMoreOil}},
                 1,
                 0,
                 0,
                 SalesBill,
                 Kind::Brief},
        Sequence{"ABriefBillsTwelveDigitPercent",
                 {{AdditionPercent, 123456789000}, {OneMoreOil}},
                 0,
                 143827159185,
                 0,
                 SalesBill,
                 Kind::Brief},
        // Opened again, a brief bill no longer knows that its percent was typed: the value stays.
        Sequence{"ABriefBillOpenedAgainGetsALine",
                 {{DiscountPercent, 10}, {Reopen}, {OneMoreOil}},
                 10.65,
                 0,
                 0,
                 SalesBill,
                 Kind::Brief},
        // Where the prices include the VAT, a percent is of what the client pays for the lines, and the discount
        // carries its own VAT: 10 % of 106.50 is 10.65, which stays with a line more; then 10 % of 116.50.
        Sequence{"PricesWithTheirVatAPercentThenALine",
                 {{DiscountPercent, 10}, {OneMoreOil}, {DiscountPercent, 10}},
                 11.65,
                 0,
                 0,
                 SalesBill,
                 Kind::VatIncluded},
        Sequence{"ABriefReturnsAdditionPercentThenALine",
                 {{AdditionPercent, 10}, {OneMoreOil}},
                 0,
                 11.65,
                 0,
                 SalesReturnBill,
                 Kind::Brief},
        // The addition carries its own VAT, however large, and leaves the lines as they are. The typed figures stay,
        // each on its side.
        Sequence{"PricesWithTheirVatAPercentThenALargeAddition",
                 {{DiscountPercent, 10}, {Addition, 5000}},
                 10.65,
                 5000,
                 0,
                 SalesBill,
                 Kind::VatIncluded},
        Sequence{"PricesWithTheirVatALargeAdditionThenAPercent",
                 {{Addition, 1000}, {DiscountPercent, 10}},
                 10.65,
                 1000,
                 0,
                 SalesBill,
                 Kind::VatIncluded},
        // 10.65 stays.
        Sequence{"PricesWithTheirVatALargeAdditionOnceSavedThenASmallOne",
                 {{DiscountPercent, 10}, {Addition, 5000}, {Reopen}, {Addition, 100}},
                 10.65,
                 100,
                 0,
                 SalesBill,
                 Kind::VatIncluded},
        Sequence{"PricesWithTheirVatALargeAdditionAndALineDeleted",
                 {{OneMoreOil}, {Addition, 800}, {DropLine}},
                 0,
                 800,
                 0,
                 SalesBill,
                 Kind::VatIncluded},
        Sequence{"APurchaseWithItsVatALargeAddition", {{Addition, 1500}}, 0, 1500, 0, PurchaseBill, Kind::VatIncluded},
        Sequence{"ABriefBillWithItsVatAnAdditionPercentThenAPriceOfNothing",
                 {{AdditionPercent, 15}, {FirstPrice, 0}},
                 0,
                 0,
                 0,
                 SalesBill,
                 Kind::BriefVatIncluded},
        // Tea has no price on its card.
        Sequence{"ABriefBillWithItsVatAnAdditionPercentThenDollars",
                 {{AdditionPercent, 15}, {Dollars}},
                 0,
                 0,
                 0,
                 SalesBill,
                 Kind::BriefVatIncluded},
        Sequence{"ABriefReturnWithItsVatAVeryLargeAddition",
                 {{Discount, 15.23}, {Addition, 123456.785}},
                 15.23,
                 123456.78,
                 0,
                 SalesReturnBill,
                 Kind::BriefVatIncluded},
        // 12.345 is, to the even cent, 12.34; 12.5 % of 106.50 is 13.3125.
        Sequence{"VatAddedAndIncludedAPercentOfATie",
                 {{Discount, 12.345}, {AdditionPercent, 12.5}},
                 12.34,
                 13.31,
                 0,
                 SalesBill,
                 Kind::VatAddedAndIncluded},
        // 12.5 % of 10.98 is 1.3725, whatever VAT the addition carries.
        Sequence{"PricesWithTheirVatAPercentThatNoValueSettles",
                 {{FirstPrice, 3.66}, {AdditionPercent, 12.5}},
                 0,
                 1.37,
                 0,
                 SalesBill,
                 Kind::VatIncluded},
        // Opened again, a bill shows the percents that it showed, where the values do not give them back: 10 % of
        // 12.34 is 1.23, which is 9.97 % of it.
        Sequence{"APercentThatItsValueDoesNotGiveBackOpensAgain",
                 {{FirstPrice, 4.115}, {DiscountPercent, 10}, {Reopen}},
                 1.23,
                 0},
        // 10 % of 12.34 is 1.23, which is 9.97 % of it.
        Sequence{"PricesWithTheirVatAnAdditionPercentOpensAgain",
                 {{FirstPrice, 4.115}, {AdditionPercent, 10}, {Reopen}},
                 0,
                 1.23,
                 0,
                 SalesBill,
                 Kind::VatIncluded},
        // 7 % of 7.04 is 0.49, which is 6.96 % of it.
        Sequence{"ABriefBillWithItsVatAPercentOpensAgain",
                 {{FirstPrice, 2.345}, {DiscountPercent, 7}, {Reopen}},
                 0.49,
                 0,
                 0,
                 SalesBill,
                 Kind::BriefVatIncluded},
        // 7 % of 5.18 is 0.36, which is 6.95 % of it.
        Sequence{"VatAddedAndIncludedAnAdditionPercentOpensAgain",
                 {{FirstPrice, 1.725}, {AdditionPercent, 7}, {Reopen}},
                 0,
                 0.36,
                 0,
                 SalesBill,
                 Kind::VatAddedAndIncluded},
        // However large, a percent of an addition is of the lines as they are: 400 % and 1000 % of 106.50.
        Sequence{"PricesWithTheirVatFourTimesTheLinesAsAnAddition",
                 {{AdditionPercent, 400}, {Reopen}},
                 0,
                 426,
                 0,
                 SalesBill,
                 Kind::VatIncluded},
        Sequence{"PricesWithTheirVatTenTimesTheLinesAsAnAddition",
                 {{AdditionPercent, 1000}},
                 0,
                 1065,
                 0,
                 SalesBill,
                 Kind::VatIncluded},
        Sequence{"ABriefReturnWithItsVatTenTimesTheLinesAsAnAddition",
                 {{Discount, 5}, {AdditionPercent, 1000}},
                 5,
                 1065,
                 0,
                 SalesReturnBill,
                 Kind::BriefVatIncluded}),
    [](const testing::TestParamInfo<Sequence>& info) { return info.param.Name; });

// Where the prices include the VAT, a percent is of what the client pays for the lines, and each entry carries its own
// VAT, so that neither moves the lines without it: 10 % of 106.50 is 10.65 and 15 % of it 15.98, in either order, on
// lines of 92.61 without their VAT. A typed percent stands, and so does its value, until the goods change. On every
// other kind of type too, in either order, each percent shows as typed.
TEST_F(BillDiscountAndAddition, ATypedPercentStandsWhateverTheOtherEntryDoesToTheLines)
{
    for (const Kind kind :
         {Kind::VatIncluded, Kind::Plain, Kind::Brief, Kind::BriefVatIncluded, Kind::VatAddedAndIncluded}) {
        const int type = TypeOf(company, {.Of = kind});
        for (const bool additionFirst : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << int(kind) << (additionFirst ? ", the addition first" : ", the discount first"));
            auto bill = company.NewBill(type, client.Id, {{tea, 3, 35.5}});
            if (additionFirst)
                bill->SetBillAddPercent(15);
            bill->SetBillDiscountPercent(10);
            if (!additionFirst)
                bill->SetBillAddPercent(15);
            const std::array<double, 4> shown = Shown(*bill);
            EXPECT_EQ(shown[1], 10);
            EXPECT_EQ(shown[3], 15);
            if (kind == Kind::VatIncluded) {
                EXPECT_EQ(shown, (std::array<double, 4>{10.65, 10, 15.98, 15}));
                EXPECT_AMOUNT(bill->BillDetialsTotal(), 92.61);
            }
            ASSERT_TRUE(bill->SaveData());
            bill = Load(*bill);
            EXPECT_EQ(Shown(*bill), shown) << "opened again";
            if (kind != Kind::VatIncluded)
                continue;

            // Once the goods change, the values stay and the percents follow them.
            company.AddLine(*bill, {oil, 1, 10});
            EXPECT_AMOUNT(bill->BillDiscount(), shown[0]);
            EXPECT_AMOUNT(bill->BillAdd(), shown[2]);
            EXPECT_AMOUNT(bill->Round(bill->BillDiscountPercent() * bill->AdjustmentBase() / 100), shown[0]);
            EXPECT_AMOUNT(bill->Round(bill->BillAddPercent() * bill->AdjustmentBase() / 100), shown[2]);
        }
    }
    EXPECT_THAT(Messages, testing::IsEmpty());
}

// Where the prices include the VAT, a percent is of what the client pays for the lines, which neither entry moves: each
// shows as it was typed, is stored so, opens again so, and comes back when a change is undone. 5 % of 106.50 is 5.325,
// to the even cent 5.32; 12.5 % of 71 is 8.875, 8.88; 400 % of 106.50 is 426.
TEST_F(BillDiscountAndAddition, WherePricesIncludeTheVatAPercentShowsAsTyped)
{
    for (const Kind kind : {Kind::VatIncluded, Kind::BriefVatIncluded}) {
        SCOPED_TRACE(int(kind));
        const int type = TypeOf(company, {.Of = kind});
        auto bill = company.NewBill(type, client.Id, {{tea, 3, 35.5}});
        bill->SetBillDiscountPercent(10);
        bill->SetBillAddPercent(5);
        bill->SetBillDiscount(0);
        EXPECT_EQ(Shown(*bill), (std::array<double, 4>{0, 0, 5.32, 5}));
        ASSERT_TRUE(bill->SaveData());
        auto stored = Load(*bill);
        EXPECT_EQ(Shown(*stored), (std::array<double, 4>{0, 0, 5.32, 5}));
        ASSERT_TRUE(stored->SaveData());
        EXPECT_EQ(Db.RunSelect(Sql("select bill_addper from bill where Bill_ID = {}", bill->bill_id), 0.0L), 5);

        auto other = company.NewBill(type, client.Id, {{tea, 2, 35.5}});
        other->SetBillDiscountPercent(12.5);
        ASSERT_TRUE(other->SaveData());
        stored = Load(*other);
        Line(*stored, 0).SetUnitAmount(7);
        Line(*stored, 0).SetUnitAmount(2);
        EXPECT_AMOUNT(stored->BillDiscount(), 8.88);
        EXPECT_EQ(stored->BillDiscountPercent(), 12.5);

        // The other entry leaves a typed percent as it is.
        auto third = company.NewBill(type, client.Id, {{tea, 3, 35.5}});
        third->SetBillAddPercent(15);
        third->SetBillDiscount(10.65);
        EXPECT_EQ(third->BillAddPercent(), 15);
        third->SetBillAddPercent(400);
        EXPECT_EQ(third->BillAddPercent(), 400);
        EXPECT_AMOUNT(third->BillAdd(), 426);
    }
    EXPECT_THAT(Messages, testing::IsEmpty());
}

// Lines that come to a half cent in another currency: 3 x 8.875 = 26.625 is 23.15 and 3.47 of VAT, an addition of 400
// 347.83 and 52.17, a discount of 3 2.61 and 0.39. The VAT is 55.25, the rate's share of the 423.62 that is paid.
TEST_F(BillDiscountAndAddition, LinesOfAHalfCentGiveTheVatOfWhatIsPaid)
{
    const int currency = company.AddCurrency({.Rate = 4});
    auto bill = company.NewBill(TypeOf(company, {.Of = Kind::VatIncluded}), client.Id, {});
    bill->Setcur_id(currency);
    company.AddLine(*bill, {tea, 3, 8.875});
    bill->SetBillAdd(400);
    bill->SetBillDiscount(3);
    EXPECT_AMOUNT(bill->BillVat(), 55.25);
    EXPECT_AMOUNT(bill->BillTotal(), 423.62);
    ASSERT_TRUE(bill->SaveData());
    EXPECT_AMOUNT(Booked(*bill, bill->bill_type->BType_vat_Acc), -55.25);
}

// 12.5 % of 47.50 is 5.94, which is 12.51 % of it. A change that is undone gives the percent back, and a bill made from
// the stored one, a return or an invoice of an order, takes it with the value: 10 % of 12.34 is 1.23, 9.97 % of it.
TEST_F(BillDiscountAndAddition, TheStoredPercentComesBackWithItsValue)
{
    auto sale = company.NewBill(SalesBill, client.Id, {{oil, 2, 23.75}});
    sale->SetBillDiscountPercent(12.5);
    ASSERT_TRUE(sale->SaveData());
    const auto stored = Load(*sale);
    EXPECT_AMOUNT(stored->BillDiscountPercent(), 12.5);
    for (const auto& [change, undo] : std::initializer_list<std::pair<std::function<void()>, std::function<void()>>>{
             {[&] { Line(*stored, 0).SetUnitAmount(7); }, [&] { Line(*stored, 0).SetUnitAmount(2); }},
             {[&] { Line(*stored, 0).SetPrice(30); }, [&] { Line(*stored, 0).SetPrice(23.75); }},
             {[&] { stored->SetBillDiscount(6); }, [&] { stored->SetBillDiscount(5.94); }}}) {
        change();
        EXPECT_NE(double(stored->BillDiscountPercent()), 12.5);
        undo();
        EXPECT_AMOUNT(stored->BillDiscount(), 5.94);
        EXPECT_AMOUNT(stored->BillDiscountPercent(), 12.5);
    }
    // Nor does an entry that is refused, as it would take the total below nothing, change the percent that stands.
    stored->SetBillDiscountPercent(150);
    stored->SetBillDiscount(100);
    EXPECT_EQ(Messages.size(), 2);
    Line(*stored, 0).SetUnitAmount(7);
    Line(*stored, 0).SetUnitAmount(2);
    EXPECT_AMOUNT(stored->BillDiscount(), 5.94);
    EXPECT_AMOUNT(stored->BillDiscountPercent(), 12.5);
    // What is typed is what stands from then on, and comes back as the stored percent does.
    stored->SetBillDiscountPercent(12.51);
    stored->SetBillDiscount(6);
    stored->SetBillDiscount(5.94);
    EXPECT_AMOUNT(stored->BillDiscountPercent(), 12.51);
    stored->SetBillDiscount(5.95);
    EXPECT_AMOUNT(stored->BillDiscountPercent(), 12.526315789473684);

    const int orders = company.AddBillType({.Set = "BType_Has_Bond = 0, BType_Has_Store = 0"});
    const int invoices = company.AddBillType({.Set = Sql("btype_refbills = {}", IdList{orders}.ToQuotedText())});
    LoginAsAdmin();
    for (const int type : {int(SalesBill), orders}) {
        auto origin = company.NewBill(type, client.Id, {{oil, 1, 12.34}});
        origin->SetBillDiscountPercent(10);
        ASSERT_TRUE(origin->SaveData());
        const auto made =
            type == SalesBill ? company.NewReturn(SalesReturnBill, origin->bill_id) : From(invoices, *origin);
        EXPECT_AMOUNT(made->BillDiscount(), 1.23) << "of type " << type;
        EXPECT_AMOUNT(made->BillDiscountPercent(), 10) << "of type " << type;
    }
}

// The addition carries its own VAT however large it is, and leaves the lines as they are: a percent of them is what it
// was without the addition.
TEST_F(BillDiscountAndAddition, APercentOfTheLinesStandsWhateverTheAddition)
{
    auto bill = company.NewBill(TypeOf(company, {.Of = Kind::VatIncluded}), client.Id, {{tea, 3, 35.5}});
    bill->SetBillAdd(1000);
    bill->SetBillDiscountPercent(10);
    EXPECT_THAT(Messages, testing::IsEmpty());
    EXPECT_AMOUNT(bill->BillDiscount(), 10.65);
    EXPECT_AMOUNT(bill->BillDetialsTotal(), 92.61);
    EXPECT_AMOUNT(bill->BillTotal(), 106.5 - 10.65 + 1000);
}

TEST_F(BillDiscountAndAddition, RefusalsSayWhyInTheUsersLanguage)
{
    auto bill = company.NewSale(client, {{tea, 3, 35.5}});
    bill->SetBillDiscount(-10);
    UseEnglish();
    bill->SetBillAdd(-10);
    bill->bill_detailsList->Delete(&Line(*bill, 0), true);
    bill->SetBillAddPercent(5);
    EXPECT_THAT(Messages, testing::ElementsAre("لا يمكن أن يكون الحسم سالباً", "The addition cannot be negative",
                                               "Addition: A percentage is of the lines' total: enter the lines first"));
    EXPECT_AMOUNT(bill->BillAddPercent(), 0);
}

// The net total does not go below nothing as it is typed: the save would refuse it only later.
TEST_F(BillDiscountAndAddition, ADiscountAboveTheTotalIsRefusedAsItIsTyped)
{
    UseEnglish();
    auto bill = company.NewSale(client, {{tea, 3, 35.5}});
    bill->SetBillDiscount(5);
    bill->SetBillDiscountPercent(150);
    EXPECT_THAT(Messages, testing::ElementsAre("The bill's total cannot be negative"));
    EXPECT_AMOUNT(bill->BillDiscount(), 5);
    EXPECT_AMOUNT(bill->BillDiscountPercent(), double(PercentOf(106.5L, 5)));
    EXPECT_AMOUNT(bill->BillTotal(), 101.5);
    ASSERT_TRUE(bill->SaveData());
    EXPECT_AMOUNT(Booked(*bill, client.Account), 101.5);
}

// The usual transfer has neither account, and a percent that finds no account is not kept either.
TEST_F(BillDiscountAndAddition, ATransferTakesNeither)
{
    const int north = company.AddStore();
    auto transfer = company.NewTransfer(MainStore, north, {{oil, 2, 10}});
    transfer->SetBillDiscount(5);
    transfer->SetBillAdd(-5);
    transfer->SetBillDiscountPercent(10);
    EXPECT_EQ(Messages.size(), 3) << Messages.join(" | ").toStdString();
    EXPECT_EQ(Messages.value(0), session.Text(2880_tag, 3741_tag));
    EXPECT_EQ(Messages.value(1), session.Text(9588_tag));
    EXPECT_EQ(Messages.value(2), session.Text(2880_tag, 3741_tag));
    EXPECT_AMOUNT(transfer->BillDiscount(), 0);
    EXPECT_AMOUNT(transfer->BillDiscountPercent(), 0);
    EXPECT_AMOUNT(transfer->BillAdd(), 0);
    ASSERT_TRUE(transfer->SaveData());
    EXPECT_EQ(transfer->Bill_Bonds_ID, 0);
}

// Other postings on the discount's side are part of it, so that it cannot be brought below them.
TEST_F(BillDiscountAndAddition, NoValueFallsBelowTheOtherPostingsOfItsSide)
{
    auto bill = company.NewSale(client, {{tea, 3, 35.5}});
    bill->OtherAccountsList->Add({.AccId = Expenses, .Madean = 10});
    bill->CalcBill();
    EXPECT_AMOUNT(bill->BillDiscount(), 10);

    bill->SetBillDiscount(4);
    bill->SetBillDiscount(0);
    EXPECT_AMOUNT(bill->BillDiscount(), 10);
    EXPECT_AMOUNT(bill->BillAdd(), 0);
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[0], session.Text(361_tag) + ": " + session.Text(9589_tag) + " 10");

    bill->SetBillDiscount(15);
    bill->SetBillAdd(2);
    const Extended net = 106.5 + bill->BillVat() - 15 + 2;
    EXPECT_AMOUNT(bill->BillTotal(), double(net));
    ASSERT_TRUE(bill->SaveData());
    EXPECT_AMOUNT(Booked(*bill, DiscountAllowed), 5);
    EXPECT_AMOUNT(Booked(*bill, Expenses), 10);
    EXPECT_AMOUNT(Booked(*bill, SalesAdditions), -2);
    EXPECT_AMOUNT(Booked(*bill, client.Account), double(net));
}

// An offer on the total comes and goes inside the discount; when it goes, the other postings of the discount's side
// stay what they are and nobody is told of a refusal that no one typed.
TEST_F(BillDiscountAndAddition, AnOfferOnTheTotalGoesAndLeavesTheOtherPostingsOfItsSide)
{
    auto bill = OfOilBesideAnOfferAndAnExpense();
    EXPECT_AMOUNT(bill->BillDiscount(), 10 + 19.5);
    // What is typed below the offer is taken as the offer's part, but not the other postings' part.
    bill->SetBillDiscount(15);
    EXPECT_AMOUNT(bill->BillDiscount(), 10 + 20.95);

    Line(*bill, 0).SetPrice(55);
    EXPECT_THAT(Messages, testing::IsEmpty());
    EXPECT_AMOUNT(bill->BillDiscount(), 10);
    EXPECT_AMOUNT(bill->BillAdd(), 0);
    EXPECT_AMOUNT(bill->BillTotal(), 45);
    ASSERT_TRUE(bill->SaveData());
    EXPECT_AMOUNT(Booked(*bill, Expenses), 10);
    EXPECT_AMOUNT(Booked(*bill, DiscountAllowed), 0);
    EXPECT_AMOUNT(Booked(*bill, client.Account), 45);

    // A stored bill no longer knows the offer's share: all of its own discount goes, and only that.
    const auto stored = Load(*bill);
    Line(*stored, 0).SetPrice(205);
    stored->SetBillDiscount(25);
    stored->SetDisableGroupOffer(true);
    EXPECT_THAT(Messages, testing::IsEmpty());
    EXPECT_AMOUNT(stored->BillDiscount(), 10);
    EXPECT_AMOUNT(stored->BillAdd(), 0);
    EXPECT_AMOUNT(stored->BillTotal(), 195);
}

// A discount typed beside an offer on the total is the bill's own, which holds the other postings of its side: the
// offer comes beside it, and one below those postings is refused as it is without an offer.
TEST_F(BillDiscountAndAddition, ADiscountTypedBesideAnOfferOnTheTotalIsTheBillsOwn)
{
    auto bill = OfOilBesideAnOfferAndAnExpense();
    EXPECT_AMOUNT(bill->OwnDiscount(), 10);
    EXPECT_AMOUNT(bill->OfferOnTheTotal(), 19.5);

    bill->SetOwnDiscount(4);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], session.Text(361_tag) + ": " + session.Text(9589_tag) + " 10");
    EXPECT_AMOUNT(bill->BillDiscount(), 10 + 19.5);
    // 15 and 10 % of 190.
    bill->SetOwnDiscount(15);
    EXPECT_AMOUNT(bill->OwnDiscount(), 15);
    EXPECT_AMOUNT(bill->BillDiscount(), 15 + 19);
    ASSERT_TRUE(bill->SaveData());
    EXPECT_AMOUNT(Booked(*bill, Expenses), 10);
    EXPECT_AMOUNT(Booked(*bill, DiscountAllowed), 5 + 19);
    EXPECT_AMOUNT(Booked(*bill, client.Account), 205 - 34);
}

// The offer on the total that a bill got beside a typed percent stands when the bill is opened again: the percent shows
// as typed, an unchanged save moves nothing, and a percent typed again comes beside the offer.
TEST_F(BillDiscountAndAddition, AnOfferOnTheTotalStandsBesideATypedPercentOpenedAgain)
{
    company.AddOfferOnTheTotal(2, 3000, 9999.99);
    session.Options->TherePosTotalDiscount = true;
    const int type = company.AddBillType({.Set = "BType_AppliePOsDiscount = 'Y', btype_usevat = 0, btype_usettc = 0"});
    auto bill = company.NewBill(type, client.Id, {{tea, 3, 35.5}});
    bill->SetBillDiscountPercent(10);
    bill->SetBillAdd(5000);
    // 106.50 - 10.65 + 5,000 = 5,095.85, and 2 % of it 101.92 off.
    EXPECT_AMOUNT(bill->BillDiscount(), 10.65 + 101.92);
    EXPECT_EQ(bill->BillDiscountPercent(), 10);
    EXPECT_AMOUNT(bill->BillTotal(), 4993.93);
    ASSERT_TRUE(bill->SaveData());

    const auto stored = Load(*bill);
    EXPECT_EQ(stored->BillDiscountPercent(), 10);
    EXPECT_AMOUNT(stored->BillDiscount(), 112.57);
    EXPECT_AMOUNT(stored->BillTotal(), 4993.93);
    const QStringList before = Snapshot();
    ASSERT_TRUE(stored->SaveData());
    EXPECT_EQ(ChangesSince(before), "");

    const auto again = Load(*bill);
    again->SetBillDiscountPercent(20);
    EXPECT_THAT(Messages, testing::IsEmpty());
    EXPECT_AMOUNT(again->BillDiscount(), 21.3 + 101.92);
    EXPECT_EQ(again->BillDiscountPercent(), 20);
    ASSERT_TRUE(again->SaveData());
    EXPECT_EQ(Load(*bill)->BillDiscountPercent(), 20);
}

// A stored bill whose whole discount the offer on its total gave keeps it as the offer's when it is opened again: it
// shows no discount of its own, an unchanged save moves nothing, and one whose lines change keeps no percent of them.
// A discount of its own that the offer does not account for stays its own.
TEST_F(BillDiscountAndAddition, AnOfferOnTheTotalAloneStaysTheOffersOpenedAgain)
{
    company.AddOfferOnTheTotal(2, 3000, 9999.99);
    session.Options->TherePosTotalDiscount = true;
    const int type = company.AddBillType({.Set = "BType_AppliePOsDiscount = 'Y', btype_usevat = 0, btype_usettc = 0"});
    struct Case
    {
        const char* Name;
        double Addition;
        Extended Discount, Percent;
    };
    // 106.50 + 5,000 = 5,106.50 and 2 % of it 102.13. Without the addition there is no offer, and 102.13 typed is the
    // bill's own, 95.8967 % of its lines.
    for (const Case& which : {Case{"offer alone", 5000, 102.13, 0}, Case{"own alone", 0, 102.13, 95.896713615}}) {
        SCOPED_TRACE(which.Name);
        auto bill = company.NewBill(type, client.Id, {{tea, 3, 35.5}});
        if (which.Addition == 0)
            bill->SetBillDiscount(102.13);
        bill->SetBillAdd(which.Addition);
        EXPECT_AMOUNT(bill->BillDiscount(), double(which.Discount));
        ASSERT_TRUE(bill->SaveData());

        const auto stored = Load(*bill);
        EXPECT_AMOUNT(stored->BillDiscount(), double(which.Discount));
        EXPECT_NEAR(double(stored->BillDiscountPercent()), double(which.Percent), 1e-6);
        const QStringList before = Snapshot();
        ASSERT_TRUE(stored->SaveData());
        EXPECT_EQ(ChangesSince(before), "");

        const auto again = Load(*bill);
        Line(*again, 0).SetUnitAmount(4);
        EXPECT_AMOUNT(again->BillDiscount(), double(which.Discount));
        ASSERT_TRUE(again->SaveData());
        const auto edited = Load(*bill);
        EXPECT_EQ(edited->BillDiscountPercent() == 0, which.Percent == 0);
        const QStringList unchanged = Snapshot();
        ASSERT_TRUE(edited->SaveData());
        EXPECT_EQ(ChangesSince(unchanged), "");
    }
}

// Postings that landed on the other side before negative entries were refused stay as they were booked: the bill loads
// with the figures that its voucher carries, saves again unchanged, and neither figure is taken below them.
TEST_F(BillDiscountAndAddition, ABillBookedWithItsFiguresOnTheOtherSidesStaysAsBooked)
{
    auto bill = company.NewSale(client, {{tea, 3, 35.5}});
    bill->OtherAccountsList->Add({.AccId = DiscountAllowed, .Daen = 10});
    bill->OtherAccountsList->Add({.AccId = SalesAdditions, .Madean = 10});
    bill->CalcBill();
    ASSERT_TRUE(bill->SaveData());
    const QStringList before = Snapshot();
    ASSERT_TRUE(Load(*bill)->SaveData());
    EXPECT_EQ(ChangesSince(before), "");

    const auto stored = Load(*bill);
    EXPECT_AMOUNT(stored->BillDiscount(), 10);
    EXPECT_AMOUNT(stored->BillAdd(), 10);
    stored->SetBillDiscount(0);
    stored->SetBillAdd(4);
    EXPECT_EQ(Messages.size(), 2) << Messages.join(" | ").toStdString();
    stored->SetBillDiscount(12);
    stored->SetBillAdd(13);
    ASSERT_TRUE(stored->SaveData());
    // Each own posting makes up what the other side's posting does not carry.
    EXPECT_AMOUNT(Booked(*stored, DiscountAllowed), -10 + (12 - 10));
    EXPECT_AMOUNT(Booked(*stored, SalesAdditions), 10 - (13 - 10));
    EXPECT_AMOUNT(Booked(*stored, client.Account), double(stored->BillDetialsTotal() + stored->BillVat() - 12 + 13));
}

namespace {

// A bill of three lines of goods whose prices include the VAT, with its bill-level entries, and what it books: the
// lines without their VAT, the VAT, and the addition as its account holds it, each toward the goods' side; the party
// pays the total.
struct VatCase
{
    const char* Name;
    Kind Of;
    int Type;
    Extended Price, VatPercent, DiscountPercent, Addition;
    Extended Lines, Vat, AdditionBooked, Total;
};

void PrintTo(const VatCase& which, std::ostream* out)
{
    *out << which.Name;
}

class BillVatOfTheAddition : public BillDiscountAndAddition, public testing::WithParamInterface<VatCase>
{
};

}  // namespace

// Whatever the addition, each part carries the VAT of its own price at its rate, to the cent, and the accounts of the
// goods, the discount and the addition hold them without it.
TEST_P(BillVatOfTheAddition, IsTheRatesShareOfWhatIsPaid)
{
    const VatCase& which = GetParam();
    const int type = TypeOf(company, {.Type = which.Type, .Of = which.Of});
    const TestMaterial goods = company.AddMaterial({.Name = "Goods", .VatPercent = double(which.VatPercent)});
    LoginAsAdmin();
    const TestClient& party = which.Type == PurchaseBill ? supplier : client;
    auto bill = company.NewBill(type, party.Id, {{goods, 3, double(which.Price)}});
    if (which.DiscountPercent != 0)
        bill->SetBillDiscountPercent(which.DiscountPercent);
    bill->SetBillAdd(which.Addition);
    EXPECT_THAT(Messages, testing::IsEmpty());
    EXPECT_AMOUNT(bill->BillDetialsTotal(), double(which.Lines));
    EXPECT_AMOUNT(bill->BillVat(), double(which.Vat));
    EXPECT_AMOUNT(bill->BillTotal(), double(which.Total));
    EXPECT_AMOUNT(bill->BillTotalB4Vat(), double(which.Total - which.Vat));
    ASSERT_TRUE(bill->SaveData());

    const int toward = which.Type == SalesBill ? 1 : -1;
    const auto expectBooked = [&](const TBC_bill& saved) {
        EXPECT_AMOUNT(Booked(saved, party.Account), double(toward * which.Total));
        EXPECT_AMOUNT(Booked(saved, saved.PackageAcc()), double(-toward * which.Lines));
        EXPECT_AMOUNT(Booked(saved, saved.bill_type->BType_vat_Acc), double(-toward * which.Vat));
        EXPECT_AMOUNT(Booked(saved, saved.Bill_AddAcc_Acc()), double(-toward * which.AdditionBooked));
        EXPECT_AMOUNT(Booked(saved, saved.Bill_DisAcc_Acc()),
                      double(toward * (saved.BillDiscount() - saved.DiscountVat())));
    };
    expectBooked(*bill);
    // The lines' values, from which the reports of sales, costs and stock read the goods, each to the cent as they
    // show it, hold what the books do.
    const auto linesValue = [](const TBC_bill& saved) {
        double value = 0;
        for (const auto& line : *saved.bill_detailsList)
            value += std::round(double(line->costprice() * line->UnitTotalAmount()) * 100) / 100;
        return value;
    };
    EXPECT_NEAR(linesValue(*bill), double(which.Total - which.Vat), 1e-6);
    const auto stored = Load(*bill);
    EXPECT_NEAR(linesValue(*stored), double(which.Total - which.Vat), 1e-6);
    EXPECT_AMOUNT(stored->BillAdd(), double(which.Addition));
    EXPECT_AMOUNT(stored->BillVat(), double(which.Vat));
    EXPECT_AMOUNT(stored->BillTotal(), double(which.Total));
    EXPECT_AMOUNT(stored->AdditionVat(), double(bill->AdditionVat()));
    // Opened again and saved, unchanged or with a note, it books the same.
    for (const char* note : {"", "Delivered"}) {
        SCOPED_TRACE(testing::Message() << "saved again with the note '" << note << "'");
        const auto again = Load(*bill);
        again->SetNotes(note);
        ASSERT_TRUE(again->SaveData());
        expectBooked(*Load(*bill));
        EXPECT_NEAR(linesValue(*Load(*bill)), double(which.Total - which.Vat), 1e-6);
    }
}

// 3 x 35.50 = 106.50 with its VAT: 92.61 without it and 13.89 of VAT at 15 %. The addition carries the VAT of its own
// price at the rate of the lines, whatever its size, and leaves the lines as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, BillVatOfTheAddition,
    testing::Values(
        // 100 is 86.96 and 13.04 of VAT: 13.89 + 13.04 = 26.93.
        VatCase{"AnAdditionThatTheLinesCarry", Kind::VatIncluded, SalesBill, 35.5, 15, 0, 100, 92.61, 26.93, 86.96,
                206.5},
        // 720 is 626.09 and 93.91: 13.89 + 93.91 = 107.80.
        VatCase{"AnAdditionOf720", Kind::VatIncluded, SalesBill, 35.5, 15, 0, 720, 92.61, 107.8, 626.09, 826.5},
        // 10 % of 106.50 is 10.65, which is 9.26 and 1.39 of VAT; 5000 is 4347.83 and 652.17. The VAT is
        // 13.89 - 1.39 + 652.17 = 664.67, and 106.50 - 10.65 + 5000 = 5095.85 is paid.
        VatCase{"ADiscountPercentThenAnAdditionOf5000", Kind::VatIncluded, SalesBill, 35.5, 15, 10, 5000, 92.61, 664.67,
                4347.83, 5095.85},
        // Lines of nothing share the addition by their quantities, at their rate: 100 * 15 / 115 = 13.04.
        VatCase{"LinesOfNothingAndAnAdditionOf100", Kind::VatIncluded, SalesBill, 0, 15, 0, 100, 0, 13.04, 86.96, 100},
        // At 5 %: 106.50 is 101.43 and 5.07, 3000 is 2857.14 and 142.86.
        VatCase{"AtFivePercent", Kind::VatIncluded, SalesBill, 35.5, 5, 0, 3000, 101.43, 147.93, 2857.14, 3106.5},
        VatCase{"ABriefBill", Kind::BriefVatIncluded, SalesBill, 35.5, 15, 0, 720, 92.61, 107.8, 626.09, 826.5},
        // Where the type also shows the VAT apart, its prices include it all the same: each part carries the VAT of
        // its own price, 13.89 of the lines and 93.91 of the addition.
        VatCase{"VatAddedAndIncluded", Kind::VatAddedAndIncluded, SalesBill, 35.5, 15, 0, 720, 92.61, 107.8, 626.09,
                826.5},
        VatCase{"VatAddedAndIncludedADiscountPercentThenAnAdditionOf5000", Kind::VatAddedAndIncluded, SalesBill, 35.5,
                15, 10, 5000, 92.61, 664.67, 4347.83, 5095.85},
        VatCase{"ASalesReturn", Kind::VatIncluded, SalesReturnBill, 35.5, 15, 0, 720, 92.61, 107.8, 626.09, 826.5},
        VatCase{"APurchase", Kind::VatIncluded, PurchaseBill, 35.5, 15, 0, 720, 92.61, 107.8, 626.09, 826.5}),
    [](const testing::TestParamInfo<VatCase>& info) { return info.param.Name; });

namespace {

// Tea 3 x 35.50 at 15 % and oil 2 x 10 without VAT, the tea at its own discount or addition, and the bill's percents:
// what they give, and that each line's share of them carries the VAT of its rate.
struct OwnCase
{
    const char* Name;
    const char* TypeFlags;
    Extended TeaDiscountPercent, TeaAddPercent, DiscountPercent, AddPercent;
    Extended Discount, Addition;
};

void PrintTo(const OwnCase& which, std::ostream* out)
{
    *out << which.Name;
}

class BillPercentsBesideTheLinesOwn : public BillDiscountAndAddition, public testing::WithParamInterface<OwnCase>
{
};

}  // namespace

// A sale's percents are of its lines at their prices, or where the prices include the VAT of the lines after their own
// discounts and additions; the values are shared over the lines after those, and each share carries the VAT of its
// line's rate. Returned a line at a time, the sale gives back its discount, its addition and its VAT, the first return
// just what the tea carried of them.
TEST_P(BillPercentsBesideTheLinesOwn, AreOfWhatTheirSharesAreTakenFrom)
{
    const OwnCase& which = GetParam();
    const int type = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(which.TypeFlags)});
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(which.TypeFlags)});
    LoginAsAdmin();
    auto sale = company.NewBill(type, client.Id, {{tea, 3, 35.5}, {oil, 2, 10}});
    if (which.TeaDiscountPercent != 0)
        Line(*sale, 0).Setbd_dicountper(which.TeaDiscountPercent);
    if (which.TeaAddPercent != 0)
        Line(*sale, 0).SetMatAddPer(which.TeaAddPercent);
    if (which.DiscountPercent != 0)
        sale->SetBillDiscountPercent(which.DiscountPercent);
    if (which.AddPercent != 0)
        sale->SetBillAddPercent(which.AddPercent);
    EXPECT_THAT(Messages, testing::IsEmpty());
    EXPECT_AMOUNT(sale->BillDiscount(), double(which.Discount));
    EXPECT_AMOUNT(sale->BillAdd(), double(which.Addition));
    ASSERT_TRUE(sale->SaveData());
    const auto booked = [&](const TBC_bill& bill) {
        std::vector<std::array<Extended, 3>> lines;
        for (const Row& row : Db.Query(Sql(R"(select bd_booknet, bd_bookvat, bd_vatper from bill_detail
                                              where Bill_ID = {} order by Bill_Detail_ID)",
                                           bill.bill_id)))
            lines.push_back({row[0].AsFloat(), row[1].AsFloat(), row[2].AsFloat()});
        return lines;
    };
    const std::vector<std::array<Extended, 3>> sold = booked(*sale);
    ASSERT_EQ(sold.size(), 2U);
    const bool withVat = sale->bill_type->btype_usevat && !sale->bill_type->btype_usettc;
    if (withVat) {
        for (const auto& [net, vat, rate] : sold)
            EXPECT_NEAR(double(vat), double(net * rate / 100), 0.006) << "at " << double(rate) << " %";
    }
    const auto stored = Load(*sale);
    EXPECT_AMOUNT(stored->BillDiscountPercent(), double(which.DiscountPercent));
    EXPECT_AMOUNT(stored->BillAddPercent(), double(which.AddPercent));

    // The tea alone, then the oil.
    Extended discount = 0, addition = 0, vat = 0;
    for (const int keep : {0, 1}) {
        SCOPED_TRACE(keep == 0 ? "the tea returned" : "the oil returned");
        auto back = company.NewReturn(backType, sale->bill_id);
        ASSERT_EQ(back->bill_detailsList->Count(), 2 - keep);
        if (keep == 0)
            back->bill_detailsList->Delete(&Line(*back, 1), true);
        ASSERT_TRUE(back->SaveData());
        if (keep == 0 && withVat) {
            // What the tea booked of the sale's discount and addition, with their VAT at its rate.
            const Extended lines = sold[0][0] + sold[1][0];
            const Extended teaShare = lines == 0 ? 0 : sold[0][0] / lines;
            EXPECT_NEAR(double(back->BillDiscount()), double(which.Discount * teaShare), 0.011);
            EXPECT_NEAR(double(back->BillAdd()), double(which.Addition * teaShare), 0.011);
            EXPECT_NEAR(double(back->BillVat()), double(sold[0][1]), 0.011);
        }
        discount += back->BillDiscount();
        addition += back->BillAdd();
        vat += back->BillVat();
    }
    EXPECT_AMOUNT(discount, double(sale->BillDiscount()));
    EXPECT_AMOUNT(addition, double(sale->BillAdd()));
    EXPECT_AMOUNT(vat, double(sale->BillVat()));
}

// The tea comes to 106.50 and the oil to 20; 10 % off the tea leaves it at 95.85, 10 % on it at 117.15.
INSTANTIATE_TEST_SUITE_P(Cases, BillPercentsBesideTheLinesOwn,
                         testing::Values(
                             // 20 % of 126.50 is 25.30, of which the tea takes 95.85 / 115.85: 20.93.
                             OwnCase{"VatOnTopTheTeaAtItsOwnDiscount", "btype_usevat = 1", 10, 0, 20, 0, 25.3, 0},
                             // 12.5 % of 126.50 is 15.81, of which the tea takes 117.15 / 137.15: 13.50.
                             OwnCase{"VatOnTopTheTeaAtItsOwnAddition", "btype_usevat = 1", 0, 10, 0, 12.5, 0, 15.81},
                             // 1,162.5 % of 126.50 is 1,470.56, of which the tea takes 1,216.68.
                             OwnCase{"VatOnTopALargeAdditionBesideADiscount", "btype_usevat = 1", 10, 0, 20, 1162.5,
                                     25.3, 1470.56},
                             // Where the prices include the VAT, of what the client pays for the lines: 115.85 too.
                             OwnCase{"PricesWithTheVat", "btype_usettc = 1", 10, 0, 20, 0, 23.17, 0},
                             // Without VAT, 20 % of the lines at their prices too.
                             OwnCase{"WithoutVat", "btype_usevat = 0", 10, 0, 20, 0, 25.3, 0}),
                         [](const testing::TestParamInfo<OwnCase>& info) { return info.param.Name; });

// A sale adding the VAT on top stored with a percent of its lines at their prices shows it opened again, and saved
// again unchanged moves nothing; its lines changed, it shows what its value is of them.
TEST_F(BillDiscountAndAddition, APercentOfTheLinesAtTheirPricesStandsOpenedAgain)
{
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1"});
    LoginAsAdmin();
    auto sale = company.NewBill(type, client.Id, {{tea, 3, 35.5}, {oil, 2, 10}});
    Line(*sale, 0).Setbd_dicountper(10);
    sale->SetBillDiscountPercent(20);
    ASSERT_TRUE(sale->SaveData());
    const QStringList before = Snapshot();
    const auto stored = Load(*sale);
    // 20 % of 126.50.
    EXPECT_AMOUNT(stored->BillDiscount(), 25.3);
    EXPECT_AMOUNT(stored->BillDiscountPercent(), 20);
    ASSERT_TRUE(stored->SaveData());
    EXPECT_EQ(ChangesSince(before), "");
    // Changed, it keeps its value, which is then 25.30 of 136.50.
    const auto changed = Load(*sale);
    Line(*changed, 1).SetUnitAmount(3);
    EXPECT_AMOUNT(changed->BillDiscount(), 25.3);
    EXPECT_NEAR(double(changed->BillDiscountPercent()), 25.3 * 100 / 136.5, 1e-6);
}

// A return of two sales adding the VAT on top, each with its own lines' discount and its own addition, books of each
// what its lines carry back of it: 61.16 where they carried 60.67, when the value was the sales' percents of the lines
// before their own discounts.
TEST_F(BillDiscountAndAddition, AReturnOfSeveralSalesBooksWhatItsLinesCarryBack)
{
    const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1"});
    const int backType = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1"});
    LoginAsAdmin();
    IntArray origins;
    for (const Extended percent : {12.5, 40.0}) {
        auto sale = company.NewBill(type, client.Id, {{tea, 3, 35.5}, {oil, 2, 10}});
        Line(*sale, 0).Setbd_dicountper(10);
        sale->SetBillAddPercent(percent);
        ASSERT_TRUE(sale->SaveData());
        origins << sale->bill_id;
    }
    const auto back = company.NewBill(backType, 0);
    IntArray kept;
    back->LoadRef(origins, kept);
    ASSERT_EQ(back->bill_detailsList->Count(), 4);
    for (TDc_bill_detail* line : back->bill_detailsList->Items())
        if (line->UnitAmount() == 2)
            line->SetUnitAmount(1);
    ASSERT_TRUE(back->SaveData());
    const Extended carried =
        Db.RunSelect(Sql("select sum(bd_backadd) from bill_detail where Bill_ID = {}", back->bill_id), 0.0L);
    // Each sale's part rounds apart from the whole, by at most a cent of each.
    EXPECT_NEAR(double(back->BillAdd()), double(carried), 0.021);
}

// The discount in all is met by the bill's own part beside the offer that the total after it falls in, whichever band
// that is: 5 % off totals from 3,000 to 3,100 and 2 % above, on 106.50 and 3,000 added. A figure that only an own part
// beyond the bands meets is taken as it is typed; one that no own part meets is refused, and the bill keeps what it
// had.
TEST_F(BillDiscountAndAddition, ADiscountInAllIsMetInWhicheverBandOfTheOfferItTakesTheTotal)
{
    company.AddOfferOnTheTotal(5, 3000, 3100);
    company.AddOfferOnTheTotal(2, 3100.01, 9999.99);
    session.Options->TherePosTotalDiscount = true;
    const int type = company.AddBillType({.Set = "BType_AppliePOsDiscount = 'Y', btype_usevat = 0, btype_usettc = 0"});
    struct Case
    {
        double Wanted, Own, Offer;
    };
    // 2 % of 3,106.50 is 62.13; 6.49 own and 2 % of 3,100.01; 6.50 own and 5 % of 3,100; 120 own below the bands.
    for (const Case& which :
         {Case{62.13, 0, 62.13}, Case{68.49, 6.49, 62}, Case{161.5, 6.5, 155}, Case{120, 120, 0}, Case{300, 300, 0}}) {
        SCOPED_TRACE(which.Wanted);
        auto bill = company.NewBill(type, client.Id, {{tea, 3, 35.5}});
        bill->SetBillAdd(3000);
        bill->SetDiscountInAll(which.Wanted);
        EXPECT_THAT(Messages, testing::IsEmpty());
        EXPECT_AMOUNT(bill->BillDiscount(), which.Wanted);
        EXPECT_AMOUNT(bill->OwnDiscount(), which.Own);
        EXPECT_AMOUNT(bill->OfferOnTheTotal(), which.Offer);
        EXPECT_AMOUNT(bill->BillTotal(), 3106.5 - which.Wanted);
        Messages.clear();
    }
    // 6.49 own gives 68.49 in all and 6.50 gives 161.50; below the bands the own part is more than 106.50.
    auto bill = company.NewBill(type, client.Id, {{tea, 3, 35.5}});
    bill->SetBillAdd(3000);
    bill->SetBillDiscountPercent(5);
    const Extended discount = bill->BillDiscount(), percent = bill->BillDiscountPercent(), total = bill->BillTotal();
    bill->SetDiscountInAll(100);
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(bill->BillDiscount(), discount);
    EXPECT_EQ(bill->BillDiscountPercent(), percent);
    EXPECT_EQ(bill->BillTotal(), total);
}
