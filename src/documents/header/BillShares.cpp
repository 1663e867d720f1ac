// Shares a bill's booked net and VAT out over its lines, in the company's currency.
#include "documents/header/BillShares.h"

#include <functional>

#include "accounts/functions/AccFunctionTypes.h"
#include "core/QorvanGlobalProcs.h"
#include "documents/header/BillParts.h"
#include "session/Dc_Functions.h"

namespace {

bool TakesPart(const TDc_bill_detail& line)
{
    return line.Material_ID != 0 && !line.ProcessParent;
}

// A line of free units alone: given away, it stores no cost price, and its goods are worth nothing in what the bill
// charged or paid.
bool OfFreeUnitsAlone(const TDc_bill_detail& line)
{
    return line.Amount() == 0 && line.Mat_Gift() != 0;
}

// What a line weighs in the share of the bill's net, where the prices leave the VAT out: what its units came to after
// their share of the bill's discount and addition, at the cost price that the line stores. A line of free units alone
// weighs nothing, as it counts nothing in the bill's total: the costing gives its units their price, which the client
// never paid, and the line stores no cost price. Lines at price 0 of a bill of nothing priced share its addition by
// their units, as the costing shares it.
Extended NetWeight(const TDc_bill_detail& line)
{
    return OfFreeUnitsAlone(line) ? 0 : line.costprice() * line.UnitTotalAmount();
}

// What the units of a line cost: what they changed the stock's value by as they were written, else from the costs as
// the line stores them; a recipe costs what its parts booked, or without a continuous price what they cost.
Extended CostOf(const TDc_bill_detail& line, bool continuous, Extended rate)
{
    if (line.BookedCost)
        return *line.BookedCost / SafeDivisor(rate);
    if (line.Is_Process) {
        std::optional<Extended> booked;
        for (const auto& component : line.ProcessDetails) {
            booked = component->BookedCost ? std::optional(booked.value_or(0) + *component->BookedCost) : std::nullopt;
            if (!booked)
                break;
        }
        if (booked)
            return *booked / SafeDivisor(rate);
    }
    if (continuous)
        return line.UnitTotalAmount() * AsStored(line.continuousinv_price);
    if (!line.Is_Process)
        return line.UnitTotalAmount() * AsStored(line.costBuyprice);
    Extended cost = 0;
    for (const auto& component : line.ProcessDetails)
        cost += CostOf(*component, false, rate);
    return cost;
}

// Each part gets its weight's share of the whole, at the cent; the taker gets what the rounding leaves, so that the
// parts add up to the whole. Without any weight the taker gets it all. A part with a figure of its own keeps it, and
// the others share what it leaves. `running`: each part gets what its weight brings the running sum of the shares to
// at the cent, in the bill's order, as returns of the parts in that order give them back.
void Spread(const TBC_bill& bill, std::vector<LineShare>& shares, const std::vector<Extended>& weights,
            const std::vector<std::optional<Extended>>& own, Extended LineShare::*part, Extended whole, size_t taker,
            bool running = false)
{
    Extended sum = 0, kept = 0;
    for (size_t index = 0; index < weights.size(); ++index)
        if (own[index])
            kept += *own[index];
        else
            sum += weights[index];
    const Extended left = bill.RoundExt(whole - kept);
    Extended given = 0, weighed = 0;
    for (size_t index = 0; index < shares.size(); ++index) {
        const Extended before = weighed;
        if (!own[index])
            weighed += weights[index];
        if (index == taker)
            continue;
        const Extended share = own[index] ? *own[index]
                               : sum == 0 ? 0
                               : running
                                   ? bill.RoundExt(bill.Round(left * weighed / sum) - bill.Round(left * before / sum))
                                   : bill.Round(left * weights[index] / sum);
        shares[index].*part = share;
        given += share;
    }
    if (taker < shares.size())
        shares[taker].*part = bill.RoundExt(whole - given);
}

// What the bill's own discount and addition carry at each rate, of the VAT and of the net, taken off or added to the
// lines of that rate as their prices come to it.
struct RateAdjustment
{
    Extended Vat = 0;
    Extended Net = 0;
};

// Of a return of several sales, what falls on each sale's own lines at a rate is kept apart (by the sale's uuid); the
// rest of each rate, under no uuid, falls on all the lines of that rate.
std::map<std::pair<QString, Extended>, RateAdjustment> AdjustmentsByRate(const TBC_bill& bill)
{
    std::map<std::pair<QString, Extended>, RateAdjustment> byRate;
    for (const auto& [parts, sign] :
         {std::pair{&bill.AdditionVatByRate(), 1}, std::pair{&bill.DiscountVatByRate(), -1}})
        for (const RateVat& part : *parts) {
            byRate[{QString(), part.Rate}].Vat += sign * part.Vat;
            byRate[{QString(), part.Rate}].Net += sign * (part.Gross - part.Vat);
        }
    for (const TBC_bill::OriginRateVat& origin : bill.AdjustmentVatOfOrigins()) {
        const RateAdjustment part{origin.Part.Vat, origin.Part.Gross - origin.Part.Vat};
        byRate[{origin.Uuid, origin.Part.Rate}].Vat += part.Vat;
        byRate[{origin.Uuid, origin.Part.Rate}].Net += part.Net;
        byRate[{QString(), origin.Part.Rate}].Vat -= part.Vat;
        byRate[{QString(), origin.Part.Rate}].Net -= part.Net;
    }
    return byRate;
}

// The lines of a stored return that keeps what it was stored with take the shares that they were stored with, where
// every one of them keeps its quantity and its price and the shares still add up to the bill's net and VAT. Without
// VAT so does one opened and saved as it stands: a line that took back the rest of its sale's line booked that rest.
bool KeepsStoredShares(const TBC_bill& bill, BillShares& shares)
{
    const std::map<const TDc_bill_detail*, TBC_bill::KeptShare> atNoRate =
        bill.SharesAsStored().empty() ? bill.SharesAtNoRateAsStored()
                                      : std::map<const TDc_bill_detail*, TBC_bill::KeptShare>();
    const auto& kept = bill.SharesAsStored().empty() ? atNoRate : bill.SharesAsStored();
    if (kept.empty())
        return false;
    Extended net = 0, vat = 0;
    for (const LineShare& share : shares.Lines) {
        const auto found = kept.find(share.Line);
        if (found == kept.end() || std::abs(found->second.Amount - share.Line->Amount()) > 1e-9L ||
            std::abs(found->second.Price - share.Line->Price()) > 1e-9L)
            return false;
        net += found->second.Net;
        vat += found->second.Vat;
    }
    if (std::abs(net - shares.Net) > 1e-6L || std::abs(vat - shares.Vat) > 1e-6L)
        return false;
    for (LineShare& share : shares.Lines) {
        share.Net = kept.at(share.Line).Net;
        share.Vat = kept.at(share.Line).Vat;
    }
    return true;
}

// The lines of a stored return that stand as they were stored, carrying what they were stored with of their sale (or of
// a sale deleted under it), keep what they booked, whatever another line's change does to the rounding of the whole:
// the line that takes the rounding takes what they keep beside their shares, as it takes the rest of any bill's. That
// is a rounding's worth, some cents of the bill's currency: a line whose share now stands further from what it booked
// (the return's own discount or addition spread over its lines anew) books its share.
void KeepLinesStandingAsStored(const TBC_bill& bill, BillShares& shares, size_t netTaker, size_t vatTaker,
                               Extended rate)
{
    if (netTaker >= shares.Lines.size() || vatTaker >= shares.Lines.size())
        return;
    const std::map<const TDc_bill_detail*, TBC_bill::KeptShare> standing = bill.LinesStandingAsStored();
    const Extended rounding =
        3 * std::pow(10.0L, -bill.Session().Functions->GetRoundPriceDigits()) * std::max<Extended>(1, rate);
    for (size_t index = 0; index < shares.Lines.size(); ++index) {
        LineShare& share = shares.Lines[index];
        const auto kept = standing.find(share.Line);
        if (kept == standing.end() || std::abs(share.Net - kept->second.Net) > rounding ||
            std::abs(share.Vat - kept->second.Vat) > rounding)
            continue;
        if (index != netTaker) {
            shares.Lines[netTaker].Net = bill.RoundExt(shares.Lines[netTaker].Net + share.Net - kept->second.Net);
            share.Net = kept->second.Net;
        }
        if (index != vatTaker) {
            shares.Lines[vatTaker].Vat = bill.RoundExt(shares.Lines[vatTaker].Vat + share.Vat - kept->second.Vat);
            share.Vat = kept->second.Vat;
        }
    }
}

// A bill in another currency, of goods sold or bought: its party is booked at the rate at the cent, and so are its
// returns of what they take back of it, so that a return of whole lines gives back what they booked. Goods bought, or
// sent back to their supplier, come into the stock or leave it at those nets (BoughtStockValues).
bool SharedAtTheRate(const TBC_bill& bill)
{
    return bill.cur_id() != BasicCurrencyId || bill.Cur_Equal() != 1;
}

// The lines of a stored bill that keep their quantities, prices, own discounts, addition and VAT, and were stored with
// these shares, at the rate it was stored at: in the company's currency, or with `own` in the bill's. A bill rated anew
// books anew what its lines charge, as one made anew at that rate.
bool StandsAsStored(const TBC_bill& bill, const std::vector<LineShare>& shares, bool own = false)
{
    if (bill.bill_id <= 0 || shares.empty())
        return false;
    const std::map<const TDc_bill_detail*, TBC_bill::OwnShareAsStored> stored = bill.OwnSharesAsStored();
    const auto same = [](Extended a, Extended b) { return std::abs(a - b) <= 1e-9L; };
    return std::ranges::all_of(shares, [&](const LineShare& share) {
        const auto found = stored.find(share.Line);
        if (found == stored.end())
            return false;
        const TBC_bill::OwnShareAsStored& kept = found->second;
        const TDc_bill_detail& line = *share.Line;
        return kept.Known && same(kept.Amount, line.Amount()) && same(kept.Price, line.Price()) &&
               same(kept.Discount, line.MatDiscount()) && same(kept.SecondDiscount, line.MatDiscount2()) &&
               same(kept.Addition, line.MatAdd()) && same(kept.LineVat, line.bd_vatval()) &&
               same(own ? kept.OwnNet : kept.Net, share.Net) && same(own ? kept.OwnVat : kept.Vat, share.Vat) &&
               same(kept.Rate, bill.Cur_Equal());
    });
}

}  // namespace

