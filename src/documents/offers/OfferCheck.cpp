#include "documents/offers/OfferCheck.h"

#include "documents/lines/LineContext.h"
#include "documents/offers/GroupOffers.h"

namespace {

// Whole units only; a row that asks for less than one earns nothing here.
Extended WholeSets(Extended count, const OfferRow& row)
{
    return row.Required < 1 ? 0 : std::trunc(std::trunc(count) / std::trunc(row.Required));
}

// Division leaves 0.3 / 0.1 a hair below 3.
Extended SetsIn(Extended count, Extended setSize)
{
    return std::floor(count / setSize + 1e-12L);
}

}  // namespace

OfferCheck::OfferCheck(TMatGroupOffer& offer)
    : FOffer(offer), FBill(offer.FBill), FFunctions(*offer.FSession.Functions), FLines(offer.Lines())
{
}

void OfferCheck::Apply()
{
    FOffer.Mg_count = FOffer.Mg_AllowAmount = 0;
    if (FLines.isEmpty())
        return;
    for (TDc_bill_detail* line : std::as_const(FLines)) {
        if (line->Mat_Gift() != 0)
            FFormerGifts.append({line, Free(*line)});
        line->CancelGroupOffer();
    }
    FOffer.Mg_count = Count(true);

    // The rows come with the largest set first, and each works on the lines that are still free.
    bool byQuantity = false;
    for (const OfferRow& row : Rows(FOffer.Mg_count, false)) {
        if (WasGrantedLately(row))
            continue;
        FOffer.Mg_AllowAmount = row.AllowAmount;
        if (StopsAt(row))
            return;
        if (row.ByQuantity)
            ApplyQuantityRow(row);
        else if (!byQuantity)
            return ApplyValueRow(row);
        byQuantity |= row.ByQuantity;
    }
}

TAvilableOffersArr OfferCheck::GiftChoices()
{
    if (FLines.isEmpty())
        return {};
    const int firstMaterial = FLines.first()->Material_ID;
    FLines.removeIf([](const TDc_bill_detail* line) { return !line->FMG_IsGroupItem; });

    TAvilableOffersArr choices;
    std::optional<Extended> count;
    for (const OfferRow& row : Rows(Count(true), true)) {
        if (WasGrantedLately(row))
            continue;
        if (StopsAt(row))
            break;
        count = count ? *count : Count(row.SetGift);
        if (row.Required < 1 || row.Required > *count)
            continue;

        const IntArray materials =
            !FOffer.ISGroup && row.GiftMaterials.isEmpty() ? IntArray{firstMaterial} : row.GiftMaterials;
        const auto known = std::ranges::find(choices, materials, &TAvilableOffer::AllowGiftMatList);
        TAvilableOffer& choice = known != choices.end()
                                     ? *known
                                     : choices.emplace_back(TAvilableOffer{
                                           materials, 0, FOffer.ISGroup ? FOffer.Mg_Id : 0, row.GiftUnitFactor});
        choice.OfferGiftAmount += WholeSets(*count, row) * row.Reward;
        count = std::fmod(std::trunc(*count), std::trunc(row.Required));
    }
    return choices;
}

QList<OfferRow> OfferCheck::Rows(Extended count, bool onlyByQuantity) const
{
    const TQuery query = FBill.Connection().Query(
        Sql(R"(select poffer_id, mat_count, quan_discount, discountper, allowedamount, TotalVal, poffer_notRepdaycount,
                      pcd_poffer_amount, pcd_gift_matlist, pcd_setgift, pcd_autosetgift, ifnull(ut_equal, 1) as ut_equal,
                      if(quan_discount = 'N',
                         round(discountval * currency.Cur_Equal / if(currency.Cur_id = {}, currency.Cur_Equal, {}), 4),
                         discountval) as reward
               from pos_offers
               join pos_conditiondiscount on pcd_poffer_id = poffer_id
               join currency on currency.Cur_id = pcd_curid
               left join units on units.Ut_Id = discount_unitid
               where mg_ID = {} and rec_type = {} {} and (quan_discount = 'N' or discountval <= {})
               {}, pcd_id)",
            FBill.cur_id(), FBill.Cur_Equal(), FOffer.Mg_Id, int(FOffer.ISGroup),
            SqlIf(onlyByQuantity, "and quan_discount = 'Y'"), count, FBill.AddPosOfferConditions(true)));

    QList<OfferRow> rows;
    for (const Row& row : query) {
        const bool setGift = row["pcd_setgift"].AsBoolean();
        rows.append({.OfferId = row["poffer_id"].AsInteger(),
                     .ByQuantity = row["quan_discount"].AsBoolean(),
                     .Required = FFunctions.RoundCount(row["mat_count"].AsFloat()),
                     .Reward = FFunctions.RoundVal(row["reward"].AsFloat()),
                     .Percent = row["discountper"].AsFloat(),
                     .SetPrice = row["TotalVal"].AsFloat(),
                     .MostUnits = row["pcd_poffer_amount"].AsFloat(),
                     .AllowAmount = row["allowedamount"].AsFloat(),
                     .GiftUnitFactor = row["ut_equal"].AsFloat(),
                     .GiftMaterials = SplitToIntArray(row["pcd_gift_matlist"].AsString(), ","),
                     .SetGift = setGift,
                     .AutoSetGift = setGift && FBill.AllowAutoSetGiftAmt && row["pcd_autosetgift"].AsBoolean(),
                     .NoRepeatDays = row["poffer_notRepdaycount"].AsInteger()});
    }
    rows.removeIf([](const OfferRow& row) { return row.Required <= 0 || row.Reward < 0; });
    return rows;
}

