// Spreads the bill's discount and addition over its lines, which gives each its net cost and its VAT.
#include "core/QorvanGlobalProcs.h"
#include "documents/header/BillParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace {

static_assert(TDc_bill_detail::FigureCount == std::tuple_size_v<decltype(LineSnapshot::Values)>);
static_assert(std::numeric_limits<Extended>::digits == 64, "the values are kept as the ten bytes of the x87 format");

unsigned FlagsOf(const TDc_bill_detail& line)
{
    return unsigned(line.Mat_VatUsePercent) | unsigned(line.Is_Process) << 1 |
           (line.ProcessParent ? LineSnapshot::HasParent : 0);
}

}  // namespace

LineSnapshot LineSnapshot::Of(const TDc_bill_detail& line)
{
    LineSnapshot state{
        .Line = &line, .Material = line.Material_ID, .Flags = FlagsOf(line), .Origin = line.bd_Ref_uuid()};
    size_t index = 0;
    line.VisitFigures([&](const Extended& value) { std::memcpy(state.Values[index++].data(), &value, 10); });
    return state;
}

bool LineSnapshot::Holds(const TDc_bill_detail& line) const
{
    if (Line != &line || Material != line.Material_ID || Flags != FlagsOf(line) || Origin != line.bd_Ref_uuid())
        return false;
    bool same = true;
    size_t index = 0;
    line.VisitFigures([&](const Extended& value) { same &= std::memcmp(Values[index++].data(), &value, 10) == 0; });
    return same;
}

bool LineSnapshot::SameShareOf(const LineSnapshot& other) const
{
    // The net price, the VAT and the costs are not summed here.
    constexpr size_t Summed[] = {0, 1, 2, 3, 4, 6, 7, 8, 11, 12, 13, 14, 15, 16};
    return Material == other.Material &&
           std::ranges::all_of(Summed, [&](size_t index) { return Values[index] == other.Values[index]; });
}

Extended LineSnapshot::Value(size_t index) const
{
    Extended value = 0;
    std::memcpy(&value, Values.at(index).data(), 10);
    return value;
}

class TBC_bill::LineCosting
{
public:
    LineCosting(TBC_bill& bill, Extended linesTotal)
        : FBill(bill), FByMeasure(bill.bill_type->BType_calccosttype != 0),
          // Where the prices include the VAT, the discount and the addition carry their own: the goods take their nets.
          FDiscount(bill.FBillDiscount - bill.FDiscountVat - (bill.FBillAdd - bill.FAdditionVat)),
          FCostDiscount(FDiscount + bill.bill_type->BType_iO * bill.OtherAccountsList->GetNoCostEffectTotal()),
          FBase(FByMeasure ? bill.FTotalDistributCostFieldVal : linesTotal + bill.FLinesAdd - bill.FLinesDiscount),
          FByQuantity(bill.FBillDetialsTotalAmt != 0 && (FByMeasure ? FBase : linesTotal) == 0)
    {
        TakeOriginShares();
        TakeDriftOfSales();
    }

    void Run()
    {
        // A stored return that stands as stored keeps its lines' figures whatever its discount and addition come to:
        // where they cancel out, nothing is spread, but it is costed whole, as any other. So is a return of several
        // sales without VAT, whose lines carry their own sales' shares whatever the return's own come to.
        const TBC_bill::NetsAtNoRate atNoRate = FBill.NetsOfLinesAtNoRate();
        if (CostsAlone() && !FBill.FKeptReturn && atNoRate.Lines.empty())
            return RunAlone();
        for (LineTotalsShare& kept : FBill.FLineFigures.Lines)
            kept.Costed = false;
        // Without a discount to spread, every share is 0.
        Extended shared = 0;
        if (FCostDiscount != 0 && FDriftOfLines.empty())
            for (const auto& line : *FBill.bill_detailsList)
                if (SharesDiscount(*line)) {
                    shared += FBill.RoundExt(UnitShare(*line, FCostDiscount, 0) * line->UnitAmount());
                    FLastSharer = line.get();
                }
        const Extended remainder = FBill.Round(FCostDiscount - shared);
        const TDc_bill_detail* taker = remainder != 0 ? TakerOf(remainder) : nullptr;
        for (const auto& line : *FBill.bill_detailsList)
            if (!line->ProcessParent)
                Cost(*line, line.get() == taker ? remainder : 0);
        BookOriginVat();
        CostAtOwnNets(atNoRate);
        KeepStoredFigures();
        FBill.KeepStoredCostsAtNoRate();
    }

private:
    // Where no share of the bill's discount or addition reaches the lines, and no gift takes the cost of its class,
    // the cost of each line comes from that line alone.
    bool CostsAlone() const
    {
        const TBC_Options& options = FBill.Options();
        return FCostDiscount == 0 && FGroups.empty() && (FDiscount == 0 || !options.CalcDelPercentFrmNetPrice) &&
               !options.EffectGiftFroMAtClass;
    }

