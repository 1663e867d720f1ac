// The totals run, and the bill's own discount and addition.
#include "core/QorvanGlobalProcs.h"
#include "core/sql/Flags.h"
#include "documents/header/BillParts.h"
#include "session/AccountException.h"

#include <QScopeGuard>
#include <algorithm>
#include <map>
#include <numeric>
#include <set>

// The discount and the addition follow the same rules; this names the members of one of them.
struct TBC_bill::Adjustment
{
    Extended BillHeaderValues::*Value;
    Extended BillHeaderValues::*Percent;
    bool BillHeaderValues::*SetAsPercent;
    bool BillHeaderValues::*Held;
    int ValueEvent;
    int PercentEvent;
    bool IsDiscount;

    static const Adjustment Discount, Addition;
};

const TBC_bill::Adjustment TBC_bill::Adjustment::Discount{&BillHeaderValues::FBillDiscount,
                                                          &BillHeaderValues::FBillDiscountPercent,
                                                          &BillHeaderValues::FUseBriefAccDiscountPercent,
                                                          &BillHeaderValues::FDiscountPercentHeld,
                                                          BillEvent::Discount,
                                                          BillEvent::DiscountPercent,
                                                          true};
const TBC_bill::Adjustment TBC_bill::Adjustment::Addition{&BillHeaderValues::FBillAdd,
                                                          &BillHeaderValues::FBillAddPercent,
                                                          &BillHeaderValues::FUseBriefAccAddPercent,
                                                          &BillHeaderValues::FAddPercentHeld,
                                                          BillEvent::Add,
                                                          BillEvent::AddPercent,
                                                          false};

struct TBC_bill::AdjustmentSide
{
    TDC_OtherAccounts* Own = nullptr;  // the plain posting on the value's own account
    Extended Others = 0;               // what the other postings on the value's side carry
};

namespace {

constexpr std::pair<Extended BillHeaderValues::*, int> AnnouncedTotals[] = {
    {&BillHeaderValues::FBillDetialsDiscount, BillEvent::LinesDiscount},
    {&BillHeaderValues::FBillDetialsAdd, BillEvent::LinesAdd},
    {&BillHeaderValues::FBillDetialsTotalAmt, BillEvent::TotalQuantity},
    {&BillHeaderValues::FBillDetialsTotal, BillEvent::LinesTotal},
    {&BillHeaderValues::FBillVat, BillEvent::Vat},
    {&BillHeaderValues::FBillInsuranceVal, BillEvent::Insurance},
    {&BillHeaderValues::FBillTotal, BillEvent::Total},
    {&BillHeaderValues::FBillTotal, BillEvent::Remaining},
    {&BillHeaderValues::FBillTotalB4Vat, BillEvent::TotalBeforeVat},
    {&BillHeaderValues::FClientPoints, BillEvent::ClientPoints},
    {&BillHeaderValues::FClientPointsVal, BillEvent::ClientPointsValue},
};

}  // namespace

void TBC_bill::CalcBill()
{
    if (IsCalcDisabled())
        return;
    const BillHeaderValues before = *this;
    {
        DisAbleCalcBill();
        const auto resume = qScopeGuard([this] { EnableCalcBill(); });
        SettleLinesAndPostings();
        // On loading, the values arrive from the postings before the total that they are a percentage of.
        const bool linesChanged = FBillDetialsTotal != before.FBillDetialsTotal;
        for (const Adjustment* which : {&Adjustment::Discount, &Adjustment::Addition})
            if ((linesChanged || this->*which->Value != before.*which->Value) && !(this->*which->SetAsPercent))
                DerivePercent(*which);
        CalcGrandTotal();
    }
    // The screen hears only of final figures.
    for (const auto& [total, event] : AnnouncedTotals)
        if (this->*total != before.*total)
            FireBillEvent(event);
    CheckPosDiscounttotal();
    bill_detailsList->CheckNewLines();
}

// Each part carries the VAT of its own price, so the lines without it depend on neither the discount nor the addition,
// and one run settles them.
void TBC_bill::SettleLinesAndPostings()
{
    if (const std::optional<Extended> net = CalcLinesAndPostings())
        FBillDetialsTotal = *net;
}

// Answers the lines' total without the VAT that their prices include; nothing where they include none, since the
// lines' total is then set before the VAT.
std::optional<Extended> TBC_bill::CalcLinesAndPostings()
{
    const Extended linesTotal = SumLines();
    TakeLinesAdjustmentsRoundingOfOrigins();
    FRoundingAtRests.clear();
    // A stored return follows its sales from the first change of its lines; where it has VAT, at once, since its
    // sales' discount and addition carry back their VAT at their rates beside what the returns before took.
    if (FStoredLines &&
        (FStoredLines->Bases != BasesByOrigin() || (FollowsSalesAtOnce() && !FStoredLines->UntilChanged)))
        FollowSalesOfStoredReturn(*std::exchange(FStoredLines, std::nullopt));
    // A bill that is not brief keeps its values when its lines change, as its postings and the bill opened again do: a
    // percentage that was typed while the totals were held back follows the value from then on.
    if (std::exchange(FLinesSum, linesTotal) != linesTotal && !bill_type->BType_briefbill) {
        if (!FAdjustmentsFollowOrigins)
            FUseBriefAccDiscountPercent = FUseBriefAccAddPercent = FDiscountPercentHeld = FAddPercentHeld = false;
        // A stored return keeps so the value that does not follow its sales.
        else if (FStoredReturn) {
            if (!FStoredReturn->Follows.first)
                FUseBriefAccDiscountPercent = FDiscountPercentHeld = false;
            if (!FStoredReturn->Follows.second)
                FUseBriefAccAddPercent = FAddPercentHeld = false;
        }
    }
    // A return of taxed bills posts its share of their tax first: the addition that follows its sales stands beside it.
    if (!FOriginTaxes.empty())
        CalcTableTaxes(linesTotal);
    // What the lines are charged at: a return's, what its sales charged for them.
    Extended charged = WithRoundingOfOrigins(linesTotal);
    if (!bill_type->btype_usettc) {
        FDiscountVat = FAdditionVat = 0;
        FDiscountVatByRate.clear();
        FAdditionVatByRate.clear();
        FAdjustmentVatOfOrigins.clear();
        // What such a return's lines carry back of the goods of a sale whose prices included the VAT is none of what
        // the sale's percents were of: they stand of its lines as their units come to them.
        const Extended base = RoundExt(charged - FNetRoundingOnTop);
        SetLinesTotal(charged, base);
        // A return of sales adding the VAT on top takes its percents of what the lines were sold for, as their shares
        // were given.
        if (bill_type->btype_usevat)
            SetLinesGross(Round(Round(base) - FLinesDiscount + FLinesAdd));
    } else {
        // Its percents are of its lines at the sales' prices, as the sales shared their values by them: not of what
        // their rounding charges the lines, a cent of which would move a large addition by its percent of a cent.
        SetLinesGross(Round(Round(linesTotal) - FLinesDiscount + FLinesAdd));
        // Its lines that take back the rests of their sale's lines give back what those booked: their rounding of the
        // sale's prices takes the cent that the return's parts at the cent leave beside that.
        if (const std::optional<std::pair<QString, Extended>> rounding = RoundingAtRestsOfWholeLines(charged)) {
            FRoundingAtRests.insert(*rounding);
            charged = WithRoundingOfOrigins(linesTotal);
        }
    }
    CalcTableTaxes(linesTotal);
    OtherAccountsList->CalcOtherAccounts();
    if (bill_type->btype_usettc)
        return CalcIncludedVat(linesTotal, charged);

    // The VAT is of the lines after their shares of the discount and the addition.
    ShareReturnOverOrigins();
    CostTaxedReturnAsItsOwn();
    const bool hasTableData = AddTbInfo.Addtb_id != 0 || AddTbInfo.havetax;
    const Extended linesVat = DistributeCostAndVat(linesTotal) + (hasTableData ? AddTbInfo.bill_taxvatval : 0);
    FBillVat = Round(VatWithRoundingOfOrigins(linesVat));
    SumInsurance();
    return std::nullopt;
}

namespace {

// A value shared over the rates as the lines come to them, at the cent, the last rate taking what the rounding leaves.
std::map<Extended, Extended> ShareOverRates(const TBC_bill& bill, Extended value,
                                            const std::map<Extended, Extended>& weights, Extended whole)
{
    std::map<Extended, Extended> parts;
    if (value == 0 || whole == 0)
        return parts;
    Extended left = value;
    for (auto rate = weights.begin(); rate != weights.end(); ++rate) {
        const Extended part = std::next(rate) == weights.end() ? left : bill.Round(value * rate->second / whole);
        left = bill.RoundExt(left - part);
        parts[rate->first] = part;
    }
    return parts;
}

Extended ValueAt(const std::map<Extended, Extended>& values, Extended key)
{
    const auto found = values.find(key);
    return found == values.end() ? Extended(0) : found->second;
}

Extended SumOf(const std::vector<RateVat>& parts)
{
    Extended sum = 0;
    for (const RateVat& part : parts)
        sum += part.Vat;
    return sum;
}

}  // namespace

// Where the prices include the VAT, each part of the bill carries the VAT of its own price at its own rate: each line
// its own, the bill's discount and addition theirs at the rates of the lines that they are shared over, as the lines
// come to those rates. The goods are then booked at what they sold for, whatever the discount or the addition. A
// line's own discount and addition carry theirs at the line's rate, as one sum for each at the cent, so that the
// lines' total is what they come to before those without any VAT, and the three still give what the lines are sold for.
Extended TBC_bill::CalcIncludedVat(Extended linesTotal, Extended charged)
{
    SplitAdjustmentVat();
    const Extended ofLines = DistributeCostAndVat(linesTotal);
    const bool hasTableData = AddTbInfo.Addtb_id != 0 || AddTbInfo.havetax;
    Extended ofOrigins = 0;
    for (const auto& [origin, rounding] : FRoundingOfOrigins)
        ofOrigins += rounding.Vat;
    const Extended linesVat = Round(ofLines + ofOrigins + (hasTableData ? AddTbInfo.bill_taxvatval : 0));
    FBillVat = Round(linesVat + FAdditionVat - FDiscountVat);
    SumInsurance();
    const Extended discountVat = Round(FLinesDiscountVat), additionVat = Round(FLinesAddVat);
    FBillDetialsDiscount = RoundExt(LinesDiscountAsPriced() - discountVat);
    FBillDetialsAdd = RoundExt(LinesAddAsPriced() - additionVat);
    return Round(Round(charged) - linesVat + (hasTableData ? FTableVatBesideGoods : 0) - discountVat + additionVat);
}

// The prices of the lines here at each rate that are of that origin.
std::map<Extended, Extended> TBC_bill::PricesOfOrigin(const OriginRates& origin) const
{
    std::map<Extended, Extended> mine;
    const bool beside = OnlyOriginBesideLinesOfNoSale() == &origin;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 &&
            IsOfOrigin(origin, *line, beside))
            mine[TypeHasVat() ? line->bd_vatper() : 0] += PartPriceOf(*line);
    return mine;
}

// Lines that name no sale beside the lines of a return's only origin, which name it, are not of that origin: they take
// their own part of the return's figures, as beside several origins.
const TBC_bill::OriginRates* TBC_bill::OnlyOriginBesideLinesOfNoSale() const
{
    if (!FOriginParts.empty() || !FGoneOrigins.empty())
        return nullptr;
    const std::vector<OriginRates>& origins = OriginsAsParts();
    if (origins.size() != 1 || !origins.front().Uuid.isEmpty() || origins.front().Sale.isEmpty())
        return nullptr;
    bool named = false, ofNoSale = false;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0) {
            named = named || line->bd_Ref_uuid() == origins.front().Sale;
            ofNoSale = ofNoSale || line->bd_Ref_uuid().isEmpty();
        }
    return named && ofNoSale ? &origins.front() : nullptr;
}

bool TBC_bill::IsOfOrigin(const OriginRates& origin, const TDc_bill_detail& line, bool beside)
{
    if (!origin.Uuid.isEmpty())
        return line.bd_Ref_uuid() == origin.Uuid;
    return !beside || !line.bd_Ref_uuid().isEmpty();
}

std::pair<Extended, Extended> TBC_bill::TakenOfPart(const OriginRates& origin, Extended rate, Extended atRate,
                                                    Extended took) const
{
    // A line's own discount, taken back in parts, may leave a tail below the cent.
    const Extended halfCent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits()) / 2;
    const Extended whole = ValueAt(origin.Prices, rate), before = ValueAt(origin.Taken, rate);
    const auto upTo = [&](Extended taken) {
        if (taken <= 0)
            return Extended(0);
        return whole <= 0 || taken >= whole - halfCent ? atRate : Round(atRate * taken / whole);
    };
    return {upTo(before + took), upTo(before)};
}

Extended TBC_bill::AdjustmentVatAt(Extended part, Extended rate) const
{
    if (rate == 0)
        return 0;
    return VatOnTopOfPrices() ? Round(part * rate / 100) : RoundExt(part - Round(part / (1 + rate / 100)));
}

bool TBC_bill::VatOnTopOfPrices() const
{
    if (!bill_type->btype_usevat)
        return false;
    if (!bill_type->btype_usettc)
        return true;
    if (!FVatOnTopAsStored)
        return false;
    // Beyond what the working of a figure may leave in its last places.
    const QList<Extended> now = VatFigures();
    return now.size() == FVatOnTopAsStored->size() &&
           std::ranges::equal(now, *FVatOnTopAsStored, [](Extended a, Extended b) { return std::abs(a - b) <= 1e-9L; });
}

// What the VAT of a bill is worked out from: each line's goods, quantity, price, own discounts and addition and rate,
// and the bill's discount, addition, currency and VAT state.
QList<Extended> TBC_bill::VatFigures() const
{
    QList<Extended> figures{Extended(bill_detailsList->Count()),
                            FBillDiscount,
                            FBillAdd,
                            Extended(FCur_Id),
                            FCur_Equal,
                            Extended(Fbill_vatstat)};
    for (const auto& line : *bill_detailsList)
        figures << Extended(line->Material_ID) << line->Amount() << line->Mat_Gift() << line->Price()
                << line->MatDiscount() << line->MatDiscount2() << line->MatAdd() << line->bd_vatper()
                << Extended(line->Mat_VatUsePercent);
    return figures;
}

// A bill of a type whose prices include the VAT and that shows it apart, stored while such a type took the VAT on top
// of the prices, keeps the VAT that it was stored with as long as it stands as it was stored: opened and saved again
// unchanged, it books what it booked. From its first change it carries the VAT out of its prices, as it is paid. So
// does a bill loaded whole from the stored bill `storedId`, as a discount bill from its sale: it carries the VAT that
// the other booked.
void TBC_bill::KeepVatOnTopAsStored(int storedId)
{
    FVatOnTopAsStored.reset();
    if (!bill_type->btype_usevat || !bill_type->btype_usettc || storedId == 0 || bill_detailsList->Count() == 0)
        return;
    std::map<int, Extended> stored;
    for (const Row& row : Connection().Query(
             Sql("select Bill_Detail_ID, bd_vatval from {} where Bill_ID = {}", GetBillDetTb(), storedId)))
        stored[row["Bill_Detail_ID"].AsInteger()] = row["bd_vatval"].AsFloat();
    // Lines whose VAT comes to the same cent either way tell nothing: the VAT of the bill's discount and addition does.
    const Extended storedVat = Connection().RunSelect(
        Sql("select bill_vatval from {} where Bill_ID = {}", GetBillTb(), storedId), Extended(0));
    const Extended halfCent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits()) / 2;
    const auto asStored = [&] {
        if (std::abs(storedVat - FBillVat) >= halfCent)
            return false;
        for (const auto& line : *bill_detailsList) {
            const auto found = stored.find(line->Bill_Detail_ID);
            if (found == stored.end() || std::abs(found->second - line->bd_vatval()) >= halfCent)
                return false;
        }
        return true;
    };
    if (asStored())
        return;
    FVatOnTopAsStored = VatFigures();
    CalcBill();
    if (asStored())
        return;
    FVatOnTopAsStored.reset();
    CalcBill();
}

bool TBC_bill::InsuranceTakesVat() const
{
    if (!bill_type->btype_usevat)
        return false;
    if (!bill_type->btype_usettc)
        return true;
    if (!FInsuranceWithVatAsStored)
        return false;
    const QList<Extended> now = InsuranceFigures();
    return now.size() == FInsuranceWithVatAsStored->size() &&
           std::ranges::equal(now, *FInsuranceWithVatAsStored,
                              [](Extended a, Extended b) { return std::abs(a - b) <= 1e-9L; });
}

// What a line's insurance is worked out from: what its VAT is, and its insurance percent.
QList<Extended> TBC_bill::InsuranceFigures() const
{
    QList<Extended> figures = VatFigures();
    figures << Extended(InsuranceInfo->ic_ID) << InsuranceInfo->Ins_Percent;
    for (const auto& line : *bill_detailsList)
        figures << line->bd_insurper();
    return figures;
}

// A bill of a type whose prices include the VAT and that shows it apart, stored while such a type took each line's
// insurance of its net and its VAT, which its net already holds, keeps the insurance that it was stored with as long
// as it stands as it was stored; from its first change the insurer's part is of what the client pays for the line.
void TBC_bill::KeepInsuranceWithVatAsStored(int storedId)
{
    FInsuranceWithVatAsStored.reset();
    if (!bill_type->btype_usevat || !bill_type->btype_usettc || !bill_type->BType_ThereIsINsurance || storedId == 0 ||
        bill_detailsList->Count() == 0)
        return;
    std::map<int, Extended> stored;
    for (const Row& row : Connection().Query(
             Sql("select Bill_Detail_ID, bd_insurval from {} where Bill_ID = {}", GetBillDetTb(), storedId)))
        stored[row["Bill_Detail_ID"].AsInteger()] = row["bd_insurval"].AsFloat();
    // Beyond what the stored column keeps of a figure.
    const auto asStored = [&] {
        for (const auto& line : *bill_detailsList) {
            const auto found = stored.find(line->Bill_Detail_ID);
            if (found == stored.end() || std::abs(found->second - line->bd_insurval()) >= 1e-6L)
                return false;
        }
        return true;
    };
    if (asStored())
        return;
    FInsuranceWithVatAsStored = InsuranceFigures();
    CalcBill();
    if (asStored())
        return;
    FInsuranceWithVatAsStored.reset();
    CalcBill();
}

// Whether a sale of a type that shows the VAT apart was stored with the VAT of its discount and addition on top of
// them, as such a type whose prices include the VAT once took it: what it booked beside its lines' VAT is what that
// gives at its rates, and not what their share of the prices gives.
bool TBC_bill::StoredWithVatOnTop(const OriginRates& origin) const
{
    if (origin.Gross == 0 || (origin.Discount == 0 && origin.Addition == 0) || !Options().EnableVat ||
        Fbill_vatstat != 0)
        return false;
    const Sql bill = origin.Uuid.isEmpty() ? Sql("b.Bill_ID = {}", origin.Bill) : Sql("b.bill_uuid = {}", origin.Uuid);
    const TQuery sale = Connection().Query(Sql(R"(select b.bill_vatval, b.bill_vatstat, t.btype_usevat,
                                         coalesce(max(if(a.havetax = 'Y', a.bill_taxvatval, 0)), 0) as tax
                                  from {} b join bill_type t on t.BType_ID = b.Bill_Type_ID
                                       left join {} a on a.Bill_id = b.Bill_ID
                                  where {}
                                  group by b.Bill_ID)",
                                               GetBillTb(), GetAddTbTb(), bill));
    if (sale.IsEmpty() || !sale["btype_usevat"].AsBoolean() || sale["bill_vatstat"].AsInteger() != 0)
        return false;
    const Extended lines = Connection().RunSelect(Sql(R"(select coalesce(sum(d.bd_vatval), 0)
                                                        from {} d join {} b on b.Bill_ID = d.Bill_ID
                                                        where {} and d.Process_Material_ID != 0 and d.Process_Id = 0
                                                              and d.Price != 0)",
                                                      GetBillDetTb(), GetBillTb(), bill),
                                                  Extended(0));
    const Extended booked = RoundExt(sale["bill_vatval"].AsFloat() - Round(sale["tax"].AsFloat()) - lines);
    Extended onTop = 0, included = 0;
    for (const auto& [value, sign] : {std::pair{origin.Discount, -1}, std::pair{origin.Addition, 1}})
        for (const auto& [rate, part] : ShareOverRates(*this, value, origin.Prices, origin.Gross))
            if (rate != 0) {
                onTop += sign * Round(part * rate / 100);
                included += sign * RoundExt(part - Round(part / (1 + rate / 100)));
            }
    const Extended halfCent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits()) / 2;
    return std::abs(booked - onTop) < halfCent && std::abs(booked - included) >= halfCent;
}

// Whether a sale was of a type that adds the VAT on top of its prices and does not include it in them, with its VAT
// charged.
bool TBC_bill::SoldWithVatOnTopOnly(const OriginRates& origin) const
{
    if (!Options().EnableVat || Fbill_vatstat != 0)
        return false;
    const Sql bill = origin.Uuid.isEmpty() ? Sql("b.Bill_ID = {}", origin.Bill) : Sql("b.bill_uuid = {}", origin.Uuid);
    const TQuery sale = Connection().Query(Sql(R"(select b.bill_vatstat, t.btype_usevat, t.btype_usettc
                                                 from {} b join bill_type t on t.BType_ID = b.Bill_Type_ID
                                                 where {})",
                                               GetBillTb(), bill));
    return !sale.IsEmpty() && sale["btype_usevat"].AsBoolean() && !sale["btype_usettc"].AsBoolean() &&
           sale["bill_vatstat"].AsInteger() == 0;
}

std::pair<Extended, Extended> TBC_bill::TakenAtRate(const OriginRates& origin, Extended rate, Extended atRate,
                                                    Extended took, bool discount, bool withVat,
                                                    HeldBack* heldBack) const
{
    const auto vatOf = [&](Extended part) {
        if (!withVat || rate == 0 || origin.VatInLines)
            return Extended(0);
        return origin.VatOnTop ? Round(part * rate / 100) : AdjustmentVatAt(part, rate);
    };
    const auto [upTo, earlier] = TakenOfPart(origin, rate, atRate, took);
    const std::pair<Extended, Extended> besideEarlier{RoundExt(upTo - earlier), RoundExt(vatOf(upTo) - vatOf(earlier))};
    if (!origin.CarriedKnown || !origin.SharesKnown)
        return besideEarlier;
    // A return changed after later ones takes what is left given them. It gives back, never charges: where they carry
    // more, it takes nothing.
    OriginRates others = origin;
    others.Taken = origin.TakenByOthers;
    const Extended after = TakenOfPart(others, rate, atRate, took).first;
    const auto found = origin.SharesCarried.find(rate);
    const RateShare carried = found == origin.SharesCarried.end() ? RateShare() : found->second;
    const auto left = [this](Extended whole, Extended carried) {
        const Extended rest = RoundExt(whole - carried);
        return (whole >= 0 ? rest < 0 : rest > 0) ? Extended(0) : rest;
    };
    const std::pair<Extended, Extended> givenOthers{
        left(after, discount ? carried.Discount : carried.Addition),
        left(vatOf(after), discount ? carried.DiscountVat : carried.AdditionVat)};
    // Where the sale was changed since the others took their part, what they carry is no share of it as it stands,
    // beyond the cent that this part rounds to, however many they are: the return then takes its part beside those
    // before it, as its whole discount and addition do.
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    const Extended leeway = cent + cent / 2;
    // The last of them gives back the rest of it as it stands, however it was changed, its lines' prices too; and a
    // stored one changed no more than that.
    const std::pair<Extended, Extended> rest{left(atRate, discount ? carried.Discount : carried.Addition),
                                             left(vatOf(atRate), discount ? carried.DiscountVat : carried.AdditionVat)};
    const std::pair<Extended, Extended>& taken =
        std::abs(givenOthers.first - besideEarlier.first) < leeway ? givenOthers : besideEarlier;
    // Held beside its sales' parts at the rates, the return of the rest keeps its part beside those before it where
    // they carry what they booked beyond their parts: what it holds back stands beside its part and carries none of
    // the VAT, as it does once stored and saved again.
    if (TakesRestOfSale(origin)) {
        if (std::abs(rest.first - taken.first) < leeway || !HeldBesideSharesAtRates() || !HeldToLeftOfSales())
            return rest;
        if (heldBack)
            *heldBack = {.Held = true, .Beyond = RoundExt(rest.first - taken.first)};
        return taken;
    }
    // So, stored, where its lines take the sale's last units: it books what it was stored with beside them.
    if (heldBack && FStoredReturn && std::abs(rest.first - taken.first) >= leeway && HeldBesideSharesAtRates() &&
        TakesLastUnitsOfSale(origin))
        *heldBack = {.Held = true, .Beyond = RoundExt(rest.first - taken.first)};
    // Edited to take fewer of them, it holds back so what the others leave of the part of all that they took with
    // these beyond its own part here: the units left then come back at their part on a later return, at this rate.
    else if (heldBack && ((FStoredReturn && ChangedSinceStored()) || heldBack->AsEdited) && HeldBesideSharesAtRates() &&
             std::abs(givenOthers.first - taken.first) >= leeway)
        *heldBack = {.Held = true, .Beyond = RoundExt(givenOthers.first - taken.first), .Estimated = true};
    if (!HeldToLeftOfSales() || HeldBesideSharesAtRates())
        return taken;
    const std::pair<Extended, Extended>& atMost =
        NoMoreThanLeftOf(taken.first, atRate, discount ? carried.Discount : carried.Addition) != taken.first ? rest
                                                                                                             : taken;
    // Nor more than the sale has left at all, where the others carry more than its share at the other rates. Taking
    // the last units of the sale, it gives back the VAT that the sale has left there, what it holds back none.
    const Extended ofSale =
        NoMoreThanLeftOf(atMost.first, discount ? origin.Discount : origin.Addition, CarriedOfSale(origin, discount));
    if (ofSale == atMost.first)
        return atMost;
    return {ofSale, TakesLastUnitsOfSale(origin) && origin.SharesKnown ? rest.second : vatOf(ofSale)};
}

bool TBC_bill::TakesRestOfSale(const OriginRates& origin) const
{
    // A stored one keeps what it was stored with beside them, as it books it.
    return !FStoredReturn && TakesLastUnitsOfSale(origin);
}

// Whether its lines and the other returns together take every unit of the sale's lines, beside returns that carry
// shares of it; beside bills of the other kind of VAT, what they carry is in another form than the sale's rest.
bool TBC_bill::TakesLastUnitsOfSale(const OriginRates& origin) const
{
    if (!origin.CarriedKnown || origin.Gross == 0 || origin.OfOtherVatKinds)
        return false;
    // Where one of them carries figures of its own, what they carry is no share to take the rest beside.
    const std::optional<OtherReturns>& others = PostedByOthers();
    if (!others || others->OwnFigures)
        return false;
    // They take with these every unit of its lines, whatever their prices now: what they took at the prices before
    // a change of them is no measure of what is left of it.
    Extended units = 0;
    const bool beside = OnlyOriginBesideLinesOfNoSale() == &origin;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->Price() != 0 && IsOfOrigin(origin, *line, beside))
            units += line->Amount();
    const Extended all = origin.UnitsByOthers + units;
    return origin.Units > 0 && std::abs(all - origin.Units) < 1e-9L * std::max<Extended>(1, origin.Units);
}

// Whether a stored return's value is what its sales' values leave given what all the other returns carry of them, where
// its lines take back every unit left of each sale beside returns that carry shares of them: the return of the rest
// took so when made. At a percent of some hundreds, what its lines come to at the cent beside what the others took
// stands cents of the value off the percent's share of them. A sale changed since leaves another rest. Without the
// table's charges, which come back apart from the sales' values: the addition of one held beside its sales' parts at
// the rates is counted beside them.
bool TBC_bill::BooksRestOfSales(const Adjustment& which, Extended value) const
{
    const std::vector<OriginRates>& origins = OriginsAsParts();
    const bool charges = TableChargesBackHere() != 0 || ReturnedTableTax().first != 0;
    if (origins.empty() || (!which.IsDiscount && charges && !HeldBesideSharesAtRates()))
        return false;
    // Its addition stands beside the charges that it gives back.
    if (!which.IsDiscount && charges)
        value = RoundExt(value - TableChargesBackHere());
    Extended rest = 0;
    for (const OriginRates& origin : origins) {
        if (!origin.SharesKnown || !TakesRestOfSale(origin))
            return false;
        rest += which.IsDiscount ? origin.Discount : origin.Addition;
        for (const auto& [rate, shares] : origin.SharesCarried)
            rest -= which.IsDiscount ? shares.Discount : shares.Addition;
    }
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    if (std::abs(RoundExt(rest - value)) >= cent / 2)
        return false;
    // The last made of their returns: with one made after it, each of them takes what the others leave.
    QStringList sales;
    for (const OriginRates& origin : origins)
        if (const QString& sale = origin.Sale.isEmpty() ? origin.Uuid : origin.Sale; !sale.isEmpty())
            sales << sale;
        else
            return false;
    return NoReturnMadeAfterOf(sales);
}

// Whether no return of these sales was made after this one.
bool TBC_bill::NoReturnMadeAfterOf(const QStringList& sales) const
{
    return Connection().RunSelect(Sql(R"(select count(*) from {} d join {} b on b.Bill_ID = d.Bill_ID
                                             join bill_type t on t.BType_ID = b.Bill_Type_ID
                                         where d.bd_Ref_uuid in {} and t.WorkasResturn = 'Y' and b.Bill_ID > {})",
                                      GetBillDetTb(), GetBillTb(), sales, bill_id),
                                  0) == 0;
}