std::map<const TDc_bill_detail*, Extended> BoughtLineValues(const TBC_bill& bill)
{
    std::map<const TDc_bill_detail*, Extended> values;
    if (!bill.bill_type->IsBuy())
        return values;
    Extended whole = 0, given = 0;
    const TDc_bill_detail* taker = nullptr;
    for (const auto& line : *bill.bill_detailsList) {
        if (!TakesPart(*line))
            continue;
        // As the stock is moved: a line of free units alone comes in at nothing.
        const Extended value = OfFreeUnitsAlone(*line) ? 0 : AsStored(line->costprice()) * line->UnitTotalAmount();
        whole += value;
        values[line.get()] = bill.Round(value);
        if (value != 0)
            taker = line.get();
    }
    // Summed in the lines' order, not in the order of their addresses, so that every run gives the taker one figure.
    for (const auto& line : *bill.bill_detailsList)
        if (const auto found = values.find(line.get()); found != values.end() && line.get() != taker)
            given += found->second;
    if (taker)
        values[taker] = bill.RoundExt(bill.Round(whole) - given);
    return values;
}

namespace {

BillShares OwnShares(const TBC_bill& bill, bool continuousCost, bool chargesByPrice);

// `atTheRate`: in another currency, the lines book in the company's currency what they charged in the bill's at its
// rate (below); else each its weight's share of the whole. `running`: in the bill's own currency, as a running sum.
BillShares ShareOut(const TBC_bill& bill, bool continuousCost, bool inCompanyCurrency, const BasicCents& cents,
                    bool atTheRate, bool chargesByPrice, bool running = false)
{
    BillShares shares;
    const Extended rate = inCompanyCurrency ? bill.Cur_Equal() : 1;
    const bool bought = bill.bill_type->IsBuy();
    const std::map<std::pair<QString, Extended>, RateAdjustment> adjustments = AdjustmentsByRate(bill);
    const std::map<const TDc_bill_detail*, Extended> boughtValues = BoughtLineValues(bill);
    const bool included = bill.bill_type->btype_usettc;
    // A line weighs under its sale's uuid beside all the lines at its rate; a line of no sale of a return that gives
    // such lines a part of their own weighs under that part, and so takes it alone.
    const bool partsOfNoSale =
        std::ranges::any_of(bill.AdjustmentVatOfOrigins(), [](const TBC_bill::OriginRateVat& origin) {
            return origin.Uuid == TBC_bill::LinesOfNoSale;
        });
    const auto ownOf = [&](const TDc_bill_detail& line) {
        return partsOfNoSale && bill.IsLineOfNoSale(line) ? TBC_bill::LinesOfNoSale : line.bd_Ref_uuid();
    };
    std::map<std::pair<QString, Extended>, Extended> pricesByRate;
    for (const auto& line : *bill.bill_detailsList)
        if (TakesPart(*line)) {
            pricesByRate[{QString(), line->bd_vatper()}] += line->NetPrice();
            // A line of no sale weighs at its rate once, under no uuid, where its part is not apart.
            if (const QString own = ownOf(*line); !bill.AdjustmentVatOfOrigins().empty() && !own.isEmpty())
                pricesByRate[{own, line->bd_vatper()}] += line->NetPrice();
        }
    // Without VAT, a line of a return of several sales weighs its price less its own sale's share, as it keeps it; one
    // standing as stored, what it booked, while they still come to the bill's net.
    const TBC_bill::NetsAtNoRate atNoRate = included ? TBC_bill::NetsAtNoRate() : bill.NetsOfLinesAtNoRate();
    // With VAT or without, a return's lines that take back the rest of their sale's lines book what that rest booked,
    // so that a sale taken back whole leaves nothing on any of its lines, whatever the rounding of its shares at each
    // rate gives; the other lines share what they leave, and one of those takes the rounding where there is one.
    // In another currency so too of sales without a discount or an addition, where the return has none: their lines
    // booked at the rate what they charged, and the rests give that back.
    std::map<const TDc_bill_detail*, std::pair<Extended, Extended>> restBooked =
        bill.RestBookedOfReturnedLines(!inCompanyCurrency);
    if (restBooked.empty() && atTheRate)
        restBooked = bill.RestBookedOfReturnedLines(false, true);
    // The table's charges stand in the net beside the lines, worked out on what they came to as the bill states their
    // prices, and given back so (ReturnedTableCharges): each line carries its part of them by its price beside its own
    // net, so that a return of whole lines gives back what those lines booked. Of a return, the lines of its taxed
    // sales carry them; those of a sale without a tax, none. Of a return of several taxed sales, each sale's lines
    // carry what it gives back of that sale's charges, as each sale's lines carried its own.
    const Extended charges = chargesByPrice ? bill.ChargesBesideAddition() : 0;
    const std::map<QString, Extended> chargesBySale =
        charges != 0 ? bill.ChargesBesideAdditionBySale() : std::map<QString, Extended>();
    const auto carries = [&](const TDc_bill_detail& line) {
        return charges != 0 && TakesPart(line) && line.TotalPrice() != 0 && bill.LineCarriesTableCharges(line);
    };
    const auto chargesOfSale = [&](const TDc_bill_detail& line) {
        return chargesBySale.empty() ? QString() : line.bd_Ref_uuid();
    };
    std::map<QString, Extended> chargedPrices;
    for (const auto& line : *bill.bill_detailsList)
        if (carries(*line))
            chargedPrices[chargesOfSale(*line)] += line->NetPrice();
    const auto chargesOf = [&](const TDc_bill_detail& line) {
        const QString sale = chargesOfSale(line);
        const auto prices = chargedPrices.find(sale);
        if (!carries(line) || prices == chargedPrices.end() || prices->second == 0)
            return Extended(0);
        const Extended charged = sale.isEmpty() ? charges : chargesBySale.at(sale);
        return charged * line.NetPrice() / prices->second;
    };
    std::vector<Extended> nets, vats;
    std::vector<std::optional<Extended>> ownNets, ownVats;
    std::vector<Extended> sharedNets, sharedVats;
    const Extended rounding = 3 * std::pow(10.0L, -bill.Session().Functions->GetRoundPriceDigits()) *
                              std::max<Extended>(1, 1 / SafeDivisor(bill.Cur_Equal()));
    size_t netTaker = SIZE_MAX, vatTaker = SIZE_MAX, lastLine = SIZE_MAX;
    size_t restNetTaker = SIZE_MAX, restVatTaker = SIZE_MAX;
    for (const auto& line : *bill.bill_detailsList) {
        if (!TakesPart(*line))
            continue;
        const size_t index = shares.Lines.size();
        LineShare& share = shares.Lines.emplace_back(LineShare{.Line = line.get()});
        // Goods bought come into the stock at what they were bought for, as their line moved it.
        const Extended cost = !bought            ? CostOf(*line, continuousCost, bill.Cur_Equal())
                              : line->BookedCost ? *line->BookedCost / SafeDivisor(bill.Cur_Equal())
                                                 : boughtValues.at(line.get());
        share.Cost = AsStored(cost * rate);
        shares.Cost += share.Cost;
        // Where the prices include the VAT, a line weighs its own net with its part of the net of the discount and the
        // addition at its own rate, so that its net and its VAT are of one gross at its rate.
        Extended net = included ? line->NetPrice() - line->bd_vatval() : NetWeight(*line);
        // What a line stored as it booked carries its charges already.
        const auto kept = atNoRate.Lines.find(line.get());
        if (kept != atNoRate.Lines.end())
            net = kept->second;
        Extended vat = line->bd_vatval();
        const QString own = ownOf(*line);
        for (const QString& of : {QString(), own}) {
            const auto found = adjustments.find({of, line->bd_vatper()});
            if (found == adjustments.end() || (!of.isEmpty() && bill.AdjustmentVatOfOrigins().empty()))
                continue;
            const Extended prices = pricesByRate[{of, line->bd_vatper()}];
            const Extended part = prices == 0 ? 0 : line->NetPrice() / prices;
            vat += found->second.Vat * part;
            net += included ? found->second.Net * part : 0;
            if (of.isEmpty() && own.isEmpty())
                break;
        }
        if (kept == atNoRate.Lines.end() || !atNoRate.AsStored)
            net += chargesOf(*line);
        // Within a rounding's worth of its own share, some cents of the bill's currency: a sale changed since the
        // other returns took their part of the line leaves a rest that is no share of it as it stands.
        const auto rest = restBooked.find(line.get());
        const auto near = [&](Extended booked, Extended own) { return std::abs(booked - own) <= rounding; };
        const bool ofRest = rest != restBooked.end() && near(rest->second.first, net) && near(rest->second.second, vat);
        sharedNets.push_back(net);
        sharedVats.push_back(vat);
        if (ofRest)
            std::tie(net, vat) = rest->second;
        nets.push_back(net);
        vats.push_back(vat);
        ownNets.push_back(ofRest ? std::optional(bill.Round(net * rate)) : std::nullopt);
        ownVats.push_back(ofRest ? std::optional(bill.Round(vat * rate)) : std::nullopt);
        lastLine = index;
        if (line->TotalPrice() != 0)
            (ofRest ? restNetTaker : netTaker) = index;
        if (bill.Round(vats.back()) != 0)
            (ofRest ? restVatTaker : vatTaker) = index;
    }
    const bool netsOnlyRests = netTaker == SIZE_MAX && restNetTaker != SIZE_MAX;
    const bool vatsOnlyRests = vatTaker == SIZE_MAX && restVatTaker != SIZE_MAX;
    if (netTaker == SIZE_MAX)
        netTaker = restNetTaker;
    if (vatTaker == SIZE_MAX)
        vatTaker = restVatTaker;
    // The last line with a price takes the rounding of the net, and the last with a cent of VAT that of the VAT: a line
    // given away takes no cent of a bill that was paid for.
    if (netTaker == SIZE_MAX)
        netTaker = lastLine;
    if (vatTaker == SIZE_MAX) {
        vatTaker = netTaker;
        vats = nets;
    }
    // The whole sale, the insurer's part of it too, as the sales account holds it.
    shares.Net = bill.RoundExt((bill.TotalWithInsur() - bill.BillVat()) * rate + (inCompanyCurrency ? cents.Net : 0));
    shares.Vat = bill.RoundExt(bill.BillVat() * rate + (inCompanyCurrency ? cents.Vat : 0));
    const auto sumOf = [](const std::vector<std::optional<Extended>>& owns) {
        Extended sum = 0;
        for (const std::optional<Extended>& own : owns)
            sum += own.value_or(0);
        return sum;
    };
    if (inCompanyCurrency && vatsOnlyRests)
        shares.VatOfRests = bill.RoundExt(sumOf(ownVats));
    if (inCompanyCurrency && KeepsStoredShares(bill, shares))
        return shares;
    if (atNoRate.AsStored) {
        Extended booked = 0;
        for (const auto& [line, net] : atNoRate.Lines)
            booked += net * rate;
        if (std::abs(booked - shares.Net) > 1e-6L)
            for (size_t index = 0; index < shares.Lines.size(); ++index)
                nets[index] = NetWeight(*shares.Lines[index].Line) + chargesOf(*shares.Lines[index].Line);
    }
    // Where every line that takes a part takes back a rest and the rests do not come to what the return books, one of
    // them has to take the difference. A line books its rest where its share at the cent is its rest, or where it
    // would book its rest if all shared again by their shares, so that it gives back what it booked; the lines off
    // their rests share what those leave, by their shares, and the last of them that can take the rounding takes it.
    // Where none of them can, or where one would so give back more than a cent beside its rest (cents of another
    // line), the last line that can take the rounding takes what the others' rests leave, where that is within a cent
    // of its own rest; else all share by their shares, as they keep them. The net and the VAT each on their own.
    const Extended cent = std::pow(10.0L, -bill.Session().Functions->GetRoundPriceDigits());
    const auto shareAgain = [&](bool onlyRests, std::vector<Extended>& weights, const std::vector<Extended>& shared,
                                std::vector<std::optional<Extended>>& owns, Extended LineShare::*part, Extended whole,
                                size_t& taker, const std::function<bool(size_t)>& canTake) {
        if (!onlyRests || std::abs(sumOf(owns) - whole) <= 1e-9L)
            return;
        weights = shared;
        std::vector<LineShare> allShared = shares.Lines;
        Spread(bill, allShared, shared, std::vector<std::optional<Extended>>(owns.size()), part, whole, taker);
        std::vector<std::optional<Extended>> kept = owns;
        size_t differing = SIZE_MAX;
        for (size_t index = 0; index < kept.size(); ++index)
            if (kept[index] && std::abs(bill.Round(shared[index] * rate) - *kept[index]) > 1e-9L &&
                std::abs(allShared[index].*part - *kept[index]) > 1e-9L) {
                kept[index] = std::nullopt;
                if (canTake(index))
                    differing = index;
            }
        std::vector<LineShare> tried = shares.Lines;
        if (differing != SIZE_MAX)
            Spread(bill, tried, shared, kept, part, whole, differing);
        bool withinACent = true;
        for (size_t index = 0; index < kept.size(); ++index)
            if (!kept[index] && owns[index] && std::abs(tried[index].*part - *owns[index]) > cent + 1e-9L)
                withinACent = false;
        if (differing != SIZE_MAX && withinACent) {
            owns = std::move(kept);
            taker = differing;
            return;
        }
        size_t last = SIZE_MAX;
        for (size_t index = 0; index < owns.size(); ++index)
            if (owns[index] && canTake(index))
                last = index;
        if (last != SIZE_MAX) {
            kept = owns;
            kept[last] = std::nullopt;
            tried = shares.Lines;
            Spread(bill, tried, shared, kept, part, whole, last);
            if (std::abs(tried[last].*part - *owns[last]) <= cent + 1e-9L) {
                owns = std::move(kept);
                taker = last;
                return;
            }
        }
        std::ranges::fill(owns, std::nullopt);
    };
    shareAgain(netsOnlyRests, nets, sharedNets, ownNets, &LineShare::Net, shares.Net, netTaker,
               [&](size_t index) { return shares.Lines[index].Line->TotalPrice() != 0; });
    shareAgain(vatsOnlyRests, vats, sharedVats, ownVats, &LineShare::Vat, shares.Vat, vatTaker,
               [&](size_t index) { return bill.Round(sharedVats[index]) != 0; });
    const auto shareOut = [&](const std::vector<std::optional<Extended>>& givenNets,
                              const std::vector<std::optional<Extended>>& givenVats) {
        std::vector<LineShare> lines = shares.Lines;
        Spread(bill, lines, nets, givenNets, &LineShare::Net, shares.Net, netTaker, running);
        Spread(bill, lines, vats, givenVats, &LineShare::Vat, shares.Vat, vatTaker, running);
        return lines;
    };
    if (!atTheRate) {
        shares.Lines = shareOut(ownNets, ownVats);
        if (inCompanyCurrency)
            KeepLinesStandingAsStored(bill, shares, netTaker, vatTaker, rate);
        return shares;
    }
    // The client is booked at the bill's rate, at the cent, and the returns of a bill book it so of all they have
    // taken back of it together. So the lines book at the rate what they charged in the bill's currency, as a running
    // sum at the cent in the bill's order, their VAT so too and their net the rest of what they charged: lines taken
    // back in that order, one or several at a time, give back what they booked, and in any other order within a cent
    // of it. The lines that take the rounding take what the whole leaves.
    const std::vector<LineShare> own = OwnShares(bill, continuousCost, chargesByPrice).Lines;
    const auto atRate = [&](Extended value) { return bill.Round(bill.RoundExt(bill.RoundExt(value) * rate)); };
    std::vector<std::optional<Extended>> charged(own.size());
    Extended gross = 0, vat = 0;
    for (size_t index = 0; index < own.size(); ++index) {
        if (ownNets[index] || ownVats[index])
            continue;
        const Extended grossBefore = gross, vatBefore = vat;
        gross += own[index].Net + own[index].Vat;
        vat += own[index].Vat;
        charged[index] = bill.RoundExt(atRate(gross) - atRate(grossBefore));
        if (index != vatTaker)
            ownVats[index] = bill.RoundExt(atRate(vat) - atRate(vatBefore));
    }
    std::vector<LineShare> withVat = shares.Lines;
    Spread(bill, withVat, vats, ownVats, &LineShare::Vat, shares.Vat, vatTaker);
    for (size_t index = 0; index < own.size(); ++index)
        if (index != netTaker && charged[index])
            ownNets[index] = bill.RoundExt(*charged[index] - withVat[index].Vat);
    shares.Lines = shareOut(ownNets, ownVats);
    KeepLinesStandingAsStored(bill, shares, netTaker, vatTaker, rate);
    return shares;
}

// What the lines of a bill in another currency charge in its own currency. Without a discount, an addition or a table's
// tax of the bill's own, as a running sum at the cent in the bill's order: its returns give its lines back one after
// the other at what all they took comes to at the cent, and so what they charged. Beside such figures a return's part
// of each is rounded on its own, which no share of the lines follows, and they share by their weights. A stored bill
// whose lines stand as stored, at its rate, with their shares by their weights, as bills in another currency were
// shared before their lines took the running sums, keeps those, and books in the company's currency what they give at
// the rate.
BillShares OwnShares(const TBC_bill& bill, bool continuousCost, bool chargesByPrice)
{
    BillShares byWeight = ShareOut(bill, continuousCost, false, {}, false, chargesByPrice);
    if (bill.BillDiscount() != 0 || bill.BillAdd() != 0 || bill.BillDiscountPercent() != 0 ||
        bill.BillAddPercent() != 0 || bill.AddTbInfo.havetax || StandsAsStored(bill, byWeight.Lines, true))
        return byWeight;
    return ShareOut(bill, continuousCost, false, {}, false, chargesByPrice, true);
}

// A bill in another currency stored with its lines' shares by their weights keeps them while it stands as stored.
BillShares ShareOutAs(const TBC_bill& bill, bool continuousCost, bool inCompanyCurrency, const BasicCents& cents,
                      bool chargesByPrice)
{
    if (!SharedAtTheRate(bill))
        return ShareOut(bill, continuousCost, inCompanyCurrency, cents, false, chargesByPrice);
    if (!inCompanyCurrency)
        return OwnShares(bill, continuousCost, chargesByPrice);
    // So does one whose voucher an earlier version stored with fractions of a cent in the company's currency: its
    // client stands at no cent there.
    BillShares byWeight = ShareOut(bill, continuousCost, true, cents, false, chargesByPrice);
    const auto atTheCent = [&](Extended value) { return std::abs(value - bill.Round(value)) <= 1e-9L; };
    if (!atTheCent(byWeight.Net) || !atTheCent(byWeight.Vat) || StandsAsStored(bill, byWeight.Lines))
        return byWeight;
    return ShareOut(bill, continuousCost, true, cents, true, chargesByPrice);
}

// A stored return of taxed sales whose lines keep their quantities, prices, own discounts, addition and VAT, and
// which books what it was stored with, keeps what each line booked: whether a line takes back the rest of its sale's
// line follows from how the stored return follows its sales, which its own save changes.
bool KeepsSharesOfTaxedSales(const TBC_bill& bill, BillShares& shares, bool own)
{
    if (!bill.bill_type->WorkasResturn || bill.BillOriginList->Count() == 0 || bill.ChargesBesideAddition() == 0 ||
        bill.bill_id <= 0 || shares.Lines.empty() || StandsAsStored(bill, shares.Lines, own))
        return false;
    const std::map<const TDc_bill_detail*, TBC_bill::OwnShareAsStored> stored = bill.OwnSharesAsStored();
    std::vector<LineShare> kept = shares.Lines;
    Extended net = 0, vat = 0;
    for (LineShare& share : kept) {
        const auto found = stored.find(share.Line);
        if (found == stored.end())
            return false;
        share.Net = own ? found->second.OwnNet : found->second.Net;
        share.Vat = own ? found->second.OwnVat : found->second.Vat;
        net += share.Net;
        vat += share.Vat;
    }
    if (std::abs(net - shares.Net) > 1e-6L || std::abs(vat - shares.Vat) > 1e-6L || !StandsAsStored(bill, kept, own))
        return false;
    shares.Lines = std::move(kept);
    return true;
}

}  // namespace