    // Costs again only the lines that changed since they were last costed so, which the sum of the lines has just
    // found.
    void RunAlone() const
    {
        KeptLineFigures& figures = FBill.FLineFigures;
        if (figures.Lines.size() != size_t(FBill.bill_detailsList->Count())) {
            figures.Lines.clear();
            for (const auto& line : *FBill.bill_detailsList)
                if (!line->ProcessParent)
                    Cost(*line, 0);
            return;
        }
        for (const int index : figures.Uncosted) {
            TDc_bill_detail& line = FBill.bill_detailsList->GetItem(index);
            if (line.ProcessParent)
                continue;
            LineTotalsShare& kept = figures.Lines[size_t(index)];
            Cost(line, 0);
            // A recipe costs its components too, which its own values do not show. The summed values stay as they
            // were, unless something that heard of the new cost changed them.
            LineSnapshot costed = LineSnapshot::Of(line);
            kept.Costed = !line.Is_Process && costed.SameShareOf(kept.State);
            kept.State = kept.Costed ? costed : LineSnapshot{};
        }
    }

    // A return that takes its origins' shares gives each line its own origin's at its rate, as the line's price is of
    // the origin's lines there that it takes; the lines share what is left of the discount by value, as any bill's.
    void TakeOriginShares()
    {
        if (FBill.bill_type->btype_usettc)
            return;
        for (const TBC_bill::ReturnedShare& share : FBill.FReturnedShares) {
            Group group{.Vat = share.Vat, .AsStored = share.AsStored};
            Extended prices = 0;
            for (const auto& line : *FBill.bill_detailsList)
                if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 &&
                    line->bd_vatper() == share.Rate && (share.Uuid.isEmpty() || line->bd_Ref_uuid() == share.Uuid)) {
                    group.Lines.push_back(line.get());
                    prices += line->NetPrice();
                }
            if (group.Lines.empty())
                continue;
            Extended given = 0;
            for (const TDc_bill_detail* line : group.Lines) {
                const Extended own = line == group.Lines.back()
                                         ? FBill.RoundExt(share.Deduction - given)
                                         : FBill.Round(share.Deduction * line->NetPrice() / SafeDivisor(prices));
                FOwn[line] = own;
                given += own;
            }
            FCostDiscount = FBill.RoundExt(FCostDiscount - share.Deduction);
            FGroups.push_back(std::move(group));
        }
        if (!FGroups.empty())
            TakeShareOfLinesOfNoSale();
    }

    // Of several sales, what the return of a sale's rest holds back beside its parts at the rates, where that is all it
    // spreads, is that sale's own, as its last part keeps it: the lines of that sale take it by value, not the other
    // sales' lines, so that a line taking back the rest of another sale's line books no more than that sale booked on
    // it.
    void TakeDriftOfSales()
    {
        // The table's tax that it gives back is spread over all its lines by value, beside it.
        if (FGroups.empty() || FByQuantity || FBill.FReturnedDrift == 0 ||
            std::abs(FCostDiscount - FBill.FReturnedDrift) > 1e-9L || FBill.ReturnedTableTax().first != 0)
            return;
        if (TakeHeldBackAtRates())
            return;
        std::map<QString, Extended> ofSales;
        for (const auto& [key, kept] : FBill.FRateSharesOfOrigins)
            ofSales[key.first] += kept.Discount - kept.Addition;
        for (const TBC_bill::ReturnedShare& share : FBill.FReturnedShares) {
            if (share.Uuid.isEmpty())
                return;
            ofSales[share.Uuid] -= share.Deduction;
        }
        Extended moved = 0;
        for (auto sale = ofSales.begin(); sale != ofSales.end();) {
            sale->second = FBill.RoundExt(sale->second);
            moved += sale->second;
            sale = std::abs(sale->second) <= 1e-9L ? ofSales.erase(sale) : std::next(sale);
        }
        if (ofSales.empty() || std::abs(moved - FBill.FReturnedDrift) > 1e-9L ||
            !std::ranges::all_of(ofSales, [&](const auto& sale) { return FBill.FHeldBackSales.contains(sale.first); }))
            return;
        std::map<const TDc_bill_detail*, Extended> drift;
        for (const auto& [sale, amount] : ofSales)
            if (!Spread(sale, std::nullopt, amount, drift))
                return;
        FDriftOfLines = std::move(drift);
    }

    // What the return of a sale's rest holds back beside its parts at each rate, where that is all it spreads, stays
    // at that rate: the sale's lines there take it by value, so that the returns together give back what the sale
    // booked at each rate, and the VAT of those nets is what it booked there.
    bool TakeHeldBackAtRates()
    {
        Extended held = 0;
        for (const auto& [key, amount] : FBill.FHeldBackAtRates)
            held += amount;
        if (FBill.FHeldBackAtRates.empty() || std::abs(FBill.RoundExt(held) - FBill.FReturnedDrift) > 1e-9L)
            return false;
        std::map<const TDc_bill_detail*, Extended> drift;
        for (const auto& [key, amount] : FBill.FHeldBackAtRates)
            if (std::abs(amount) > 1e-9L && !SpreadToBooked(key.first, key.second, amount, drift) &&
                !Spread(key.first, key.second, amount, drift))
                return false;
        FDriftOfLines = std::move(drift);
        return true;
    }

    // As this return takes the sale's last units at the rate, each of its lines there comes back at what the sale's
    // line booked less what the earlier returns booked of it, in the bill's currency; the last takes the cents. Not
    // known where the sale has two lines of its item, unit and price, or this return two, or where the sale or an
    // earlier return is in another currency or was stored without its lines' shares: the lines then take the amount by
    // value.
    bool SpreadToBooked(const QString& sale, Extended rate, Extended amount,
                        std::map<const TDc_bill_detail*, Extended>& drift) const
    {
        std::vector<std::pair<const TDc_bill_detail*, Extended>> lines;
        std::set<QString> seen;
        for (const auto& line : *FBill.bill_detailsList) {
            if (!SharesDiscount(*line) || line->bd_Ref_uuid() != sale || Measure(*line) <= 0 ||
                line->bd_vatper() != rate)
                continue;
            const Sql same = Sql(R"(d.Process_Material_ID = {} and d.Process_Id = 0 and d.Unit_ID = {}
                                    and abs(d.Price - {}) < 0.0000005)",
                                 line->Material_ID, line->Unit_ID(), line->Price());
            if (!seen.insert(QStringLiteral("%1|%2|%3")
                                 .arg(line->Material_ID)
                                 .arg(line->Unit_ID())
                                 .arg(double(line->Price()), 0, 'f', 6))
                     .second)
                return false;
            const TQuery sold =
                FBill.Connection().Query(Sql(R"(select count(*) as counted, ifnull(sum(d.bd_curnet), 0) as net,
                              ifnull(sum(b.Cur_Id != {} or d.bd_curnet is null), 0) as unknown
                       from {} d join {} b on b.Bill_ID = d.Bill_ID where b.bill_uuid = {} and {})",
                                             FBill.FCur_Id, FBill.GetBillDetTb(), FBill.GetBillTb(), sale, same));
            const TQuery taken = FBill.Connection().Query(Sql(R"(select ifnull(sum(d.bd_curnet), 0) as net,
                              ifnull(sum(b.Cur_Id != {} or d.bd_curnet is null), 0) as unknown
                       from {} d join {} b on b.Bill_ID = d.Bill_ID join bill_type t on t.BType_ID = b.Bill_Type_ID
                       where d.bd_Ref_uuid = {} and t.WorkasResturn = 'Y' and b.Bill_ID != {} and {})",
                                                              FBill.FCur_Id, FBill.GetBillDetTb(), FBill.GetBillTb(),
                                                              sale, FBill.bill_id, same));
            if (sold.IsEmpty() || sold["counted"].AsInteger() != 1 || sold["unknown"].AsInteger() != 0 ||
                (!taken.IsEmpty() && taken["unknown"].AsInteger() != 0))
                return false;
            const Extended left = sold["net"].AsFloat() - (taken.IsEmpty() ? Extended(0) : taken["net"].AsFloat());
            lines.emplace_back(line.get(), FBill.RoundExt(line->NetPrice() - OwnShare(*line) - left));
        }
        if (lines.empty())
            return false;
        const Extended cent = std::pow(10.0L, -FBill.Session().Functions->GetRoundPriceDigits());
        Extended given = 0;
        for (const auto& [line, own] : lines)
            given += own;
        // What the rounding leaves is a cent or so a line, no more.
        if (std::abs(FBill.RoundExt(amount - given)) > cent * Extended(lines.size()) + 1e-9L)
            return false;
        given = 0;
        for (const auto& [line, own] : lines) {
            drift[line] = line == lines.back().first ? FBill.RoundExt(amount - given) : own;
            given += drift[line];
        }
        return true;
    }

    // Spreads an amount over the sale's lines here by value, or over those at a rate.
    bool Spread(const QString& sale, std::optional<Extended> rate, Extended amount,
                std::map<const TDc_bill_detail*, Extended>& drift) const
    {
        std::vector<const TDc_bill_detail*> lines;
        Extended measures = 0;
        for (const auto& line : *FBill.bill_detailsList)
            if (SharesDiscount(*line) && line->bd_Ref_uuid() == sale && Measure(*line) > 0 &&
                (!rate || line->bd_vatper() == *rate)) {
                lines.push_back(line.get());
                measures += Measure(*line);
            }
        if (lines.empty())
            return false;
        Extended given = 0;
        for (const TDc_bill_detail* line : lines) {
            const Extended own =
                line == lines.back() ? FBill.RoundExt(amount - given) : FBill.Round(amount * Measure(*line) / measures);
            drift[line] = own;
            given += own;
        }
        return true;
    }

    // Lines of a return that name none of its sales take what it books on them, the sales' percents together, as a
    // bill's lines take its discount by value; the lines of each sale keep then their own sale's share alone, as on a
    // return of the sales' lines only, and what is left beside those shares is spread as there.
    void TakeShareOfLinesOfNoSale()
    {
        const Extended deduction = FBill.DeductionOfLinesOfNoSale();
        if (deduction == 0)
            return;
        std::vector<const TDc_bill_detail*> lines;
        Extended prices = 0;
        for (const auto& line : *FBill.bill_detailsList)
            if (line->Material_ID != 0 && !line->ProcessParent && line->TotalPrice() != 0 &&
                !FOwn.contains(line.get()) && FBill.IsLineOfNoSale(*line)) {
                lines.push_back(line.get());
                prices += line->NetPrice();
            }
        if (lines.empty())
            return;
        Extended given = 0;
        for (const TDc_bill_detail* line : lines) {
            const Extended own = line == lines.back() ? FBill.RoundExt(deduction - given)
                                                      : FBill.Round(deduction * line->NetPrice() / SafeDivisor(prices));
            FOwn[line] = own;
            given += own;
        }
        FCostDiscount = FBill.RoundExt(FCostDiscount - deduction);
    }

    Extended OwnShare(const TDc_bill_detail& line) const
    {
        const auto found = FOwn.find(&line);
        return found == FOwn.end() ? 0 : found->second;
    }

    // The lines of an origin at a rate carry together the VAT that the origin booked on them, whatever the rounding of
    // their shares gives: the last of them takes the difference. What is left of the discount beside the origins'
    // shares takes its VAT off them as on any bill, but for what the origins' percents leave, which carries none.
    //
    // What the origin booked squares with what its returns take only while its lines stand as they were taken. Where
    // it was changed since some of it came back (another price, a discount that no longer follows its lines), what is
    // left of its VAT is no rate of these lines: they then carry the VAT of their own net at their rate as near to
    // what is left as the cent allows, never a VAT that is off their net's rate by more than a cent.
    void BookOriginVat() const
    {
        const Extended typed = FBill.RoundExt(FCostDiscount - FBill.FReturnedDrift);
        const Extended cent = std::pow(10.0L, -FBill.Session().Functions->GetRoundPriceDigits());
        const Extended fuzz = cent / 1000;
        // Within a cent of the VAT of a net, or of that net but for what the origins' percents leave.
        const auto lowOf = [&](Extended ofNet, Extended ofTyped) {
            return std::ceil((std::min(ofNet, ofTyped) - cent - fuzz) / cent) * cent;
        };
        const auto highOf = [&](Extended ofNet, Extended ofTyped) {
            return std::floor((std::max(ofNet, ofTyped) + cent + fuzz) / cent) * cent;
        };
        struct Booking
        {
            TDc_bill_detail* Taker = nullptr;
            Extended Rate = 0, Carried = 0, Own = 0, Vat = 0, OfNet = 0, OfTyped = 0, Booked = 0, Low = 0, High = 0;
            bool Bent = false;
            bool AsStored = false;  // of a sale deleted under the return: its lines keep the VAT that they booked
            // The lines at the rate, the taker last, with the VAT of each one's own net.
            std::vector<std::pair<TDc_bill_detail*, Extended>> AtRate;
        };
        // As the line's own VAT is worked out: without the option that takes the bill's discount and addition off
        // the base, its VAT is of its net before its share of them.
        const bool deducts = FBill.Options().UseMatCosePrForVal;
        std::vector<Booking> bookings;
        for (const Group& group : FGroups) {
            Booking booking{.Vat = group.Vat, .AsStored = group.AsStored};
            for (TDc_bill_detail* line : group.Lines) {
                const auto found = FRestShares.find(line);
                const Extended whole = found == FRestShares.end() ? 0 : found->second;
                const Extended rest = FCostDiscount == 0 ? 0 : whole * typed / FCostDiscount;
                line->CalcVat(OwnShare(*line));
                booking.Own += line->bd_vatval();
                line->CalcVat(OwnShare(*line) + rest);
                booking.Carried += line->bd_vatval();
                if (line->Mat_VatUsePercent) {
                    const Extended net = line->NetPrice() - (deducts ? OwnShare(*line) : 0);
                    const Extended ofNet = (net - (deducts ? whole : 0)) * line->bd_vatper() / 100;
                    booking.OfNet += ofNet;
                    booking.OfTyped += (net - (deducts ? rest : 0)) * line->bd_vatper() / 100;
                    booking.AtRate.emplace_back(line, ofNet);
                    booking.Taker = line;
                    booking.Rate = line->bd_vatper();
                }
            }
            if (!booking.Taker)
                continue;
            booking.Booked = booking.Carried + group.Vat - booking.Own;
            booking.Low = lowOf(booking.OfNet, booking.OfTyped);
            booking.High = highOf(booking.OfNet, booking.OfTyped);
            if (booking.Booked < booking.Low - fuzz || booking.Booked > booking.High + fuzz) {
                booking.Booked = std::clamp(booking.Booked, booking.Low, booking.High);
                booking.Bent = true;
            }
            bookings.push_back(booking);
        }
        // Each origin's cent at a rate may fall the same way: the lines of all the origins at that rate together stay
        // within a cent of the VAT of their net as well, the last origins' lines there giving up their cents first. The
        // lines of a sale deleted under the return that stand as stored keep the VAT that they booked beside them.
        std::map<Extended, std::vector<Booking*>> byRate;
        for (Booking& booking : bookings)
            if (!booking.AsStored)
                byRate[booking.Rate].push_back(&booking);
        for (auto& [rate, atRate] : byRate) {
            if (atRate.size() < 2)
                continue;
            Extended booked = 0, ofNet = 0, ofTyped = 0;
            for (const Booking* booking : atRate) {
                booked += booking->Booked;
                ofNet += booking->OfNet;
                ofTyped += booking->OfTyped;
            }
            const Extended low = lowOf(ofNet, ofTyped), high = highOf(ofNet, ofTyped);
            Extended move = booked < low - fuzz ? low - booked : booked > high + fuzz ? high - booked : 0;
            for (auto booking = atRate.rbegin(); booking != atRate.rend() && std::abs(move) > fuzz; ++booking) {
                const Extended room =
                    move > 0 ? (*booking)->High - (*booking)->Booked : (*booking)->Low - (*booking)->Booked;
                const Extended step = FBill.Round(move > 0 ? std::min(move, room) : std::max(move, room));
                if (std::abs(step) <= fuzz)
                    continue;
                (*booking)->Booked = FBill.RoundExt((*booking)->Booked + step);
                (*booking)->Bent = true;
                move = FBill.RoundExt(move - step);
            }
        }
        for (const Booking& booking : bookings) {
            TDc_bill_detail& taker = *booking.Taker;
            if (booking.Bent)
                BookOwnVat(booking.AtRate, booking.Booked - booking.Carried, cent, fuzz);
            else
                taker.Setbd_vatval(taker.bd_vatval() + booking.Vat - booking.Own);
        }
    }

    // What is left of an origin's VAT at a rate is no rate of its lines: each of them carries the VAT of its own net at
    // the cent, and the cents that they book beside those go one a line to those whose own VAT the cent left furthest
    // (the last line first where they tie), so that none is off the VAT of its net by a cent or more; the last line
    // takes what is left beyond that.
    void BookOwnVat(const std::vector<std::pair<TDc_bill_detail*, Extended>>& atRate, Extended beside, Extended cent,
                    Extended fuzz) const
    {
        Extended left = beside;
        std::vector<std::pair<TDc_bill_detail*, Extended>> gaps;
        for (auto line = atRate.rbegin(); line != atRate.rend(); ++line) {
            const Extended own = FBill.Round(line->second);
            left += line->first->bd_vatval() - own;
            line->first->Setbd_vatval(own);
            gaps.emplace_back(line->first, line->second - own);
        }
        left = FBill.RoundExt(left);
        const bool up = left > 0;
        std::ranges::stable_sort(
            gaps, [&](const auto& a, const auto& b) { return up ? a.second > b.second : a.second < b.second; });
        for (const auto& [line, gap] : gaps) {
            if (std::abs(left) < cent - fuzz)
                break;
            const Extended step = up ? cent : -cent;
            line->Setbd_vatval(FBill.RoundExt(line->bd_vatval() + step));
            left = FBill.RoundExt(left - step);
        }
        if (std::abs(left) > fuzz && !atRate.empty()) {
            TDc_bill_detail& taker = *atRate.back().first;
            taker.Setbd_vatval(FBill.RoundExt(taker.bd_vatval() + left));
        }
    }

    // A stored return that stands as it was stored books what its lines were stored with, whatever became of its
    // sales since.
    void KeepStoredFigures() const
    {
        if (!FBill.FKeptReturn)
            return;
        if (std::exchange(FBill.FSharesOfKeptReturn, false))
            FBill.FSharesAsStored.clear();
        if (!FBill.KeepsReturnAsStored())
            return;
        // Its lines' shares of what it booked too, where they still add up to it.
        const bool shares = FBill.FSharesAsStored.empty();
        const Extended cent = std::pow(10.0L, -FBill.Session().Functions->GetRoundPriceDigits());
        // One that took lines of a sale deleted since knows what they carried of it only as it was stored.
        const bool whole = FBill.FStoredLines && FBill.FStoredLines->UntilChanged;
        // With all its lines as stored, each keeps the cost and the VAT that it was stored with: beside the shares
        // that they keep, what its sales give them now is no cost of theirs, and a line of no sale at a sale's rate
        // keeps the VAT of its own net, not one of its price shared out at the rate (9.96 -> 9.99 before).
        size_t standing = 0, lines = 0;
        for (const auto& line : *FBill.bill_detailsList)
            if (!line->ProcessParent) {
                ++lines;
                standing += FBill.StoredFiguresOf(*line) != nullptr;
            }
        const bool allStand = lines != 0 && standing == lines && FBill.FKeptReturn->Lines.size() == lines;
        for (const auto& line : *FBill.bill_detailsList)
            if (!line->ProcessParent)
                if (const auto* stored = FBill.StoredFiguresOf(*line)) {
                    // What its sales' rounding moves is a cent of the line; more than that is no drift of theirs.
                    if (whole || allStand ||
                        std::abs(stored->Cost - line->costprice()) * line->UnitAmount() <= cent + cent / 1000)
                        line->Setcostprice(stored->Cost);
                    if (whole || allStand || std::abs(stored->Vat - line->bd_vatval()) <= cent + cent / 1000)
                        line->Setbd_vatval(stored->Vat);
                    if (shares)
                        FBill.FSharesAsStored[line.get()] = {.Amount = stored->Amount,
                                                             .Price = stored->Price,
                                                             .Net = stored->BookedNet,
                                                             .Vat = stored->BookedVat,
                                                             .AtRate = stored->AtRate};
                }
        FBill.FSharesOfKeptReturn = shares && !FBill.FSharesAsStored.empty();
    }

    // Without VAT, a line of a return of several sales books its price less its own sale's share: its units cost
    // that net, as any line's cost is what it booked, so that what the stock takes back of each item, and what it is
    // valued at, is what its lines booked and not the return's discount spread over them by price (oil 9.00 where
    // the line booked 8.69 before). Nets kept as stored that no longer come to the bill's net leave the lines costed
    // by price, as they are then shared.
    void CostAtOwnNets(const TBC_bill::NetsAtNoRate& atNoRate) const
    {
        // A return of a restaurant's taxed bills is costed as a bill of its own figures (CostTaxedReturnAsItsOwn).
        const bool taxed = !FBill.FOriginTaxes.empty() || FBill.AddTbInfo.Addtb_id != 0 || FBill.AddTbInfo.havetax;
        if (atNoRate.Lines.empty() || taxed)
            return;
        if (atNoRate.AsStored) {
            Extended costed = 0, kept = 0;
            for (const auto& line : *FBill.bill_detailsList)
                if (const auto found = atNoRate.Lines.find(line.get()); found != atNoRate.Lines.end()) {
                    costed += line->costprice() * line->UnitTotalAmount();
                    kept += found->second;
                }
            if (std::abs(FBill.Round(costed) - FBill.Round(kept)) > 1e-6L)
                return;
        }
        for (const auto& line : *FBill.bill_detailsList)
            if (const auto found = atNoRate.Lines.find(line.get());
                found != atNoRate.Lines.end() && line->UnitTotalAmount() != 0)
                line->Setcostprice(FBill.RoundExt(found->second / line->UnitTotalAmount()));
    }

    static bool SharesDiscount(const TDc_bill_detail& line)
    {
        return line.Material_ID != 0 && !line.ProcessParent && line.Amount() > 0;
    }

    Extended Measure(const TDc_bill_detail& line) const
    {
        return FByMeasure ? line.CostCalcMeasure() : line.NetPrice();
    }

    Extended UnitShare(const TDc_bill_detail& line, Extended amount, Extended extra) const
    {
        if (amount == 0 && extra == 0)
            return 0;
        const Extended weight =
            FByQuantity ? line.UnitAmount() / FBill.FBillDetialsTotalAmt : Measure(line) / SafeDivisor(FBase);
        return FBill.RoundExt((weight * amount + extra) / SafeDivisor(line.UnitAmount()));
    }

    // A line of one unit, or else one over whose units the remainder divides evenly.
    const TDc_bill_detail* TakerOf(Extended remainder) const
    {
        for (const auto& line : *FBill.bill_detailsList)
            if (SharesDiscount(*line) && line->UnitAmount() == 1 && Measure(*line) > 0)
                return line.get();
        for (const auto& line : *FBill.bill_detailsList) {
            const Extended units = SafeDivisor(line->UnitAmount());
            if (SharesDiscount(*line) && line->NetPrice() > 0 &&
                FBill.RoundExt(FBill.Round(remainder / units) * units) == remainder)
                return line.get();
        }
        return nullptr;
    }

    void Cost(TDc_bill_detail& line, Extended extra) const
    {
        if (line.Material_ID == 0)
            return;
        Extended cost = line.Price();
        if (SharesDiscount(line)) {
            cost = NetUnitCost(line, extra);
        } else {
            line.FDelCostPrice = cost;
            line.CalcVat(0);
        }
        // The free units share the cost of the paid ones.
        if (cost != 0 && line.Amount() != 0)
            cost = FBill.RoundExt(cost * line.UnitAmount() / SafeDivisor(line.UnitTotalAmount()));
        line.Setcostprice(cost);
        if (line.Is_Process)
            for (const auto& component : line.ProcessDetails)
                Cost(*component, 0);
    }

    Extended NetUnitCost(TDc_bill_detail& line, Extended extra) const
    {
        const TBC_Options& options = FBill.Options();
        const auto ofSale = FDriftOfLines.find(&line);
        const Extended share = FDriftOfLines.empty() ? UnitShare(line, FCostDiscount, extra)
                               : ofSale == FDriftOfLines.end()
                                   ? Extended(0)
                                   : FBill.RoundExt(ofSale->second / SafeDivisor(line.UnitAmount()));
        // The shares of one unit are rounded, but the VAT is of all that the lines come to: the last line's share of
        // it makes up the rest.
        Extended deduction = FBill.RoundExt(share * line.UnitAmount());
        if (ofSale != FDriftOfLines.end())
            deduction = ofSale->second;
        else if (&line == FLastSharer)
            deduction = FBill.RoundExt(FCostDiscount - FDeducted);
        FDeducted += deduction;
        FRestShares[&line] = deduction;
        const Extended own = OwnShare(line);
        // Where the prices include the VAT, the line carries that of its own price.
        line.CalcVat(FBill.bill_type->btype_usettc ? 0 : deduction + own);

        Extended price = line.Price();
        if (FBill.bill_type->btype_usettc)
            price = FBill.RoundExt(price - line.bd_vatval() / SafeDivisor(line.UnitAmount()));
        const Extended net = price - line.SingelMatDiscount() + line.SingelMatAdd() -
                             (options.EnableBillDbDiscount ? line.SingelMatDiscount2() : 0);
        line.FDelCostPrice =
            FBill.RoundExt(options.CalcDelPercentFrmNetPrice ? net - UnitShare(line, FDiscount, 0) : price);
        return FBill.RoundExt(net - share - FBill.RoundExt(own / SafeDivisor(line.UnitAmount())));
    }

    struct Group
    {
        std::vector<TDc_bill_detail*> Lines;
        Extended Vat = 0;
        bool AsStored = false;
    };

    TBC_bill& FBill;
    bool FByMeasure;
    Extended FDiscount;
    Extended FCostDiscount;  // as far as it changes the cost of the goods, beyond the origins' shares
    std::vector<Group> FGroups;
    std::map<const TDc_bill_detail*, Extended> FOwn;                 // of the origins' shares
    mutable std::map<const TDc_bill_detail*, Extended> FRestShares;  // of what is left beside them
    std::map<const TDc_bill_detail*, Extended> FDriftOfLines;        // of each sale's own beside its shares
    Extended FBase;
    bool FByQuantity;
    const TDc_bill_detail* FLastSharer = nullptr;
    mutable Extended FDeducted = 0;  // from the VAT bases of the lines costed so far
};