// Where the VAT is added on top, a return of sales takes, on its lines of each sale at each rate, that sale's discount
// and addition there and the VAT that the sale booked on them, as a return whose prices include the VAT does: what
// they give on all that the returns took of them with these, less what all the other returns carry there. The lines
// then carry their own sale's share, not one of all the sales together, and the returns of a sale give its VAT back
// at the cent, whichever of them was saved last.
void TBC_bill::ShareReturnOverOrigins()
{
    FReturnedShares.clear();
    FHeldBackSales.clear();
    FHeldBackAtRates.clear();
    FReturnedDrift = 0;
    if (bill_type->btype_usettc)
        return;
    FRateSharesOfOrigins.clear();
    if (!FAdjustmentsFollowOrigins)
        return;
    // One stored with a figure of its own beside one that its sales give was costed with both over all its lines by
    // their prices, as a bill of its own figures is: while it stands as stored, its lines keep what they were stored
    // with.
    if (FStoredWithFiguresOfItsOwn && KeepsReturnAsStored())
        return;
    const bool withVat = Options().EnableVat && Fbill_vatstat == 0;
    const bool discount = !FStoredReturn || FStoredReturn->Follows.first;
    const bool addition = !FStoredReturn || FStoredReturn->Follows.second;
    Extended shared = 0;
    std::optional<std::pair<QString, Extended>> estimated;
    for (const OriginRates& origin : FOriginRates) {
        // A sale without a discount or an addition that the return follows leaves its lines as they stand, as the
        // return is kept when opened again.
        if (origin.Gross == 0 || !((discount && origin.Discount != 0) || (addition && origin.Addition != 0)))
            continue;
        const std::map<Extended, Extended> discounts =
            discount ? ShareOverRates(*this, origin.Discount, origin.Prices, origin.Gross)
                     : std::map<Extended, Extended>();
        const std::map<Extended, Extended> additions =
            addition ? ShareOverRates(*this, origin.Addition, origin.Prices, origin.Gross)
                     : std::map<Extended, Extended>();
        for (const auto& [rate, took] : PricesOfOrigin(origin)) {
            if (took == 0)
                continue;
            RateShare& kept = FRateSharesOfOrigins[{origin.Sale, rate}];
            HeldBack discountHeld, additionHeld;
            kept.Discount = TakenAtRate(origin, rate, ValueAt(discounts, rate), took, true, false, &discountHeld).first;
            kept.Addition =
                TakenAtRate(origin, rate, ValueAt(additions, rate), took, false, false, &additionHeld).first;
            if (discountHeld.Held || additionHeld.Held) {
                FHeldBackSales.insert(origin.Sale);
                FHeldBackAtRates[{origin.Sale, rate}] = RoundExt(discountHeld.Beyond - additionHeld.Beyond);
                if (discountHeld.Estimated || additionHeld.Estimated)
                    estimated = {origin.Sale, rate};
            }
            // The VAT that the lines carry is what the sale booked there on all that the returns took of them, less
            // what all the other returns carry: a return changed after later ones takes what is left given them. A
            // return gives back, never charges: where they carry more, it takes nothing.
            Extended vat = 0;
            if (withVat && origin.CarriedKnown) {
                OriginRates others = origin;
                others.Taken = origin.TakenByOthers;
                const Extended carried = RoundExt(ValueAt(origin.VatCarried, rate));
                vat = RoundExt(TakenOfPart(others, rate, ValueAt(origin.Vat, rate), took).first - carried);
                if (took >= 0 ? vat < 0 : vat > 0)
                    vat = 0;
            } else if (withVat) {
                const auto [after, earlier] = TakenOfPart(origin, rate, ValueAt(origin.Vat, rate), took);
                vat = RoundExt(after - earlier);
            }
            FReturnedShares.push_back({.Uuid = OnlyOriginBesideLinesOfNoSale() == &origin ? origin.Sale : origin.Uuid,
                                       .Rate = rate,
                                       .Deduction = RoundExt(kept.Discount - kept.Addition),
                                       .Vat = vat});
            shared += FReturnedShares.back().Deduction;
        }
    }
    // Beside lines of no sale, the only sale's lines keep what its percent gives on them, as they do alone: what its
    // shares at the rates round to beside that is its own, on its last part here; the lines of no sale the rest.
    if (const OriginRates* only = OnlyOriginBesideLinesOfNoSale(); only && !FReturnedShares.empty()) {
        const std::map<QString, Extended> lastRateOf{{only->Sale, FReturnedShares.back().Rate}};
        const auto kept = FRateSharesOfOrigins.find({only->Sale, FReturnedShares.back().Rate});
        const Extended discountLeft = discount ? LeftOfOnlyOrigin(*only, true, lastRateOf) : Extended(0);
        const Extended additionLeft = addition ? LeftOfOnlyOrigin(*only, false, lastRateOf) : Extended(0);
        if (kept != FRateSharesOfOrigins.end() && FReturnedShares.back().Uuid == only->Sale) {
            kept->second.Discount = RoundExt(kept->second.Discount + discountLeft);
            kept->second.Addition = RoundExt(kept->second.Addition + additionLeft);
            FReturnedShares.back().Deduction = RoundExt(FReturnedShares.back().Deduction + discountLeft - additionLeft);
            shared += discountLeft - additionLeft;
        }
    }
    // Of a sale deleted under the return, its lines carry what they kept of its discount and addition and the VAT
    // that they booked, as they stored it; changed since, what they keep of its percents and the VAT of their net.
    // Where the other sales carry nothing at their rates, neither does it.
    const std::vector<OriginPart> gone = FOriginRates.empty() ? std::vector<OriginPart>() : FGoneOrigins;
    const std::map<QString, Extended> bases = gone.empty() ? std::map<QString, Extended>() : BasesByOrigin();
    for (const OriginPart& part : gone) {
        const auto base = bases.find(part.Uuid);
        if (base == bases.end())
            continue;
        std::map<Extended, Extended> prices;
        Extended gross = 0;
        for (const auto& line : *bill_detailsList)
            if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 &&
                line->bd_Ref_uuid() == part.Uuid) {
                prices[line->bd_vatper()] += line->NetPrice();
                gross += line->NetPrice();
            }
        if (gross == 0)
            continue;
        const auto stored = GoneLinesAsStored(part.Uuid);
        const bool sharesKept =
            stored && std::ranges::all_of(*stored, [](const auto& atRate) { return atRate.second.SharesKnown; });
        const auto ownOf = [&](bool isDiscount) {
            std::map<Extended, Extended> atRates;
            if (isDiscount ? !discount : !addition)
                return atRates;
            if (sharesKept) {
                for (const auto& [rate, kept] : *stored)
                    atRates[rate] = isDiscount ? kept.Shares.Discount : kept.Shares.Addition;
                return atRates;
            }
            const Extended percent = isDiscount ? part.Percents.first : part.Percents.second;
            return ShareOverRates(*this, Round(percent * Round(base->second) / 100), prices, gross);
        };
        const std::map<Extended, Extended> discounts = ownOf(true), additions = ownOf(false);
        for (const auto& [rate, took] : prices) {
            RateShare& kept = FRateSharesOfOrigins[{part.Uuid, rate}];
            kept.Discount = ValueAt(discounts, rate);
            kept.Addition = ValueAt(additions, rate);
            Extended deduction = RoundExt(kept.Discount - kept.Addition);
            // Standing as stored, in the company's currency, they keep the net that they booked, the cent of the
            // rounding that they took with it; and the VAT that they were costed with, in the bill's own currency
            // (before, in another currency, what they booked in the company's was taken for it).
            const bool home = FCur_Id == FSession.AccFunctions->GetBasicCurrencyId();
            if (stored && sharesKept && home)
                deduction = RoundExt(took - stored->at(rate).Net);
            Extended vat = 0;
            if (withVat)
                vat = stored ? (home ? stored->at(rate).Vat : stored->at(rate).OwnVat)
                             : Round((took - deduction) * rate / 100);
            FReturnedShares.push_back(
                {.Uuid = part.Uuid, .Rate = rate, .Deduction = deduction, .Vat = vat, .AsStored = withVat && stored});
            shared += deduction;
        }
    }
    // What the sales' percents give on these lines beside their shares at the rates: the returns of the sales give it
    // back among them, and it carries none of their VAT.
    // The tax that a return of taxed sales gives back is no share of theirs on the lines.
    if (FReturnedShares.empty())
        return;
    const Extended tax = ReturnedTableTax().first;
    FReturnedDrift = RoundExt((discount ? FBillDiscount : 0) - (addition ? FBillAdd - tax : 0) - shared);
    // What an edited return holds back at its rates comes to its drift but for the cents by which the parts of the
    // lines it no longer has rounded: the last rate held takes them.
    if (estimated) {
        Extended held = 0;
        for (const auto& [key, amount] : FHeldBackAtRates)
            held += amount;
        const Extended cents = RoundExt(FReturnedDrift - held);
        const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
        if (cents != 0 && std::abs(cents) <= cent * Extended(FHeldBackAtRates.size()) + 1e-9L)
            FHeldBackAtRates[*estimated] = RoundExt(FHeldBackAtRates[*estimated] + cents);
    }
    // Of one sale, the lines keep what the return books of it, the drift too: the sale's last part takes it. So does
    // the one sale left beside sales deleted under the return: their lines keep what they stored, and its own the rest
    // of what the return books.
    const OriginRates* sole = SoleOriginOfLines();
    const OriginRates* keeper = sole ? sole : SoleOriginBesideGone();
    auto last =
        sole ? FRateSharesOfOrigins.find({sole->Sale, FReturnedShares.back().Rate}) : FRateSharesOfOrigins.end();
    if (keeper && !sole)
        for (auto kept = FRateSharesOfOrigins.begin(); kept != FRateSharesOfOrigins.end(); ++kept)
            if (kept->first.first == keeper->Sale)
                last = kept;
    // Of several, what each sale's percent gives on its own lines here beside its shares at the rates is that sale's,
    // as where the prices include the VAT: its last part here keeps it. So for the sales left beside sales deleted
    // under the return, whose lines keep what they stored. What is posted stays as it was.
    if (!sole && FReturnedDrift != 0) {
        const std::map<QString, Extended> bases = BasesByOrigin();
        for (const Adjustment* which : {&Adjustment::Discount, &Adjustment::Addition}) {
            if (which->IsDiscount ? !discount : !addition)
                continue;
            std::map<QString, Extended> givenOf;
            std::map<QString, Extended> lastRateOf;
            for (const auto& [key, kept] : FRateSharesOfOrigins) {
                givenOf[key.first] += which->IsDiscount ? kept.Discount : kept.Addition;
                lastRateOf[key.first] = key.second;
            }
            const Extended booked = which->IsDiscount ? FBillDiscount : FBillAdd - tax;
            for (const auto& [sale, left] : RestOfEachSale(*which, booked, bases, givenOf))
                if (const auto kept = FRateSharesOfOrigins.find({sale, lastRateOf[sale]});
                    kept != FRateSharesOfOrigins.end() && left != 0) {
                    Extended& gross = which->IsDiscount ? kept->second.Discount : kept->second.Addition;
                    gross = RoundExt(gross + left);
                }
        }
    }
    if (!keeper)
        KeepRestOnLastLineOfSales(discount, addition, tax);
    if (last == FRateSharesOfOrigins.end())
        return;
    Extended keptDiscount = 0, keptAddition = 0;
    for (const auto& [key, kept] : FRateSharesOfOrigins) {
        keptDiscount += kept.Discount;
        keptAddition += kept.Addition;
    }
    if (discount && keeper->Discount != 0)
        last->second.Discount = RoundExt(last->second.Discount + FBillDiscount - keptDiscount);
    if (addition && keeper->Addition != 0)
        last->second.Addition = RoundExt(last->second.Addition + FBillAdd - tax - keptAddition);
}

std::map<const TDc_bill_detail*, TBC_bill::KeptShare> TBC_bill::LinesStandingAsStored() const
{
    std::map<const TDc_bill_detail*, KeptShare> standing;
    if (!FRateSharesAsStored || FOriginRates.empty() || !FAdjustmentsFollowOrigins || bill_type->btype_usettc)
        return standing;
    // What they booked in the company's currency is at the rate that the bill was stored with.
    if (FRateSharesAsStored->Currency != FCur_Id || std::abs(FRateSharesAsStored->Rate - FCur_Equal) > 1e-9L)
        return standing;
    const auto same = [](Extended a, Extended b) { return std::abs(a - b) < 1e-9L; };
    std::vector<QString> origins;
    for (const OriginPart& part : FGoneOrigins)
        origins.push_back(part.Uuid);
    for (const OriginRates& origin : FOriginRates)
        origins.push_back(origin.Sale);
    for (const QString& uuid : origins) {
        const bool gone = std::ranges::find(FGoneOrigins, uuid, &OriginPart::Uuid) != FGoneOrigins.end();
        const auto stored = GoneLinesAsStored(uuid);
        if (!stored || !std::ranges::all_of(*stored, [&](const auto& atRate) {
                const auto carried = FRateSharesOfOrigins.find({uuid, atRate.first});
                return atRate.second.SharesKnown &&
                       (gone || (carried != FRateSharesOfOrigins.end() &&
                                 same(carried->second.Discount, atRate.second.Shares.Discount) &&
                                 same(carried->second.Addition, atRate.second.Shares.Addition)));
            }))
            continue;
        for (const auto& line : *bill_detailsList)
            if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 &&
                line->bd_Ref_uuid() == uuid)
                standing[line.get()] = FRateSharesAsStored->Lines.at(line.get());
    }
    return standing;
}

// Of several sales, what is left of what the return books beside what their lines keep, where a line no longer lies on
// the sale that the figure was found on (tied to another sale as the save covers it), falls on the last priced line of
// a sale that has such a figure, as where the prices include the VAT: so the lines keep what the return books.
void TBC_bill::KeepRestOnLastLineOfSales(bool discount, bool addition, Extended tax)
{
    // Lines of no sale take their own part beside the sales'.
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 &&
            std::ranges::find(FOriginRates, line->bd_Ref_uuid(), &OriginRates::Sale) == FOriginRates.end() &&
            std::ranges::find(FGoneOrigins, line->bd_Ref_uuid(), &OriginPart::Uuid) == FGoneOrigins.end())
            return;
    for (const bool isDiscount : {true, false}) {
        if (isDiscount ? !discount : !addition)
            continue;
        Extended kept = 0;
        for (const auto& [key, share] : FRateSharesOfOrigins)
            kept += isDiscount ? share.Discount : share.Addition;
        const Extended rest = RoundExt((isDiscount ? FBillDiscount : FBillAdd - tax) - kept);
        if (Round(rest) == 0)
            continue;
        RateShare* last = nullptr;
        for (const auto& line : *bill_detailsList) {
            if (line->Material_ID == 0 || line->ProcessParent || line->TotalPrice() == 0)
                continue;
            const auto origin = std::ranges::find(FOriginRates, line->bd_Ref_uuid(), &OriginRates::Sale);
            if (origin == FOriginRates.end() || (isDiscount ? origin->Discount : origin->Addition) == 0)
                continue;
            if (const auto found = FRateSharesOfOrigins.find({line->bd_Ref_uuid(), line->bd_vatper()});
                found != FRateSharesOfOrigins.end())
                last = &found->second;
        }
        if (last)
            (isDiscount ? last->Discount : last->Addition) =
                RoundExt((isDiscount ? last->Discount : last->Addition) + rest);
    }
}

// Of a return of sales some of which were deleted under it, the one sale left, where every priced line is of it or of
// one gone.
const TBC_bill::OriginRates* TBC_bill::SoleOriginBesideGone() const
{
    if (FGoneOrigins.empty() || !FOriginParts.empty() || FOriginRates.size() != 1)
        return nullptr;
    const OriginRates& origin = FOriginRates.front();
    if (origin.Sale.isEmpty() || origin.Gross == 0)
        return nullptr;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 &&
            line->bd_Ref_uuid() != origin.Sale &&
            std::ranges::find(FGoneOrigins, line->bd_Ref_uuid(), &OriginPart::Uuid) == FGoneOrigins.end())
            return nullptr;
    return &origin;
}

// The one sale that all the priced lines of a return that follows its sales are of, where there is one: its lines
// then keep all that the return books of the sale's discount and addition.
const TBC_bill::OriginRates* TBC_bill::SoleOriginOfLines() const
{
    if (FOriginRates.size() != 1 || !FGoneOrigins.empty() || !FOriginParts.empty())
        return nullptr;
    const OriginRates& origin = FOriginRates.front();
    if (origin.Sale.isEmpty() || origin.Gross == 0 || OnlyOriginBesideLinesOfNoSale() == &origin)
        return nullptr;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 && !origin.Uuid.isEmpty() &&
            line->bd_Ref_uuid() != origin.Uuid)
            return nullptr;
    return &origin;
}

// A return on a type without VAT that follows its sales keeps, as one of a type with VAT keeps at each rate, what it
// took of each sale's discount and addition, each sale as one part at no rate: what that sale's own percent gives on
// all that the returns took of its lines with these, less what the other returns carry of it where they stand within
// the cent that this part rounds to of what it gives on theirs, else less what it gives on what the returns before
// this one took. A sale without a discount or an addition gives its lines none, whatever the others give: no share is
// split over the sales by their lines. Of a sale deleted under the return, its lines keep what its percents give on
// them. One typed by the user, which no longer follows them, keeps nothing there, and the other returns of its sales
// read it so as the user's own figure.
std::map<QString, TBC_bill::RateShare> TBC_bill::SharesOfOriginsAtNoRate(std::map<QString, RateShare>* beside,
                                                                         const std::map<QString, Extended>* bases) const
{
    std::map<QString, RateShare> shares;
    if (!bill_type->WorkasResturn || !FAdjustmentsFollowOrigins || TypeHasVat())
        return shares;
    const bool discount = !FStoredReturn || FStoredReturn->Follows.first;
    const bool addition = !FStoredReturn || FStoredReturn->Follows.second;
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    for (const OriginRates& origin : FOriginsAtNoRate) {
        Extended took = 0;
        if (!bases)
            took = ValueAt(PricesOfOrigin(origin), 0);
        else
            for (const auto& [sale, base] : *bases)
                if (origin.Uuid.isEmpty() ? OnlyOriginBesideLinesOfNoSale() != &origin || !sale.isEmpty()
                                          : sale == origin.Uuid)
                    took += base;
        if (origin.Gross == 0 || origin.Sale.isEmpty() || took == 0)
            continue;
        // Of several, each sale's percent is of its lines here at the cent, as the return's value is found; the one
        // left beside a sale that is gone gives the origins' percent. Of a return being made, what the returns before
        // it took of the sale is counted as its value counts it, of the lines as the sale holds them: its share beside
        // them is then what it books of that sale, and a share it takes of what the others leave moves its value by
        // that alone. A sale with one item on lines at several prices, or one whose prices changed since, would else
        // keep a cent on the line that the return did not book, or book one that it does not keep.
        std::pair<Extended, Extended> percents = FOriginPercents;
        Extended before = ValueAt(origin.Taken, 0);
        const OriginPart* ofSale = nullptr;
        if (const auto part = std::ranges::find(FOriginParts, origin.Uuid, &OriginPart::Uuid);
            !origin.Uuid.isEmpty() && part != FOriginParts.end()) {
            ofSale = &*part;
            percents = part->Percents;
            took = Round(took);
            if (!FStoredReturn)
                before = part->Taken;
        } else if (!FOriginParts.empty())
            continue;
        // What the others took is counted so too: a return changed to other prices since it took the sale's lines
        // holds them at its own, and the percent on those would give this one a share that it does not book, more
        // than the sale leaves where it takes the last of it. Opened again, this one has the others before it and
        // after it taken as the sale's lines less what is left of them and these: those before are that less what
        // those after took.
        Extended byOthers = ValueAt(origin.TakenByOthers, 0);
        if (FOriginParts.empty() && FOriginsAtNoRate.size() == 1) {
            before =
                !FStoredReturn ? FOriginsTaken : std::max<Extended>(0, RoundExt(FOriginsTaken - (byOthers - before)));
            byOthers = FOriginsTaken;
        } else if (!FStoredReturn && !FOriginParts.empty()) {
            // Of several, one being made has all the others before it: they took what the sale's lines give.
            byOthers = before;
        } else if (ofSale) {
            // Of several, one opened again counts the others so, each sale at its own lines.
            before = std::max<Extended>(0, RoundExt(ofSale->Taken - (byOthers - before)));
            byOthers = ofSale->Taken;
        }
        const auto takes = [&](Extended percent, Extended whole, Extended carried) {
            if (percent == 0 || whole == 0)
                return Extended(0);
            const auto upTo = [&](Extended taken) { return taken <= 0 ? Extended(0) : Round(percent * taken / 100); };
            const Extended besideEarlier = RoundExt(upTo(before + took) - upTo(before));
            if (!origin.CarriedKnown || !origin.SharesKnown)
                return besideEarlier;
            // A return made or changed after later ones takes what is left given them; it gives back, never charges.
            Extended givenOthers = RoundExt(upTo(byOthers + took) - carried);
            if (whole >= 0 ? givenOthers < 0 : givenOthers > 0)
                givenOthers = 0;
            // Where the sale was changed since the others took their part, they carry no share of it as it stands;
            // the last of them then gives back what is left of it.
            if (std::abs(givenOthers - besideEarlier) < cent + cent / 2)
                return givenOthers;
            // As the return's value does, where every sale here does, so that its lines keep what it books.
            if (!std::ranges::all_of(OriginsAsParts(),
                                     [this](const OriginRates& each) { return TakesRestOfSale(each); }))
                return besideEarlier;
            const Extended rest = RoundExt(whole - carried);
            return (whole >= 0 ? rest < 0 : rest > 0) ? Extended(0) : rest;
        };
        // A stored one changed takes no more than the sale has left given what the others carry of it.
        const auto takesNoMore = [&](Extended percent, Extended whole, Extended carried) {
            const Extended taken = takes(percent, whole, carried);
            return HeldToLeftOfSales() ? NoMoreThanLeftOf(taken, whole, carried) : taken;
        };
        const auto earlier = [&](Extended percent, Extended whole) {
            if (percent == 0 || whole == 0)
                return Extended(0);
            return RoundExt(Round(percent * (before + took) / 100) - (before <= 0 ? 0 : Round(percent * before / 100)));
        };
        const auto found = origin.SharesCarried.find(0);
        const RateShare carried = found == origin.SharesCarried.end() ? RateShare() : found->second;
        RateShare& share = shares[origin.Sale];
        if (discount && origin.Discount != 0)
            share.Discount = takesNoMore(percents.first, origin.Discount, carried.Discount);
        if (addition && origin.Addition != 0)
            share.Addition = takesNoMore(percents.second, origin.Addition, carried.Addition);
        if (beside) {
            RateShare& own = (*beside)[origin.Sale];
            own.Discount = discount && origin.Discount != 0 ? earlier(percents.first, origin.Discount) : 0;
            own.Addition = addition && origin.Addition != 0 ? earlier(percents.second, origin.Addition) : 0;
        }
    }
    if (FOriginsAtNoRate.empty() || FGoneOrigins.empty())
        return shares;
    const std::map<QString, Extended> ofLines = bases ? *bases : BasesByOrigin();
    for (const OriginPart& part : FGoneOrigins)
        if (const auto base = ofLines.find(part.Uuid); base != ofLines.end() && base->second != 0) {
            RateShare& share = shares[part.Uuid];
            share.Discount = discount ? Round(part.Percents.first * Round(base->second) / 100) : 0;
            share.Addition = addition ? Round(part.Percents.second * Round(base->second) / 100) : 0;
        }
    return shares;
}

// What the return's lines keep of its sales' discount or addition together, where each of its priced lines is of a
// sale whose share they keep.
std::optional<Extended> TBC_bill::KeptOfOriginsAtNoRate(const Adjustment& which,
                                                        const std::map<QString, Extended>& bases) const
{
    if (!bill_type->WorkasResturn || !FAdjustmentsFollowOrigins || TypeHasVat() || FOriginsAtNoRate.empty())
        return std::nullopt;
    std::set<QString> covered;
    for (const OriginRates& origin : FOriginsAtNoRate)
        if (!origin.Sale.isEmpty() &&
            (FOriginParts.empty() ||
             (!origin.Uuid.isEmpty() &&
              std::ranges::find(FOriginParts, origin.Uuid, &OriginPart::Uuid) != FOriginParts.end())))
            covered.insert(origin.Sale);
    for (const OriginPart& part : FGoneOrigins)
        covered.insert(part.Uuid);
    for (const auto& [sale, base] : bases)
        if (base != 0 && !covered.contains(sale))
            return std::nullopt;
    Extended kept = 0;
    for (const auto& [sale, share] : SharesOfOriginsAtNoRate(nullptr, &bases))
        kept += which.IsDiscount ? share.Discount : share.Addition;
    return RoundExt(kept);
}

Extended TBC_bill::IncludedVatOf(const TDc_bill_detail& line, Extended part) const
{
    if (!bill_type->btype_usettc || !Options().EnableVat || Fbill_vatstat != 0 || !line.Mat_VatUsePercent)
        return 0;
    const Extended rate = line.bd_vatper();
    // Out of the part's own gross, also on a type that shows the VAT apart, as the line's is.
    return VatOnTopOfPrices() ? part * rate / 100 : part - part / (1 + rate / 100);
}

Extended TBC_bill::LinesTotalAsPriced() const
{
    return bill_type->btype_usettc ? Round(WithRoundingOfOrigins(FLinesSum)) : FBillDetialsTotal;
}

Extended TBC_bill::LinesDiscountAsPriced() const
{
    return bill_type->btype_usettc ? Round(FLinesDiscount + FLinesDiscountRounding) : FBillDetialsDiscount;
}

Extended TBC_bill::LinesAddAsPriced() const
{
    return bill_type->btype_usettc ? Round(FLinesAdd + FLinesAddRounding) : FBillDetialsAdd;
}

