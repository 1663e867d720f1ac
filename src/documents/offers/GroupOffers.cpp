#include "documents/offers/GroupOffers.h"

#include "documents/lines/LineContext.h"
#include "documents/offers/OfferCheck.h"

#include <QScopedValueRollback>

namespace {

// Of the offers in force, the one that has the line as its own item; else one that has it on its gift list.
TQuery FindOffer(const TDc_bill_detail& line, bool group)
{
    const Sql isGift("find_in_set({}, pcd_gift_matlist) > 0", line.Material_ID);
    const Sql isOwn = group ? Sql("mat_ID = {}", line.Material_ID) : Sql("mg_ID = {}", line.Unit_ID());
    return line.Bill().Connection().Query(
        Sql(R"(select pos_conditiondiscount.mg_ID, {} as IsGiftItem, {} as IsGroupItem
               from pos_offers
               join pos_conditiondiscount on pcd_poffer_id = poffer_id {}
               where ({} or {}) and rec_type = {}
               {}, IsGroupItem desc, pcd_id
               limit 1)",
            isGift, isOwn, SqlIf(group, "join mat_group_det on mat_group_det.mg_ID = pos_conditiondiscount.mg_ID"),
            isOwn, isGift, int(group), line.Bill().AddPosOfferConditions(true)));
}

}  // namespace

bool TDc_bill_detail::HaveMatOffer() const
{
    return !ProcessParent && FBill.GroupOfferApplies();
}

void TDc_bill_detail::LoadMatGroupId()
{
    if (!HaveMatOffer())
        return;
    DataSet offer;
    if (Options().ThereMatPosConditionDiscount)
        offer = FindOffer(*this, false);
    FISGroup = offer.IsEmpty();
    if (FISGroup && Options().ThereGroupPosConditionDiscount)
        offer = FindOffer(*this, true);
    const bool found = !offer.IsEmpty();
    FMG_ID = found ? offer["mg_ID"].AsInteger() : 0;
    FMG_IsGiftItem = found && offer["IsGiftItem"].AsBoolean();
    FMG_IsGroupItem = found && offer["IsGroupItem"].AsBoolean();
}

bool TDc_bill_detail::CancelGroupOffer()
{
    Fbd_pofferid = 0;
    if (!std::exchange(FHaveGroupOffer, false)) {
        FOrginalDIscount = Fbd_dicountper;
        return false;
    }
    CalcBracket bracket(FBill);
    DoSetbd_dicountper(FOrginalDIscount);
    if (const OfferGift source = std::exchange(FOfferGift, OfferGift::None); source != OfferGift::None) {
        const Extended entered = source == OfferGift::OutOfAmount ? TotalAmount() : FAmount;
        DoSetMat_Gift(0);
        DoSetAmount(entered);
    }
    return true;
}

TAvilableOffersArr TDc_bill_detail::GetOfferGiftItems() const
{
    return FBill.MatGrouOfferList->GetOfferGiftItems(*this);
}

QList<TDc_bill_detail*> TMatGroupOffer::Lines() const
{
    QList<TDc_bill_detail*> lines;
    for (const auto& line : *FBill.bill_detailsList)
        if (line->FMG_ID == Mg_Id && line->FISGroup == ISGroup)
            lines << line.get();
    return lines;
}

void TMatGroupOffer::CheckGroupOffer()
{
    if (!FBill.GroupOfferApplies())
        return;
    // The totals run when the pause is over, since the discount on the bill's total waits for it too.
    CalcBracket bracket(FBill);
    const QScopedValueRollback pause(FBill.FPauseGroupOffer, true);
    OfferCheck(*this).Apply();
}

TAvilableOffersArr TMatGroupOffer::GetOfferGiftItems()
{
    return FBill.GroupOfferApplies() ? OfferCheck(*this).GiftChoices() : TAvilableOffersArr();
}

TMatGroupOffer* TMatGrouOfferList::GetMatGrouOfferByGroup(int id, bool isGroup)
{
    if (id < 1)
        return nullptr;
    for (const auto& offer : FOffers)
        if (offer->Mg_Id == id && offer->ISGroup == isGroup)
            return offer.get();
    return FOffers.emplace_back(std::make_unique<TMatGroupOffer>(FSession, FBill, *this, id, isGroup)).get();
}

TMatGroupOffer* TMatGrouOfferList::GetMatGrouOfferByBillDetail(const TDc_bill_detail& line)
{
    return GetMatGrouOfferByGroup(line.FMG_ID, line.FISGroup);
}

void TMatGrouOfferList::CheckGroupOfferForBillDetails(const TDc_bill_detail& line)
{
    CheckGroupOfferForGroup(line.FMG_ID, line.FISGroup);
}

void TMatGrouOfferList::CheckGroupOfferForGroup(int id, bool isGroup)
{
    if (TMatGroupOffer* offer = GetMatGrouOfferByGroup(id, isGroup))
        offer->CheckGroupOffer();
}

TAvilableOffersArr TMatGrouOfferList::GetOfferGiftItems(const TDc_bill_detail& line)
{
    TMatGroupOffer* offer = GetMatGrouOfferByBillDetail(line);
    return offer ? offer->GetOfferGiftItems() : TAvilableOffersArr();
}

bool TMatGrouOfferList::CheckData() const
{
    if (!FBill.GroupOfferApplies())
        return true;
    for (const auto& offer : FOffers) {
        const QList<TDc_bill_detail*> lines = offer->Lines();
        if (offer->Mg_AllowAmount != 0 && offer->Mg_AllowAmount < offer->Mg_count && !lines.isEmpty())
            FBill.ShowException(FSession.Text(3986_tag) + u'\r' + FSession.Text(3987_tag) + u':' +
                                    FloatToStr(offer->Mg_AllowAmount),
                                1368, lines.last());
    }
    return true;
}