bool OfferCheck::WasGrantedLately(const OfferRow& row) const
{
    if (row.NoRepeatDays < 1 || FBill.Client_ID() == 0)
        return false;
    return FBill.Connection().CheckIfQueryHaveResult(
        Sql(R"(select 1 from {} bill join {} line on line.Bill_ID = bill.Bill_ID
               where bill.Client_ID = {} and bd_pofferid = {} and bill.Bill_ID != {}
                     and Movement_Date > curdate() - interval {} day
               limit 1)",
            FBill.GetBillTb(), FBill.GetBillDetTb(), FBill.Client_ID(), row.OfferId, FBill.bill_id, row.NoRepeatDays));
}

// The person chooses the gifts instead.
bool OfferCheck::StopsAt(const OfferRow& row) const
{
    return row.ByQuantity && row.SetGift && FBill.DisableGroupOfferGiftAmtCalc;
}

Extended OfferCheck::Paid(const TDc_bill_detail& line) const
{
    return FOffer.ISGroup ? line.Amount() : line.UnitAmount();
}

Extended OfferCheck::Free(const TDc_bill_detail& line) const
{
    return FOffer.ISGroup ? line.Mat_Gift() : line.UnitGift();
}

Extended OfferCheck::Counted(const TDc_bill_detail& line, bool withGift) const
{
    return Paid(line) + (withGift ? Free(line) : 0);
}

Extended OfferCheck::Count(bool withGift) const
{
    Extended count = 0;
    for (const TDc_bill_detail* line : FLines)
        if (!line->FHaveGroupOffer)
            count += Counted(*line, withGift);
    return FFunctions.RoundCount(count);
}

void OfferCheck::SetPaid(TDc_bill_detail& line, Extended quantity) const
{
    if (quantity != Paid(line))
        FOffer.ISGroup ? line.DoSetAmount(FFunctions.RoundValExt(quantity)) : line.DoSetUnitAmount(quantity);
}

// Moves what the offer does not reach to a line of its own. Boxes of a group are not broken up.
void OfferCheck::SplitOff(TDc_bill_detail& line, Extended surplus)
{
    if (FFunctions.RoundCount(surplus) <= 0 || surplus >= Paid(line) || (FOffer.ISGroup && line.ut_equal() != 1))
        return;
    TDc_bill_detail* rest = line.duplicate(FOffer.FParentList.AllowAddItemEvent);
    FLines << rest;
    rest->DoSetMat_Gift(0);
    SetPaid(*rest, surplus);
    SetPaid(line, Paid(line) - surplus);
}

void OfferCheck::Hold(TDc_bill_detail& line, const OfferRow& row)
{
    line.FHaveGroupOffer = true;
    line.Fbd_pofferid = row.OfferId;
}

void OfferCheck::AddDiscount(TDc_bill_detail& line, Extended value)
{
    line.DoSetMatDiscount(line.MatDiscount() + value);
    if (line.bd_dicountper() > 100)
        line.DoSetbd_dicountper(100);
}

void OfferCheck::ApplyQuantityRow(const OfferRow& row)
{
    const Quantities added = row.AutoSetGift ? AddRewardUnits(row) : Quantities();
    FOffer.Mg_count = Count(row.SetGift);
    Extended surplus = 0;
    for (const auto& [line, quantity] : added)
        surplus += quantity;

    if (row.SetSize() <= FOffer.Mg_count) {
        SortLines(row);
        QList<Share> shares;
        for (TDc_bill_detail* line : std::as_const(FLines))
            if (!line->FHaveGroupOffer)
                shares.append({line, Counted(*line, row.SetGift)});
        const bool fulfilled = FormSets(row, shares);
        if (fulfilled && row.SetGift)
            surplus -= GrantGifts(row, shares);
        else if (fulfilled)
            GrantDiscounts(row, shares);
    }
    TakeBack(added, surplus);
}