// Each part's net is its price over one and the rate, at the cent, and its VAT what that leaves of its price. A return
// of several sales carries back, of each sale's discount and addition, what that sale's lines carried: each sale's
// share over the rates of its own lines as that sale shared it, and what is no sale's over all its lines.
void TBC_bill::SplitAdjustmentVat()
{
    FDiscountVat = FAdditionVat = 0;
    FDiscountVatByRate.clear();
    FAdditionVatByRate.clear();
    FAdjustmentVatOfOrigins.clear();
    FRateSharesOfOrigins.clear();
    if (!Options().EnableVat || Fbill_vatstat != 0)
        return;
    // The lines' prices weigh the rates; lines of nothing, their quantities.
    struct Weights
    {
        std::map<Extended, Extended> Prices, Quantities;
        Extended Gross = 0, Units = 0;
    };
    const auto weigh = [this](const QString* origin) {
        Weights weights;
        for (const auto& line : *bill_detailsList) {
            if (line->Material_ID == 0 || line->ProcessParent || (origin && line->bd_Ref_uuid() != *origin))
                continue;
            weights.Quantities[line->bd_vatper()] += line->UnitTotalAmount();
            weights.Units += line->UnitTotalAmount();
            if (line->TotalPrice() != 0) {
                weights.Prices[line->bd_vatper()] += line->NetPrice();
                weights.Gross += line->NetPrice();
            }
        }
        return weights;
    };
    const auto vatOf = [&](Extended amount, Extended rate) { return AdjustmentVatAt(amount, rate); };
    // What falls on one origin's lines is kept beside, so that its lines carry it as the sale's lines did.
    const auto add = [&](std::vector<RateVat>& parts, const RateVat& part, const QString* origin) {
        const auto found = std::ranges::find(parts, part.Rate, &RateVat::Rate);
        if (found == parts.end())
            parts.push_back(part);
        else
            *found = {part.Rate, RoundExt(found->Vat + part.Vat), RoundExt(found->Gross + part.Gross)};
        if (origin) {
            const int sign = &parts == &FDiscountVatByRate ? -1 : 1;
            FAdjustmentVatOfOrigins.push_back({*origin, {part.Rate, sign * part.Vat, sign * part.Gross}});
        }
    };
    const auto share = [&](Extended value, const Weights& weights, std::vector<RateVat>& parts, const QString* origin) {
        const bool byPrice = weights.Gross != 0;
        for (const auto& [rate, part] : ShareOverRates(*this, value, byPrice ? weights.Prices : weights.Quantities,
                                                       byPrice ? weights.Gross : weights.Units))
            add(parts, {rate, rate != 0 ? vatOf(part, rate) : 0, part}, origin);
    };
    // Of a return, each sale's share at a rate as the sale shared it, on all that the returns took of its lines at
    // that rate with these, less what all the other returns carry there: its VAT so too, so that the returns of the
    // sale carry back its VAT at the cent, whichever of them was saved last. Answers what that gives, or nothing where
    // the sale's lines had no price.
    std::map<QString, Extended> lastRateOf;  // of each sale, the rate of its last part here
    // Beside lines of no sale, the only origin's lines keep its share alone, and those lines the rest.
    const OriginRates* beside = OnlyOriginBesideLinesOfNoSale();
    const auto shareAtRates = [&](const OriginRates& origin, bool discount,
                                  std::vector<RateVat>& parts) -> std::optional<Extended> {
        lastRateOf.erase(origin.Sale);
        if (origin.Gross == 0)
            return std::nullopt;
        const std::map<Extended, Extended> mine = PricesOfOrigin(origin);
        Extended given = 0;
        // Keeps a part at a rate as the sale's share there and adds it to the parts.
        const auto keep = [&](Extended rate, Extended gross, Extended vat) {
            RateShare& kept = FRateSharesOfOrigins[{origin.Sale, rate}];
            (discount ? kept.Discount : kept.Addition) = gross;
            (discount ? kept.DiscountVat : kept.AdditionVat) = vat;
            add(parts, {rate, vat, gross},
                !origin.Uuid.isEmpty() ? &origin.Uuid
                : beside == &origin    ? &origin.Sale
                                       : nullptr);
            given += gross;
            lastRateOf[origin.Sale] = rate;
        };
        // Where the discount is what the lines leave beside what the sale's lines booked, beside returns of the other
        // kind, it is of these lines alone, at their rates as their prices come to them, each part with its own VAT.
        // One stored with another discount keeps the VAT that it was stored with on it.
        const std::optional<Extended> left = discount ? DiscountLeftBesideOtherKinds(origin) : std::nullopt;
        if (left && std::abs(*left - FBillDiscount) < std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits()) / 2) {
            Extended gross = 0;
            for (const auto& [rate, took] : mine)
                gross += took;
            // At one rate its VAT is what the lines' VAT and the addition's leave beside the VAT that the sale's lines
            // booked and the returns before did not take back.
            std::optional<Extended> restVat;
            if (mine.size() == 1 && mine.begin()->first != 0) {
                Extended vat = -LeftOfSaleBesideOtherKinds(origin)->second;
                for (const auto& line : *bill_detailsList)
                    if (line->Material_ID != 0 && !line->ProcessParent)
                        vat += line->bd_vatval();
                for (const auto& [rate, atRate] : ShareOverRates(*this, origin.Addition, origin.Prices, origin.Gross))
                    if (const Extended took = ValueAt(mine, rate); took != 0)
                        vat += TakenAtRate(origin, rate, atRate, took, false, true).second;
                vat = RoundExt(vat);
                if (vat >= 0 && vat <= std::abs(FBillDiscount))
                    restVat = vat;
            }
            for (const auto& [rate, part] : ShareOverRates(*this, FBillDiscount, mine, gross))
                keep(rate, part, restVat ? *restVat : rate != 0 ? vatOf(part, rate) : 0);
            return RoundExt(given);
        }
        for (const auto& [rate, atRate] :
             ShareOverRates(*this, discount ? origin.Discount : origin.Addition, origin.Prices, origin.Gross)) {
            const Extended took = ValueAt(mine, rate);
            if (took == 0)
                continue;
            const auto [gross, vat] = TakenAtRate(origin, rate, atRate, took, discount, true);
            keep(rate, gross, vat);
        }
        return RoundExt(given);
    };
    const Weights all = weigh(nullptr);
    const auto weighLinesOfNoSale = [&] {
        Weights weights;
        for (const auto& line : *bill_detailsList)
            if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 && IsLineOfNoSale(*line)) {
                weights.Prices[line->bd_vatper()] += line->NetPrice();
                weights.Gross += line->NetPrice();
            }
        return weights;
    };
    const std::map<QString, Extended> bases =
        FOriginParts.empty() && FGoneOrigins.empty() ? std::map<QString, Extended>() : BasesByOrigin();
    for (const auto& [which, parts] : {std::pair{&Adjustment::Discount, &FDiscountVatByRate},
                                       std::pair{&Adjustment::Addition, &FAdditionVatByRate}}) {
        Extended rest = this->*which->Value - (which->IsDiscount ? 0 : ChargesBesideAddition());
        const bool follows =
            FAdjustmentsFollowOrigins &&
            (!FStoredReturn || (which->IsDiscount ? FStoredReturn->Follows.first : FStoredReturn->Follows.second));
        // What the rounding of the sales' percents leaves beside that, and the share of lines of no sale, the lines
        // take as the rates come to them.
        if (follows && !FOriginRates.empty()) {
            const Extended booked = rest;
            std::map<QString, Extended> givenOf;
            for (const OriginRates& origin : FOriginRates)
                if (const std::optional<Extended> given = shareAtRates(origin, which->IsDiscount, *parts)) {
                    rest = RoundExt(rest - *given);
                    givenOf[origin.Sale] = *given;
                }
            // Of a sale deleted under the return, its lines carry what they kept of its discount and addition, at
            // their own rates, as they carried it while the sale stood; the other sales' lines none of it.
            for (const OriginPart& part : FGoneOrigins) {
                const auto found = bases.find(part.Uuid);
                if (found == bases.end())
                    continue;
                const Extended percent = which->IsDiscount ? part.Percents.first : part.Percents.second;
                Extended own = Round(percent * Round(found->second) / 100);
                const Weights weights = weigh(&part.Uuid);
                if (weights.Gross == 0)
                    continue;
                std::map<Extended, RateVat> atRates;
                for (const auto& [rate, gross] : ShareOverRates(*this, own, weights.Prices, weights.Gross))
                    atRates[rate] = {rate, rate != 0 ? vatOf(gross, rate) : 0, gross};
                // Its lines as they were stored keep what they stored at each rate.
                const auto stored = GoneLinesAsStored(part.Uuid);
                if (stored &&
                    std::ranges::all_of(*stored, [](const auto& atRate) { return atRate.second.SharesKnown; })) {
                    atRates.clear();
                    own = 0;
                    for (const auto& [rate, kept] : *stored) {
                        const RateShare& shares = kept.Shares;
                        atRates[rate] = which->IsDiscount ? RateVat{rate, shares.DiscountVat, shares.Discount}
                                                          : RateVat{rate, shares.AdditionVat, shares.Addition};
                        own = RoundExt(own + atRates[rate].Gross);
                    }
                }
                for (const auto& [rate, given] : atRates) {
                    const Extended gross = given.Gross, vat = given.Vat;
                    add(*parts, {rate, vat, gross}, &part.Uuid);
                    RateShare& kept = FRateSharesOfOrigins[{part.Uuid, rate}];
                    (which->IsDiscount ? kept.Discount : kept.Addition) = gross;
                    (which->IsDiscount ? kept.DiscountVat : kept.AdditionVat) = vat;
                }
                givenOf[part.Uuid] = own;
                rest = RoundExt(rest - own);
            }
            // Of one sale, the lines keep what the return books of it: what the sale's percent on the base leaves
            // beside the shares at the rates (a line's own discount or a currency leaves the base a half cent from
            // what the lines weigh) is the sale's too, at the rates as the rest of the lines take it.
            const OriginRates* sole = SoleOriginOfLines();
            if (sole && rest != 0 && all.Gross != 0 && (which->IsDiscount ? sole->Discount : sole->Addition) != 0)
                for (const auto& [rate, part] : ShareOverRates(*this, rest, all.Prices, all.Gross))
                    if (const auto kept = KeptPartOfSole(*sole, rate); kept != FRateSharesOfOrigins.end()) {
                        Extended& gross = which->IsDiscount ? kept->second.Discount : kept->second.Addition;
                        Extended& vat = which->IsDiscount ? kept->second.DiscountVat : kept->second.AdditionVat;
                        const std::optional<Extended> held =
                            VatLeftOfHeldRest(*sole, rate, which->IsDiscount, gross, part);
                        gross = RoundExt(gross + part);
                        if (!held) {
                            vat = RoundExt(vat + (rate != 0 ? vatOf(part, rate) : 0));
                            continue;
                        }
                        // What it holds back is posted with the VAT that that leaves, not its own.
                        add(*parts, {rate, RoundExt(*held - vat), part}, nullptr);
                        vat = *held;
                        rest = RoundExt(rest - part);
                    }
            // So does the one sale left beside sales deleted under the return: their lines keep what they stored, and
            // its own last part the rest of what the return books, with its VAT there.
            if (const OriginRates* keeper = sole ? nullptr : SoleOriginBesideGone();
                keeper && rest != 0 && (which->IsDiscount ? keeper->Discount : keeper->Addition) != 0)
                KeepRestOnLastPart(*keeper, which->IsDiscount, lastRateOf, rest,
                                   [&, byRate = parts](const RateVat& part) {
                                       add(*byRate, part, keeper->Uuid.isEmpty() ? nullptr : &keeper->Uuid);
                                   });
            // Of several sales, what each one's percent gives on its own lines here beside its shares at the rates is
            // that sale's: its last part here keeps it with its VAT at that rate, and is posted there, so that the
            // lines keep what the return books and the VAT that it posts. So for the sales left beside sales deleted
            // under the return, whose lines keep what they carried.
            if (!sole && rest != 0)
                for (const auto& [sale, left] : RestOfEachSale(*which, booked, bases, givenOf))
                    if (const auto rate = lastRateOf.find(sale); rate != lastRateOf.end() && left != 0)
                        if (const auto kept = FRateSharesOfOrigins.find({sale, rate->second});
                            kept != FRateSharesOfOrigins.end()) {
                            const auto origin = std::ranges::find(FOriginRates, sale, &OriginRates::Sale);
                            if (origin == FOriginRates.end())
                                continue;
                            // Its VAT as the sale's own part there carries it: out of the part's gross with the
                            // rest, not the rest's VAT rounded on its own beside the part's.
                            const Extended at = rate->second;
                            const auto vatAt = [&](Extended amount) {
                                return at == 0 || origin->VatInLines ? Extended(0)
                                       : origin->VatOnTop            ? Round(amount * at / 100)
                                                                     : vatOf(amount, at);
                            };
                            Extended& gross = which->IsDiscount ? kept->second.Discount : kept->second.Addition;
                            Extended& vat = which->IsDiscount ? kept->second.DiscountVat : kept->second.AdditionVat;
                            Extended leftVat = RoundExt(vatAt(RoundExt(gross + left)) - vatAt(gross));
                            if (const std::optional<Extended> held =
                                    VatLeftOfHeldRest(*origin, at, which->IsDiscount, gross, left))
                                leftVat = RoundExt(*held - vat);
                            gross = RoundExt(gross + left);
                            vat = RoundExt(vat + leftVat);
                            add(*parts, {at, leftVat, left}, origin->Uuid.isEmpty() ? nullptr : &origin->Uuid);
                            rest = RoundExt(rest - left);
                        }
        } else if (follows && bill_type->btype_usettc)
            for (const OriginPart& part : FOriginParts) {
                const auto found = bases.find(part.Uuid);
                if (found == bases.end())
                    continue;
                // What the sale's percent gives on its lines here, as the value is found.
                const Extended percent = which->IsDiscount ? part.Percents.first : part.Percents.second;
                Extended own =
                    Round(percent * ReturnedWith(part, Round(found->second)) / 100) - Round(percent * part.Taken / 100);
                // Of a stored one changed, no more than the sale has left given what the others carry of it.
                if (const auto origin = std::ranges::find(FOriginRates, part.Uuid, &OriginRates::Sale);
                    origin != FOriginRates.end() && HeldToLeftOfSales())
                    own = NoMoreThanLeftOf(own, which->IsDiscount ? origin->Discount : origin->Addition,
                                           CarriedOfSale(*origin, which->IsDiscount));
                share(own, weigh(&part.Uuid), *parts, &part.Uuid);
                rest = RoundExt(rest - own);
            }
        else if (!follows)
            rest = RoundExt(rest - KeepStandingShares(*which, *parts));
        // Beside lines of no sale, the only sale's lines keep what its percent gives on them, as they do alone: what
        // its shares at the rates round to beside that is its own, on its last part here.
        if (follows && beside && rest != 0)
            if (const Extended left = LeftOfOnlyOrigin(*beside, which->IsDiscount, lastRateOf); left != 0) {
                Extended kept = left;
                KeepRestOnLastPart(*beside, which->IsDiscount, lastRateOf, kept,
                                   [&, byRate = parts](const RateVat& part) { add(*byRate, part, &beside->Sale); });
                rest = RoundExt(rest - left);
            }
        // Lines that name none of the sales take their own part at their own rates, not the sales' lines at theirs.
        if (const Extended own = !follows || FOriginRates.empty() ? Extended(0)
                                 : beside                         ? rest
                                                                  : PartOfLinesOfNoSale(*which);
            own != 0)
            if (const Weights weights = weighLinesOfNoSale(); weights.Gross != 0) {
                share(own, weights, *parts, &LinesOfNoSale);
                rest = RoundExt(rest - own);
            }
        if (follows && !FOriginRates.empty() && rest != 0 && !SoleOriginOfLines() && !beside)
            KeepRestOnLinesOfSales(
                which->IsDiscount, rest, all.Prices, all.Gross,
                [&, byRate = parts](const RateVat& part, const QString& sale) { add(*byRate, part, &sale); });
        share(rest, all, *parts, nullptr);
    }
    KeepVatOfRestsAtRates();
    FDiscountVat = Round(SumOf(FDiscountVatByRate));
    FAdditionVat = Round(SumOf(FAdditionVatByRate));
    KeepAdjustmentVatAsStored();
}

// Where the prices include the VAT, a return's lines of a sale at a rate that all take back the rest of the sale's
// lines there give back the VAT that those booked: the sale's VAT at the rate was shared over its lines there, and the
// VAT of the return's parts of its discount and addition, each out of its own gross, may stand a cent from that. The
// addition's part there (else the discount's) takes the cent, its gross as it is: the lines' net takes it back.
void TBC_bill::KeepVatOfRestsAtRates()
{
    if (!bill_type->btype_usettc || !bill_type->WorkasResturn || !FAdjustmentsFollowOrigins ||
        FRateSharesOfOrigins.empty())
        return;
    const std::map<const TDc_bill_detail*, std::pair<Extended, Extended>> rests = RestBookedOfReturnedLines(true);
    if (rests.empty())
        return;
    struct AtRate
    {
        Extended Rest = 0, Lines = 0;
        bool AllRests = true;
    };
    std::map<std::pair<QString, Extended>, AtRate> atRates;
    for (const auto& line : *bill_detailsList) {
        if (line->Material_ID == 0 || line->ProcessParent || line->TotalPrice() == 0 || line->bd_Ref_uuid().isEmpty())
            continue;
        AtRate& at = atRates[{line->bd_Ref_uuid(), line->bd_vatper()}];
        const auto rest = rests.find(line.get());
        if (rest == rests.end()) {
            at.AllRests = false;
            continue;
        }
        at.Rest += rest->second.second;
        at.Lines += line->bd_vatval();
    }
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    for (const auto& entry : atRates) {
        const std::pair<QString, Extended>& key = entry.first;
        const AtRate& at = entry.second;
        const auto kept = FRateSharesOfOrigins.find(key);
        const auto origin = std::ranges::find(FOriginRates, key.first, &OriginRates::Sale);
        // A sale that added the VAT on top, or whose lines alone carried it, shared it otherwise.
        if (!at.AllRests || key.second == 0 || kept == FRateSharesOfOrigins.end() || origin == FOriginRates.end() ||
            origin->VatOnTop || origin->VatInLines)
            continue;
        RateShare& share = kept->second;
        const Extended difference = RoundExt(Round(at.Rest) - at.Lines - (share.AdditionVat - share.DiscountVat));
        if (std::abs(difference) < 1e-9L || std::abs(difference) > cent + 1e-9L)
            continue;
        const bool onAddition = share.Addition != 0;
        if (!onAddition && share.Discount == 0)
            continue;
        // Its lines there take it alone: as a part of the sale's own, else as the only lines at the rate.
        const bool apart = std::ranges::find(FAdjustmentVatOfOrigins, key.first, &OriginRateVat::Uuid) !=
                           FAdjustmentVatOfOrigins.end();
        if (!apart && (!FAdjustmentVatOfOrigins.empty() || std::ranges::any_of(atRates, [&](const auto& other) {
                return other.first.second == key.second && other.first.first != key.first;
            }) || std::ranges::any_of(*bill_detailsList, [&](const auto& line) {
                return line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 &&
                       line->bd_Ref_uuid().isEmpty() && line->bd_vatper() == key.second;
            })))
            continue;
        std::vector<RateVat>& parts = onAddition ? FAdditionVatByRate : FDiscountVatByRate;
        const Extended vat = onAddition ? difference : -difference;
        const auto found = std::ranges::find(parts, key.second, &RateVat::Rate);
        if (found == parts.end())
            continue;
        found->Vat = RoundExt(found->Vat + vat);
        (onAddition ? share.AdditionVat : share.DiscountVat) =
            RoundExt((onAddition ? share.AdditionVat : share.DiscountVat) + vat);
        if (apart)
            FAdjustmentVatOfOrigins.push_back({key.first, {key.second, difference, 0}});
    }
}

// The origin's last part here at its rate takes the rest of what the return books, its VAT as the part carries it: out
// of the part's gross with the rest, not the rest's VAT rounded on its own. Nothing of the rest is left then.
void TBC_bill::KeepRestOnLastPart(const OriginRates& origin, bool discount,
                                  const std::map<QString, Extended>& lastRateOf, Extended& rest,
                                  const std::function<void(const RateVat&)>& post)
{
    const auto rate = lastRateOf.find(origin.Sale);
    if (rate == lastRateOf.end())
        return;
    const auto kept = FRateSharesOfOrigins.find({origin.Sale, rate->second});
    if (kept == FRateSharesOfOrigins.end())
        return;
    const Extended at = rate->second;
    const auto vatAt = [&](Extended amount) {
        return at == 0 || origin.VatInLines ? Extended(0)
               : origin.VatOnTop            ? Round(amount * at / 100)
                                            : AdjustmentVatAt(amount, at);
    };
    Extended& gross = discount ? kept->second.Discount : kept->second.Addition;
    Extended& vat = discount ? kept->second.DiscountVat : kept->second.AdditionVat;
    const Extended restVat = RoundExt(vatAt(RoundExt(gross + rest)) - vatAt(gross));
    gross = RoundExt(gross + rest);
    vat = RoundExt(vat + restVat);
    post({at, restVat, rest});
    rest = 0;
}

// Of the only sale of a return beside lines of no sale: what its percent gives on its lines here beside the other
// returns, less what its shares at the rates gave them. Only the rounding of those shares, within the cent of each:
// further off, the sale was changed since the others took their part, and its shares stand.
Extended TBC_bill::LeftOfOnlyOrigin(const OriginRates& origin, bool discount,
                                    const std::map<QString, Extended>& lastRateOf) const
{
    if (!lastRateOf.contains(origin.Sale) || origin.Gross == 0)
        return 0;
    const Extended whole = discount ? origin.Discount : origin.Addition;
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    const auto upTo = [&](Extended taken) {
        if (taken <= 0)
            return Extended(0);
        return taken >= origin.Gross - cent / 2 ? whole : Round(whole * taken / origin.Gross);
    };
    const bool others = origin.CarriedKnown && origin.SharesKnown;
    Extended took = 0, before = 0, carried = 0, given = 0;
    size_t parts = 0;
    for (const auto& [rate, price] : PricesOfOrigin(origin))
        if (price != 0) {
            took += price;
            ++parts;
            if (const auto kept = FRateSharesOfOrigins.find({origin.Sale, rate}); kept != FRateSharesOfOrigins.end())
                given += discount ? kept->second.Discount : kept->second.Addition;
        }
    for (const auto& [rate, taken] : others ? origin.TakenByOthers : origin.Taken)
        before += taken;
    if (others)
        for (const auto& [rate, shares] : origin.SharesCarried)
            carried += discount ? shares.Discount : shares.Addition;
    else
        carried = upTo(before);
    const Extended left = RoundExt(upTo(before + took) - carried - given);
    return std::abs(left) < cent * Extended(parts) + cent / 2 ? left : Extended(0);
}

// The part at a rate of a return's one sale: where the sale had no priced line at that rate, one is opened, so that the
// return's lines there keep what it books of them.
std::map<std::pair<QString, Extended>, TBC_bill::RateShare>::iterator TBC_bill::KeptPartOfSole(const OriginRates& sole,
                                                                                               Extended rate)
{
    if (const auto kept = FRateSharesOfOrigins.find({sole.Sale, rate}); kept != FRateSharesOfOrigins.end())
        return kept;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 &&
            line->bd_Ref_uuid() == sole.Sale && line->bd_vatper() == rate)
            return FRateSharesOfOrigins.try_emplace({sole.Sale, rate}).first;
    return FRateSharesOfOrigins.end();
}

// What is left of what a return of several sales books beside their shares, where its lines no longer lie on the
// sales as the figure was found (a line tied to another sale as the save covers it), is kept at each rate as it is
// posted there, on the last priced line at that rate of a sale that has such a figure, with the VAT of that part, and
// falls on that sale's lines: so its lines keep what it books. What falls on a rate where there is none stays where
// it is.
void TBC_bill::KeepRestOnLinesOfSales(bool discount, Extended& rest, const std::map<Extended, Extended>& prices,
                                      Extended gross, const std::function<void(const RateVat&, const QString&)>& post)
{
    if (gross == 0)
        return;
    for (const auto& [rate, part] : ShareOverRates(*this, rest, prices, gross)) {
        QString sale;
        for (const auto& line : *bill_detailsList) {
            if (line->Material_ID == 0 || line->ProcessParent || line->TotalPrice() == 0 || line->bd_vatper() != rate)
                continue;
            const auto origin = std::ranges::find(FOriginRates, line->bd_Ref_uuid(), &OriginRates::Sale);
            if (origin != FOriginRates.end() && (discount ? origin->Discount : origin->Addition) != 0)
                sale = line->bd_Ref_uuid();
        }
        if (sale.isEmpty() || part == 0)
            continue;
        const Extended vat = rate != 0 ? AdjustmentVatAt(part, rate) : 0;
        RateShare& kept = FRateSharesOfOrigins[{sale, rate}];
        (discount ? kept.Discount : kept.Addition) = RoundExt((discount ? kept.Discount : kept.Addition) + part);
        (discount ? kept.DiscountVat : kept.AdditionVat) =
            RoundExt((discount ? kept.DiscountVat : kept.AdditionVat) + vat);
        post({rate, vat, part}, sale);
        rest = RoundExt(rest - part);
    }
}

// Of a return of several sales that follows them, what each sale's percent gives on its own lines here less what they
// keep of it at the rates, by sale: where the return books just what the percents give on those lines, each of them
// the sale's own. A return being made books beside the percents what the others' lines carry apart from what the
// percents gave on theirs: each sale's lines then take what its percent gives on all that the returns took of it with
// these, less what the others' lines carry of it, so that the returns of each sale add up to its own value. None
// where it books otherwise or lines of no sale carry a part. Beside sales deleted under it, whose lines keep what
// `given` holds of them, the sales left so share what the return books beside those.
std::map<QString, Extended> TBC_bill::RestOfEachSale(const Adjustment& which, Extended booked,
                                                     const std::map<QString, Extended>& bases,
                                                     const std::map<QString, Extended>& given) const
{
    if (FOriginParts.size() < 2)
        return {};
    const auto isGone = [this](const QString& origin) {
        return std::ranges::find(FGoneOrigins, origin, &OriginPart::Uuid) != FGoneOrigins.end();
    };
    for (const OriginPart& part : FGoneOrigins)
        if (const auto kept = given.find(part.Uuid); kept != given.end())
            booked = RoundExt(booked - kept->second);
    for (const auto& [origin, base] : bases)
        if (base != 0 && std::ranges::find(FOriginParts, origin, &OriginPart::Uuid) == FOriginParts.end() &&
            !isGone(origin))
            return {};
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    // Each sale's own, and beside what the others' lines carry of it where that is known and within the cent that
    // each of its parts at a rate rounds to: further off, the sale was changed since they took their part.
    std::map<QString, Extended> own, besideOthers;
    bool othersKnown = !FStoredReturn;
    for (const OriginPart& part : FOriginParts) {
        const auto found = bases.find(part.Uuid);
        if (found == bases.end())
            continue;
        const Extended percent = which.IsDiscount ? part.Percents.first : part.Percents.second;
        const Extended before = Round(percent * part.Taken / 100);
        own[part.Uuid] = Round(percent * ReturnedWith(part, Round(found->second)) / 100) - before;
        const auto origin = std::ranges::find(FOriginRates, part.Uuid, &OriginRates::Sale);
        if (!othersKnown || origin == FOriginRates.end() || !origin->CarriedKnown || !origin->SharesKnown) {
            othersKnown = false;
            continue;
        }
        const Extended carried = CarriedOfSale(*origin, which.IsDiscount);
        const auto parts =
            std::ranges::count_if(PricesOfOrigin(*origin), [](const auto& atRate) { return atRate.second != 0; });
        if (std::abs(RoundExt(before - carried)) >= cent * Extended(parts) + cent / 2 &&
            !OthersCarryWhatTheirLinesTook(which, carried, &part) && !TakesRestOfSale(*origin))
            othersKnown = false;
        else if (!HeldToLeftOfSales())
            besideOthers[part.Uuid] = RoundExt(own[part.Uuid] + before - carried);
        else
            besideOthers[part.Uuid] = NoMoreThanLeftOf(RoundExt(own[part.Uuid] + before - carried),
                                                       which.IsDiscount ? origin->Discount : origin->Addition, carried);
    }
    const auto restsOf = [&](const std::map<QString, Extended>& shares) -> std::optional<std::map<QString, Extended>> {
        Extended sum = 0;
        std::map<QString, Extended> rests;
        for (const auto& [sale, share] : shares) {
            sum += share;
            if (const auto kept = given.find(sale); kept != given.end())
                rests[sale] = RoundExt(share - kept->second);
        }
        if (std::abs(RoundExt(sum - booked)) >= cent / 2)
            return std::nullopt;
        return rests;
    };
    if (othersKnown)
        if (auto rests = restsOf(besideOthers))
            return *rests;
    if (auto rests = restsOf(own))
        return *rests;
    // Held to what its sales leave beside their parts at the rates, each sale's lines keep no more than it has left.
    if (HeldToLeftOfSales() && HeldBesideSharesAtRates()) {
        std::map<QString, Extended> left;
        for (const auto& [sale, kept] : given) {
            const auto origin = std::ranges::find(FOriginRates, sale, &OriginRates::Sale);
            if (origin == FOriginRates.end() || !origin->CarriedKnown || !origin->SharesKnown)
                return {};
            left[sale] = NoMoreThanLeftOf(kept, which.IsDiscount ? origin->Discount : origin->Addition,
                                          CarriedOfSale(*origin, which.IsDiscount));
        }
        if (auto rests = restsOf(left))
            return *rests;
    }
    // A stored return changed books its sales' percents on its lines beside what it was stored with: each sale's lines
    // keep theirs beside what they kept of it.
    if (!FStoredReturn || FStoredReturn->OffsetsOfSales.empty())
        return {};
    std::map<QString, Extended> besideStored;
    for (const auto& [sale, share] : own) {
        const auto offset = FStoredReturn->OffsetsOfSales.find(sale);
        if (offset == FStoredReturn->OffsetsOfSales.end())
            return {};
        besideStored[sale] = RoundExt(share + (which.IsDiscount ? offset->second.first : offset->second.second));
    }
    return restsOf(besideStored).value_or(std::map<QString, Extended>());
}

// Of a stored return of several sales, what the lines of the sales that have no line here now kept beside their
// percents as it was stored: that part of what it books beside the percents went with those lines. Nothing where what
// each sale's lines kept beside its percents does not add up to what the return booked beside them.
Extended TBC_bill::OffsetOfSalesTakenOff(const Adjustment& which) const
{
    if (!FStoredReturn || FStoredReturn->OffsetsOfSales.empty())
        return 0;
    const auto pick = [&](const std::pair<Extended, Extended>& pair) {
        return which.IsDiscount ? pair.first : pair.second;
    };
    const std::map<QString, Extended> bases = BasesByOrigin();
    Extended all = 0, takenOff = 0;
    for (const auto& [sale, offsets] : FStoredReturn->OffsetsOfSales) {
        all += pick(offsets);
        if (const auto found = bases.find(sale); found == bases.end() || found->second == 0)
            takenOff += pick(offsets);
    }
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    if (std::abs(RoundExt(all - pick(FStoredReturn->Offsets))) >= cent / 2)
        return 0;
    return RoundExt(takenOff);
}

// A stored return's discount or addition that no longer follows its sales but stands as it was stored keeps on its
// lines what they carried of the sales' at their rates, as long as all the lines that carried it stand as stored: the
// other returns of the sales read it there. It keeps so the VAT that those shares carried, at their rates and on their
// sales' lines, and the rest of it is shared over all the lines. Answers what the lines keep.
Extended TBC_bill::KeepStandingShares(const Adjustment& which, std::vector<RateVat>& parts)
{
    // So for a return that keeps what it was stored with (of sales no longer taken together): its lines keep those
    // shares as they are written again, and so does what it posts.
    const std::optional<RateSharesAsStored>& asStored = FRateSharesAsStored ? FRateSharesAsStored : FKeptSharesAsStored;
    if (!asStored || std::abs(Round(this->*which.Value) -
                              Round(which.IsDiscount ? asStored->Discount : asStored->Addition)) >= 1e-9L)
        return 0;
    // By sale and rate, as the return kept them when it was stored.
    std::map<std::pair<QString, Extended>, RateVat> standing;
    // The keys, as the shares that follow the sales come: the sales in the order of their first lines, each one's
    // rates rising. The voucher's rows so follow what the bill states, not the sales' uuids.
    std::vector<std::pair<QString, Extended>> keys;
    std::map<QString, int> firstLineOf;
    for (const auto& line : *bill_detailsList)
        firstLineOf.try_emplace(line->bd_Ref_uuid(), int(firstLineOf.size()));
    Extended carried = 0;
    for (const auto& line : *bill_detailsList) {
        const auto found = asStored->Lines.find(line.get());
        if (found == asStored->Lines.end() || !found->second.AtRate ||
            std::abs(found->second.Amount - line->Amount()) > 1e-9L ||
            std::abs(found->second.Price - line->Price()) > 1e-9L)
            continue;
        const RateShare& kept = *found->second.AtRate;
        const RateVat part = which.IsDiscount ? RateVat{line->bd_vatper(), kept.DiscountVat, kept.Discount}
                                              : RateVat{line->bd_vatper(), kept.AdditionVat, kept.Addition};
        carried += part.Gross;
        if (part.Gross == 0 && part.Vat == 0)
            continue;
        const std::pair<QString, Extended> key{line->bd_Ref_uuid(), part.Rate};
        if (!standing.contains(key))
            keys.push_back(key);
        RateVat& atRate = standing[key];
        atRate = {part.Rate, RoundExt(atRate.Vat + part.Vat), RoundExt(atRate.Gross + part.Gross)};
    }
    const Extended halfCent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits()) / 2;
    const RateShare& stored = asStored->Carried;
    if (std::abs(carried - (which.IsDiscount ? stored.Discount : stored.Addition)) >= halfCent)
        return 0;
    const int sign = which.IsDiscount ? -1 : 1;
    std::ranges::sort(keys, {}, [&](const std::pair<QString, Extended>& key) {
        return std::pair{firstLineOf.at(key.first), key.second};
    });
    for (const auto& key : keys) {
        const RateVat& part = standing.at(key);
        const auto found = std::ranges::find(parts, part.Rate, &RateVat::Rate);
        if (found == parts.end())
            parts.push_back(part);
        else
            *found = {part.Rate, RoundExt(found->Vat + part.Vat), RoundExt(found->Gross + part.Gross)};
        if (!key.first.isEmpty())
            FAdjustmentVatOfOrigins.push_back({key.first, {part.Rate, sign * part.Vat, sign * part.Gross}});
    }
    return RoundExt(carried);
}

// What the lines of a sale that is gone stored at each rate of its discount and addition, and of the VAT, where every
// one of them stands as it was stored: none where one was changed. Shares are known where every line kept them.
std::optional<std::map<Extended, TBC_bill::GoneAsStored>> TBC_bill::GoneLinesAsStored(const QString& origin) const
{
    if (!FRateSharesAsStored)
        return std::nullopt;
    std::map<Extended, GoneAsStored> atRates;
    for (const auto& line : *bill_detailsList) {
        if (line->Material_ID == 0 || line->ProcessParent || line->bd_Ref_uuid() != origin || line->TotalPrice() == 0)
            continue;
        const auto found = FRateSharesAsStored->Lines.find(line.get());
        if (found == FRateSharesAsStored->Lines.end() || std::abs(found->second.Amount - line->Amount()) > 1e-9L ||
            std::abs(found->second.Price - line->Price()) > 1e-9L)
            return std::nullopt;
        GoneAsStored& part = atRates[line->bd_vatper()];
        part.Vat = RoundExt(part.Vat + found->second.Vat);
        part.Net = RoundExt(part.Net + found->second.Net);
        part.OwnVat = RoundExt(part.OwnVat + found->second.OwnVat);
        if (!found->second.AtRate) {
            part.SharesKnown = false;
            continue;
        }
        const RateShare& kept = *found->second.AtRate;
        part.Shares = {.Discount = RoundExt(part.Shares.Discount + kept.Discount),
                       .DiscountVat = RoundExt(part.Shares.DiscountVat + kept.DiscountVat),
                       .Addition = RoundExt(part.Shares.Addition + kept.Addition),
                       .AdditionVat = RoundExt(part.Shares.AdditionVat + kept.AdditionVat)};
    }
    if (atRates.empty())
        return std::nullopt;
    return atRates;
}

namespace {

LineTotalsShare ShareOf(const TDc_bill_detail& line, const TBC_bill& bill, const TBC_Options& options)
{
    const Extended discount = line.MatDiscount() + (options.EnableBillDbDiscount ? line.MatDiscount2() : 0);
    return {.State = LineSnapshot::Of(line),
            .Costed = false,
            .Quantity = line.UnitTotalAmount(),
            .Gifts = line.TotalGiftPrice(),
            .Measure = line.CostCalcMeasure(),
            .Total = line.TotalPrice(),
            .Discount = discount,
            .Addition = line.MatAdd(),
            .DiscountVat = bill.IncludedVatOf(line, discount),
            .AdditionVat = bill.IncludedVatOf(line, line.MatAdd()),
            .PointsEarned = line.Amount() * line.Material_Point,
            .PointsSpent = line.Mat_Gift() * line.Material_pointG};
}

}  // namespace