// A taxed bill stored before its lines carried the table's charges by their prices keeps the shares that its lines
// were stored with while they stand as stored.
BillShares ShareOutBill(const TBC_bill& bill, bool continuousCost, bool inCompanyCurrency, const BasicCents& cents)
{
    // A return gives the charges back on its lines as its sales' lines carry them: by their prices only where each of
    // its taxed sales shared them so, its sales without a tax beside them carrying none.
    const bool byPrice =
        !bill.bill_type->WorkasResturn || bill.BillOriginList->Count() == 0 || bill.OriginsCarryChargesByPrice(false);
    BillShares shares;
    if (byPrice && bill.bill_id > 0 && bill.ChargesBesideAddition() != 0)
        shares = ShareOutAs(bill, continuousCost, inCompanyCurrency, cents, false);
    if (byPrice && !StandsAsStored(bill, shares.Lines, !inCompanyCurrency))
        shares = ShareOutAs(bill, continuousCost, inCompanyCurrency, cents, true);
    else if (!byPrice)
        shares = ShareOutAs(bill, continuousCost, inCompanyCurrency, cents, false);
    KeepsSharesOfTaxedSales(bill, shares, !inCompanyCurrency);
    return shares;
}

bool LinesCarryChargesByPrice(const TBC_bill& bill)
{
    if (bill.bill_id <= 0 || !bill.AddTbInfo.havetax)
        return false;
    const bool continuousCost = bill.MustCalcContinuousinv_Price();
    const auto standsBy = [&](bool chargesByPrice) {
        return StandsAsStored(bill, ShareOutAs(bill, continuousCost, false, {}, chargesByPrice).Lines, true);
    };
    // Where both give what it stored with the VAT in its prices, it may have been stored before: its returns share as
    // they did then.
    return standsBy(true) && (!bill.bill_type->btype_usettc || !standsBy(false));
}

Extended StockValueChange(const TBc_Functions& functions, Extended onHand, Extended units, Extended unitCost,
                          bool leaves)
{
    const Extended after = leaves ? onHand - units : onHand + units;
    const Extended change = functions.RoundVal(after * unitCost) - functions.RoundVal(onHand * unitCost);
    return functions.RoundVal(leaves ? -change : change);
}
