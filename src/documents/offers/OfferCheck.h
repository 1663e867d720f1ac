// One evaluation of an offer over its lines. A group offer counts base units; a material's own offer counts the units
// of the line.
#pragma once

#include "documents/lines/LineTypes.h"

class TBC_bill;
class TBc_Functions;
class TDc_bill_detail;
class TMatGroupOffer;

// A condition of the offer, with its reward.
struct OfferRow
{
    Extended SetSize() const { return Required + Reward; }

    int OfferId = 0;
    bool ByQuantity = false;
    Extended Required = 0;  // units for one set
    Extended Reward = 0;    // of one set: units by quantity, else money in the bill's currency
    Extended Percent = 0;
    Extended SetPrice = 0;     // when above 0, what one set costs
    Extended MostUnits = 0;    // that the offer is applied to; 0 is no limit
    Extended AllowAmount = 0;  // that one bill may hold
    Extended GiftUnitFactor = 1;
    IntArray GiftMaterials;
    bool SetGift = false;      // the reward units are free; else they are discounted
    bool AutoSetGift = false;  // they are added to what was entered, not taken out of it
    int NoRepeatDays = 0;
};

class OfferCheck
{
public:
    explicit OfferCheck(TMatGroupOffer& offer);

    void Apply();
    TAvilableOffersArr GiftChoices();

private:
    // What a line holds, and how much of that the sets use.
    struct Share
    {
        Extended Rest() const { return Quantity - Required - Reward; }

        TDc_bill_detail* Line;
        Extended Quantity;
        Extended Required = 0;
        Extended Reward = 0;
        Extended Discount = 0;
    };
    struct Taking
    {
        Share* From;
        Extended Quantity;
    };
    using Quantities = QList<std::pair<TDc_bill_detail*, Extended>>;

    QList<OfferRow> Rows(Extended count, bool onlyByQuantity) const;
    bool WasGrantedLately(const OfferRow& row) const;
    bool StopsAt(const OfferRow& row) const;

    Extended Paid(const TDc_bill_detail& line) const;
    Extended Free(const TDc_bill_detail& line) const;
    Extended Counted(const TDc_bill_detail& line, bool withGift) const;
    Extended Count(bool withGift) const;
    void SetPaid(TDc_bill_detail& line, Extended quantity) const;
    void SplitOff(TDc_bill_detail& line, Extended surplus);
    static void Hold(TDc_bill_detail& line, const OfferRow& row);
    static void AddDiscount(TDc_bill_detail& line, Extended value);

    void ApplyQuantityRow(const OfferRow& row);
    Quantities AddRewardUnits(const OfferRow& row);
    void TakeBack(const Quantities& added, Extended surplus) const;
    void SortLines(const OfferRow& row);
    bool FormSets(const OfferRow& row, QList<Share>& shares) const;
    QList<Taking> TakeRequired(const OfferRow& row, QList<Share>& shares) const;
    QList<Taking> TakeReward(const OfferRow& row, QList<Share>& shares) const;
    void SpreadSetDiscount(const OfferRow& row, const QList<Taking>& required, const QList<Taking>& reward) const;
    Extended GrantGifts(const OfferRow& row, const QList<Share>& shares) const;
    void GrantDiscounts(const OfferRow& row, const QList<Share>& shares);

    void ApplyValueRow(const OfferRow& row);
    Extended ValueOfFirst(Extended units, bool withGift) const;

    TMatGroupOffer& FOffer;
    TBC_bill& FBill;
    const TBc_Functions& FFunctions;
    QList<TDc_bill_detail*> FLines;
    Quantities FFormerGifts;  // the lines that had a gift before they were released
};