// The figures of a line are worked out again only when one of its values changed, but all of them are summed in
// order each time.
Extended TBC_bill::SumLines()
{
    const TBC_Options& options = Options();
    CheckLineRules();
    std::vector<LineTotalsShare>& shares = FLineFigures.Lines;
    shares.resize(bill_detailsList->Count());
    FLineFigures.Uncosted.clear();
    const bool earns = PointsActive() && !options.GroupPointasPerOfBill;
    const bool spends = PointsActive() && !options.SpendPointasPerOfBill;
    Extended total = 0, discount = 0, addition = 0, discountVat = 0, additionVat = 0, quantity = 0, gifts = 0;
    FTotalDistributCostFieldVal = FBillDetialsTotalPoints = 0;
    // The lines lie far apart in memory: reading each only when its turn comes would wait on every one.
    constexpr int Ahead = 16;
    const int count = bill_detailsList->Count();
    for (int index = 0; index < std::min(Ahead, count); ++index)
        bill_detailsList->GetItem(index).PrefetchFigures();
    for (int index = 0; index < count; ++index) {
        if (index + Ahead < count)
            bill_detailsList->GetItem(index + Ahead).PrefetchFigures();
        const TDc_bill_detail* line = &bill_detailsList->GetItem(index);
        LineTotalsShare& kept = shares[size_t(index)];
        if (!kept.State.Holds(*line))
            kept = ShareOf(*line, *this, options);
        if (!kept.Costed)
            FLineFigures.Uncosted.push_back(index);
        if (line->Material_ID == 0)
            continue;
        quantity += kept.Quantity;
        gifts += kept.Gifts;
        FTotalDistributCostFieldVal += kept.Measure;
        if (kept.Total != 0) {
            total += kept.Total;
            discount += kept.Discount;
            addition += kept.Addition;
            discountVat += kept.DiscountVat;
            additionVat += kept.AdditionVat;
        }
        if (earns)
            FBillDetialsTotalPoints += kept.PointsEarned;
        if (spends)
            FBillDetialsTotalPoints -= kept.PointsSpent;
    }
    FBillDetialsDiscount = FLinesDiscount = RoundExt(discount);
    FBillDetialsAdd = FLinesAdd = RoundExt(addition);
    FLinesDiscountVat = discountVat;
    FLinesAddVat = additionVat;
    FBillDetialsTotalAmt = RoundExt(quantity);
    FBillDetialsTotalGift = RoundExt(gifts);
    return RoundExt(total);
}

// What a line's figures are worked out with besides its own values.
void TBC_bill::CheckLineRules()
{
    const TBC_Options& options = Options();
    const LineFigureRules rules{.Type = bill_type.get(),
                                .UseVat = bill_type->btype_usevat,
                                .UseTtc = bill_type->btype_usettc,
                                .CostType = bill_type->BType_calccosttype,
                                .SecondDiscount = options.EnableBillDbDiscount,
                                .DelegateFromNet = options.CalcDelPercentFrmNetPrice,
                                .EnableVat = options.EnableVat,
                                .VatOnCost = options.UseMatCosePrForVal,
                                .VatState = Fbill_vatstat,
                                .VatOnTop = bill_type->btype_usettc && VatOnTopOfPrices(),
                                .VatOfOrigins = StandsAsLoadedFromOrigins(),
                                .PriceDigits = FSession.Functions->GetRoundPriceDigits(),
                                .ExtendedDigits = FSession.Functions->GetRoundPRiceExtraDigits()};
    if (rules == FLineFigures.Rules)
        return;
    FLineFigures = {.Rules = rules};
}

void TBC_bill::SumInsurance()
{
    FBillInsuranceVal = 0;
    if (!bill_type->BType_ThereIsINsurance)
        return;
    Extended insured = 0;
    for (const auto& line : *bill_detailsList) {
        line->CalcInsuranceVal();
        insured += line->bd_insurval();
    }
    // What the insurer owes is booked at the cent, as the party's part is: a tail below it would leave the voucher
    // out of balance, and its mending would carry the tail into another account.
    FBillInsuranceVal = Round(insured);
}

void TBC_bill::CalcGrandTotal()
{
    FBillDetialsDiscount = Round(FBillDetialsDiscount);
    FBillDetialsAdd = Round(FBillDetialsAdd);
    Extended total = RoundExt(FBillDetialsTotal + BillDiscountAddTotal() - FAdditionVat + FDiscountVat -
                              FBillDetialsDiscount + FBillDetialsAdd + FBillVat);
    FBillTotalB4Vat = Round(total - FBillVat);
    total = RoundExt(RoundExt(total - FBillInsuranceVal) + FBillRoundVal);
    SettlePoints(total);
    FBillTotal = Round(total + FClientPointsVal);
}

bool TBC_bill::PointsActive() const
{
    return GetClientPoints && Client_ID() != 0;
}

// Points that the client spends without having them are charged in money.
void TBC_bill::SettlePoints(Extended total)
{
    FClientPoints = FClientPointsVal = 0;
    if (!PointsActive())
        return;
    const TBC_Options& options = Options();
    FClientPoints = FClient->CurClientpoints + FBillDetialsTotalPoints;
    if (options.GroupPointasPerOfBill)
        FClientPoints += total * options.pointperofbill * FCur_Equal;
    if (options.SpendPointasPerOfBill && options.pointperofbill != 0)
        FClientPoints -= FCur_Equal * FBillDetialsTotalGift * options.PointPerOfGift;
    if (FClientPoints < 0 && options.PointPerOfGift != 0)
        FClientPointsVal = -FClientPoints / options.PointPerOfGift;
}

// A purchase given back to its supplier as much as a sale taken back from its client.
bool TBC_bill::TakesRoundingOfOrigins() const
{
    return bill_type->WorkasResturn && Bill_Orgin != BillOrigin::PosBill && BillOriginList->Count() > 0 &&
           !FOriginLinesAsTheyWere;
}

// A return whose sales were all deleted under it keeps, while it stands as stored, the share of their rounding that it
// was stored with: it can no longer be worked out from them, and an unchanged save would else move a cent.
bool TBC_bill::KeepsRoundingOfSalesGone() const
{
    return bill_type->WorkasResturn && Bill_Orgin != BillOrigin::PosBill && BillOriginList->Count() == 0 &&
           !FOriginLinesAsTheyWere;
}

Extended TBC_bill::WithRoundingOfSalesGone(Extended linesTotal) const
{
    if (!KeepsRoundingOfSalesGone() || !RoundingsStandAsStored())
        return linesTotal;
    std::set<QString> origins;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID > 0 && !line->bd_Ref_uuid().isEmpty())
            origins.insert(line->bd_Ref_uuid());
    Extended total = linesTotal;
    for (const QString& origin : origins)
        if (const OriginRounding* stored = StoredRoundingOf(origin)) {
            FRoundingOfOrigins[origin].Value = stored->Value;
            // Where the prices include the VAT, so the cent of the sale's VAT that it gave back beside its lines'.
            if (const auto vat = FRoundingsAsStored->Vat.find(origin);
                bill_type->btype_usettc && vat != FRoundingsAsStored->Vat.end())
                FRoundingOfOrigins[origin].Vat = vat->second;
            total += stored->Value;
        }
    return RoundExt(total);
}

// What the returns stored before this bill took back of the origin's lines, at their prices, and the VAT of their own
// that those lines carry; and what all the other returns of it took and carry.
TBC_bill::Returned TBC_bill::ReturnedBefore(const QString& origin) const
{
    if (std::exchange(FReturnedBeforeOf, bill_id) != bill_id || std::exchange(FReturnedBeforeCur, FCur_Id) != FCur_Id)
        FReturnedBefore.clear();
    if (const auto found = FReturnedBefore.find(origin); found != FReturnedBefore.end())
        return found->second;
    const Sql before = bill_id != 0 ? Sql("bill.Bill_ID < {}", bill_id) : Sql("true");
    const Sql discount = Sql("if(line.Price * line.Amount = 0, 0, line.MatDiscount + {})",
                             Sql::Trusted(Options().EnableBillDbDiscount ? "line.MatDiscount2" : "0"));
    const Sql addition = Sql("if(line.Price * line.Amount = 0, 0, line.MatAdd)");
    // Beside a return that adds the VAT on top, one whose prices include it counts at what it gave back for its lines
    // without the VAT, at the cent, and carries nothing beside that: 7 teas back at 40.82 with 0.04 of rounding are
    // 248.50 on top, not 285.74 (summed as they stand, the next on top gave back 285.73 for its 285.775); a tea back at
    // 10.21 less its cent is 8.87, not 8.88 at its price (the rest on top then gave back 13.19 for its 13.20).
    const Sql otherKind =
        Options().EnableVat && Fbill_vatstat == 0 && bill_type->btype_usevat && !bill_type->btype_usettc
            ? Sql("(line.Process_Id = 0 and {})", FlagIsSet(Sql("bill_type.btype_usettc")))
            : Sql("false");
    const Sql perUnit = Sql("if(ifnull(units.ut_equal, 0) = 0, 1, units.ut_equal)");
    const Sql value = Sql(R"(if({}, round(line.Price * line.Amount / {} + ifnull(line.bd_backround, 0), {})
                                    - line.bd_vatval - ifnull(line.bd_backroundvat, 0),
                                line.Price * line.Amount / {}))",
                          otherKind, perUnit, FSession.Functions->GetRoundPriceDigits(), perUnit);
    const Sql carried = Sql("if({}, 0, line.bd_backround)", otherKind);
    // So the VAT that it gave back: its lines' own with the cent of the sale's VAT beside them (tea 3 x 8.875 sold at
    // 15 % on top, 3.99 of VAT, back at 10.21 with 4.00 of its own less that cent: the oil on top then gave back the
    // cent again).
    const Sql vat =
        Sql("if(line.Process_Id = 0, line.bd_vatval + if({}, ifnull(line.bd_backroundvat, 0), 0), 0)", otherKind);
    const Sql carriedVat = Sql("if({}, 0, line.bd_backroundvat)", otherKind);
    const Sql elsewhere = Sql("line.Process_Id = 0 and bill.Cur_Id != {}", FCur_Id);
    const TQuery row = Connection().Query(
        Sql(R"(select ifnull(sum(if({}, {}, 0)), 0) as value, ifnull(sum({}), 0) as all_value,
                      ifnull(sum({} and {}), 0) as elsewhere, ifnull(sum({}), 0) as all_elsewhere,
                      ifnull(sum(line.Process_Id = 0 and (line.bd_backround is null or line.bd_backrounddisc is null
                                                          or line.bd_backroundadd is null
                                                          or line.bd_backroundvat is null)), 0) as unknown,
                      ifnull(sum(if({}, {}, 0)), 0) as vat, ifnull(sum({}), 0) as all_vat,
                      ifnull(sum(if({}, {}, 0)), 0) as discount, ifnull(sum({}), 0) as all_discount,
                      ifnull(sum(if({}, {}, 0)), 0) as addition, ifnull(sum({}), 0) as all_addition,
                      ifnull(sum(if(line.Price * line.Amount = 0, 0, abs(line.Amount))), 0) as all_units,
                      ifnull(sum(if(line.Process_Id = 0, {}, 0)), 0) as value_rounding,
                      ifnull(sum(if(line.Process_Id = 0, {}, 0)), 0) as vat_rounding,
                      ifnull(sum(if(line.Process_Id = 0, line.bd_backrounddisc, 0)), 0) as discount_rounding,
                      ifnull(sum(if(line.Process_Id = 0, line.bd_backroundadd, 0)), 0) as addition_rounding
               from {} as line
               join {} as bill on bill.Bill_ID = line.Bill_ID
               join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
               left join units on units.ut_id = line.Unit_ID
               where line.bd_Ref_uuid = {} and line.Process_Material_ID > 0 and bill_type.WorkasResturn = 'Y'
                     and bill.Bill_ID != {})",
            before, value, value, elsewhere, before, elsewhere, before, vat, vat, before, discount, discount, before,
            addition, addition, carried, carriedVat, GetBillDetTb(), GetBillTb(), origin, bill_id));
    Returned returned;
    if (!row.IsEmpty()) {
        returned = {.Value = row["value"].AsFloat(),
                    .Vat = row["vat"].AsFloat(),
                    .Discount = row["discount"].AsFloat(),
                    .Addition = row["addition"].AsFloat(),
                    .InAnotherCurrency = row["elsewhere"].AsInteger() != 0};
        if (row["all_elsewhere"].AsInteger() == 0 && row["unknown"].AsInteger() == 0) {
            const Extended value = row["all_value"].AsFloat(), vat = row["all_vat"].AsFloat();
            const Extended discounts = row["all_discount"].AsFloat(), additions = row["all_addition"].AsFloat();
            returned.ByOthers =
                Returned::Others{.Value = value,
                                 .Vat = vat,
                                 .Discount = discounts,
                                 .Addition = additions,
                                 .ValueCarried = RoundExt(value + row["value_rounding"].AsFloat()),
                                 .VatCarried = RoundExt(vat + row["vat_rounding"].AsFloat()),
                                 .DiscountCarried = RoundExt(discounts + row["discount_rounding"].AsFloat()),
                                 .AdditionCarried = RoundExt(additions + row["addition_rounding"].AsFloat()),
                                 .Units = row["all_units"].AsFloat()};
        }
    }
    return FReturnedBefore.emplace(origin, returned).first->second;
}

namespace {

// Of a figure that the origin's rounding gives on all that its returns took, what these lines take: where what all the
// other returns carry is known, what is left given them (a return gives back, never charges: where they carry more, it
// takes nothing); else what the rounding gives with what the returns before took, less what it gave on those alone.
template <typename Rounding>
Extended RoundingTaken(Extended mine, Extended before, const std::optional<std::pair<Extended, Extended>>& others,
                       Rounding round)
{
    if (!others)
        return round(before + mine) - round(before) - mine;
    Extended taken = round(others->first + mine) - others->second;
    if (mine >= 0 ? taken < 0 : taken > 0)
        taken = 0;
    return taken - mine;
}

}  // namespace

// A sale or a purchase charges its lines at the cent. Returned, each one's lines come back at what its rounding gives
// on all that has been returned of them with these, less what the other returns carry of it: the returns of a bill add
// up to what it charged, and a return of all its lines gives back just that, whichever of them was saved last.
Extended TBC_bill::WithRoundingOfOrigins(Extended linesTotal) const
{
    // Where the prices include the VAT, what the origins' rounding gives of it is found here too: none is left of a
    // sale whose lines are gone from the bill.
    for (auto& entry : FRoundingOfOrigins) {
        entry.second.Value = 0;
        if (bill_type->btype_usettc)
            entry.second.Vat = 0;
    }
    FNetRoundingOnTop = 0;
    if (!TakesRoundingOfOrigins())
        return WithRoundingOfSalesGone(linesTotal);
    std::map<QString, Extended> returned;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID > 0 && !line->bd_Ref_uuid().isEmpty())
            returned[line->bd_Ref_uuid()] += line->TotalPrice();
    const auto round = [this](Extended value) { return Round(value); };
    const bool asStored = RoundingsStandAsStored();
    // Where the prices include the VAT and the sales have neither a discount nor an addition, lines that take back the
    // rest of their sale's lines come back at what those booked less what the other returns gave back of them: the
    // sale's rounding fell on its lines as it shared out its total, not as each return's part rounds (tea 3 x 8.875
    // booked 26.63 of a sale of 37.98; taken back alone it is 26.625 at the cent, 26.62, and the line would book
    // 23.15 of its 23.16). Only within a cent of what the rounding gives on all returned, and half a cent a unit of
    // lines that state the sale's prices with the VAT put in: the returns of a sale still add up to what it charged.
    const std::map<const TDc_bill_detail*, std::pair<Extended, Extended>> rests =
        bill_type->btype_usettc && !VatOnTopOfPrices() && FBillDiscountPercent == 0 && FBillAddPercent == 0 &&
                FBillDiscount == 0 && FBillAdd == 0
            ? RestBookedOfReturnedLines(true, true)
            : std::map<const TDc_bill_detail*, std::pair<Extended, Extended>>();
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    const auto atRests = [&](const QString& origin, Extended value) -> std::optional<Extended> {
        Extended booked = 0;
        for (const auto& line : *bill_detailsList) {
            if (line->Material_ID <= 0 || line->bd_Ref_uuid() != origin || line->TotalPrice() == 0)
                continue;
            const auto rest = rests.find(line.get());
            if (rest == rests.end())
                return std::nullopt;
            booked += rest->second.first + rest->second.second;
        }
        return RoundExt(booked - value);
    };
    // Where the prices include the VAT, such lines book the VAT that the rests booked too, the goods as they stand: a
    // sale that added the VAT on top booked it on its lines together (tea 3 x 8.875 at 15 % 3.99 on top, 4.00 out of
    // the teas' prices with it put in, 10.21 a unit).
    const auto vatAtRests = [&](const QString& origin) {
        Extended booked = 0, own = 0;
        for (const auto& line : *bill_detailsList)
            if (line->Material_ID > 0 && line->bd_Ref_uuid() == origin && line->TotalPrice() != 0) {
                booked += rests.at(line.get()).second;
                own += line->bd_vatval();
            }
        const Extended rounding = RoundExt(Round(booked) - Round(own));
        return std::abs(rounding) <= cent + 1e-9L ? rounding : Extended(0);
    };
    Extended total = linesTotal;
    for (const auto& [origin, value] : returned) {
        const Returned before = ReturnedBefore(origin);
        std::optional<std::pair<Extended, Extended>> others;
        if (before.ByOthers)
            others = std::pair{before.ByOthers->Value, before.ByOthers->ValueCarried};
        const OriginRounding* stored = asStored ? StoredRoundingOf(origin) : nullptr;
        Extended rounding = stored ? stored->Value : RoundExt(RoundingTaken(value, before.Value, others, round));
        if (const auto ofSale = before.ByOthers ? TakenOfIncludedSaleOnTop(origin) : std::nullopt) {
            if (!stored)
                rounding = CarriedBesideOthers(ofSale->first, before.ByOthers->ValueCarried, value);
            FNetRoundingOnTop = RoundExt(FNetRoundingOnTop + rounding);
        }
        // Lines that state the sale's prices with the VAT put in, a unit at the cent, stand up to half a cent a unit
        // beside them (a bottle sold at 4.15 with a fixed VAT of 0.335 a unit comes back at 4.48); a line without VAT
        // keeps its sale's price.
        // What the rounding gives here stands beside what the other returns carried of it: where they gave back their
        // part of what the sale booked, beyond what their prices came to, their units count too.
        Extended restated = 0;
        if (bill_type->btype_usettc && !origin.isEmpty() && SoldWithVatOnTopOnly({.Uuid = origin})) {
            for (const auto& line : *bill_detailsList)
                if (line->Material_ID > 0 && !line->ProcessParent && line->bd_Ref_uuid() == origin &&
                    line->TotalPrice() != 0 && (!line->Mat_VatUsePercent || line->bd_vatper() > 0))
                    restated += std::abs(line->Amount());
            if (before.ByOthers)
                restated += before.ByOthers->Units;
        }
        const Extended room = cent + cent / 2 * restated + 1e-9L;
        const std::optional<Extended> ofRests = rests.empty() || stored ? std::nullopt : atRests(origin, value);
        const Extended roundingAtRests = ofRests.value_or(0);
        if (ofRests && std::abs(roundingAtRests - rounding) <= room)
            rounding = roundingAtRests;
        if (const std::optional<Extended> ofTaxed =
                stored || FOriginTaxes.empty() ? std::nullopt : RoundingOfTaxedSaleTakenBackWhole(origin, value);
            ofTaxed && std::abs(*ofTaxed - rounding) <= room)
            rounding = *ofTaxed;
        if (const auto atRestsOfSale = FRoundingAtRests.find(origin);
            !stored && atRestsOfSale != FRoundingAtRests.end())
            rounding = atRestsOfSale->second;
        Extended vat = 0;
        if (bill_type->btype_usettc) {
            if (stored) {
                const auto storedVat = FRoundingsAsStored->Vat.find(origin);
                vat = storedVat != FRoundingsAsStored->Vat.end() ? storedVat->second : 0;
            } else if (ofRests && rounding == roundingAtRests)
                vat = vatAtRests(origin);
        }
        FRoundingOfOrigins[origin].Value = rounding;
        FRoundingOfOrigins[origin].Vat = vat;
        total += rounding;
    }
    return RoundExt(total);
}

// A taxed sale's lines booked its table's charges with their prices, the tax's VAT with their VAT where it added that
// on top, and a return's lines so book what it gives back of them: where the prices include the VAT and the sale had
// neither a discount nor an addition, the return that brings back its last units gives back what its lines booked
// beside those charges less what the other returns' lines booked beside theirs (an on-top sale taken back whole came
// to 132.26 for the 132.25 that its lines were charged, its prices stated a unit at a time with the VAT put in).
std::optional<Extended> TBC_bill::RoundingOfTaxedSaleTakenBackWhole(const QString& origin, Extended value) const
{
    if (!bill_type->btype_usettc || VatOnTopOfPrices() || origin.isEmpty() || !OfSalesWithoutAdjustments())
        return std::nullopt;
    const auto tax = std::ranges::find(FOriginTaxes, origin, &OriginTax::Uuid);
    const auto sale = std::ranges::find(FOriginRates, origin, &OriginRates::Sale);
    if (tax == FOriginTaxes.end() || !tax->CarriedKnown || sale == FOriginRates.end() || sale->Units <= 0)
        return std::nullopt;
    Extended units = sale->UnitsByOthers;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->Price() != 0) {
            if (line->bd_Ref_uuid() != origin || line->Amount() <= 0)
                return std::nullopt;
            units += line->Amount();
        }
    if (std::abs(units - sale->Units) >= 1e-9L * std::max<Extended>(1, sale->Units))
        return std::nullopt;
    const Sql sums = Sql(R"(coalesce(sum(d.bd_curnet + d.bd_curvat), 0) as booked,
                            coalesce(sum(d.bd_curnet is null or d.bd_curvat is null or b.Cur_Id != {}), 0) as unknown)",
                         FCur_Id);
    const TQuery sold = Connection().Query(Sql(R"(select {} from {} d join {} b on b.Bill_ID = d.Bill_ID
               where b.bill_uuid = {} and d.Process_Id = 0 and d.Process_Material_ID > 0)",
                                               sums, GetBillDetTb(), GetBillTb(), origin));
    const TQuery taken = Connection().Query(
        Sql(R"(select {} from {} d join {} b on b.Bill_ID = d.Bill_ID join bill_type t on t.BType_ID = b.Bill_Type_ID
               where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and b.Bill_ID != {} and d.Process_Id = 0
                     and d.Process_Material_ID > 0)",
            sums, GetBillDetTb(), GetBillTb(), origin, bill_id));
    if (sold.IsEmpty() || sold["unknown"].AsInteger() != 0 || (!taken.IsEmpty() && taken["unknown"].AsInteger() != 0))
        return std::nullopt;
    const Extended charged = tax->Tax + tax->ClassTax + tax->OverCharge + tax->Vat;
    const Extended carried = tax->CarriedTax + tax->CarriedClassTax + tax->CarriedOverCharge + tax->CarriedVat;
    const Extended booked = RoundExt(sold["booked"].AsFloat() - charged -
                                     (taken.IsEmpty() ? Extended(0) : taken["booked"].AsFloat() - carried));
    return RoundExt(booked - value);
}

// A sale whose prices include the VAT shares its total over its lines at the cent, the last priced line taking the
// rest: tea, cake and oil 10 % off with 5.55 added book 27.85, 9.79 and 2.09 of 39.73, where the oil's own share is
// 2.10. A return of the cake and the oil whole rounds its lines, its part of the discount and its part of the addition
// each on its own (11.36 - 1.13 + 1.66 = 11.89), a cent beside the 11.88 that those lines booked. Of a return of one
// sale whose every priced line takes back the rest of its sale's line, the rounding of the sale's prices that makes it
// give back what they booked; nothing where that is no cent from what it takes, or where it keeps what it was stored
// with. The return that takes the sale's last units takes what the others left of that rounding, as of any, and its
// parts what they left of the discount and the addition; nor does one made from several sales, whose parts are theirs.
std::optional<std::pair<QString, Extended>> TBC_bill::RoundingAtRestsOfWholeLines(Extended charged) const
{
    if (!TakesRoundingOfOrigins() || !bill_type->btype_usettc || VatOnTopOfPrices() || !FAdjustmentsFollowOrigins)
        return std::nullopt;
    const auto priced = [](const TDc_bill_detail& line) {
        return line.Material_ID != 0 && !line.ProcessParent && line.TotalPrice() != 0;
    };
    std::optional<QString> origin;
    for (const auto& line : *bill_detailsList) {
        if (!priced(*line))
            continue;
        if (origin && *origin != line->bd_Ref_uuid())
            return std::nullopt;
        origin = line->bd_Ref_uuid();
    }
    const auto rounding = origin ? FRoundingOfOrigins.find(*origin) : FRoundingOfOrigins.end();
    if (rounding == FRoundingOfOrigins.end() || origin->isEmpty() ||
        (RoundingsStandAsStored() && StoredRoundingOf(*origin)))
        return std::nullopt;
    // The return of the sale's last units gives back what its parts leave: the others may have booked their lines
    // beside their rests.
    const auto sale = std::ranges::find(FOriginRates, *origin, &OriginRates::Sale);
    if (FOriginRates.size() != 1 || sale == FOriginRates.end() || sale->Units <= 0)
        return std::nullopt;
    Extended units = sale->UnitsByOthers;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->Price() != 0 && line->bd_Ref_uuid() == *origin)
            units += line->Amount();
    if (std::abs(units - sale->Units) < 1e-9L * std::max<Extended>(1, sale->Units))
        return std::nullopt;
    const std::map<const TDc_bill_detail*, std::pair<Extended, Extended>> rests = RestBookedOfReturnedLines(true);
    Extended booked = 0;
    for (const auto& line : *bill_detailsList) {
        if (!priced(*line))
            continue;
        const auto rest = rests.find(line.get());
        if (rest == rests.end())
            return std::nullopt;
        booked += rest->second.first + rest->second.second;
    }
    const Extended gap =
        RoundExt(booked - (Round(charged) - LinesDiscountAsPriced() + LinesAddAsPriced() + FBillAdd - FBillDiscount));
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    if (gap == 0 || std::abs(gap) > cent + 1e-9L)
        return std::nullopt;
    return std::pair{*origin, RoundExt(rounding->second.Value + gap)};
}

// A return that adds the VAT on top of a sale whose prices included it holds the sale's prices without their VAT, a
// unit at the cent: tea 3 x 35.50 at 15 % comes back at 30.87, cake 7 x 1.33 at 5 % at 1.27, 101.50 where the sale's
// goods came to 101.48 without their VAT. Of all that the returns took of the sale's lines with these, what those lines
// came to without their VAT and the VAT that they booked: its lines carry back beside their prices what that leaves
// given the other returns, so that the returns of the sale give its goods back as it booked them, the last the rest.
// Nothing where a line has a discount or an addition of its own, or a return of it states the VAT otherwise. In another
// currency than the company's, the VAT that the lines booked is what they keep in the bill's currency, as their prices
// and the other returns' figures stand there.
std::optional<std::pair<Extended, Extended>> TBC_bill::TakenOfIncludedSaleOnTop(const QString& origin,
                                                                                bool* allTaken) const
{
    if (allTaken)
        *allTaken = false;
    if (!bill_type->btype_usevat || bill_type->btype_usettc || !Options().EnableVat || Fbill_vatstat != 0 ||
        !SoldWithVatIncluded({.Uuid = origin}))
        return std::nullopt;
    const bool atHome = FCur_Id == BasicCurrencyId && FCur_Equal == 1;
    const Sql booked = Sql::Trusted(atHome ? "d.bd_bookvat" : "d.bd_curvat");
    const Sql bookedNet = Sql::Trusted(atHome ? "d.bd_booknet" : "d.bd_curnet");
    // Of a sale without a discount or an addition, lines taken back whole come back at the net they booked, which holds
    // the sale's rounding: at their prices without the VAT, a unit at the cent, they come to more (tea 3 x 8.875 booked
    // 23.15 and 3.47 of VAT, its units at 7.72 come to 23.16, and three returns of a tea gave back 26.63 of 26.62).
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    std::map<std::pair<int, int>, Extended> taken;
    // The prices that the returns took each item back at, the lowest and the highest: only lines at the sale's price
    // without its VAT come back at what the sale booked, not one typed at another or of an item sold at two prices.
    std::map<std::pair<int, int>, std::pair<Extended, Extended>> prices;
    const auto takenAt = [&prices](std::pair<int, int> key, Extended lowest, Extended highest) {
        const auto [at, added] = prices.emplace(key, std::pair{lowest, highest});
        if (!added)
            at->second = {std::min(at->second.first, lowest), std::max(at->second.second, highest)};
    };
    // A VAT of a fixed amount a unit comes out of the sale's price as such, whatever rate it showed there.
    std::map<std::pair<int, int>, const TDc_bill_detail*> fixed;
    for (const auto& line : *bill_detailsList) {
        if (line->Material_ID <= 0 || line->ProcessParent || line->bd_Ref_uuid() != origin || line->TotalPrice() == 0)
            continue;
        if (line->MatDiscount() != 0 || line->MatDiscount2() != 0 || line->MatAdd() != 0)
            return std::nullopt;
        taken[{line->Material_ID, line->Unit_ID()}] += line->Amount();
        takenAt({line->Material_ID, line->Unit_ID()}, line->Price(), line->Price());
        if (!line->Mat_VatUsePercent)
            fixed.emplace(std::pair{line->Material_ID, line->Unit_ID()}, line.get());
    }
    const Sql own = Sql::Trusted("d.MatDiscount != 0 or d.MatDiscount2 != 0 or d.MatAdd != 0");
    const Sql others =
        Sql(R"(from {} d join {} b on b.Bill_ID = d.Bill_ID join bill_type t on t.BType_ID = b.Bill_Type_ID
                              where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and b.Bill_ID != {}
                                    and d.Process_Id = 0 and d.Process_Material_ID > 0 and d.Price != 0)",
            GetBillDetTb(), GetBillTb(), origin, bill_id);
    // Returns that include the VAT as the sale did take its lines back at the sale's own price: they count beside
    // those that add it on top, at what they booked (tea 3 x 8.875 at 15 %, a tea back on each kind before: the last on
    // top gave back 8.88 again, 26.64 of the 26.62 charged).
    const Sql included = FlagIsSet(Sql("t.btype_usettc"));
    for (const Row& kind : Connection().Query(
             Sql("select distinct t.btype_usevat, t.btype_usettc, b.Cur_Id, ({}) as own {}", own, others)))
        if ((!kind["btype_usevat"].AsBoolean() && !kind["btype_usettc"].AsBoolean()) ||
            kind["Cur_Id"].AsInteger() != FCur_Id || kind["own"].AsInteger() != 0)
            return std::nullopt;
    bool takenByOthers = false;
    std::map<std::pair<int, int>, std::pair<Extended, Extended>> takenIncludedAt;
    for (const Row& row : Connection().Query(
             Sql(R"(select d.Process_Material_ID as item, d.Unit_ID as unit, {} as included, sum(d.Amount) as units,
                           min(d.Price) as lowest, max(d.Price) as highest {} group by 1, 2, 3)",
                 included, others))) {
        takenByOthers = true;
        const std::pair<int, int> key{row["item"].AsInteger(), row["unit"].AsInteger()};
        taken[key] += row["units"].AsFloat();
        if (row["included"].AsBoolean())
            takenIncludedAt.emplace(key, std::pair{row["lowest"].AsFloat(), row["highest"].AsFloat()});
        else
            takenAt(key, row["lowest"].AsFloat(), row["highest"].AsFloat());
    }
    Extended net = 0, vat = 0, bookedAll = 0;
    int items = 0;
    bool all = true, adjusted = false;
    for (const Row& row : Connection().Query(
             Sql(R"(select d.Process_Material_ID as item, d.Unit_ID as unit, sum(d.Amount) as units,
                           sum(d.Price * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal) - d.bd_vatval) as net,
                           sum({}) as vat, sum({}) as booked,
                           sum({} is null or b.bill_disc != 0 or b.BillAdd != 0) as adjusted,
                           sum(d.Price * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal)) as gross,
                           sum(({}) or {} is null or b.Cur_Id != {}) as apart,
                           min(d.Price) as price, count(distinct d.Price, d.bd_vatper) as prices,
                           max(d.bd_vatper) as rate
                    from {} d join {} b on b.Bill_ID = d.Bill_ID left join units u on u.Ut_Id = d.Unit_ID
                    where b.bill_uuid = {} and d.Process_Id = 0 and d.Process_Material_ID > 0 and d.Price != 0
                    group by 1, 2)",
                 booked, bookedNet, bookedNet, own, booked, FCur_Id, GetBillDetTb(), GetBillTb(), origin))) {
        // Beside returns that include the VAT, only of a sale without a discount or an addition: theirs carry the VAT
        // of their shares apart from their lines.
        if (row["apart"].AsInteger() != 0 || (!takenIncludedAt.empty() && row["adjusted"].AsInteger() != 0))
            return std::nullopt;
        const auto found = taken.find({row["item"].AsInteger(), row["unit"].AsInteger()});
        if (found == taken.end()) {
            all = false;
            continue;
        }
        const Extended rate = row["rate"].AsFloat();
        const Extended price = row["price"].AsFloat();
        const auto fixedHere = fixed.find(found->first);
        const Extended converted = fixedHere != fixed.end() ? fixedHere->second->PriceWithoutVat(price)
                                   : rate > 0               ? FSession.Functions->RoundVal(price / (1 + rate / 100))
                                                            : price;
        const auto at = prices.find(found->first);
        const auto includedAt = takenIncludedAt.find(found->first);
        if (row["prices"].AsInteger() != 1 ||
            (at != prices.end() &&
             (std::abs(at->second.first - converted) > 1e-9L || std::abs(at->second.second - converted) > 1e-9L)) ||
            (includedAt != takenIncludedAt.end() && (std::abs(includedAt->second.first - price) > 1e-9L ||
                                                     std::abs(includedAt->second.second - price) > 1e-9L)))
            return std::nullopt;
        const Extended units = row["units"].AsFloat();
        const Extended leeway = 1e-9L * std::max<Extended>(1, units);
        if (units <= 0 || found->second > units + leeway)
            return std::nullopt;
        const Extended part = std::abs(found->second - units) <= leeway ? Extended(1) : found->second / units;
        all = all && part == 1;
        const bool plain = row["adjusted"].AsInteger() == 0 &&
                           std::abs(row["booked"].AsFloat() + row["vat"].AsFloat() - row["gross"].AsFloat()) <= cent;
        net += plain && part == 1 ? row["booked"].AsFloat() : row["net"].AsFloat() * part;
        vat += row["vat"].AsFloat() * part;
        bookedAll += row["booked"].AsFloat();
        adjusted = adjusted || !plain;
        ++items;
    }
    // Beside returns that include the VAT, only the one that brings back the last units: a part shares what the sale
    // booked only where the last, including it, takes back the rest of it (tea 5 x 8.875 at 15 %, two back including
    // it, two on top, and the last including it: the two on top gave back 17.75, the last 8.87, 44.37 of 44.38).
    if (items != int(taken.size()) || (!takenIncludedAt.empty() && !all))
        return std::nullopt;
    // Of a sale with a discount or an addition taken back whole on one return, the goods booked what its lines booked
    // less its discount's and addition's own net: the rounding of its prices fell on them, not on the discount or the
    // addition (tea 3 x 8.875 with 3 added booked 23.15 and 3.47 of VAT; at its prices less their VAT the goods come to
    // 23.16, and the return gave back 29.63 of 29.62). Beside other returns, the one that brings back the last units
    // gives back what the sale's lines left (`DiscountLeftBesideOtherKinds`).
    if (const auto sale = std::ranges::find(FOriginRates, origin, &OriginRates::Sale);
        all && adjusted && !takenByOthers && sale != FOriginRates.end() && (sale->Addition != 0 || sale->Discount != 0))
        if (const Extended goods = Round(bookedAll - sale->Addition + sale->Discount);
            std::abs(goods - net) <= cent + 1e-9L)
            net = goods;
    if (allTaken)
        *allTaken = all;
    return std::pair{Round(net), Round(vat)};
}

