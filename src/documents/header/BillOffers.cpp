// When offers apply to a bill, and the offer of a discount on its total.
#include "documents/header/BillParts.h"

#include <QScopedValueRollback>

bool TBC_bill::OffersActive() const
{
    return !ReftransFer && !FPauseGroupOffer && !FDisableGroupOffer && bill_type->BType_AppliePOsDiscount;
}

bool TBC_bill::GroupOfferApplies() const
{
    return (Options().ThereGroupPosConditionDiscount || Options().ThereMatPosConditionDiscount) && OffersActive();
}

Sql TBC_bill::AddPosOfferConditions(bool orderByCount) const
{
    IdList groups = FClient->ClientGroupList;
    groups.Add(0);
    return Sql(R"(and (poffer_sdate <= curdate() or poffer_sdate is null)
                  and (poffer_edate >= curdate() or poffer_edate is null)
                  and (poffer_stime <= curtime() or poffer_stime is null)
                  and (poffer_etime >= curtime() or poffer_etime is null)
                  and (poffer_bills is null or locate({}, poffer_bills) > 0)
                  and poffer_clientgroupid in {} {}
                  order by poffer_clientgroupid = {} desc, poffer_clientgroupid desc {})",
               IdList{Bill_Type_ID()}.ToQuotedText(), groups,
               FSession.Branch->adbranshConditionForCardToSql(Fbill_brid, "poffer_brid"), FClient->ID_GROUP,
               SqlIf(orderByCount, ", mat_count desc"));
}

bool TBC_bill::CheckPosDiscounttotal()
{
    if (!Options().TherePosTotalDiscount || !OffersActive())
        return false;
    const QScopedValueRollback pause(FPauseGroupOffer, true);

    const std::optional<Extended> discount =
        OfferOnTheTotalOf((bill_type->btype_usevat ? FBillTotalB4Vat : FBillTotal) + FGroupOfferTotalDisacount);
    if (discount.value_or(0) != FGroupOfferTotalDisacount)
        TakeOfferOnTheTotal(discount.value_or(0));
    return discount.has_value();
}

Extended TBC_bill::OwnDiscount() const
{
    return RoundExt(FBillDiscount - FGroupOfferTotalDisacount);
}

// The offer then goes by the total after the new amount, beside it. One below nothing, or below what the other postings
// of the discount's side carry, is refused as it stands.
void TBC_bill::SetOwnDiscount(Extended value)
{
    const bool refused = value < 0 || Round(value) < LeastDiscount();
    SetBillDiscount(refused ? value : RoundExt(Round(value) + FGroupOfferTotalDisacount));
}

// What the band of the offers on the total that this total falls in gives off it; nothing where it falls in none.
std::optional<Extended> TBC_bill::OfferOnTheTotalOf(Extended base) const
{
    const TQuery band = Connection().Query(Sql(R"(select pdis_per,
                      round(pdis_val * currency.Cur_Equal / if(currency.Cur_id = {}, currency.Cur_Equal, {}), 4) as pdis_val
               from pos_offers join posdiscount on poffer_id = pdis_poffer_id
                               join currency on currency.Cur_id = pdis_curid
               where {} between pdis_FromVal * currency.Cur_Equal and pdis_ToVal * currency.Cur_Equal {})",
                                               FCur_Id, FCur_Equal, base * FCur_Equal, AddPosOfferConditions(false)));

    if (band.IsEmpty())
        return std::nullopt;
    const Extended percent = band["pdis_per"].AsFloat();
    return std::max(0.0L, Round(percent != 0 ? percent * base / 100 : std::min(band["pdis_val"].AsFloat(), base)));
}

void TBC_bill::ReLoadOffers()
{
    if (!OffersActive())
        return;
    // The totals run at the end also looks at the offer on the total.
    const CalcBracket bracket(*this);
    QList<std::pair<int, bool>> keys;
    for (const auto& line : *bill_detailsList) {
        line->LoadMatGroupId();
        if (const std::pair key(line->FMG_ID, line->FISGroup); key.first > 0 && !keys.contains(key))
            keys << key;
    }
    for (const auto& [id, isGroup] : keys)
        MatGrouOfferList->CheckGroupOfferForGroup(id, isGroup);
}

void TBC_bill::SetDisableGroupOffer(bool disable)
{
    if (std::exchange(FDisableGroupOffer, disable) == disable)
        return;
    const CalcBracket bracket(*this);
    // A stored bill no longer knows which share of its discount the offer gave.
    const Extended offered = std::exchange(FGroupOfferTotalDisacount, 0);
    SetBillDiscount(bill_id != 0 ? LeastDiscount() : std::max(LeastDiscount(), FBillDiscount - offered));
    if (disable)
        for (TDc_bill_detail* line : bill_detailsList->Items())
            line->CancelGroupOffer();
    ReLoadOffers();
}