// Answers the VAT of the lines.
Extended TBC_bill::DistributeCostAndVat(Extended linesTotal)
{
    LineCosting(*this, linesTotal).Run();
    FGiftClassList->DistributionGiftCost();

    // The kept figures of a line costed as it stands hold its VAT.
    Extended vat = 0;
    auto kept = FLineFigures.Lines.cbegin();
    const bool allKept = FLineFigures.Lines.size() == size_t(bill_detailsList->Count());
    for (const auto& line : *bill_detailsList) {
        const LineSnapshot* state = allKept && kept->Costed ? &kept->State : nullptr;
        kept += allKept ? 1 : 0;
        if (state ? state->Material != 0 && !(state->Flags & LineSnapshot::HasParent)
                  : line->Material_ID != 0 && !line->ProcessParent)
            vat += state ? state->Value(LineSnapshot::Vat) : line->bd_vatval();
    }
    return vat;
}

// Without VAT, a stored return that stands as it was opened spreads its own discount and addition over its lines, not
// its sales' shares as when it was stored: the cost of a line at its quantity and price then differs from the stored
// one by the rounding of the shares alone (6.2600575483 -> 6.2600575484 before), and it keeps what it was stored with.
// So does a line of a return of several sales whose units were costed at what it booked, its own sale's share off its
// price, which the return's own spread leaves further than a cent from it (9.00 for 8.69).
std::map<const TDc_bill_detail*, TBC_bill::KeptShare> TBC_bill::SharesAtNoRateAsStored() const
{
    return KeepsCostsAtNoRate() ? FSharesAtNoRateAsStored : std::map<const TDc_bill_detail*, KeptShare>();
}