// Of such a figure, what these lines carry back beside their own `mine`: what all the returns took comes to, less
// what the others carry of it. A return gives back, never charges: where the others carry more, it takes nothing.
Extended TBC_bill::CarriedBesideOthers(Extended all, Extended carried, Extended mine) const
{
    const Extended back = RoundExt(all - carried);
    return RoundExt((mine >= 0 ? back < 0 : back > 0) ? -mine : back - mine);
}

// A sale charges its lines' own discounts and additions together at the cent. Returned, each one's lines carry back
// what that rounding gives on all of them that has been returned with these, less what the other returns carry of it,
// as their prices do: the returns of a line sold at 10 % off 66.795 give back the 6.68 that it was charged, not 2.23
// three times. A sale put in another currency since some of it was returned has no one figure that they add up to.
void TBC_bill::TakeLinesAdjustmentsRoundingOfOrigins()
{
    FLinesDiscountRounding = FLinesAddRounding = 0;
    for (auto& entry : FRoundingOfOrigins)
        entry.second.Discount = entry.second.Addition = 0;
    if (!TakesRoundingOfOrigins())
        return;
    const TBC_Options& options = Options();
    std::map<QString, std::pair<Extended, Extended>> returned;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID > 0 && !line->bd_Ref_uuid().isEmpty() && line->TotalPrice() != 0) {
            std::pair<Extended, Extended>& own = returned[line->bd_Ref_uuid()];
            own.first += line->MatDiscount() + (options.EnableBillDbDiscount ? line->MatDiscount2() : 0);
            own.second += line->MatAdd();
        }
    const auto round = [this](Extended value) { return Round(value); };
    const bool asStored = RoundingsStandAsStored();
    Extended discount = 0, addition = 0;
    for (const auto& [origin, mine] : returned) {
        if (mine.first == 0 && mine.second == 0)
            continue;
        const Returned before = ReturnedBefore(origin);
        if (before.InAnotherCurrency)
            continue;
        std::optional<std::pair<Extended, Extended>> discounts, additions;
        if (before.ByOthers) {
            discounts = std::pair{before.ByOthers->Discount, before.ByOthers->DiscountCarried};
            additions = std::pair{before.ByOthers->Addition, before.ByOthers->AdditionCarried};
        }
        OriginRounding& rounding = FRoundingOfOrigins[origin];
        rounding.Discount = RoundExt(RoundingTaken(mine.first, before.Discount, discounts, round));
        rounding.Addition = RoundExt(RoundingTaken(mine.second, before.Addition, additions, round));
        if (const OriginRounding* stored = asStored ? StoredRoundingOf(origin) : nullptr) {
            rounding.Discount = stored->Discount;
            rounding.Addition = stored->Addition;
        }
        discount += rounding.Discount;
        addition += rounding.Addition;
    }
    // The base of the bill's percents stays the lines' own, as their origins' was.
    FLinesDiscountRounding = RoundExt(discount);
    FLinesAddRounding = RoundExt(addition);
    FBillDetialsDiscount = RoundExt(FLinesDiscount + FLinesDiscountRounding);
    FBillDetialsAdd = RoundExt(FLinesAdd + FLinesAddRounding);
}

// A stored return opened again takes of each origin's rounding what it was stored with while it stands as stored:
// what the other returns carry may have moved since, and an unchanged save would else book another cent. Changed, it
// takes what is left given them.
void TBC_bill::KeepRoundingsOfOriginsAsStored()
{
    FRoundingsAsStored.reset();
    RoundingsAsStored kept;
    for (const Row& row : Connection().Query(Sql(R"(select bd_Ref_uuid, sum(bd_backround) as price,
                                                          sum(bd_backrounddisc) as discount,
                                                          sum(bd_backroundadd) as addition,
                                                          sum(bd_backround is null or bd_backrounddisc is null
                                                              or bd_backroundadd is null) as unknown,
                                                          sum(bd_backroundvat) as vat,
                                                          sum(bd_backroundvat is null) as vat_unknown
                                                   from {} where Bill_ID = {} and bd_Ref_uuid != ''
                                                   group by bd_Ref_uuid)",
                                                 GetBillDetTb(), bill_id)))
        if (row["unknown"].AsInteger() == 0) {
            kept.Of[row["bd_Ref_uuid"].AsString()] = {.Value = row["price"].AsFloat(),
                                                      .Discount = row["discount"].AsFloat(),
                                                      .Addition = row["addition"].AsFloat()};
            if (row["vat_unknown"].AsInteger() == 0)
                kept.Vat[row["bd_Ref_uuid"].AsString()] = row["vat"].AsFloat();
        }
    if (kept.Of.empty())
        return;
    const bool apart = std::ranges::any_of(kept.Of, [&](const auto& entry) {
        const auto now = FRoundingOfOrigins.find(entry.first);
        const OriginRounding found = now == FRoundingOfOrigins.end() ? OriginRounding() : now->second;
        const auto vat = kept.Vat.find(entry.first);
        return std::abs(found.Value - entry.second.Value) > 1e-9L ||
               std::abs(found.Discount - entry.second.Discount) > 1e-9L ||
               std::abs(found.Addition - entry.second.Addition) > 1e-9L ||
               (vat != kept.Vat.end() && std::abs(found.Vat - vat->second) > 1e-9L);
    });
    FRoundingsAsStored = std::move(kept);
    if (apart)
        CalcBill();
    FRoundingsAsStored->Typed = AsTyped();
}

bool TBC_bill::RoundingsStandAsStored() const
{
    return FRoundingsAsStored && (!FRoundingsAsStored->Typed || *FRoundingsAsStored->Typed == AsTyped());
}

const TBC_bill::OriginRounding* TBC_bill::StoredRoundingOf(const QString& origin) const
{
    if (!FRoundingsAsStored)
        return nullptr;
    const auto found = FRoundingsAsStored->Of.find(origin);
    return found == FRoundingsAsStored->Of.end() ? nullptr : &found->second;
}

Extended TBC_bill::LinesDiscountRoundingOf(const QString& origin) const
{
    const auto found = origin.isEmpty() ? FRoundingOfOrigins.end() : FRoundingOfOrigins.find(origin);
    return found == FRoundingOfOrigins.end() ? 0 : found->second.Discount;
}

Extended TBC_bill::LinesAddRoundingOf(const QString& origin) const
{
    const auto found = origin.isEmpty() ? FRoundingOfOrigins.end() : FRoundingOfOrigins.find(origin);
    return found == FRoundingOfOrigins.end() ? 0 : found->second.Addition;
}

// A sale books the VAT of its lines at the cent, where it is added on top. Returned, each sale's lines carry back the
// VAT that they were sold with, and the bill what the sale's rounding gives on all of it that the returns carry back
// with these, less what the other returns carry of it: the returns of a sale add up to its VAT, whatever each return's
// own rounding would give.
Extended TBC_bill::VatWithRoundingOfOrigins(Extended linesVat) const
{
    for (auto& entry : FRoundingOfOrigins)
        entry.second.Vat = 0;
    if (!bill_type->WorkasResturn || bill_type->btype_usettc || Bill_Orgin == BillOrigin::PosBill ||
        BillOriginList->Count() == 0 || !Options().EnableVat || Fbill_vatstat != 0)
        return linesVat;
    std::map<QString, Extended> returned;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID > 0 && !line->ProcessParent && !line->bd_Ref_uuid().isEmpty())
            returned[line->bd_Ref_uuid()] += line->bd_vatval();
    const auto round = [this](Extended value) { return Round(value); };
    const bool kept = KeepsReturnAsStored();
    Extended total = linesVat;
    for (const auto& [origin, vat] : returned) {
        // A sale put in another currency since some of it was returned has no one VAT that its returns add up to.
        const Returned before = ReturnedBefore(origin);
        if (before.InAnotherCurrency)
            continue;
        std::optional<std::pair<Extended, Extended>> others;
        if (before.ByOthers)
            others = std::pair{before.ByOthers->Vat, before.ByOthers->VatCarried};
        Extended rounding = RoundExt(RoundingTaken(vat, before.Vat, others, round));
        // Of a sale whose prices included the VAT, without a discount or an addition that the return follows, the
        // lines come back with the VAT that the sale's lines booked, not that of their own prices without it. A
        // table's charges beside them are none: a return of a taxed sale follows its sales for them alone. With a
        // discount or an addition, each part carries the VAT of its own net and shares, and the returns that take
        // the last of the sale's lines the rest of what they booked: the parts round apart (a tea's 24.16 three
        // times, of the 72.47 that the teas booked).
        const bool followsAdjustments =
            FAdjustmentsFollowOrigins && (FBillDiscount != 0 || RoundExt(FBillAdd - ChargesInAddition()) != 0);
        bool allTaken = false;
        if (before.ByOthers)
            if (const auto ofSale = TakenOfIncludedSaleOnTop(origin, &allTaken);
                ofSale && (!followsAdjustments || allTaken))
                rounding = CarriedBesideOthers(ofSale->second, before.ByOthers->VatCarried, vat);
        if (kept) {
            if (const auto stored = FKeptReturn->RoundingVat.find(origin); stored != FKeptReturn->RoundingVat.end())
                rounding = stored->second;
        } else if (RoundingsStandAsStored()) {
            // Opened again and unchanged, it keeps what it took of the sale's VAT as it was stored, as it keeps what it
            // took of its prices: what it would take now may have moved since.
            if (const auto stored = FRoundingsAsStored->Vat.find(origin); stored != FRoundingsAsStored->Vat.end())
                rounding = stored->second;
        }
        FRoundingOfOrigins[origin].Vat = rounding;
        total += rounding;
    }
    return RoundExt(total);
}

void TBC_bill::SetLinesTotal(Extended total, std::optional<Extended> base)
{
    total = Round(total);
    if (std::exchange(FBillDetialsTotal, total) == total || PercentsOfLinesAfterOwn())
        return;
    for (const Adjustment* which : {&Adjustment::Discount, &Adjustment::Addition}) {
        if (this->*which->SetAsPercent)
            FollowPercent(*which, base ? Round(*base) : total);
        else
            DerivePercent(*which);
    }
}

// The value that a percent gives on these lines; an offer on the total comes beside the bill's own discount.
Extended TBC_bill::Following(const Adjustment& which, Extended percent, Extended base) const
{
    // The table's charges stand on the addition's side beside it. The percent's part is rounded on its own, as it is
    // found again from the value: at a half cent, rounded with what stands beside it, it would show another percent.
    const Extended beside = which.IsDiscount ? FGroupOfferTotalDisacount : ChargesInAddition();
    return beside == 0 ? percent * base / 100 : Round(percent * base / 100) + beside;
}

// The value that follows a percent on these lines. Where the bill follows its origins after others took part of their
// lines, it is what the origins' percent gives on all that has been taken with these lines, less what it gave on what
// the others took: the bills made from the origins then add up to the origins' value at the cent, the last taking what
// the others left. The percent shown is then what the value is of these lines, which it gives back when opened again.
void TBC_bill::FollowPercent(const Adjustment& which, Extended base)
{
    // A stored return whose value is what it was stored with shows the percent it was stored with where that gives the
    // value on these lines at the cent. Its lines' base may stand a cent apart from the one it was opened with once it
    // takes the rounding of its sales' lines again (a line at a half cent that it takes back whole), and the percent
    // worked out again from the value would be stored in its place by a save that changes nothing. That is the percent
    // of the bill as stored: the one shown as it was opened is already of the base a cent apart, which at a percent in
    // the hundreds gives another value (250 % of the tea's 8.87 stored with 22.18, shown at first as 249.77 % of 8.88).
    // A value that moved takes the percent that it is of these lines.
    const Extended storedPercent = which.IsDiscount ? FStoredPercents.first : FStoredPercents.second;
    const auto keepsStoredPercent = [&] {
        const Extended value = which.IsDiscount ? FStoredReturn->Values.first : FStoredReturn->Values.second;
        if (base == 0 || storedPercent == 0 || this->*which.Value != value)
            return false;
        const Extended own =
            RoundExt(this->*which.Value - (which.IsDiscount ? FGroupOfferTotalDisacount : ChargesInAddition()));
        return Round(storedPercent * base / 100) == own;
    };
    // Its lines and value as stored give back the percent of the bill as stored, not the one first shown beside it.
    const auto givenBack = [&](Extended shown) { return storedPercent != 0 ? storedPercent : shown; };
    // A return of a sale with VAT that is not yet stored takes its sale's value as its lines take it at their rates.
    // The first of its returns shows the sale's percent where that gives the value on these lines at the cent.
    // A stored one made so goes on so as its lines change, and gives back what it was stored with on those lines.
    const bool shared =
        FStoredReturn && (which.IsDiscount ? FStoredReturn->Shared.first : FStoredReturn->Shared.second);
    if (FAdjustmentsFollowOrigins && shared)
        if (const std::optional<SaleShare> share = ShareOfSaleValue(which)) {
            const auto pick = [&](const std::pair<Extended, Extended>& pair) {
                return which.IsDiscount ? pair.first : pair.second;
            };
            // Changed so as to bring back the last of its sale's lines, it takes what the other returns leave.
            Extended here = base != FStoredReturn->Base && share->Rest ? *share->Rest : share->Here;
            const bool asStored = base == FStoredReturn->Base && here == pick(FStoredReturn->Values);
            // Changed, it books no more than its sale has left.
            if (HeldToLeftOfSales())
                here = NoMoreThanSalesLeave(which, here);
            StoreAdjustment(which, here);
            Change(this->*which.Percent,
                   asStored               ? givenBack(pick(FStoredReturn->Percents))
                   : keepsStoredPercent() ? storedPercent
                                          : PercentOf(base, here),
                   which.PercentEvent);
            return;
        }
    if (FAdjustmentsFollowOrigins && !FStoredReturn)
        if (const std::optional<SaleShare> share = ShareOfSaleValue(which)) {
            const Extended percent = which.IsDiscount ? FOriginPercents.first : FOriginPercents.second;
            const bool first = FOriginsTaken == 0;
            StoreAdjustment(which,
                            first || share->ByRates ? share->Here : LeftGivenOtherReturns(which, share->Here, base));
            const Extended own = this->*which.Value;
            const bool sales = base == 0 || (first && own == Round(percent * base / 100));
            Change(this->*which.Percent, sales ? percent : PercentOf(base, own), which.PercentEvent);
            return;
        }
    if (!FAdjustmentsFollowOrigins || (FOriginsTaken == 0 && FOriginParts.empty() && !FStoredReturn)) {
        StoreAdjustment(which, Following(which, this->*which.Percent, base));
        return;
    }
    const Extended percent = which.IsDiscount ? FOriginPercents.first : FOriginPercents.second;
    Extended value = ShareOfOrigins(which, base);
    if (!FStoredReturn) {
        value = LeftGivenOtherReturns(which, value, base);
        value = WhatLinesKeepOfSeveral(which, value);
        // Beside other returns of its sales, it books no more than they have left.
        if (HeldToLeftOfSales())
            value = NoMoreThanSalesLeave(which, value);
    } else {
        const auto pick = [&](const std::pair<Extended, Extended>& pair) {
            return which.IsDiscount ? pair.first : pair.second;
        };
        const std::optional<Extended> kept = FStoredReturn->BooksWhatLinesKeep
                                                 ? KeptOfOriginsAtNoRate(which, BasesByOrigin())
                                                 : std::optional<Extended>();
        if (kept)
            value = *kept + (which.IsDiscount ? 0 : ReturnedTableTax().first);
        else
            value += (base != FStoredReturn->Base && pick(FStoredReturn->SharedBeforeSaleChanged)
                          ? 0
                          : pick(FStoredReturn->Offsets) - OffsetOfSalesTakenOff(which)) -
                     HeldAtRatesGone(which);
        value = std::max<Extended>(0, RoundExt(value));
        // Changed so as to bring back the last of its sale's lines, it takes what the other returns leave.
        if (base != FStoredReturn->Base)
            if (const std::optional<SaleShare> share = ShareOfSaleValue(which); share && share->Rest)
                value = *share->Rest;
        // Its lines as they were stored give back what it was stored with, the percent too.
        if (base == FStoredReturn->Base && value == pick(FStoredReturn->Values)) {
            StoreAdjustment(which, value);
            Change(this->*which.Percent, givenBack(pick(FStoredReturn->Percents)), which.PercentEvent);
            return;
        }
        // Changed, it books no more than its sales have left.
        if (HeldToLeftOfSales())
            value = NoMoreThanSalesLeave(which, value);
    }
    StoreAdjustment(which, value);
    if (FStoredReturn && keepsStoredPercent()) {
        Change(this->*which.Percent, storedPercent, which.PercentEvent);
        return;
    }
    const Extended own = this->*which.Value - (which.IsDiscount ? FGroupOfferTotalDisacount : ChargesInAddition());
    Change(this->*which.Percent, base == 0 ? percent : PercentOf(base, own), which.PercentEvent);
}

// Whether what the other returns of the sales' parts carry (of one part, where given) is what the parts' percents give
// on what their lines took, each of them a half cent off at its ends given at the percent: the base less what is left
// here, each at the cent, no longer holds what they took where one of them gave up a line since, and at a large
// percent those half cents are cents. That is a rounding still, no more than the cent that each of the other returns
// can carry beside its share: a change of the sale at a percent in the thousands moves them by more.
bool TBC_bill::OthersCarryWhatTheirLinesTook(const Adjustment& which, Extended carried, const OriginPart* of) const
{
    if (FOriginParts.empty())
        return false;
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    const std::optional<OtherReturns>& others = PostedByOthers();
    const Extended othersRound = cent * Extended(others ? std::max(others->Count, 1) : 1);
    Extended gives = 0, slack = cent / 2;
    for (const OriginPart& part : FOriginParts) {
        if (of && part.Uuid != of->Uuid)
            continue;
        const auto origin = std::ranges::find(FOriginRates, part.Uuid, &OriginRates::Sale);
        if (origin == FOriginRates.end() || !origin->CarriedKnown)
            return false;
        Extended took = 0;
        for (const auto& [rate, taken] : origin->TakenByOthers)
            took += taken;
        const Extended percent = which.IsDiscount ? part.Percents.first : part.Percents.second;
        gives += percent * took / 100;
        slack += cent * Extended(std::ranges::count_if(PricesOfOrigin(*origin),
                                                       [](const auto& atRate) { return atRate.second != 0; })) +
                 std::min(std::abs(percent) * cent / 100, othersRound);
    }
    return std::abs(RoundExt(gives - carried)) < slack;
}

// A return being made of sales with VAT at their rates takes what their percents give on all returned of them with
// these lines less what all the other returns carry, never below nothing: once one of those was deleted and made again
// after the others, they carry other cents than the percents gave on what they took, and the returns would not add up
// to the sales' discount and addition. What the others carry may stand apart from that only by the cent that each part
// of this return's lines at a rate rounds to, and, where the sale is at one rate and the others stand as one of them
// made again after the rest leaves them, by a cent more: those after the place it left carry their shares as they took
// them beside it, a half cent off at each of their ends. Further off, the sale was changed since they took their part,
// and the return takes its part beside those before it. A discount never takes more than its lines.
Extended TBC_bill::LeftGivenOtherReturns(const Adjustment& which, Extended value, Extended base) const
{
    const std::vector<OriginRates>& origins = OriginsAsParts();
    if (origins.empty() || !std::ranges::all_of(origins, &OriginRates::CarriedKnown))
        return value;
    const bool othersTook =
        FOriginsTaken != 0 || std::ranges::any_of(FOriginParts, [](const OriginPart& part) { return part.Taken != 0; });
    int parts = 0;
    for (const OriginRates& origin : origins)
        parts +=
            int(std::ranges::count_if(PricesOfOrigin(origin), [](const auto& atRate) { return atRate.second != 0; }));
    if (!othersTook || parts == 0)
        return value;
    const std::optional<OtherReturns>& others = PostedByOthers();
    // On a type without VAT, beside returns that are of other sales too, each sale's lines here take what its percent
    // leaves given what the others carry of it, as the lines keep it: the value is then what they keep.
    if (!others && !TypeHasVat() && std::ranges::all_of(origins, &OriginRates::SharesKnown)) {
        std::map<QString, RateShare> beside;
        Extended moved = 0;
        for (const auto& [sale, share] : SharesOfOriginsAtNoRate(&beside))
            if (const auto own = beside.find(sale); own != beside.end())
                moved +=
                    which.IsDiscount ? share.Discount - own->second.Discount : share.Addition - own->second.Addition;
        Extended left = std::max<Extended>(0, RoundExt(value + moved));
        if (which.IsDiscount && base > 0)
            left = std::min(left, Round(base));
        return left;
    }
    if (!others || others->Count == 0 || others->OwnFigures)
        return value;
    const auto percentOf = [&](const std::pair<Extended, Extended>& percents) {
        return which.IsDiscount ? percents.first : percents.second;
    };
    const std::optional<SaleShare> share = FStoredReturn ? std::nullopt : ShareOfSaleValue(which);
    Extended before = share                  ? share->Before
                      : FOriginParts.empty() ? Round(percentOf(FOriginPercents) * FOriginsTaken / 100)
                                             : 0;
    for (const OriginPart& part : FOriginParts)
        before += Round(percentOf(part.Percents) * part.Taken / 100);
    const Extended carried = percentOf(others->Carried);
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    // Of several sales, where the others were changed to other prices since they took the sales' lines and carry what
    // the percents give on their own lines, what they took is counted so, as they carry it: this one then takes its
    // own share, never more than the sales of its lines leave given what the others carry of them.
    std::optional<Extended> whole;
    if (!FOriginParts.empty() && OthersCarryWhatTheirLinesTook(which, carried)) {
        const std::map<QString, Extended> bases = BasesByOrigin();
        Extended atOwnPrices = 0;
        bool changed = false;
        for (const OriginPart& part : FOriginParts) {
            const auto origin = std::ranges::find(FOriginRates, part.Uuid, &OriginRates::Sale);
            Extended took = 0;
            for (const auto& [rate, taken] : origin->TakenByOthers)
                took += taken;
            atOwnPrices += Round(percentOf(part.Percents) * took / 100);
            if (const auto here = bases.find(part.Uuid); here != bases.end() && here->second != 0)
                changed = changed || std::abs(RoundExt(took - part.Taken)) >= cent;
        }
        if (changed)
            if ((whole = LeftOfSalesWithLinesHere(which)))
                before = atOwnPrices;
    }
    const Extended apart = std::abs(RoundExt(before - carried));
    if (apart >= cent * parts + cent / 2 &&
        (apart >= cent * (parts + 1) + cent / 2 || !OthersStandAsOneMadeAgainLeftThem(which, *others)) &&
        !OthersCarryWhatTheirLinesTook(which, carried) &&
        !std::ranges::all_of(origins, [this](const OriginRates& origin) { return TakesRestOfSale(origin); }))
        return value;
    const Extended tax = which.IsDiscount ? 0 : ReturnedTableTax().first;
    Extended left = std::max<Extended>(0, RoundExt(value - tax + before - carried - LeftOfSalesNotHere(which)));
    if (whole)
        left = std::min(left, std::max<Extended>(0, *whole));
    if (which.IsDiscount && base > 0)
        left = std::min(left, Round(base));
    return left + tax;
}

// A return being made of several sales on a type without VAT books what its lines keep of each sale, as it does once
// it is stored and opened again: where one of them gave up a line after a return took it, what the returns took of it
// is counted by its lines left for the value, by what they took for the lines' shares, and the two part by a cent.
Extended TBC_bill::WhatLinesKeepOfSeveral(const Adjustment& which, Extended value) const
{
    if (FOriginParts.size() < 2)
        return value;
    const std::optional<Extended> kept = KeptOfOriginsAtNoRate(which, BasesByOrigin());
    return kept ? RoundExt(*kept + (which.IsDiscount ? 0 : ReturnedTableTax().first)) : value;
}

// Of several sales, what the others leave of those that have no priced line here: their percents on what the returns
// took of them less what the others' lines carry of them. It is not this return's to take: a sale gives only the lines
// of it a share, and this one has none to keep it on. Nothing where what the others carry of such a sale is not known.
Extended TBC_bill::LeftOfSalesNotHere(const Adjustment& which) const
{
    if (FOriginParts.size() < 2)
        return 0;
    const std::map<QString, Extended> bases = BasesByOrigin();
    Extended left = 0;
    for (const OriginPart& part : FOriginParts) {
        if (const auto found = bases.find(part.Uuid); found != bases.end() && found->second != 0)
            continue;
        const auto origin = std::ranges::find(FOriginRates, part.Uuid, &OriginRates::Sale);
        if (origin == FOriginRates.end() || !origin->CarriedKnown || !origin->SharesKnown)
            continue;
        Extended carried = 0;
        for (const auto& [rate, shares] : origin->SharesCarried)
            carried += which.IsDiscount ? shares.Discount : shares.Addition;
        const Extended percent = which.IsDiscount ? part.Percents.first : part.Percents.second;
        left += Round(percent * part.Taken / 100) - carried;
    }
    return RoundExt(left);
}

// What the sales of the lines here have left of their discount or addition, beside all that the other returns carry of
// them: a return never books more than that, else the returns together give back more than the sales took off. Of a
// sale deleted under it, what its lines keep of it as they carried it while it stood, at the percent that they were
// stored with (its lines are no longer those of a sale that others can take, and it carried no more than it had).
std::optional<Extended> TBC_bill::LeftOfSalesWithLinesHere(const Adjustment& which) const
{
    const std::vector<OriginRates>& origins = OriginsAsParts();
    if (origins.empty())
        return std::nullopt;
    Extended left = 0;
    for (const auto& [sale, base] : BasesByOrigin()) {
        if (const auto gone = std::ranges::find(FGoneOrigins, sale, &OriginPart::Uuid); gone != FGoneOrigins.end()) {
            left += Round((which.IsDiscount ? gone->Percents.first : gone->Percents.second) * Round(base) / 100);
            continue;
        }
        const auto origin = std::ranges::find(origins, sale, &OriginRates::Sale);
        if (sale.isEmpty() || origin == origins.end() || !origin->CarriedKnown || !origin->SharesKnown ||
            origin->OfOtherVatKinds)
            return std::nullopt;
        const Extended whole = which.IsDiscount ? origin->Discount : origin->Addition;
        left += NoMoreThanLeftOf(whole, whole, CarriedOfSale(*origin, which.IsDiscount));
    }
    return RoundExt(left);
}