// Onto the lines that had the gifts before, so that they stay where they are; the rest onto the last line.
OfferCheck::Quantities OfferCheck::AddRewardUnits(const OfferRow& row)
{
    Quantities added;
    Extended owed = WholeSets(Count(true), row) * row.Reward;
    const auto raise = [&](TDc_bill_detail* line, Extended quantity) {
        if (quantity <= 0 || line->FHaveGroupOffer)
            return;
        SetPaid(*line, Paid(*line) + quantity);
        added.append({line, quantity});
        owed = FFunctions.RoundCount(owed - quantity);
    };
    for (const auto& [line, gift] : std::as_const(FFormerGifts))
        raise(line, std::min(gift, owed));
    for (qsizetype index = FLines.size() - 1; index >= 0; --index)
        raise(FLines[index], owed);
    return added;
}

// Added units that did not become free are not to be paid for.
void OfferCheck::TakeBack(const Quantities& added, Extended surplus) const
{
    for (qsizetype index = added.size() - 1; index >= 0 && FFunctions.RoundCount(surplus) > 0; --index) {
        const auto& [line, quantity] = added[index];
        const Extended taken = std::min({surplus, quantity, Paid(*line)});
        const Extended gift = line->Mat_Gift();
        SetPaid(*line, Paid(*line) - taken);
        if (line->FHaveGroupOffer)
            line->DoSetMat_Gift(gift);
        surplus -= taken;
        FOffer.Mg_count -= taken;
    }
}

void OfferCheck::SortLines(const OfferRow& row)
{
    const auto goesBehind = [&](const TDc_bill_detail& line, const TDc_bill_detail& later) {
        if (FOffer.ISGroup)
            return line.Price() < later.Price();
        return row.SetGift && line.Unit_ID() == FOffer.Mg_Id && row.GiftMaterials.contains(line.Material_ID);
    };
    // The order among equals decides which of them becomes free, so no other sort will do.
    TDc_bill_detail** lines = FLines.data();
    for (qsizetype first = 0; first < FLines.size(); ++first)
        for (qsizetype later = first + 1; later < FLines.size(); ++later)
            if (goesBehind(*lines[first], *lines[later]))
                std::swap(lines[first], lines[later]);
}

// True when some set got its whole reward.
bool OfferCheck::FormSets(const OfferRow& row, QList<Share>& shares) const
{
    Extended sets = SetsIn(FOffer.Mg_count, row.SetSize());
    if (row.MostUnits > 0)
        sets = std::min(sets, SetsIn(row.MostUnits, row.SetSize()));

    bool fulfilled = false;
    for (; sets > 0; --sets) {
        const QList<Taking> required = TakeRequired(row, shares);
        if (required.isEmpty())
            break;
        const QList<Taking> reward = TakeReward(row, shares);
        Extended given = 0;
        for (const Taking& taking : reward)
            given += taking.Quantity;
        if (given == 0) {
            for (const Taking& taking : required)
                taking.From->Required -= taking.Quantity;
            break;
        }
        fulfilled |= FFunctions.RoundValExt(given - row.Reward) >= 0;
        SpreadSetDiscount(row, required, reward);
    }
    return fulfilled;
}

// All that one set requires, or nothing.
QList<OfferCheck::Taking> OfferCheck::TakeRequired(const OfferRow& row, QList<Share>& shares) const
{
    QList<Taking> takings;
    Extended need = row.Required;
    for (Share& share : shares) {
        if (need <= 0)
            break;
        if (share.Line->FMG_IsGroupItem && share.Rest() > 0) {
            takings.append({&share, std::min(need, share.Rest())});
            need = FFunctions.RoundValExt(need - takings.last().Quantity);
        }
    }
    if (need > 0)
        return {};
    for (const Taking& taking : std::as_const(takings))
        taking.From->Required += taking.Quantity;
    return takings;
}