void TBC_bill::KeepStoredCostsAtNoRate()
{
    if (!KeepsCostsAtNoRate()) {
        FSharesAtNoRateAsStored.clear();
        return;
    }
    // What each line booked, by the line, for the save that writes them anew.
    std::map<const TDc_bill_detail*, KeptShare> booked;
    const Extended cent = std::pow(10.0L, -Session().Functions->GetRoundPriceDigits());
    for (const auto& line : *bill_detailsList) {
        if (line->ProcessParent)
            continue;
        const auto found = line->Bill_Detail_ID == 0 ? FKeptCostsAtNoRate->Lines.end()
                                                     : FKeptCostsAtNoRate->Lines.find(line->Bill_Detail_ID);
        if (found == FKeptCostsAtNoRate->Lines.end()) {
            if (const auto before = FSharesAtNoRateAsStored.find(line.get()); before != FSharesAtNoRateAsStored.end())
                booked.insert(*before);
            continue;
        }
        const auto& stored = found->second;
        booked[line.get()] = {
            .Amount = stored.Amount, .Price = stored.Price, .Net = stored.BookedNet, .Vat = stored.BookedVat};
        // Its net in the bill's currency is its share at the cent of that currency, what it booked that at the cent
        // of the company's; the line that takes the rounding of the bill's net booked that too, some cents of the
        // bill's currency beside its cost (161.53 booked for 4 at 10.766 in dollars, 161.49).
        const bool atBooked =
            std::abs(stored.Cost * line->UnitTotalAmount() - stored.BookedNet / SafeDivisor(Cur_Equal())) <=
            3 * cent * std::max<Extended>(1, 1 / SafeDivisor(Cur_Equal())) + cent / 1000;
        if (std::abs(stored.Amount - line->Amount()) <= 1e-9L && std::abs(stored.Price - line->Price()) <= 1e-9L &&
            (atBooked || std::abs(stored.Cost - line->costprice()) * line->UnitAmount() <= cent + cent / 1000))
            line->Setcostprice(stored.Cost);
    }
    FSharesAtNoRateAsStored = std::move(booked);
}