// What a return of a sale's rest edited to fewer of its lines holds back beside its parts at each sale's rate, as its
// lines now stand (TakenAtRate): what the others leave of the part of all that they took with these beyond its own.
// With `lastUnits`, also where its lines take the sale's last units beside the others: what it holds back beyond its
// part there.
std::map<std::pair<QString, Extended>, Extended> TBC_bill::HeldBackAsEdited(const Adjustment& which,
                                                                            bool lastUnits) const
{
    std::map<std::pair<QString, Extended>, Extended> held;
    for (const OriginRates& origin : FOriginRates) {
        const Extended value = which.IsDiscount ? origin.Discount : origin.Addition;
        if (origin.Gross == 0 || value == 0)
            continue;
        const std::map<Extended, Extended> parts = ShareOverRates(*this, value, origin.Prices, origin.Gross);
        for (const auto& [rate, took] : PricesOfOrigin(origin)) {
            if (took == 0)
                continue;
            HeldBack back{.AsEdited = true};
            TakenAtRate(origin, rate, ValueAt(parts, rate), took, which.IsDiscount, false, &back);
            if (back.Held && (back.Estimated || lastUnits))
                held[{origin.Sale, rate}] = back.Beyond;
        }
    }
    return held;
}

// Of what a stored return held back at its sales' rates, what it held where it has no line of that sale left: a later
// return takes those units back at that rate, and it with them.
Extended TBC_bill::HeldAtRatesGone(const Adjustment& which) const
{
    if (!FStoredReturn)
        return 0;
    Extended gone = 0;
    for (const auto& [key, amount] :
         which.IsDiscount ? FStoredReturn->HeldAtRates.first : FStoredReturn->HeldAtRates.second) {
        const auto origin = std::ranges::find(FOriginRates, key.first, &OriginRates::Sale);
        if (origin == FOriginRates.end() || ValueAt(PricesOfOrigin(*origin), key.second) == 0)
            gone += amount;
    }
    return RoundExt(gone);
}

// Whether this is a stored return whose lines were changed since it was opened.
bool TBC_bill::ChangedSinceStored() const
{
    return FStoredReturn && AdjustmentBase() != FStoredReturn->Base;
}

// Where the prices include the VAT, the return of a sale's last units that books less there than its part at a rate,
// held to what the sale leaves beside the others, gives back the VAT that the sale has left at that rate: what it holds
// back carries none beyond that, as it was made and as it is saved again unchanged (where it was stored so; stored
// before, it keeps what it was stored with). Else the returns together give back more VAT than the sale booked on
// their lines. Nothing where that does not hold.
std::optional<Extended> TBC_bill::VatLeftOfHeldRest(const OriginRates& origin, Extended rate, bool discount,
                                                    Extended gross, Extended moved) const
{
    if (!bill_type->btype_usettc || moved * gross >= 0 || rate == 0 || origin.VatInLines || origin.VatOnTop ||
        !origin.SharesKnown || !TakesLastUnitsOfSale(origin))
        return std::nullopt;
    const bool held = HeldToLeftOfSales();
    if (!held && !(FStoredReturn && !ChangedSinceStored()))
        return std::nullopt;
    const Extended whole = AdjustmentVatAt(
        ValueAt(ShareOverRates(*this, discount ? origin.Discount : origin.Addition, origin.Prices, origin.Gross), rate),
        rate);
    const auto carried = origin.SharesCarried.find(rate);
    Extended rest = RoundExt(whole - (carried == origin.SharesCarried.end() ? Extended(0)
                                      : discount                            ? carried->second.DiscountVat
                                                                            : carried->second.AdditionVat));
    if (whole >= 0 ? rest < 0 : rest > 0)
        rest = 0;
    if (held)
        return rest;
    const std::optional<Extended> stored = StoredAtRateVat(origin.Sale, rate, discount);
    return stored && std::abs(*stored - rest) < 1e-9L ? std::optional<Extended>(rest) : std::nullopt;
}

// What a stored return's lines of a sale at a rate were stored with of the VAT of its discount (or its addition); none
// where one of them was stored without it.
std::optional<Extended> TBC_bill::StoredAtRateVat(const QString& sale, Extended rate, bool discount) const
{
    if (!FRateSharesAsStored)
        return std::nullopt;
    Extended vat = 0;
    bool any = false;
    for (const auto& line : *bill_detailsList) {
        if (line->Material_ID == 0 || line->ProcessParent || line->bd_Ref_uuid() != sale ||
            std::abs(line->bd_vatper() - rate) > 1e-9L)
            continue;
        const auto stored = FRateSharesAsStored->Lines.find(line.get());
        if (stored == FRateSharesAsStored->Lines.end() || !stored->second.AtRate)
            return std::nullopt;
        vat += discount ? stored->second.AtRate->DiscountVat : stored->second.AtRate->AdditionVat;
        any = true;
    }
    return any ? std::optional<Extended>(RoundExt(vat)) : std::nullopt;
}

// Whether, being made or changed so beside other returns of its sales, what it takes of them is held to what they have
// left given what the others carry of them, its value as its lines: where that is known of every sale of its lines, in
// the sales' form (beside bills of the other kind of VAT it is not). Saved again unchanged, it books what it was stored
// with; alone, it takes what their percents give on its lines as they now stand. With the VAT on top, its lines keep
// their sales' parts at the rates, and what it holds back of those stands beside them (below).
bool TBC_bill::HeldToLeftOfSales() const
{
    if ((FStoredReturn && !ChangedSinceStored()) || !LeftOfSalesWithLinesHere(Adjustment::Discount))
        return false;
    const std::map<QString, Extended> bases = BasesByOrigin();
    return std::ranges::any_of(OriginsAsParts(), [&bases](const OriginRates& origin) {
        return bases.contains(origin.Sale) &&
               std::ranges::any_of(origin.TakenByOthers, [](const auto& atRate) { return atRate.second != 0; });
    });
}

// With the VAT on top, the VAT of a return's lines at a rate is what the sale booked there less what the other returns
// carry. Held to what its sales leave, its lines keep their sale's part at each rate, with the VAT that the sale booked
// on it, and what it holds back beside those parts is its sale's rest, which carries none of the VAT: as the return
// before it carries what it booked beyond its parts. Held at the rates, its lines would carry the VAT of their net, and
// the returns together give back more VAT than the sale booked; where it gives back the table's tax, it is worked out
// again from its sales at every save, and the others saved again unchanged would move their VAT by that much.
bool TBC_bill::HeldBesideSharesAtRates() const
{
    return bill_type->btype_usevat && !bill_type->btype_usettc;
}

// What all the other returns carry of a sale's discount or addition, at all its rates.
Extended TBC_bill::CarriedOfSale(const OriginRates& origin, bool discount) const
{
    Extended carried = 0;
    for (const auto& [rate, share] : origin.SharesCarried)
        carried += discount ? share.Discount : share.Addition;
    return RoundExt(carried);
}

// A share of a sale's discount or addition, no more than the sale has left of it given what the others carry of it
// (nothing where they carry all of it or more).
Extended TBC_bill::NoMoreThanLeftOf(Extended share, Extended whole, Extended carried) const
{
    Extended rest = RoundExt(whole - carried);
    if (whole >= 0 ? rest < 0 : rest > 0)
        rest = 0;
    return whole >= 0 ? std::min(share, rest) : std::max(share, rest);
}

// The value, no more than the sales of its lines leave (beside the table's tax that the addition brings back).
Extended TBC_bill::NoMoreThanSalesLeave(const Adjustment& which, Extended value) const
{
    const std::optional<Extended> left = LeftOfSalesWithLinesHere(which);
    return left ? std::min(value, *left + (which.IsDiscount ? 0 : ReturnedTableTax().first)) : value;
}

// Of one sale with VAT at its rates, its value shared by the prices of its lines as they are, not rounded: what all
// that its returns took with these lines gives, less what it gives on what those before took. Its lines keep so their
// shares at the rates, and the returns of the sale add up to its value, the last taking the rest. A sale's percent of
// a large value on its lines rounded at the cent would give these lines a share that is cents off what they keep.
std::optional<TBC_bill::SaleShare> TBC_bill::ShareOfSaleValue(const Adjustment& which) const
{
    const bool taxed = !FOriginTaxes.empty() || AddTbInfo.Addtb_id != 0 || AddTbInfo.havetax;
    if (!bill_type->WorkasResturn || !TypeHasVat() || taxed || !FOriginParts.empty() || !FGoneOrigins.empty() ||
        FOriginRates.size() != 1 || (which.IsDiscount ? FGroupOfferTotalDisacount : ChargesInAddition()) != 0)
        return std::nullopt;
    // Beside lines of no sale, the percent is of all the lines, as beside several sales.
    const OriginRates& origin = FOriginRates.front();
    if (origin.Gross <= 0 || OnlyOriginBesideLinesOfNoSale())
        return std::nullopt;
    Extended before = 0, here = 0, others = 0;
    for (const auto& [rate, taken] : origin.Taken)
        before += taken;
    for (const auto& [rate, taken] : origin.TakenByOthers)
        others += taken;
    for (const auto& [rate, took] : PricesOfOrigin(origin))
        here += took;
    // Where bills of other kinds took lines of it too, or its lines' own discounts stand apart from its percents' base,
    // what its returns took is no measure of what the bills made from it took: it is shared as before. The returns
    // carry back the rounding of its prices beside theirs, each the cent that its place among them gives: once one of
    // them was deleted, those left carry a cent beside what their prices round to, which is still what they took.
    const Extended halfCent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits()) / 2;
    const auto apart = [&](Extended taken) { return std::abs(taken - FOriginsTaken) >= halfCent; };
    const Extended value = which.IsDiscount ? origin.Discount : origin.Addition;
    const auto upTo = [&](Extended taken) {
        if (taken <= 0)
            return Extended(0);
        return taken >= origin.Gross - halfCent ? value : Round(value * taken / origin.Gross);
    };
    SaleShare share{.Here = RoundExt(upTo(before + here) - upTo(before)), .Before = upTo(before)};
    // Beside returns of the other kind of VAT, which hold the sale's prices in their own form, the return that brings
    // back the last units of the sale's lines that it takes gives back what those lines booked less what the returns
    // before it booked of them: its discount takes what its lines and its share of the addition leave beside that.
    if (which.IsDiscount)
        if (const std::optional<Extended> discount = DiscountLeftBesideOtherKinds(origin))
            return SaleShare{.Here = *discount, .Before = share.Before, .ByRates = true};
    // One that adds the VAT on top and brings back part of them holds its units at its own price, a half cent off the
    // sale's: its share would take the returns up to it beyond what the sale's lines booked for their units, at the
    // cent. Its discount holds them there (tea 8.875 less 12.5 %, 23.29 booked of three, held at 7.72 a unit on top:
    // the second gives back 7.77, not 7.78, two teas 15.53). One stored with its share keeps it; one of a sale that
    // gave no discount takes none.
    if (which.IsDiscount && share.Here != 0 && !(FStoredReturn && FStoredReturn->Values.first == share.Here))
        if (const std::optional<Extended> discount = DiscountLeftBesideOtherKinds(origin, true);
            discount && *discount > share.Here)
            return SaleShare{.Here = *discount, .Before = share.Before, .ByRates = true};
    if (apart(Round(others)) && (!origin.RoundingByOthers || apart(Round(others + *origin.RoundingByOthers))))
        return std::nullopt;
    // Where the prices include the VAT, a sale books each of its rates' lines with that rate's part of the value, the
    // last rate taking the rounding. A return that brings back the last of a rate's lines gives back what is left of
    // that part, so that the lines taken back whole give back what they booked, the rate's rounding where it took
    // it; the last return of the sale still takes what is left of it all.
    if (!bill_type->btype_usettc || origin.OfOtherVatKinds || origin.VatOnTop || !origin.CarriedKnown ||
        !origin.SharesKnown)
        return share;
    const std::map<Extended, Extended> mine = PricesOfOrigin(origin);
    // A rate is whole where these lines and the other returns' come to its lines' prices; lines priced above their
    // sale's, or at a rate that it priced nothing at, leave it open.
    std::set<Extended> rates;
    for (const auto& prices : {&origin.Prices, &mine})
        for (const auto& [rate, price] : *prices)
            rates.insert(rate);
    bool wholeRates = !mine.empty(), allRates = true;
    for (const Extended rate : rates) {
        const Extended took = ValueAt(mine, rate);
        const bool whole =
            std::abs(ValueAt(origin.TakenByOthers, rate) + took - ValueAt(origin.Prices, rate)) < halfCent;
        allRates = allRates && whole;
        if (took != 0 && !whole)
            wholeRates = false;
    }
    if (allRates) {
        Extended carried = 0;
        for (const auto& [rate, shares] : origin.SharesCarried)
            carried += which.IsDiscount ? shares.Discount : shares.Addition;
        const Extended rest = RoundExt(value - carried);
        share.Rest = (value >= 0 ? rest < 0 : rest > 0) ? Extended(0) : rest;
    }
    if (!wholeRates || allRates)
        return share;
    Extended byRates = 0;
    for (const auto& [rate, atRate] : ShareOverRates(*this, value, origin.Prices, origin.Gross))
        if (const Extended took = ValueAt(mine, rate); took != 0)
            byRates += TakenAtRate(origin, rate, atRate, took, which.IsDiscount, false).first;
    return SaleShare{.Here = RoundExt(byRates), .Before = share.Before, .ByRates = true};
}

// Of a return whose lines of one sale bring back, beside the returns before it, the last units of every line of the
// sale that they take (by the item and its unit, whatever price each kind of return held it at): what its lines come
// to less what those sale lines booked and those returns did not take back, as the lines keep it in the bill's
// currency. Of a part, what those lines booked for the units up to it stands for what they booked. Nothing where one
// of them is in another currency or was stored without its shares.
std::optional<std::pair<Extended, Extended>> TBC_bill::LeftOfSaleBesideOtherKinds(const OriginRates& origin,
                                                                                  bool part) const
{
    if (origin.Sale.isEmpty())
        return std::nullopt;
    std::map<std::pair<int, int>, Extended> units;
    Extended here = 0;
    for (const auto& line : *bill_detailsList) {
        if (line->Material_ID == 0 || line->ProcessParent || line->Price() == 0)
            continue;
        if (line->bd_Ref_uuid() != origin.Sale || line->Amount() <= 0)
            return std::nullopt;
        units[{line->Material_ID, line->Unit_ID()}] += line->Amount();
        here += line->NetPrice();
    }
    if (units.empty())
        return std::nullopt;
    // What the sale's lines and the returns before this one come to by item and unit, each in one query.
    struct Sums
    {
        int Counted = 0, Unknown = 0;
        Extended Units = 0, Booked = 0, Vat = 0;
    };
    const auto byItem = [&](const Sql& from) {
        std::map<std::pair<int, int>, Sums> sums;
        for (const Row& row : Connection().Query(Sql(
                 R"(select d.Process_Material_ID as item, d.Unit_ID as unit, count(*) as counted,
                           coalesce(sum(d.Amount), 0) as units, coalesce(sum(d.bd_curnet + d.bd_curvat), 0) as booked,
                           coalesce(sum(d.bd_curvat), 0) as vat,
                           coalesce(sum(b.Cur_Id != {} or d.bd_curnet is null or d.bd_curvat is null
                                        or d.Mat_Gift != 0), 0) as unknown
                    {} and d.Process_Id = 0 and d.Price != 0
                    group by d.Process_Material_ID, d.Unit_ID)",
                 FCur_Id, from)))
            sums[{row["item"].AsInteger(), row["unit"].AsInteger()}] = Sums{.Counted = row["counted"].AsInteger(),
                                                                            .Unknown = row["unknown"].AsInteger(),
                                                                            .Units = row["units"].AsFloat(),
                                                                            .Booked = row["booked"].AsFloat(),
                                                                            .Vat = row["vat"].AsFloat()};
        return sums;
    };
    const Sql before = bill_id == 0 ? Sql("true") : Sql("b.Bill_ID < {}", bill_id);
    const std::map<std::pair<int, int>, Sums> sold =
        byItem(Sql("from {} d join {} b on b.Bill_ID = d.Bill_ID where b.bill_uuid = {}", GetBillDetTb(), GetBillTb(),
                   origin.Sale));
    const std::map<std::pair<int, int>, Sums> taken =
        byItem(Sql(R"(from {} d join {} b on b.Bill_ID = d.Bill_ID join bill_type t on t.BType_ID = b.Bill_Type_ID
                      where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and b.Bill_ID != {} and {})",
                   GetBillDetTb(), GetBillTb(), origin.Sale, bill_id, before));
    Extended booked = 0, vat = 0;
    for (const auto& [item, amount] : units) {
        const auto ofSale = sold.find(item), ofReturns = taken.find(item);
        // Where they take part of the sale's lines, those before may be none.
        const Sums none;
        const Sums& before = ofReturns != taken.end() ? ofReturns->second : none;
        if (ofSale == sold.end() || ofSale->second.Counted == 0 || ofSale->second.Unknown != 0 || before.Unknown != 0 ||
            (!part && before.Counted == 0))
            return std::nullopt;
        const Extended all = ofSale->second.Units, upTo = before.Units + amount;
        const bool whole = std::abs(upTo - all) <= 1e-9L * std::max<Extended>(1, all);
        if (part ? whole || upTo > all || all <= 0 : !whole)
            return std::nullopt;
        // Of a part, the sale's lines booked their units' part of what they booked, at the cent.
        const auto upToHere = [&](Extended value) { return part ? Round(value * upTo / all) : value; };
        booked += upToHere(ofSale->second.Booked) - before.Booked;
        vat += upToHere(ofSale->second.Vat) - before.Vat;
    }
    // The lines come to their prices with what they take of the sale's rounding, at the cent, as the bill totals them:
    // tea 8.875 beside two returns holding it at 7.72 a unit comes to 8.88, and what is left of its 23.29 is 7.75, so
    // the discount is 1.13, not 1.125 at the cent, which takes the tie to 1.12 and gives back 7.76.
    if (const auto rounding = FRoundingOfOrigins.find(origin.Sale); rounding != FRoundingOfOrigins.end())
        here += rounding->second.Value;
    return std::pair{RoundExt(Round(here) - booked), RoundExt(vat)};
}

std::optional<Extended> TBC_bill::DiscountLeftBesideOtherKinds(const OriginRates& origin, bool part) const
{
    const bool taxed = !FOriginTaxes.empty() || AddTbInfo.Addtb_id != 0 || AddTbInfo.havetax;
    const bool onTop = bill_type->btype_usevat && !bill_type->btype_usettc;
    if (!bill_type->WorkasResturn || !(bill_type->btype_usettc || onTop) || taxed || !FOriginParts.empty() ||
        !FGoneOrigins.empty() || FOriginRates.size() != 1 || FGroupOfferTotalDisacount != 0 ||
        !origin.OfOtherVatKinds || origin.VatOnTop || !origin.CarriedKnown || !origin.SharesKnown ||
        origin.Gross <= 0 || OnlyOriginBesideLinesOfNoSale())
        return std::nullopt;
    if (part && !onTop)
        return std::nullopt;
    const std::optional<std::pair<Extended, Extended>> left = LeftOfSaleBesideOtherKinds(origin, part);
    if (!left)
        return std::nullopt;
    const std::optional<SaleShare> added = ShareOfSaleValue(Adjustment::Addition);
    if (!added && origin.Addition != 0)
        return std::nullopt;
    // Where the VAT comes on top, the lines' net is to come to what those lines booked without their VAT, which comes
    // on top of it as they booked it.
    const Extended discount = Round(left->first + (onTop ? left->second : 0) + (added ? added->Here : 0));
    return discount >= 0 ? std::optional(discount) : std::nullopt;
}

const std::optional<TBC_bill::OtherReturns>& TBC_bill::PostedByOthers() const
{
    if (!FPostedByOthers || FPostedByOthers->first != bill_id)
        FPostedByOthers = {bill_id, PostedByOtherReturns()};
    return FPostedByOthers->second;
}

// Whether the other returns of a sale at one rate stand as one of them deleted and made again after the rest leaves
// them. Those before the place that it left carry just what the percent gives on their lines there; those after it
// took theirs beside it, one place further on, and carry together what the percent gives on their lines at another
// place: within a cent of the percent of their lines. A sale changed under its returns leaves them otherwise, each a
// cent of the new percent off, more than a cent in all.
bool TBC_bill::OthersStandAsOneMadeAgainLeftThem(const Adjustment& which, const OtherReturns& others) const
{
    const std::vector<OriginRates>& origins = OriginsAsParts();
    if (!FOriginParts.empty() || !FGoneOrigins.empty() || origins.size() != 1 || origins.front().Prices.size() > 1 ||
        origins.front().Sale.isEmpty() || others.Each.size() != size_t(others.Count))
        return false;
    const Sql own = PercentsOfLinesAfterOwn()
                        ? Sql("- d.MatDiscount + d.MatAdd - {}",
                              Sql::Trusted(Options().EnableBillDbDiscount ? "d.MatDiscount2" : "0"))
                        : Sql("");
    IdList ids;
    for (const auto& [id, carried] : others.Each)
        ids << id;
    std::map<int, Extended> bases;
    for (const Row& row : Connection().Query(Sql(R"(select b.Bill_ID, coalesce(sum(if(d.Price = 0, 0,
                                      d.Price * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal) {})), 0) as base
               from {} d join {} b on b.Bill_ID = d.Bill_ID
                    left join units u on u.Ut_Id = d.Unit_ID
               where d.bd_Ref_uuid = {} and d.Process_Material_ID != 0 and d.Process_Id = 0 and b.Bill_ID in {}
               group by b.Bill_ID)",
                                                 own, GetBillDetTb(), GetBillTb(), origins.front().Sale, ids)))
        bases[row["Bill_ID"].As<int>()] = row["base"].AsFloat();
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    const Extended percent = which.IsDiscount ? FOriginPercents.first : FOriginPercents.second;
    Extended at = 0, base = 0, carried = 0;
    bool moved = false;
    for (const auto& [id, values] : others.Each) {
        const Extended lines = bases[id];
        const Extended value = which.IsDiscount ? values.first : values.second;
        if (!moved)
            moved = std::abs(Round(percent * (at + lines) / 100) - Round(percent * at / 100) - value) >= cent / 2;
        at += lines;
        if (moved) {
            base += lines;
            carried += value;
        }
    }
    if (!moved || std::abs(RoundExt(at - FOriginsTaken)) >= cent / 2)
        return false;
    return RoundExt(std::abs(carried - percent * base / 100)) <= cent;
}

// What the origins' percents give on these lines beside what the bills made from them before took. The origins' value
// holds any offer on their total already.
Extended TBC_bill::ShareOfOrigins(const Adjustment& which, Extended base) const
{
    return ShareOfOrigins(
        which, base, FOriginParts.empty() && FGoneOrigins.empty() ? std::map<QString, Extended>() : BasesByOrigin());
}

Extended TBC_bill::ShareOfOrigins(const Adjustment& which, Extended base,
                                  const std::map<QString, Extended>& bases) const
{
    if (!FGoneOrigins.empty()) {
        // The lines of a bill that is gone take nothing of the others' percents, and the others nothing of theirs.
        std::map<QString, Extended> rest = bases;
        Extended gone = 0;
        for (const OriginPart& part : FGoneOrigins) {
            const auto found = rest.find(part.Uuid);
            if (found == rest.end())
                continue;
            const Extended percent = which.IsDiscount ? part.Percents.first : part.Percents.second;
            gone += Round(percent * Round(found->second) / 100);
            base -= found->second;
            rest.erase(found);
        }
        return ShareOfOriginsBeside(which, base, rest) + gone;
    }
    return ShareOfOriginsBeside(which, base, bases);
}

Extended TBC_bill::ShareOfOriginsBeside(const Adjustment& which, Extended base,
                                        const std::map<QString, Extended>& bases) const
{
    const Extended tax = which.IsDiscount ? 0 : ReturnedTableTax().first;
    if (!FOriginParts.empty())
        return ShareOfOriginParts(which, bases) + tax;
    const Extended percent = which.IsDiscount ? FOriginPercents.first : FOriginPercents.second;
    return Round(percent * (FOriginsTaken + base) / 100) - Round(percent * FOriginsTaken / 100) + tax;
}

// What the lines taken from each bill give the base of the percents.
std::map<QString, Extended> TBC_bill::BasesByOrigin() const
{
    std::map<QString, Extended> bases;
    for (const auto& line : *bill_detailsList)
        if (const Extended base = LineBase(*line); base != 0)
            bases[line->bd_Ref_uuid()] += base;
    return bases;
}

Extended TBC_bill::ReturnedWith(const OriginPart& part, Extended here) const
{
    const Extended all = part.Taken + here;
    if (!part.TakenAsReturned || here <= 0)
        return all;
    // What the others' lines took and what is left, each at the cent, may make a cent less than the origin's lines too:
    // the return of the rest then gives back all that the origin's percents leave.
    return all > part.Base || RoundExt(here - part.Left) == 0 ? part.Base : all;
}

// Of several origins, each line carries what its own origin's percent gives, in the same way; a line that none of
// them holds, their percent together.
Extended TBC_bill::ShareOfOriginParts(const Adjustment& which, const std::map<QString, Extended>& bases) const
{
    Extended elsewhere = 0;
    for (const auto& [origin, base] : bases)
        if (std::ranges::find(FOriginParts, origin, &OriginPart::Uuid) == FOriginParts.end())
            elsewhere += base;
    Extended value = 0;
    for (const OriginPart& part : FOriginParts) {
        const auto found = bases.find(part.Uuid);
        const Extended base = found == bases.end() ? 0 : found->second;
        const Extended percent = which.IsDiscount ? part.Percents.first : part.Percents.second;
        value += Round(percent * ReturnedWith(part, Round(base)) / 100) - Round(percent * part.Taken / 100);
    }
    const Extended together = which.IsDiscount ? FOriginPercents.first : FOriginPercents.second;
    return value + Round(together * Round(elsewhere) / 100);
}

Extended TBC_bill::PartOfLinesOfNoSale(const Adjustment& which) const
{
    if (!FAdjustmentsFollowOrigins || FOriginParts.empty() || !FGoneOrigins.empty() ||
        (FStoredReturn && !(which.IsDiscount ? FStoredReturn->Follows.first : FStoredReturn->Follows.second)))
        return 0;
    Extended elsewhere = 0;
    for (const auto& [origin, base] : BasesByOrigin())
        if (std::ranges::find(FOriginParts, origin, &OriginPart::Uuid) == FOriginParts.end())
            elsewhere += base;
    return Round((which.IsDiscount ? FOriginPercents.first : FOriginPercents.second) * Round(elsewhere) / 100);
}

const QString TBC_bill::LinesOfNoSale = QStringLiteral("lines of no sale");

bool TBC_bill::IsLineOfNoSale(const TDc_bill_detail& line) const
{
    if (FOriginParts.empty())
        return line.bd_Ref_uuid().isEmpty() && OnlyOriginBesideLinesOfNoSale();
    return std::ranges::find(FOriginParts, line.bd_Ref_uuid(), &OriginPart::Uuid) == FOriginParts.end();
}

TBC_bill::NetsAtNoRate TBC_bill::NetsOfLinesAtNoRate() const
{
    NetsAtNoRate nets;
    const bool follows = FAdjustmentsFollowOrigins &&
                         (!FStoredReturn || (FStoredReturn->Follows.first && FStoredReturn->Follows.second));
    if (TypeHasVat() || !bill_type->WorkasResturn || (follows && FOriginsAtNoRate.empty()))
        return nets;
    std::map<QString, std::vector<const TDc_bill_detail*>> linesOf;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0)
            linesOf[line->bd_Ref_uuid()].push_back(line.get());
    // Of one sale alone, its percents are those of all its lines: they weigh by their prices.
    if (linesOf.size() < 2)
        return nets;
    // One whose figures no longer follow its sales keeps, while every line stands as stored, what each booked.
    if (!follows) {
        const std::map<const TDc_bill_detail*, KeptShare>* stored = FStoredLines          ? &FStoredLines->AtNoRate
                                                                    : FRateSharesAsStored ? &FRateSharesAsStored->Lines
                                                                                          : nullptr;
        if (!stored)
            return nets;
        for (const auto& [sale, lines] : linesOf)
            for (const TDc_bill_detail* line : lines) {
                const auto kept = stored->find(line);
                if (kept == stored->end() || std::abs(kept->second.Amount - line->Amount()) > 1e-9L ||
                    std::abs(kept->second.Price - line->Price()) > 1e-9L)
                    return {};
                nets.Lines[line] = kept->second.Net / SafeDivisor(FCur_Equal);
            }
        nets.AsStored = true;
        return nets;
    }
    const auto spread = [&](const std::vector<const TDc_bill_detail*>& lines, Extended deduction) {
        Extended prices = 0, given = 0;
        for (const TDc_bill_detail* line : lines)
            prices += line->NetPrice();
        for (const TDc_bill_detail* line : lines) {
            const Extended own = line == lines.back() ? RoundExt(deduction - given)
                                                      : Round(deduction * line->NetPrice() / SafeDivisor(prices));
            nets.Lines[line] = line->NetPrice() - own;
            given += own;
        }
    };
    const std::map<QString, RateShare> shares = SharesOfOriginsAtNoRate();
    Extended shared = 0;
    for (const auto& [sale, lines] : linesOf) {
        if (sale.isEmpty())
            continue;
        const auto found = shares.find(sale);
        if (found == shares.end())
            return {};
        const Extended deduction = RoundExt(found->second.Discount - found->second.Addition);
        spread(lines, deduction);
        shared += deduction;
    }
    if (const auto ofNoSale = linesOf.find(QString()); ofNoSale != linesOf.end())
        spread(ofNoSale->second, RoundExt(FBillDiscount - (FBillAdd - ReturnedTableTax().first) - shared));
    return nets;
}

Extended TBC_bill::DeductionOfLinesOfNoSale() const
{
    // Beside the only origin, they take what the return books beside its share.
    if (OnlyOriginBesideLinesOfNoSale())
        return FReturnedDrift;
    return RoundExt(PartOfLinesOfNoSale(Adjustment::Discount) - PartOfLinesOfNoSale(Adjustment::Addition));
}

Extended TBC_bill::AdjustmentBase() const
{
    return PercentsOfLinesAfterOwn() ? FLinesGross : FBillDetialsTotal;
}

void TBC_bill::SetLinesGross(Extended gross)
{
    if (std::exchange(FLinesGross, gross) == gross || !PercentsOfLinesAfterOwn())
        return;
    for (const Adjustment* which : {&Adjustment::Discount, &Adjustment::Addition}) {
        if (this->*which->SetAsPercent)
            FollowPercent(*which, gross);
        else
            DerivePercent(*which);
    }
}

void TBC_bill::SetBillDiscount(Extended value)
{
    SetAdjustment(Adjustment::Discount, value);
}

void TBC_bill::SetBillDiscountPercent(Extended percent)
{
    SetAdjustmentPercent(Adjustment::Discount, percent);
}

void TBC_bill::SetBillAdd(Extended value)
{
    SetAdjustment(Adjustment::Addition, value);
}

void TBC_bill::SetBillAddPercent(Extended percent)
{
    SetAdjustmentPercent(Adjustment::Addition, percent);
}

