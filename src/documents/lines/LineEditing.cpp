// The writers of a line's quantities and descriptions, and its warnings.
#include "accounts/AccFunctions.h"
#include "documents/lines/LineContext.h"
#include "documents/offers/GroupOffers.h"

void TDc_bill_detail::SetUnitAmount(Extended value)
{
    if (value == UnitAmount())
        return;
    if (FBill.Permission_AllowChangeAmount() && FCalcUt_id == 0 &&
        (!ProcessParent || FBill.Permission_AllowChangeProDetAmount()))
        SetAmount(InBaseUnits(value));
    else
        Fire(LineEvent::Amount);
}

void TDc_bill_detail::SetUnitGift(Extended value)
{
    if (value == UnitGift())
        return;
    if (FBill.Permission_AllowChangeGifts() && !FHaveGroupOffer)
        SetMat_Gift(InBaseUnits(value));
    else
        Fire(LineEvent::Gift);
}

void TDc_bill_detail::SetAmount(Extended value)
{
    if (value == FAmount)
        return;
    CalcBracket bracket(FBill);
    // The new quantity includes whatever the offer will make free.
    if (FHaveGroupOffer && FOfferGift == OfferGift::OutOfAmount)
        SetMat_Gift_DB(0);
    DoSetAmount(value);
    CorrectBatches();
    CheckWarnings({.Amount = true});
    CheckOffers();
}

void TDc_bill_detail::SetMat_Gift(Extended value)
{
    if (value == FMat_Gift)
        return;
    SetMat_Gift_DB(value);
    CheckWarnings({.Amount = true});
    CorrectBatches();
}

void TDc_bill_detail::SetAmount_DB(Extended value)
{
    if (value == FAmount)
        return;
    CalcBracket bracket(FBill);
    Change(FAmount, value, LineEvent::Amount);
    UpdateProcessAmounts();
    CalcTotalPrice();
    CalcAutoGift();
    ApplyCalcEquation();
}

void TDc_bill_detail::DoSetAmount(Extended value)
{
    if (value == FAmount)
        return;
    CalcBracket bracket(FBill);
    SetAmount_DB(value);
    CalcAutoGift();
}

void TDc_bill_detail::SetMat_Gift_DB(Extended value)
{
    CalcBracket bracket(FBill);
    FMat_Gift = value;
    Fire(LineEvent::Gift);
    UpdateProcessAmounts();
}

void TDc_bill_detail::DoSetMat_Gift(Extended value)
{
    if (value != FMat_Gift)
        SetMat_Gift_DB(value);
}

void TDc_bill_detail::UpdateProcessAmounts()
{
    for (TDc_bill_detail* component : ProcessDetails.Items())
        component->DoSetAmount(Functions().RoundValExt(TotalAmount() * component->ProcessDetAmount));
}

void TDc_bill_detail::CalcMaterialGifts()
{
    if (!IsOutBill() || !Type().BType_Has_Bond || Material_Gift == 0)
        return;
    // The gift for one unit is rounded, so a whole number may come out a hair short.
    const Extended earned = UnitAmount() * GetMGiftPercent();
    DoSetUnitGift(std::ceil(earned) - earned < 0.001L ? std::ceil(earned) : std::floor(earned));
}

void TDc_bill_detail::CalcAutoGift()
{
    if (!FBill.ReftransFer)
        CalcMaterialGifts();
}

void TDc_bill_detail::CorrectBatches()
{
    CorrectFifo();
    CorrectExpdate();
}

void TDc_bill_detail::CheckOffers()
{
    FBill.MatGrouOfferList->CheckGroupOfferForBillDetails(*this);
}

void TDc_bill_detail::SetStatistics_Amount(Extended value)
{
    if (value == FStatistics_Amount)
        return;
    if (!Statistics_Unit.isEmpty())
        FStatistics_Amount = value;
    Fire(LineEvent::StatisticsAmount);
}

void TDc_bill_detail::SetDimension(Extended& field, Extended value, int event)
{
    if (value == field)
        return;
    if (FBill.FInternalCommand || FBill.Permission_AllowDimChange())
        field = value;
    Fire(event);
    ApplyCalcEquation();
}

void TDc_bill_detail::SetMat_col(int section, const QString& value)
{
    if (std::exchange(FMat_col.at(section - 1), value) == value)
        return;
    CheckWarnings({.Amount = true});
    Fire(LineEvent::FirstSection + section - 1);
}

void TDc_bill_detail::SetSpec(int section, int id)
{
    if (id == SpecId(section))
        return;
    const bool used = UsesSpec(section);
    SpecId(section) = used ? id : 0;
    if (used) {
        SpecName(section) = Stock().GetMatSpecificationName(id);
        RefreshPriceBySpec();
        CheckWarnings({.Amount = true});
    }
    Fire(LineEvent::Color + section);
}

void TDc_bill_detail::Setbd_ccid(int value)
{
    if (std::exchange(Fbd_ccid, value) == value)
        return;
    SetCcName();
    Fire(LineEvent::CostCentre);
}

void TDc_bill_detail::SetCcName()
{
    FCCName = Fbd_ccid != 0 ? Session().AccFunctions->Getccname(Fbd_ccid) : QString();
}

void TDc_bill_detail::SetMat_serviceId(int value)
{
    if (std::exchange(FMat_serviceId, value) == value)
        return;
    SetMatServiceName();
    Fire(LineEvent::Service);
    SetDefaultPrice();
}

void TDc_bill_detail::SetMatServiceName()
{
    FMatServiceName = FMat_serviceId != 0 ? Stock().GetMatServiceName(FMat_serviceId) : QString();
}

void TDc_bill_detail::SetRefId(const QString& value)
{
    Change(FRefId, value, LineEvent::Reference);
}

void TDc_bill_detail::SetAcc_Notes(const QString& value)
{
    Change(FAcc_Notes, value, LineEvent::Notes);
}

void TDc_bill_detail::CheckWarnings(WarningChecks checks)
{
    // A line that is still being made is checked once it is added.
    if (!FBill.EnableWarnings || FBill.ReftransFer || FBill.FLoadBillMod || !FEnabelEvent ||
        !FBill.bill_detailsList->EnabelEvent)
        return;

    TBillDetailsErrorList& errors = FBill.bill_detailsList->ErrorList;
    if (checks.Amount && FBill.CheckNegativeMatAmt({.CheckSn = false, .ASpecialItem = this}))
        errors.DeleteBillDetails(*this, LineErrorGroup::Amount);
    if (checks.Price && FBill.CheckMatPriceAmt(this))
        errors.DeleteBillDetails(*this, LineErrorGroup::Price);
    if (checks.Expiry && FHaveExpiraionError)
        errors.AddError(LineErrorGroup::Expiry, 1352, Session().Text(3195_tag), *this);
    else if (checks.Expiry)
        errors.DeleteBillDetails(*this, LineErrorGroup::Expiry);
}