QList<OfferCheck::Taking> OfferCheck::TakeReward(const OfferRow& row, QList<Share>& shares) const
{
    const bool hasGiftItems =
        std::ranges::any_of(shares, [](const Share& share) { return share.Line->FMG_IsGiftItem; });
    const auto qualifies = [&](const TDc_bill_detail& line) {
        return (row.GiftMaterials.isEmpty() || row.GiftMaterials.contains(line.Material_ID)) &&
               (!row.SetGift || row.GiftUnitFactor == 0 || line.ut_equal() == row.GiftUnitFactor) &&
               (!hasGiftItems || line.FMG_IsGiftItem);
    };
    const bool cheapestFirst = FOffer.ISGroup && FBill.Options().PosDiscCheapPriority;

    QList<Taking> takings;
    Extended need = row.Reward;
    for (qsizetype step = 0; step < shares.size() && need > 0; ++step) {
        Share& share = shares[cheapestFirst ? shares.size() - 1 - step : step];
        if (share.Rest() <= 0 || !qualifies(*share.Line))
            continue;
        const Extended quantity = std::min(need, share.Rest());
        takings.append({&share, quantity});
        share.Reward += quantity;
        need = FFunctions.RoundValExt(need - quantity);
    }
    return takings;
}

// The discount on the reward units is spread evenly over the whole set; they take what rounding leaves.
void OfferCheck::SpreadSetDiscount(const OfferRow& row, const QList<Taking>& required,
                                   const QList<Taking>& reward) const
{
    Extended value = 0;
    Extended given = 0;
    for (const auto& [share, quantity] : reward) {
        value += share->Line->Price() / SafeDivisor(share->Line->ut_equal()) * row.GiftUnitFactor * quantity;
        given += quantity;
    }
    const Extended discount = FFunctions.RoundVal(value * row.Percent / 100);
    Extended rest = discount;
    for (const auto& [share, quantity] : required + reward) {
        const Extended part =
            std::min(FFunctions.RoundVal(discount / row.SetSize() * quantity), share->Line->NetPrice());
        share->Discount += part;
        rest -= part;
    }
    if (FFunctions.RoundVal(rest) != 0)
        for (const auto& [share, quantity] : reward)
            share->Discount += rest / given * quantity;
}

// Answers the units that became free.
Extended OfferCheck::GrantGifts(const OfferRow& row, const QList<Share>& shares) const
{
    using OfferGift = TDc_bill_detail::OfferGift;
    Extended granted = 0;
    for (const Share& share : shares) {
        if (share.Required == 0 && share.Reward == 0)
            continue;
        TDc_bill_detail& line = *share.Line;
        SetPaid(line, share.Quantity - share.Reward);
        FOffer.ISGroup ? line.DoSetMat_Gift(share.Reward) : line.DoSetUnitGift(share.Reward);
        line.FOfferGift = row.AutoSetGift ? OfferGift::Added : OfferGift::OutOfAmount;
        Hold(line, row);
        granted += share.Reward;
    }
    return granted;
}

void OfferCheck::GrantDiscounts(const OfferRow& row, const QList<Share>& shares)
{
    for (const Share& share : shares) {
        if (share.Required + share.Reward != 0)
            SplitOff(*share.Line, share.Rest());
        if (share.Discount != 0) {
            Hold(*share.Line, row);
            AddDiscount(*share.Line, share.Discount);
        }
    }
}

void OfferCheck::ApplyValueRow(const OfferRow& row)
{
    if (FOffer.Mg_count < row.Required)
        return;
    Extended units = SetsIn(FOffer.Mg_count, row.Required) * row.Required;
    if (row.MostUnits > 0)
        units = std::min(units, row.MostUnits);
    const Extended sets = units / row.Required;
    const Extended perSet =
        row.SetPrice > 0
            ? std::max(0.0L, FFunctions.RoundVal((ValueOfFirst(units, row.SetGift) - sets * row.SetPrice) / sets))
            : row.Reward;
    const Extended perUnit = FFunctions.RoundVal(perSet / row.Required);
    Extended discountLeft = sets * perSet;

    const QList<TDc_bill_detail*> lines = FLines;
    for (TDc_bill_detail* line : lines) {
        if (units > 0) {
            SplitOff(*line, Counted(*line, row.SetGift) - units);
            const Extended counted = Counted(*line, row.SetGift);
            units = std::max(0.0L, FFunctions.RoundCount(units - counted));
            // The last line takes the remainder, so that the discounts add up to the offer's.
            const Extended discount = units > 0 ? counted * perUnit : discountLeft;
            discountLeft -= discount;
            row.Percent != 0 ? line->DoSetbd_dicountper(row.Percent) : AddDiscount(*line, discount);
        }
        Hold(*line, row);
    }
}

Extended OfferCheck::ValueOfFirst(Extended units, bool withGift) const
{
    Extended value = 0;
    for (const TDc_bill_detail* line : FLines) {
        const Extended counted = Counted(*line, withGift);
        if (counted > units)
            return FFunctions.RoundVal(value + units * line->TotalPrice() / SafeDivisor(Paid(*line)));
        value = FFunctions.RoundVal(value + line->TotalPrice());
        units = FFunctions.RoundCount(units - counted);
    }
    return value;
}