void TBC_bill::SetAdjustment(const Adjustment& which, Extended value)
{
    if (Round(value) == this->*which.Value || !MayTakeAdjustment(which, Round(value), which.ValueEvent))
        return;
    // The postings give the addition again where only the table's charges beside it moved: the bill's own part stands
    // as it was, typed or following its percent or its sales.
    if (OtherAccountsList->FCalcOtherAcc && !which.IsDiscount && FTableChargesMoved != 0 &&
        Round(value) == Round(this->*which.Value + FTableChargesMoved)) {
        FTableChargesMoved = 0;
        const CalcBracket bracket(*this);
        StoreAdjustment(which, value);
        return;
    }
    const KeptAdjustment kept = Keep(which);
    FAdjustmentsFollowOrigins = false;
    FStoredLines.reset();
    (which.IsDiscount ? FStoredOfLinesAfterOwn.first : FStoredOfLinesAfterOwn.second) = false;
    {
        const CalcBracket bracket(*this);
        this->*which.SetAsPercent = this->*which.Held = false;
        StoreAdjustment(which, value);
    }
    RefuseNegativeTotal(which, kept, which.ValueEvent);
}

void TBC_bill::SetAdjustmentPercent(const Adjustment& which, Extended percent)
{
    if (percent == this->*which.Percent ||
        !MayTakeAdjustment(which, percent < 0 ? percent : Round(Following(which, percent, AdjustmentBase())),
                           which.PercentEvent))
        return;
    // A bill that is not brief keeps the value that a percentage gives when it is typed; of no lines that is nothing,
    // and the first line would show the percentage as nothing too. It is refused rather than dropped unseen.
    if (percent != 0 && AdjustmentBase() == 0 && !bill_type->BType_briefbill) {
        FireBillEvent(which.PercentEvent);
        ShowErrorMsg(FSession.Text(which.IsDiscount ? 361_tag : 375_tag) + ": " + FSession.Text(9300_tag));
        return;
    }
    const KeptAdjustment kept = Keep(which);
    FAdjustmentsFollowOrigins = false;
    FStoredLines.reset();
    Change(this->*which.Percent, percent, which.PercentEvent);
    // What was typed is what stands, not the percent that the bill was stored with: shown again wherever it gives the
    // value, as after a change of the lines that is undone, and stored so.
    (which.IsDiscount ? FStoredPercents.first : FStoredPercents.second) = percent;
    (which.IsDiscount ? FStoredOfLinesAfterOwn.first : FStoredOfLinesAfterOwn.second) = false;
    {
        const CalcBracket bracket(*this);
        this->*which.SetAsPercent = true;
        this->*which.Held = false;
        StoreAdjustment(which, Following(which, percent, AdjustmentBase()));
    }
    // It is followed while the totals settle, where the VAT that it moves changes the lines without VAT. From then on
    // the value stays, as it is booked and opened again, and so does the percent until the goods change.
    if (!bill_type->BType_briefbill && !IsCalcDisabled()) {
        this->*which.SetAsPercent = false;
        this->*which.Held = true;
    }
    RefuseNegativeTotal(which, kept, which.PercentEvent);
}

TBC_bill::KeptAdjustment TBC_bill::Keep(const Adjustment& which) const
{
    return {.Value = this->*which.Value,
            .Percent = this->*which.Percent,
            .StoredPercent = which.IsDiscount ? FStoredPercents.first : FStoredPercents.second,
            .SetAsPercent = this->*which.SetAsPercent,
            .Held = this->*which.Held,
            .StoredOfLinesAfterOwn = which.IsDiscount ? FStoredOfLinesAfterOwn.first : FStoredOfLinesAfterOwn.second,
            .Total = FBillTotal,
            .Offer = FGroupOfferTotalDisacount};
}

// The save refuses a bill whose total is below nothing, so an entry that takes it there is refused as it is typed, and
// the bill goes back to what it had. The totals are worked out only where no bracket holds them back. The discount goes
// back with the offer on the total that stood beside it: the entry took the total out of the offer's band, and the
// discount kept without it would be taken for the bill's own, with the offer given again beside it.
void TBC_bill::RefuseNegativeTotal(const Adjustment& which, const KeptAdjustment& kept, int refusedEvent)
{
    if (IsCalcDisabled() || FBillTotal >= 0 || FBillTotal >= kept.Total)
        return;
    GiveBack(which, kept);
    FireBillEvent(refusedEvent);
    ShowErrorMsg(FSession.Text(3735_tag));
}

// The value as it was kept, with its percent as it was typed or followed and the offer on the total beside it.
void TBC_bill::GiveBack(const Adjustment& which, const KeptAdjustment& kept)
{
    (which.IsDiscount ? FStoredPercents.first : FStoredPercents.second) = kept.StoredPercent;
    (which.IsDiscount ? FStoredOfLinesAfterOwn.first : FStoredOfLinesAfterOwn.second) = kept.StoredOfLinesAfterOwn;
    {
        const CalcBracket bracket(*this);
        if (which.IsDiscount)
            FGroupOfferTotalDisacount = kept.Offer;
        this->*which.SetAsPercent = kept.SetAsPercent;
        StoreAdjustment(which, kept.Value);
    }
    Change(this->*which.Percent, kept.Percent, which.PercentEvent);
    this->*which.Held = kept.Held;
}

// Each value is one side of the extra postings, so that one below what the other postings of its side carry, a
// negative one above all, would land on the other side. An entry that cannot be kept as it is typed is refused, and the
// event tells the screen to show again what the bill kept. The totals run passes the postings' own sums unchecked.
bool TBC_bill::MayTakeAdjustment(const Adjustment& which, Extended value, int refusedEvent)
{
    if (OtherAccountsList->FCalcOtherAcc)
        return true;
    QString refusal;
    if (value < 0)
        refusal = FSession.Text(which.IsDiscount ? 9587_tag : 9588_tag);
    else if (const Extended others = SideOf(which).Others; RoundExt(value - others) < 0)
        refusal = FSession.Text(which.IsDiscount ? 361_tag : 375_tag) + ": " + FSession.Text(9589_tag) + u' ' +
                  FSession.Functions->Format_price_thousand(others);
    if (refusal.isEmpty())
        return true;
    FireBillEvent(refusedEvent);
    ShowErrorMsg(refusal);
    return false;
}

// A percentage that was entered stays as it is: derived again from the rounded value, it would drift with every line.
void TBC_bill::StoreAdjustment(const Adjustment& which, Extended value)
{
    if (!Change(this->*which.Value, Round(value), which.ValueEvent))
        return;
    if (!OtherAccountsList->FCalcOtherAcc)
        PostAdjustment(which);
    if (!(this->*which.SetAsPercent)) {
        this->*which.Held = false;
        DerivePercent(which);
    }
}

// The percent that the bill was stored with is shown again wherever it gives the value on these lines: rounded to the
// cent, the value does not give it back, and a change that is undone would leave another percent.
void TBC_bill::DerivePercent(const Adjustment& which)
{
    if (this->*which.Held)
        return;
    const Extended stored = which.IsDiscount ? FStoredPercents.first : FStoredPercents.second;
    const Extended base = AdjustmentBase();
    // The bill's own part of its discount, beside what an offer on the total gave.
    const Extended own =
        RoundExt(this->*which.Value - (which.IsDiscount ? FGroupOfferTotalDisacount : ChargesInAddition()));
    Extended percent = base == 0 ? 0 : PercentOf(base, own);
    // A return of sales whose prices include the VAT, stored while its percents were of its lines as its sales'
    // rounding charged them, not at the sales' prices that the sales shared their values by; so too once its sales
    // were deleted under it, whose rounding it keeps.
    const auto atRoundingOfOrigins = [&] {
        return bill_type->btype_usettc && (TakesRoundingOfOrigins() || KeepsRoundingOfSalesGone()) &&
               Round(stored * Round(LinesTotalAsPriced() - FLinesDiscount + FLinesAdd) / 100) == own;
    };
    if (stored != 0 && (Round(stored * base / 100) == own || Round(stored * BaseBeforeLinesOwn() / 100) == own ||
                        Round(stored * BaseAfterLinesOwn(which) / 100) == own || atRoundingOfOrigins()))
        percent = stored;
    Change(this->*which.Percent, percent, which.PercentEvent);
}

// A return of sales adding the VAT on top, stored while its percents were of its lines before their own discounts and
// additions, shows the percent that it was stored with as long as that gives its value there.
Extended TBC_bill::BaseBeforeLinesOwn() const
{
    return bill_type->btype_usevat && !bill_type->btype_usettc ? FBillDetialsTotal : AdjustmentBase();
}

// So one whose sales were all deleted under it: it takes its percents of its lines before their own discounts and
// additions as a bill of its own does, but stored while it had them, its percents were of its lines after them. A
// value typed since is a percent of its lines as they are taken now.
Extended TBC_bill::BaseAfterLinesOwn(const Adjustment& which) const
{
    return (which.IsDiscount ? FStoredOfLinesAfterOwn.first : FStoredOfLinesAfterOwn.second) ? FLinesGross
                                                                                             : AdjustmentBase();
}

// A stored percent stands while the goods do, as a typed one. It must give the value on these lines, or the value was
// changed where the percent is not kept.
void TBC_bill::ShowStoredPercents()
{
    for (const Adjustment* which : {&Adjustment::Discount, &Adjustment::Addition}) {
        const Extended stored = which->IsDiscount ? FStoredPercents.first : FStoredPercents.second;
        this->*which->Held = false;
        DerivePercent(*which);
        if (bill_type->BType_briefbill || stored <= 0)
            continue;
        this->*which->Held = this->*which->Percent == stored;
    }
}

// A bill made from part of its origins, a return of some of a sale's lines, carries the share of the origins' own
// discount and addition that its lines are of theirs: each as the percent that it was of the origins' lines, the one
// that was stored where it gives the stored value, also as its lines change after. Made from all that they hold, it
// keeps their values as they are.
void TBC_bill::TakeShareOfOrigins(const OriginAdjustments& whole)
{
    // A taxed origin's tax follows it as its addition does.
    if (whole.Base == 0 || (whole.Discount == 0 && whole.Addition == 0 && FOriginTaxes.empty()))
        return;
    const CalcBracket bracket(*this);
    for (const Adjustment* which : {&Adjustment::Discount, &Adjustment::Addition}) {
        const Extended value = which->IsDiscount ? whole.Discount : whole.Addition;
        const Extended stored = which->IsDiscount ? whole.StoredPercents.first : whole.StoredPercents.second;
        const Extended percent =
            stored != 0 && Round(stored * whole.Base / 100) == value ? stored : PercentOf(whole.Base, value);
        Change(this->*which->Percent, percent, which->PercentEvent);
        this->*which->SetAsPercent = true;
        this->*which->Held = false;
    }
    FStoredPercents = {};
    FStoredOfLinesAfterOwn = {};
    FAdjustmentsFollowOrigins = true;
    TakeRatesOfOrigins(whole.Rates, TakenFrom::LinesLeft);
    FOriginsTaken = whole.Taken;
    FOriginPercents = {FBillDiscountPercent, FBillAddPercent};
    // Each origin's percents, as the whole's are found.
    FOriginParts = whole.Parts;
    for (OriginPart& part : FOriginParts) {
        const auto percentOf = [&](Extended value, Extended stored) {
            if (part.Base == 0)
                return Extended(0);
            return stored != 0 && Round(stored * part.Base / 100) == value ? stored : PercentOf(part.Base, value);
        };
        part.Percents = {percentOf(part.Discount, part.StoredPercents.first),
                         percentOf(part.Addition, part.StoredPercents.second)};
    }
    for (const Adjustment* which : {&Adjustment::Discount, &Adjustment::Addition}) {
        if (FOriginsTaken == 0 && FOriginParts.empty())
            StoreAdjustment(*which, this->*which->Percent * AdjustmentBase() / 100 +
                                        (which->IsDiscount ? 0 : ReturnedTableTax().first));
        else
            FollowPercent(*which, AdjustmentBase());
    }
}

// A return of sales opened again carries, as its lines change, what it would carry if it were made now beside the
// other returns of those sales: what each sale's percents give on all returned of it with these lines, less what they
// gave on what the others took. So it also takes back, from a line removed, what a return of that line later takes
// again. Its lines as stored keep what it was stored with; the cent by which that may differ from its share, where
// returns after it took their part, stays with it, so that the returns of a sale go on adding up to its discount and
// addition.
bool TBC_bill::FollowsSalesAtOnce() const
{
    return (bill_type->btype_usettc || bill_type->btype_usevat) &&
           (FBillDiscount != 0 || FBillAdd != 0 || (FStoredLines && FStoredLines->SharesAtRates));
}

// A part of a return at one rate may round to a cent of its sale's discount where the return's whole discount rounds
// to nothing: the lines then carry what the bill does not show, and the return follows its sales to keep it.
bool TBC_bill::LinesCarrySharesAtRates() const
{
    if ((!bill_type->btype_usettc && !bill_type->btype_usevat) || FBillDiscount != 0 || FBillAdd != 0)
        return false;
    return Connection().RunSelect(Sql("select count(*) from {} where Bill_ID = {} and (bd_backdisc != 0 or "
                                      "bd_backadd != 0)",
                                      GetBillDetTb(), bill_id),
                                  0) != 0;
}

void TBC_bill::FollowSalesOfStoredReturn(const StoredLines& lines)
{
    // A return stored of sales that are no longer taken together, in two currencies or of two covers, keeps what it was
    // stored with.
    if (OriginsNotTakenTogether(BillOriginList->BillOriginList) != Tag())
        return KeepSharesAsStored();
    // Of a sale deleted under it, what the return carried is known only as it was stored: while its lines stand so, it
    // books what it was stored with, and it follows its other sales from the first change of its lines.
    std::vector<OriginPart> gone = OriginsGoneOf(lines.Bases);
    if (!gone.empty() && !lines.UntilChanged && lines.Bases == BasesByOrigin()) {
        FStoredLines = lines;
        FStoredLines->UntilChanged = true;
        return KeepSharesAsStored();
    }
    // From then on its lines carry what its sales give them, as those of any return that follows its sales.
    if (lines.UntilChanged)
        FSharesAsStored.clear();
    FRateSharesAsStored = {.Lines = StoredSharesOfLines(), .Discount = FBillDiscount, .Addition = FBillAdd};
    if (const TQuery header =
            Connection().Query(Sql("select Cur_Id, Cur_Equal from {} where Bill_ID = {}", GetBillTb(), bill_id));
        !header.IsEmpty()) {
        FRateSharesAsStored->Currency = header["Cur_Id"].AsInteger();
        FRateSharesAsStored->Rate = header["Cur_Equal"].AsFloat();
    }
    // Whether every line was stored with what it keeps of the sales' discount, and of their addition.
    std::pair<bool, bool> carriedKnown{false, false};
    if (const TQuery asStored = Connection().Query(Sql(R"(select coalesce(sum(bd_backdisc), 0) as discount,
                                                               coalesce(sum(bd_backadd), 0) as addition,
                                                               count(*) as line_count,
                                                               sum(bd_backdisc is null) as discount_unknown,
                                                               sum(bd_backadd is null) as addition_unknown
                                                        from {} where Bill_ID = {})",
                                                       GetBillDetTb(), bill_id));
        !asStored.IsEmpty()) {
        FRateSharesAsStored->Carried = {.Discount = asStored["discount"].AsFloat(),
                                        .Addition = asStored["addition"].AsFloat()};
        const bool lines = asStored["line_count"].AsInteger() != 0;
        carriedKnown = {lines && asStored["discount_unknown"].AsInteger() == 0,
                        lines && asStored["addition_unknown"].AsInteger() == 0};
    }
    // The sales as they stand now, with every return of them, this one too, taken from their lines.
    TBC_bill sales(FSession, bill_type->BType_ID, {.AUsePos_bill = FUsePos_bill});
    IntArray kept;
    // Sales that can no longer be taken back as one, one of them put in another currency or cover since, leave the
    // return as it was stored.
    bool loaded = false;
    try {
        loaded = sales.LoadRef(BillOriginList->BillOriginList, kept);
    } catch (const EAccountException& refusal) {
        if (refusal.ErrorCode != 1389 && refusal.ErrorCode != 1390)
            throw;
        return KeepSharesAsStored();
    }
    if (!loaded || !sales.FAdjustmentsFollowOrigins)
        return;
    const Extended base = lines.Base;
    const auto storedBaseOf = [&](const QString& origin) {
        const auto found = lines.Bases.find(origin);
        return found == lines.Bases.end() ? Extended(0) : Round(found->second);
    };
    // Of a sale deleted under it, the return keeps what it carried: what it was stored with beside what its other sales
    // give their own lines, at the percent that this is of the lines of the sales gone.
    FGoneOrigins.clear();
    std::map<QString, Extended> ofOthers = lines.Bases;
    Extended othersBase = base, goneBase = 0;
    for (OriginPart& part : gone) {
        part.Base = ofOthers[part.Uuid];
        othersBase -= part.Base;
        goneBase += part.Base;
        ofOthers.erase(part.Uuid);
    }
    // What the returns took of a sale is counted at the sale's prices: these lines, stored at another price, are taken
    // off it at the sale's price too, not at their own. Else a return repriced and saved counts the others as taking
    // more or less than they did, and its percent's share, its price set back, moves by a cent, or, with a discount of
    // the line, the whole share. Known only where the sale is in this bill's currency and states its prices as this
    // type does, and the sale's lines of each line's item and unit are at one price with one discount or addition of
    // their own per unit, which each line carries as the same part of its price: at the sale's price it then carries
    // the sale's. A sale whose prices include the VAT, taken back on a type that adds it on top, is counted at its
    // prices as they came here, without the VAT of the line's rate.
    const std::optional<std::map<QString, Extended>> atSalePrices =
        [&]() -> std::optional<std::map<QString, Extended>> {
        if (!gone.empty())
            return std::nullopt;
        const bool second = Options().EnableBillDbDiscount;
        const Sql returnedOwn =
            second ? Sql("d.MatDiscount + d.MatDiscount2 - d.MatAdd") : Sql("d.MatDiscount - d.MatAdd");
        const Sql soldOwn = second ? Sql("x.MatDiscount + x.MatDiscount2 - x.MatAdd") : Sql("x.MatDiscount - x.MatAdd");
        const bool afterOwn = PercentsOfLinesAfterOwn();
        std::map<QString, Extended> values;
        for (const Row& row : Connection().Query(Sql(R"(select r.Bill_Detail_ID as id, r.bd_Ref_uuid as origin, r.units,
                               round(r.own / (r.Price * r.units), 6) as own_part,
                               count(distinct s.Price) as prices, min(s.Price) as price,
                               count(distinct s.bd_vatper) as rates, min(s.bd_vatper) as rate,
                               count(distinct round(s.own / s.Amount, 9)) as owns,
                               min(s.own / s.Amount) * min(r.ut_equal) as own_per_unit,
                               min(t.btype_usevat) as usevat, min(t.btype_usettc) as usettc,
                               coalesce(sum(b.Cur_Id != {}), 0) as other_currency
                        from (select d.Bill_Detail_ID, d.bd_Ref_uuid, d.Process_Material_ID, d.Unit_ID, d.Price,
                                     if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal) as ut_equal,
                                     d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal) as units,
                                     {} as own
                              from {} d left join units u on u.Ut_Id = d.Unit_ID
                              where d.Bill_ID = {} and d.Process_Material_ID != 0 and d.Process_Id = 0
                                    and d.Price != 0 and d.Amount != 0) r
                             left join {} b on b.bill_uuid = r.bd_Ref_uuid
                             left join bill_type t on t.BType_ID = b.Bill_Type_ID
                             left join (select x.*, {} as own from {} x where x.Amount != 0) s
                                 on s.Bill_ID = b.Bill_ID and s.Process_Material_ID = r.Process_Material_ID
                                    and s.Unit_ID = r.Unit_ID and s.Process_Id = 0 and s.Price != 0
                        group by r.Bill_Detail_ID, r.bd_Ref_uuid, r.units, r.own, r.Price)",
                                                     FCur_Id, returnedOwn, GetBillDetTb(), bill_id, GetBillTb(),
                                                     soldOwn, GetBillDetTb()))) {
            // As the line loader states a sale whose prices include the VAT on a type that adds it on top.
            const bool withoutVat =
                Options().EnableVat && row["usettc"].AsBoolean() && bill_type->btype_usevat && !bill_type->btype_usettc;
            if (row["prices"].AsInteger() != 1 || row["owns"].AsInteger() != 1 ||
                row["other_currency"].AsInteger() != 0 ||
                (!withoutVat && (row["usevat"].AsBoolean() != bill_type->btype_usevat ||
                                 row["usettc"].AsBoolean() != bill_type->btype_usettc)))
                return std::nullopt;
            const Extended sold = row["price"].AsFloat(), ownPerUnit = row["own_per_unit"].AsFloat();
            // The line's own discount or addition is not the sale's part of the price: it was given here.
            if (std::abs(row["own_part"].AsFloat() - ownPerUnit / sold) > 0.000001)
                return std::nullopt;
            Extended price = sold;
            if (withoutVat) {
                const TDc_bill_detail* line = nullptr;
                for (const auto& each : *bill_detailsList)
                    if (each->Bill_Detail_ID == row["id"].AsInteger())
                        line = each.get();
                const Extended rate = row["rate"].AsFloat();
                if (!line || row["rates"].AsInteger() != 1 || !line->Mat_VatUsePercent ||
                    std::abs(line->bd_vatper() - rate) > 0.0000005)
                    return std::nullopt;
                price = Round(sold / ((rate + 100) / 100));
            }
            values[row["origin"].As<QString>()] +=
                (price - (afterOwn ? ownPerUnit * price / sold : 0)) * row["units"].AsFloat();
        }
        if (values.size() != ofOthers.size())
            return std::nullopt;
        for (const auto& [origin, value] : values)
            if (!ofOthers.contains(origin))
                return std::nullopt;
        return values;
    }();
    const Extended cents = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits()) / 2;
    const bool repriced = atSalePrices && std::ranges::any_of(*atSalePrices, [&](const auto& of) {
                              return std::abs(of.second - ofOthers.at(of.first)) >= cents;
                          });
    const auto takenHere = [&](const QString& origin) {
        if (!repriced)
            return storedBaseOf(origin);
        const auto found = atSalePrices->find(origin);
        return found == atSalePrices->end() ? Extended(0) : Round(found->second);
    };
    // All that the returns took of a sale less these lines, each at the cent, may leave the cent by which what is left
    // of the sale and these lines, each at the cent, stand apart from the two together. Where no other return was made
    // of the sale, or that cent is all, none took any of it. Left in, at a large percent the cent is cents of the value
    // that follows the sale, and the value stored so would be taken as one of the return's own.
    const auto roundedApart = [&](const QString* origin) {
        Extended left = 0, here = 0;
        for (const auto& line : *sales.bill_detailsList)
            if (!origin || line->bd_Ref_uuid() == *origin)
                left += sales.LineBase(*line);
        for (const auto& [of, lineBase] : ofOthers)
            if (!origin || of == *origin)
                here += lineBase;
        return RoundExt(Round(left) + Round(here) - Round(left + here));
    };
    const IdList origins(BillOriginList->BillOriginList);
    const auto othersMade = [&](const QString* origin) {
        return Connection().RunSelect(Sql(R"(select count(*) from {} r join {} o on o.Bill_ID = r.billref_orginbillid
                                              where r.billref_orginbillid in {} and r.billref_subbillid != {} and {})",
                                          BillOriginList->GetRefTableName(), GetBillTb(), origins, bill_id,
                                          origin ? Sql("o.bill_uuid = {}", *origin) : Sql("1 = 1")),
                                      0) != 0;
    };
    const auto byOthers = [&](Extended taken, const QString* origin) {
        if (RoundExt(taken) == 0 || RoundExt(taken + roundedApart(origin)) == 0 || !othersMade(origin))
            return Extended(0);
        return TakenAsOtherReturnsStoredIt(taken, roundedApart(origin), origin);
    };
    FOriginPercents = sales.FOriginPercents;
    FOriginsTaken = RoundExt(sales.FOriginsTaken -
                             (repriced ? std::accumulate(atSalePrices->begin(), atSalePrices->end(), Extended(0),
                                                         [](Extended sum, const auto& of) { return sum + of.second; })
                                       : othersBase));
    if (gone.empty())
        FOriginsTaken = byOthers(FOriginsTaken, nullptr);
    FOriginParts = sales.FOriginParts;
    // Here what is left of each sale and these lines, each at the cent, are put right as above, from the sale's lines
    // at the cent less what is left of them, not from what the returns' own lines took.
    for (OriginPart& part : FOriginParts) {
        part.Taken = byOthers(RoundExt(part.Base - sales.LinesBaseOf(part.Uuid) - takenHere(part.Uuid)), &part.Uuid);
        part.TakenAsReturned = false;
    }
    // The VAT at the rates beside what the returns before this one took, as it was stored. Beside a sale that is gone,
    // the one left holds only its own lines here.
    TakeRatesOfOrigins(sales.OriginsAsParts(), TakenFrom::AllReturns);
    if (!gone.empty())
        for (OriginRates& origin : TypeHasVat() ? FOriginRates : FOriginsAtNoRate)
            if (origin.Uuid.isEmpty())
                origin.Uuid = origin.Sale;
    if (!gone.empty()) {
        const Extended discount = RoundExt(FBillDiscount - ShareOfOrigins(Adjustment::Discount, othersBase, ofOthers));
        const Extended addition =
            RoundExt(FBillAdd - TableChargesBackHere() -
                     (ShareOfOrigins(Adjustment::Addition, othersBase, ofOthers) - ReturnedTableTax().first));
        const auto percentOf = [&](Extended value) {
            return goneBase == 0 ? Extended(0) : std::max<Extended>(0, value) * 100 / goneBase;
        };
        for (OriginPart& part : gone)
            part.Percents = {percentOf(discount), percentOf(addition)};
        FGoneOrigins = std::move(gone);
    }
    StoredReturn stored{
        .Base = base, .Values = {FBillDiscount, FBillAdd}, .Percents = {FBillDiscountPercent, FBillAddPercent}};
    // The table's charges that the return was stored with stand beside its addition, not those of its lines now.
    stored.Offsets = {RoundExt(FBillDiscount - ShareOfOrigins(Adjustment::Discount, base, lines.Bases)),
                      RoundExt(FBillAdd - TableChargesBackHere() -
                               (ShareOfOrigins(Adjustment::Addition, base, lines.Bases) - ReturnedTableTax().first))};
    // Of several sales, what each sale's lines kept of it beside what its percents gave them as stored: the offset that
    // the return books beside the percents is theirs, and changed, each sale's lines keep its percents on them beside
    // their own part of it, so that together they keep what the return books.
    if (FOriginParts.size() >= 2 && gone.empty()) {
        for (const Row& row : Connection().Query(Sql(R"(select bd_Ref_uuid as origin,
                                                               coalesce(sum(bd_backdisc), 0) as discount,
                                                               coalesce(sum(bd_backadd), 0) as addition,
                                                               sum(bd_backdisc is null or bd_backadd is null) as unknown
                                                        from {} where Bill_ID = {} group by bd_Ref_uuid)",
                                                     GetBillDetTb(), bill_id))) {
            const QString origin = row["origin"].As<QString>();
            const auto part = std::ranges::find(FOriginParts, origin, &OriginPart::Uuid);
            if (row["unknown"].AsInteger() != 0 || (part == FOriginParts.end() && storedBaseOf(origin) != 0)) {
                stored.OffsetsOfSales.clear();
                break;
            }
            if (part == FOriginParts.end())
                continue;
            const auto gives = [&](Extended percent) {
                return Round(percent * (part->Taken + storedBaseOf(origin)) / 100) - Round(percent * part->Taken / 100);
            };
            stored.OffsetsOfSales[origin] = {RoundExt(row["discount"].AsFloat() - gives(part->Percents.first)),
                                             RoundExt(row["addition"].AsFloat() - gives(part->Percents.second))};
        }
    }
    // A value that is not the return's share but for the cent that each sale's rounding may leave, since the returns
    // after it took their part, was typed or given otherwise, and stays as it stands, as on any other bill. A sale that
    // no other return took from leaves no such cent: there the share is exact.
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    const auto othersTook = std::ranges::count_if(FOriginParts, [](const OriginPart& part) { return part.Taken != 0; });
    const Extended drifting = FOriginParts.empty() ? Extended(FOriginsTaken != 0) : Extended(othersTook);
    const Extended leeway = cent * drifting + cent / 2;
    // As a return being made takes its part: a cent more where its sale is at one rate and the others stand as one of
    // them made again after the rest leaves them.
    const auto leewayOf = [&](const Adjustment& which, Extended offset) {
        if (std::abs(offset) < leeway || std::abs(offset) >= leeway + cent)
            return leeway;
        const std::optional<OtherReturns>& others = PostedByOthers();
        return others && others->Count != 0 && !others->OwnFigures && OthersStandAsOneMadeAgainLeftThem(which, *others)
                   ? leeway + cent
                   : leeway;
    };
    // Such a cent is the sales' rounding where the return carries what their percents gave it as it was made, beside
    // the returns stored before it; or where it is just what the others leave of the percents on all that they took,
    // as they carry it. Otherwise a value a cent off this one's share was typed, also where another return carries a
    // figure of its own.
    std::optional<std::optional<OtherReturns>> carried;
    const auto storedValue = [&](const Adjustment& which) {
        return which.IsDiscount ? stored.Values.first : stored.Values.second;
    };
    const auto follows = [&](const Adjustment& which, Extended offset) {
        // Opened with its lines as stored, where every line was stored with what it keeps and they keep nothing of a
        // share of the sales' that is more than their rounding, the figure was stored as the return's own, typed on it,
        // whatever it comes to: saved again unchanged, it stays one.
        const Extended share =
            RoundExt((which.IsDiscount ? stored.Values.first : stored.Values.second - TableChargesBackHere()) - offset);
        if (!lines.UntilChanged && lines.Bases == BasesByOrigin() &&
            (which.IsDiscount ? carriedKnown.first : carriedKnown.second) &&
            (which.IsDiscount ? FRateSharesAsStored->Carried.Discount : FRateSharesAsStored->Carried.Addition) == 0 &&
            std::abs(share) >= leeway + cent)
            return false;
        // Its sale's value shared by its lines' prices, as a return being made of one sale with VAT takes it.
        if (std::abs(offset) >= cent / 2)
            if (const std::optional<SaleShare> share = ShareOfSaleValue(which);
                share &&
                std::abs(share->Here - (which.IsDiscount ? stored.Values.first : stored.Values.second)) < cent / 2) {
                (which.IsDiscount ? stored.Shared.first : stored.Shared.second) = true;
                return true;
            }
        // Its lines take back the last units of each of its sales and it books what their values leave given what
        // all the other returns carry of them, as the return of the rest takes it when made: what each sale's lines
        // kept beside its percents stays theirs.
        if (std::abs(offset) >= cent / 2 && !stored.OffsetsOfSales.empty() &&
            BooksRestOfSales(which, storedValue(which)))
            return true;
        // So of one sale, where the return of its rest was held below its percent to what the sale leaves beside the
        // others; or, the VAT on top, above it, holding back beside its parts at the rates what the others carry beyond
        // theirs. Saved again with fewer lines, it then takes its part as it stands, the rest left to a later return.
        const Extended room = leewayOf(which, offset);
        // So where, edited to fewer of the rest's lines, it holds back what the others leave of their part beside its
        // own at the rates where it still has lines: changed again, it holds so no more where it has none left.
        const auto heldAsEdited = [&](bool lastUnits) {
            std::map<std::pair<QString, Extended>, Extended> held = HeldBackAsEdited(which, lastUnits);
            if (held.empty())
                return false;
            Extended sum = 0;
            for (const auto& [key, amount] : held)
                sum += amount;
            // The last rate held took the cents that the lines it gave up rounded to.
            const Extended cents = RoundExt(offset - sum);
            if (std::abs(cents) > cent * Extended(held.size()) + cent / 2)
                return false;
            held.rbegin()->second = RoundExt(held.rbegin()->second + cents);
            (which.IsDiscount ? stored.HeldAtRates.first : stored.HeldAtRates.second) = std::move(held);
            return true;
        };
        if (std::abs(offset) >= room && FOriginParts.empty() && HeldBesideSharesAtRates() && heldAsEdited(false))
            return true;
        if (std::abs(offset) >= room) {
            if (FOriginParts.empty() &&
                ((offset < 0) == (storedValue(which) - offset > 0) || HeldBesideSharesAtRates()) &&
                BooksRestOfSales(which, storedValue(which)))
                return true;
            // Its lines carried the whole of it as the sale's share when it was stored, and the sale was changed
            // since: no later return made, once its lines change it takes their part as the sale now stands, as the
            // rest of the sale is then left to a later return.
            if (FOriginParts.empty() && HeldBesideSharesAtRates() &&
                (which.IsDiscount ? carriedKnown.first : carriedKnown.second) &&
                std::abs(RoundExt(
                    (which.IsDiscount ? FRateSharesAsStored->Carried.Discount : FRateSharesAsStored->Carried.Addition) -
                    storedValue(which))) < cent / 2 &&
                std::abs(storedValue(which)) >= cent / 2 && !OriginUuid().isEmpty() &&
                NoReturnMadeAfterOf({OriginUuid()})) {
                (which.IsDiscount ? stored.SharedBeforeSaleChanged.first : stored.SharedBeforeSaleChanged.second) =
                    true;
                return true;
            }
            // Held so after an edit, and a return of the lines that it gave up made since: its lines and that return
            // take the sale's last units again, and it holds back what it held at the rates where it still has lines,
            // as before that return.
            if (FOriginParts.empty() && HeldBesideSharesAtRates() && !OriginUuid().isEmpty() &&
                !NoReturnMadeAfterOf({OriginUuid()}) && heldAsEdited(true))
                return true;
            return false;
        }
        if (std::abs(offset) < cent / 2)
            return true;
        const auto percentOf = [&](const std::pair<Extended, Extended>& percents) {
            return which.IsDiscount ? percents.first : percents.second;
        };
        const auto gives = [&](Extended percent, Extended before, Extended base) {
            return Round(percent * (before + base) / 100) - Round(percent * before / 100);
        };
        Extended made = 0;
        if (FOriginParts.empty())
            made = gives(percentOf(FOriginPercents), BaseReturnedBefore(OriginUuid()), base);
        else
            for (const OriginPart& part : FOriginParts)
                made += gives(percentOf(part.Percents), BaseReturnedBefore(part.Uuid), storedBaseOf(part.Uuid));
        if (std::abs(made - percentOf(stored.Values)) < cent / 2)
            return true;
        if (!carried)
            carried = PostedByOtherReturns();
        if (!*carried)
            return true;
        Extended given = Round(percentOf(FOriginPercents) * FOriginsTaken / 100);
        if (!FOriginParts.empty())
            given = std::accumulate(FOriginParts.begin(), FOriginParts.end(), Extended(0),
                                    [&](Extended sum, const OriginPart& part) {
                                        return sum + Round(percentOf(part.Percents) * part.Taken / 100);
                                    });
        const Extended left = RoundExt(given - percentOf((*carried)->Carried));
        // With no other return, what its sales' lines are taken at beside its own lines' prices leaves the cent.
        if ((*carried)->Count == 0)
            return std::abs(left) >= cent / 2;
        return std::abs(left - offset) < cent / 2;
    };
    stored.Follows = {follows(Adjustment::Discount, stored.Offsets.first),
                      follows(Adjustment::Addition, stored.Offsets.second)};
    if (!stored.Follows.first && !stored.Follows.second) {
        FOriginParts.clear();
        FOriginRates.clear();
        FOriginsAtNoRate.clear();
        FOriginsTaken = 0;
        FOriginPercents = {};
        return;
    }
    FStoredReturn = stored;
    FAdjustmentsFollowOrigins = true;
    // Without VAT its lines keep their shares of each sale beside the other returns, and its value is what they keep,
    // as a return being made books: what the sales count as taken by the returns, on their own lines, may be otherwise
    // than what the returns' lines took (an item sold at several prices, a return repriced since), and rounds apart.
    FStoredReturn->BooksWhatLinesKeep = KeptOfOriginsAtNoRate(Adjustment::Discount, lines.Bases).has_value();
    FUseBriefAccDiscountPercent = stored.Follows.first;
    FUseBriefAccAddPercent = stored.Follows.second;
    if (stored.Follows.first)
        FDiscountPercentHeld = false;
    if (stored.Follows.second)
        FAddPercentHeld = false;
}

// What the other returns took of a sale (of its one sale where none is named), as a stored return opened again counts
// it: the sale's base less what is left of it and less these lines, each at the cent. Where what is left and these
// lines, each at the cent, stand a cent apart from the two together, that cent may be no part of what the others took:
// a bag at a cent that another return took back then counts as two, and at a large percent the cent is cents of the
// value. What they took is put right by that cent only where what the other returns' own stored lines took bears it
// out: beside returns of halves of a cent, the base less the two is what they took. Where the two stand together, the
// cent by which the sale's base at the cent stands apart from its parts at the cent is the sale's own rounding: a cent
// that their stored lines do not bear out is none that they took.
Extended TBC_bill::TakenAsOtherReturnsStoredIt(Extended taken, Extended roundedApart, const QString* origin) const
{
    const QString sale = origin ? *origin : OriginUuid();
    if (sale.isEmpty())
        return taken;
    const Extended theirs = Round(BaseOfOtherReturns(sale));
    const Extended off = RoundExt(Round(taken) - theirs);
    if (off == 0)
        return taken;
    if (RoundExt(roundedApart) == 0) {
        const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
        return std::abs(off) < cent * 1.5L ? RoundExt(taken - off) : taken;
    }
    const Extended beside = RoundExt(taken + roundedApart);
    return RoundExt(Round(beside) - theirs) == 0 ? beside : taken;
}

// What the other returns took of the origin's lines, as the base of its percents: those stored before this bill only,
// or those stored after it too.
Extended TBC_bill::BaseOfOtherReturns(const QString& origin, bool storedBefore) const
{
    if (origin.isEmpty())
        return 0;
    const Sql own = PercentsOfLinesAfterOwn()
                        ? Sql("- d.MatDiscount + d.MatAdd - {}",
                              Sql::Trusted(Options().EnableBillDbDiscount ? "d.MatDiscount2" : "0"))
                        : Sql("");
    return Connection().RunSelect(Sql(R"(select coalesce(sum(if(d.Price = 0, 0,
                                      d.Price * d.Amount / if(ifnull(u.Ut_Equal, 0) = 0, 1, u.Ut_Equal) {})), 0)
               from {} d join {} b on b.Bill_ID = d.Bill_ID
                    join bill_type t on t.BType_ID = b.Bill_Type_ID
                    left join units u on u.Ut_Id = d.Unit_ID
               where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and d.Process_Material_ID != 0 and d.Process_Id = 0
                     and b.Bill_ID != {} {})",
                                      own, GetBillDetTb(), GetBillTb(), origin, bill_id,
                                      SqlIf(storedBefore && bill_id != 0, Sql("and b.Bill_ID < {}", bill_id))),
                                  0.0L);
}

// What the returns stored before this bill took of the origin's lines, as the base of its percents.
Extended TBC_bill::BaseReturnedBefore(const QString& origin) const
{
    return BaseOfOtherReturns(origin, true);
}

// Of the bills that lines of this one were taken from, by the bases of those lines, the ones that are there no longer.
std::vector<TBC_bill::OriginPart> TBC_bill::OriginsGoneOf(const std::map<QString, Extended>& bases) const
{
    // In the order of their lines, then of their bases: what is posted of them follows what the bill states, not the
    // uuids.
    QStringList named;
    for (const auto& line : *bill_detailsList)
        if (const QString& origin = line->bd_Ref_uuid();
            !origin.isEmpty() && bases.contains(origin) && !named.contains(origin))
            named << origin;
    for (const auto& [origin, base] : bases)
        if (!origin.isEmpty() && !named.contains(origin))
            named << origin;
    if (named.isEmpty())
        return {};
    for (const Row& row : Connection().Query(Sql("select bill_uuid from bill where bill_uuid in {} "
                                                 "union select bill_uuid from pos_bill where bill_uuid in {}",
                                                 named, named)))
        named.removeAll(row["bill_uuid"].AsString());
    std::vector<OriginPart> gone;
    for (const QString& origin : named)
        gone.push_back({.Uuid = origin});
    return gone;
}

QString TBC_bill::OriginUuid() const
{
    if (BillOriginList->Count() != 1)
        return QString();
    return Connection().RunSelect(
        Sql("select bill_uuid from {} where Bill_ID = {}", GetBillTb(), BillOriginList->GetBillorigin(0)), QString());
}

void TBC_bill::KeepSharesAsStored()
{
    FSharesAsStored = StoredSharesOfLines();
    FKeptSharesAsStored = {.Lines = FSharesAsStored, .Discount = FBillDiscount, .Addition = FBillAdd};
    // In the lines' order, not in the order of their addresses: the sums are the same figure on every run.
    for (const auto& line : *bill_detailsList)
        if (const auto found = FSharesAsStored.find(line.get());
            found != FSharesAsStored.end() && found->second.AtRate) {
            FKeptSharesAsStored->Carried.Discount += found->second.AtRate->Discount;
            FKeptSharesAsStored->Carried.Addition += found->second.AtRate->Addition;
        }
}

namespace {

// What a return's line carries of its sale's discount and addition at its rate, and their VAT; none on a line stored
// before lines kept it.
const Sql SharesAtRateColumns(R"(bd_backdisc, bd_backdiscvat, bd_backadd, bd_backaddvat,
                                 bd_backdisc is null or bd_backdiscvat is null or bd_backadd is null
                                 or bd_backaddvat is null as unknown)");

std::optional<TBC_bill::RateShare> SharesAtRateOf(const Row& row)
{
    if (row["unknown"].AsInteger() != 0)
        return std::nullopt;
    return TBC_bill::RateShare{.Discount = row["bd_backdisc"].AsFloat(),
                               .DiscountVat = row["bd_backdiscvat"].AsFloat(),
                               .Addition = row["bd_backadd"].AsFloat(),
                               .AdditionVat = row["bd_backaddvat"].AsFloat()};
}

}  // namespace

std::map<const TDc_bill_detail*, TBC_bill::KeptShare> TBC_bill::StoredSharesOfLines() const
{
    std::map<const TDc_bill_detail*, KeptShare> lines;
    std::map<int, KeptShare> stored;
    for (const Row& row :
         Connection().Query(Sql(R"(select Bill_Detail_ID, Amount, Price, bd_booknet, bd_bookvat, bd_vatval, {}
                    from {} where Bill_ID = {})",
                                SharesAtRateColumns, GetBillDetTb(), bill_id))) {
        KeptShare& kept = stored[row["Bill_Detail_ID"].As<int>()];
        kept = {.Amount = row["Amount"].AsFloat(),
                .Price = row["Price"].AsFloat(),
                .Net = row["bd_booknet"].AsFloat(),
                .Vat = row["bd_bookvat"].AsFloat()};
        kept.AtRate = SharesAtRateOf(row);
        kept.OwnVat = row["bd_vatval"].AsFloat();
    }
    for (const auto& line : *bill_detailsList)
        if (const auto found = stored.find(line->Bill_Detail_ID); line->Bill_Detail_ID != 0 && found != stored.end())
            lines[line.get()] = found->second;
    return lines;
}

void TBC_bill::KeepReturnFiguresAsStored()
{
    FKeptReturn = StoredReturnFigures();
}

TBC_bill::KeptReturnFigures TBC_bill::StoredReturnFigures() const
{
    KeptReturnFigures kept;
    for (const Row& row : Connection().Query(Sql(R"(select Bill_Detail_ID, Amount, Price, costprice, bd_vatval,
                                                          bd_booknet, bd_bookvat, bd_Ref_uuid, bd_backroundvat, {}
                                                   from {} where Bill_ID = {})",
                                                 SharesAtRateColumns, GetBillDetTb(), bill_id))) {
        KeptReturnFigures::StoredLine& line = kept.Lines[row["Bill_Detail_ID"].As<int>()];
        line = {.Amount = row["Amount"].AsFloat(),
                .Price = row["Price"].AsFloat(),
                .Cost = row["costprice"].AsFloat(),
                .Vat = row["bd_vatval"].AsFloat(),
                .BookedNet = row["bd_booknet"].AsFloat(),
                .BookedVat = row["bd_bookvat"].AsFloat()};
        line.AtRate = SharesAtRateOf(row);
        // Stored before the return kept its share of the rounding, it is worked out as before.
        if (const QString origin = row["bd_Ref_uuid"].As<QString>(); !origin.isEmpty())
            if (!row["bd_backroundvat"].IsNull())
                kept.RoundingVat[origin] += row["bd_backroundvat"].AsFloat();
    }
    return kept;
}

bool TBC_bill::KeepsReturnAsStored() const
{
    // A return of a restaurant's taxed bill keeps so too: the tax that it gives back is still worked out from its
    // sale beside its addition, but its lines keep the cost and the VAT that they were stored with, as any return's.
    // Worked out again from a sale changed since, an unchanged save moved them (a tea booked 9.64 -> 9.65). A return
    // of several taxed bills is worked out from them as before: kept, its lines would leave what one sale's change
    // moves of the charges that it gives back, and its VAT, on another's line (a cake 1.44 -> 1.46, VAT 3.84 -> 3.85).
    // Beside a sale deleted under it, while its lines stand as stored, what they carried of that sale is known only as
    // stored: it keeps that.
    const bool taxed = !FOriginTaxes.empty() || AddTbInfo.Addtb_id != 0 || AddTbInfo.havetax;
    const bool standing = FStoredLines && FStoredLines->UntilChanged;
    return FKeptReturn && (!taxed || BillOriginList->Count() < 2 || standing) &&
           (!FKeptReturn->Typed || *FKeptReturn->Typed == AsTyped());
}

bool TBC_bill::KeepsCostsAtNoRate() const
{
    const bool taxed = !FOriginTaxes.empty() || AddTbInfo.Addtb_id != 0 || AddTbInfo.havetax;
    return FKeptCostsAtNoRate && !FKeptReturn && !taxed &&
           (!FKeptCostsAtNoRate->Typed || *FKeptCostsAtNoRate->Typed == AsTyped());
}

// A return of a restaurant's taxed bills stored with a figure of its own beside one that its sales give was costed with
// both over all its lines by their prices, as a bill of its own figures is: opened again, its figure still its own, it
// is costed so again, though its lines' stored figures are not taken over, and an unchanged save moves nothing; so
// too where its lines or its figure changed, as it was costed the first time it was saved with it. Its lines still keep
// what they carry of the sales' at the rates, for the other returns of the sales to read.
void TBC_bill::CostTaxedReturnAsItsOwn()
{
    const bool taxed = !FOriginTaxes.empty() || AddTbInfo.Addtb_id != 0 || AddTbInfo.havetax;
    if (!taxed || !FStoredWithFiguresOfItsOwn || !FKeptReturn || !ReturnHasFiguresOfItsOwn())
        return;
    FReturnedShares.clear();
    FReturnedDrift = 0;
}

bool TBC_bill::ReturnHasFiguresOfItsOwn() const
{
    // Opened, a return follows its sales where either figure is theirs: the other, typed, stays as it was stored.
    const bool typed = !FAdjustmentsFollowOrigins ||
                       (FStoredReturn && !(FStoredReturn->Follows.first && FStoredReturn->Follows.second));
    // A taxed table's charges stand beside the addition: its own is what it holds beyond them, as it is typed.
    return bill_type->WorkasResturn && bill_type->btype_usevat && !bill_type->btype_usettc &&
           Options().UseMatCosePrForVal && typed &&
           (FBillDiscount != 0 || RoundExt(FBillAdd - ChargesBesideAddition()) != 0);
}

// Where the prices include the VAT, a stored return shares its sales' discount over the rates by their lines as they
// are now, which need not be as they were when it was stored. While it stands so, and that gives its discount (or its
// addition) another VAT than it booked, what the discount carried at each rate of each sale's lines is what those
// lines booked beyond their own net and VAT. A return that carries both booked them together on its lines: what the
// discount carried there is what its lines keep of their sale's at the rate, and the addition the rest of what they
// booked beyond their own; stored before its lines kept that, it takes them from its sales as they are.
void TBC_bill::KeepAdjustmentVatAsStored()
{
    const bool discount = FBillDiscount != 0, addition = RoundExt(FBillAdd) != 0;
    if ((!discount && !addition) || ChargesBesideAddition() != 0 || ChargesInAddition() != 0 ||
        FBillInsuranceVal != 0 || !KeepsReturnAsStored())
        return;
    struct Kept
    {
        Extended Rate = 0;
        RateVat Discount, Addition;  // unsigned: what each carried
    };
    std::map<std::pair<QString, Extended>, Kept> parts;
    const bool foreign = FCur_Id != FSession.AccFunctions->GetBasicCurrencyId();
    Extended keptDiscount = 0;  // what the lines keep of the sales' discount
    for (const auto& line : *bill_detailsList) {
        if (line->Material_ID == 0 || line->ProcessParent)
            continue;
        const KeptReturnFigures::StoredLine* stored = StoredFiguresOf(*line);
        if (!stored || (discount && addition && !stored->AtRate))
            return;
        if (stored->AtRate)
            keptDiscount = RoundExt(keptDiscount + stored->AtRate->Discount);
        Kept& part = parts[{line->bd_Ref_uuid(), line->bd_vatper()}];
        part.Rate = line->bd_vatper();
        // In another currency, what the line booked is in the company's and no figure of the bill's beside its own:
        // what it carried is what it kept at the rate.
        if (stored->AtRate && foreign) {
            if (discount)
                part.Discount = {part.Rate, part.Discount.Vat + stored->AtRate->DiscountVat,
                                 part.Discount.Gross + stored->AtRate->Discount};
            if (addition)
                part.Addition = {part.Rate, part.Addition.Vat + stored->AtRate->AdditionVat,
                                 part.Addition.Gross + stored->AtRate->Addition};
            continue;
        }
        // What the line booked beyond its own: the addition's less the discount's.
        const Extended vat = stored->BookedVat - line->bd_vatval();
        const Extended gross = stored->BookedNet + stored->BookedVat - line->NetPrice();
        const Extended discountVat = addition ? (discount ? stored->AtRate->DiscountVat : 0) : -vat;
        const Extended discountGross = addition ? (discount ? stored->AtRate->Discount : 0) : -gross;
        part.Discount.Vat += discountVat;
        part.Discount.Gross += discountGross;
        part.Addition.Vat += vat + discountVat;
        part.Addition.Gross += gross + discountGross;
    }
    // A discount of the return's own, of which its lines keep nothing, is not what they booked beside the addition at
    // their rates: it carries the VAT that it gives as it stands.
    if (discount && addition && !foreign && Round(keptDiscount) == 0)
        return;
    // In another currency what the lines kept of their sales' discount and addition is all that tells what they
    // carried, and it is the bill's only where it comes to the bill's figure: a discount or an addition of the return's
    // own, of which its lines keep nothing, carries the VAT that it gives as it stands.
    if (foreign) {
        Extended keptDiscount = 0, keptAddition = 0;
        for (const auto& [key, part] : parts) {
            keptDiscount += part.Discount.Gross;
            keptAddition += part.Addition.Gross;
        }
        if ((discount && Round(keptDiscount) != Round(FBillDiscount)) ||
            (addition && Round(keptAddition) != Round(FBillAdd)))
            return;
    }
    Extended bookedDiscount = 0, bookedAddition = 0;
    for (const auto& [key, part] : parts) {
        bookedDiscount += part.Discount.Vat;
        bookedAddition += part.Addition.Vat;
    }
    // Its sales' lines as they are now move each by a cent at each of their rates, no more.
    const Extended cent = std::pow(10.0L, -FSession.Functions->GetRoundPriceDigits());
    const Extended leeway = cent * Extended(parts.size()) + cent / 1000;
    if (((!discount || Round(bookedDiscount) == FDiscountVat) &&
         (!addition || Round(bookedAddition) == FAdditionVat)) ||
        (discount && std::abs(bookedDiscount - FDiscountVat) > leeway) ||
        (addition && std::abs(bookedAddition - FAdditionVat) > leeway))
        return;
    FAdjustmentVatOfOrigins.clear();
    for (const auto& [which, kept, sign] :
         {std::tuple{&FDiscountVatByRate, discount, -1}, std::tuple{&FAdditionVatByRate, addition, 1}}) {
        if (!kept)
            continue;
        std::vector<RateVat>& byRate = *which;
        byRate.clear();
        for (const auto& [key, part] : parts) {
            const RateVat& own = sign < 0 ? part.Discount : part.Addition;
            const RateVat given{part.Rate, RoundExt(own.Vat), RoundExt(own.Gross)};
            const auto found = std::ranges::find(byRate, part.Rate, &RateVat::Rate);
            if (found == byRate.end())
                byRate.push_back(given);
            else
                *found = {part.Rate, RoundExt(found->Vat + given.Vat), RoundExt(found->Gross + given.Gross)};
            if (!key.first.isEmpty())
                FAdjustmentVatOfOrigins.push_back(
                    {key.first, {part.Rate, RoundExt(sign * own.Vat), RoundExt(sign * own.Gross)}});
        }
    }
    FDiscountVat = Round(SumOf(FDiscountVatByRate));
    FAdditionVat = Round(SumOf(FAdditionVatByRate));
}

const TBC_bill::KeptReturnFigures::StoredLine* TBC_bill::StoredFiguresOf(const TDc_bill_detail& line) const
{
    if (line.Bill_Detail_ID == 0)
        return nullptr;
    const auto found = FKeptReturn->Lines.find(line.Bill_Detail_ID);
    if (found == FKeptReturn->Lines.end() || std::abs(found->second.Amount - line.Amount()) > 1e-9L ||
        std::abs(found->second.Price - line.Price()) > 1e-9L)
        return nullptr;
    return &found->second;
}

// The offer on the total comes beside the bill's own discount, and a percent typed for that stands.
void TBC_bill::TakeOfferOnTheTotal(Extended discount)
{
    const Extended own = std::max(LeastDiscount(), FBillDiscount - FGroupOfferTotalDisacount);
    const KeptAdjustment kept = Keep(Adjustment::Discount);
    FGroupOfferTotalDisacount = discount;
    SetBillDiscount(own + discount);
    FStoredOfLinesAfterOwn.first = kept.StoredOfLinesAfterOwn;
    // Without a discount account nothing was granted.
    FGroupOfferTotalDisacount = std::min(discount, FBillDiscount);
    if (kept.SetAsPercent || kept.Held) {
        Change(FBillDiscountPercent, kept.Percent, BillEvent::DiscountPercent);
        FUseBriefAccDiscountPercent = kept.SetAsPercent;
        FDiscountPercentHeld = kept.Held;
    }
}

// The offer goes by the total after the bill's own part, so the own part is taken again by what the discount still
// misses until the two add up to the value at the cent. It is sought first beside the offer that stands, then from the
// value as the bill's own alone, which the bands of the offers may leave without any: a band that gives more off a
// smaller total can send the first search back and forth between two bands. One that no own part meets, such as one
// below what the offer gives beside nothing of the bill's own, is refused, and the bill keeps the discount that it had.
void TBC_bill::SetDiscountInAll(Extended value)
{
    const Extended wanted = Round(value);
    if (wanted < 0 || wanted < LeastDiscount()) {
        SetBillDiscount(value);
        return;
    }
    const KeptAdjustment kept = Keep(Adjustment::Discount);
    // Met, or refused as it stands, when the bill has said why; otherwise not met from this own part.
    const auto meets = [&](Extended own) {
        for (int step = 0; step < 24; ++step) {
            SetOwnDiscount(own);
            if (OwnDiscount() != own)
                return true;
            const Extended missed = RoundExt(wanted - Round(FBillDiscount));
            if (missed == 0)
                return true;
            // At least a cent a step: the offer's part rounded may take back less than a cent of it.
            const Extended next = std::max(
                LeastDiscount(), RoundExt(own + (missed > 0 ? std::max(missed, 0.01L) : std::min(missed, -0.01L))));
            if (next == own)
                return false;
            own = next;
        }
        return false;
    };
    const Extended besideOffer = std::max(LeastDiscount(), RoundExt(wanted - FGroupOfferTotalDisacount));
    if (meets(besideOffer) || (wanted != besideOffer && meets(wanted))) {
        // Refused on the way, the bill goes back to what it had before the figure.
        if (Round(FBillDiscount) != wanted)
            GiveBack(Adjustment::Discount, kept);
        return;
    }
    // What the offer gives beside the least of the bill's own, the least that may be typed where that is nothing.
    SetOwnDiscount(LeastDiscount());
    const Extended offered = FGroupOfferTotalDisacount;
    GiveBack(Adjustment::Discount, kept);
    FireBillEvent(BillEvent::Discount);
    ShowErrorMsg(FSession.Text(10072_tag) + u' ' + FSession.Functions->Format_price_thousand(offered));
}

// The offer on the total that a stored bill got stands beside its own discount, which the stored percent gives on its
// lines: what its discount holds beyond that, the offer gave. The bill then shows the percent that was typed, and one
// typed again comes beside the offer, as it did when the bill was written.
// One that stored no percent of its own took all of its discount from an offer where its total before it falls in a
// band of the offers, as it was written or as its lines changed after, which keeps the offer as it stood; otherwise
// the discount is its own, as that of a bill stored before the percents were.
void TBC_bill::RecallOfferOnTheTotal()
{
    if (!bill_type->BType_AppliePOsDiscount || FGroupOfferTotalDisacount != 0 || FBillDiscount <= 0)
        return;
    if (FStoredPercents.first > 0) {
        if (const Extended own = Round(FStoredPercents.first * AdjustmentBase() / 100); own < FBillDiscount)
            FGroupOfferTotalDisacount = RoundExt(FBillDiscount - own);
        return;
    }
    if (!Options().TherePosTotalDiscount)
        return;
    const Extended before = (bill_type->btype_usevat ? FBillTotalB4Vat : FBillTotal) + FBillDiscount;
    if (OfferOnTheTotalOf(before).value_or(0) > 0)
        FGroupOfferTotalDisacount = FBillDiscount;
}

// A brief bill posts nothing but its discount and its addition, and a taxed table's charges, which stand on the
// addition's side beside it: dropped there, they would be put back on their accounts, and the addition that holds them
// would carry them a second time on its own.
bool TBC_bill::KeptOnBriefBill(int account) const
{
    if (account == Bill_DisAcc_Acc() || account == Bill_AddAcc_Acc())
        return true;
    if (!AddTbInfo.havetax || account == 0)
        return false;
    const TBC_Options& options = Options();
    return account == options.TaxAccId || account == options.ClassTax || account == options.ResOverAcc;
}

// Of the postings on a value's side, a brief bill's reads only those that it keeps.
TBC_bill::AdjustmentSide TBC_bill::SideOf(const Adjustment& which) const
{
    const int account = which.IsDiscount ? Bill_DisAcc_Acc() : Bill_AddAcc_Acc();
    const bool debit = which.IsDiscount != bill_type->IsInBill();
    AdjustmentSide side;
    for (const auto& posting : *OtherAccountsList) {
        const int id = posting->AccId();
        if (bill_type->BType_briefbill && !KeptOnBriefBill(id))
            continue;
        const bool plain = posting->Curid() == 0 && posting->RAccid() == 0;
        const Extended value = posting->GetValueInCur();
        if (!side.Own && plain && id == account && (debit ? posting->Daen() : posting->Madean()) == 0)
            side.Own = posting.get();
        else if (id > 0 && (posting->RAccid() != 0 || (value > 0) == debit))
            side.Others += std::abs(value);
    }
    return side;
}

// What the other postings of the discount's side carry: nothing that the bill does by itself takes the discount below.
Extended TBC_bill::LeastDiscount() const
{
    return SideOf(Adjustment::Discount).Others;
}

// The value is the total of one side of the extra postings; the posting on its own account makes up the difference.
void TBC_bill::PostAdjustment(const Adjustment& which)
{
    TDC_OtherAccountsList& postings = *OtherAccountsList;
    if (bill_type->BType_briefbill)
        for (int index = postings.Count() - 1; index >= 0; --index)
            if (!KeptOnBriefBill(postings.GetItem(index).AccId()))
                postings.Delete(index, true);

    const int account = which.IsDiscount ? Bill_DisAcc_Acc() : Bill_AddAcc_Acc();
    if (account == 0 && this->*which.Value > 0) {
        this->*which.SetAsPercent = false;
        Change(this->*which.Value, 0, which.ValueEvent);
        DerivePercent(which);
        ShowErrorMsg(FSession.Text(2880_tag, which.IsDiscount ? 3741_tag : 4874_tag));
    }
    if (account == 0 || bill_type->BType_iO == BillDirection::Transfer)
        return;

    const bool debit = which.IsDiscount != bill_type->IsInBill();
    auto [own, others] = SideOf(which);
    const Extended rest = RoundExt(this->*which.Value - others);
    if (!own && rest == 0)
        return;
    if (!own) {
        own = &postings.Add(true);
        own->SetAccId(account);
    }
    if (debit)
        own->SetMadean(rest);
    else
        own->SetDaen(rest);
}

void TBC_bill::AddDiscountToOtherAcc(Extended value)
{
    if (value > 0)
        SetBillDiscount(FBillDiscount + value);
    else if (value < 0)
        SetBillAdd(FBillAdd - value);
}

void TBC_bill::SetBreifAccVal(Extended madean, Extended daen)
{
    if (bill_type->IsOutBill())
        std::swap(madean, daen);
    SetBillDiscount(daen);
    SetBillAdd(madean);
    FTableChargesMoved = 0;
}

void TBC_bill::SetBillRoundVal(Extended value)
{
    if (std::exchange(FBillRoundVal, value) != value)
        CalcBill();
}

void TBC_bill::Setbill_disc(Extended value)
{
    if (Change(Fbill_disc, value, BillEvent::TableDiscount) && FBillDetialsTotal != 0)
        Change(Fbill_discPer, PercentOf(FBillDetialsTotal, value), BillEvent::TableDiscountPercent);
}

void TBC_bill::Setbill_discPer(Extended percent)
{
    if (!Change(Fbill_discPer, percent, BillEvent::TableDiscountPercent))
        return;
    Change(Fbill_disc, FBillDetialsTotal * percent / 100, BillEvent::TableDiscount);
    CalcBill();
}
