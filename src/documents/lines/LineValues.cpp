// From the price to the net value of a line: discounts, the addition, VAT and insurance.
#include "documents/header/BillClient.h"
#include "documents/lines/LineContext.h"

// A discount or the addition: a value and its percentage, which follow each other.
struct TDc_bill_detail::Adjustment
{
    static const Adjustment Discount, Discount2, Addition;

    Extended Base(const TDc_bill_detail& line) const
    {
        return line.FTotalPrice - (this == &Discount2 ? line.FMatDiscount : 0);
    }
    // Up to the digits that the database keeps: a stored value is not disturbed by its own percentage.
    bool InStep(const TDc_bill_detail& line) const
    {
        const Extended base = Base(line);
        return std::abs(base * (line.*Percent) / 100 - line.*Value) <= 1e-9L + std::abs(base) * 1e-12L;
    }
    bool MayEdit(const TDc_bill_detail& line) const { return !line.FHaveGroupOffer && (line.FBill.*Permission)(); }
    // The addition follows only for someone who may change it.
    bool MayFollow(const TDc_bill_detail& line) const { return this != &Addition || MayEdit(line); }

    Extended TDC_CustomBillDetails::*Value;
    Extended TDC_CustomBillDetails::*Percent;
    int ValueEvent;
    int PercentEvent;
    bool (TBC_bill::*Permission)() const;
};

const TDc_bill_detail::Adjustment TDc_bill_detail::Adjustment::Discount{
    &TDC_CustomBillDetails::FMatDiscount, &TDC_CustomBillDetails::Fbd_dicountper, LineEvent::Discount,
    LineEvent::DiscountPercent, &TBC_bill::Permission_AllowChangeDiscount};
const TDc_bill_detail::Adjustment TDc_bill_detail::Adjustment::Discount2{
    &TDC_CustomBillDetails::FMatDiscount2, &TDC_CustomBillDetails::Fbd_dicountper2, LineEvent::Discount2,
    LineEvent::Discount2Percent, &TBC_bill::Permission_AllowChangeDiscount2};
const TDc_bill_detail::Adjustment TDc_bill_detail::Adjustment::Addition{
    &TDC_CustomBillDetails::FMatAdd, &TDC_CustomBillDetails::FMatAddPer, LineEvent::Addition,
    LineEvent::AdditionPercent, &TBC_bill::Permission_AllowChangeAdd};

void TDc_bill_detail::EditAdjustment(const Adjustment& which, Extended value)
{
    if (value == this->*which.Value)
        return;
    if (!which.MayEdit(*this))
        return Fire(which.ValueEvent);
    StoreAdjustment(which, value);
    CheckWarnings({.Price = true});
}

void TDc_bill_detail::EditAdjustmentPercent(const Adjustment& which, Extended percent)
{
    if (percent == this->*which.Percent)
        return;
    if (!which.MayEdit(*this))
        return Fire(which.PercentEvent);
    StoreAdjustmentPercent(which, percent);
    CheckWarnings({.Price = true});
}

void TDc_bill_detail::StoreAdjustment(const Adjustment& which, Extended value)
{
    if (value == this->*which.Value)
        return;
    CalcBracket bracket(FBill);
    Change(this->*which.Value, value, which.ValueEvent);
    // A line without a quantity keeps its percentages for the next one; on any other base of 0 there is none.
    const Extended base = which.Base(*this);
    if (base == 0 ? FAmount != 0 : !which.InStep(*this)) {
        if (which.MayFollow(*this))
            Change(this->*which.Percent, base == 0 ? 0 : PercentOf(base, value), which.PercentEvent);
        else
            Fire(which.PercentEvent);
    }
    if (base == 0)
        Change(this->*which.Value, 0.0L, which.ValueEvent);
    if (&which == &Adjustment::Discount)
        DeriveAdjustment(Adjustment::Discount2);
    CalcNetPrice();
}

void TDc_bill_detail::StoreAdjustmentPercent(const Adjustment& which, Extended percent)
{
    if (percent == this->*which.Percent)
        return;
    CalcBracket bracket(FBill);
    Change(this->*which.Percent, percent, which.PercentEvent);
    DeriveAdjustment(which);
}

void TDc_bill_detail::DeriveAdjustment(const Adjustment& which)
{
    if (which.InStep(*this))
        return;
    if (which.MayFollow(*this))
        StoreAdjustment(which, which.Base(*this) * (this->*which.Percent) / 100);
    else
        Fire(which.ValueEvent);
}

void TDc_bill_detail::SetMatDiscount(Extended value)
{
    EditAdjustment(Adjustment::Discount, value);
}

void TDc_bill_detail::Setbd_dicountper(Extended value)
{
    EditAdjustmentPercent(Adjustment::Discount, value);
}

void TDc_bill_detail::SetMatDiscount2(Extended value)
{
    EditAdjustment(Adjustment::Discount2, value);
}

void TDc_bill_detail::Setbd_dicountper2(Extended value)
{
    EditAdjustmentPercent(Adjustment::Discount2, value);
}

void TDc_bill_detail::SetMatAdd(Extended value)
{
    EditAdjustment(Adjustment::Addition, value);
}

void TDc_bill_detail::SetMatAddPer(Extended value)
{
    EditAdjustmentPercent(Adjustment::Addition, value);
}

void TDc_bill_detail::DoSetMatDiscount(Extended value)
{
    StoreAdjustment(Adjustment::Discount, value);
}

void TDc_bill_detail::DoSetbd_dicountper(Extended value)
{
    StoreAdjustmentPercent(Adjustment::Discount, value);
}

void TDc_bill_detail::DoSetMatDiscount2(Extended value)
{
    StoreAdjustment(Adjustment::Discount2, value);
}

void TDc_bill_detail::DoSetbd_dicountper2(Extended value)
{
    StoreAdjustmentPercent(Adjustment::Discount2, value);
}

void TDc_bill_detail::DoSetMatAdd(Extended value)
{
    StoreAdjustment(Adjustment::Addition, value);
}

void TDc_bill_detail::DoSetMatAddPer(Extended value)
{
    StoreAdjustmentPercent(Adjustment::Addition, value);
}

void TDc_bill_detail::CalcTotalPrice()
{
    CalcBracket bracket(FBill);
    Change(FTotalPrice, UnitAmount() * FPrice, LineEvent::TotalPrice);
    DeriveAdjustment(Adjustment::Discount);
    DeriveAdjustment(Adjustment::Discount2);
    DeriveAdjustment(Adjustment::Addition);
    CalcNetPrice();
}

void TDc_bill_detail::CalcNetPrice()
{
    SetNetPrice(FTotalPrice - FMatDiscount + FMatAdd - (Options().EnableBillDbDiscount ? FMatDiscount2 : 0));
}

void TDc_bill_detail::SetNetPrice(Extended value)
{
    Change(FNetPrice, value, LineEvent::NetPrice);
}

DefaultDiscount TDc_bill_detail::GetDefaultDiscount(Extended initial, int clientId, Extended clientDiscount) const
{
    const DiscountRequest campaign{FBill.Pos_id, FBill.bill_brid(), FBill.GetPrType(), FBill.Cur_Equal(), FUt_Equal};
    const MaterialDiscount discount = TBC_bill::GetMatDiscountforbill(
        Session(), {Material_ID, Material_Class_ID, clientId, clientDiscount, campaign, initial});
    return {discount.Value, discount.IsFixedDiscount};
}

void TDc_bill_detail::SetDefaultDiscount(Extended initial)
{
    const DefaultDiscount discount = GetDefaultDiscount(initial, FBill.Client_ID(), FBill.FClient->ClientDisAcc_Acc);
    if (discount.Value == 0)
        return;
    const Adjustment& which = discount.Value > 0 ? Adjustment::Discount : Adjustment::Addition;
    if (discount.IsFixedDiscount)
        StoreAdjustment(which, UnitAmount() * std::abs(discount.Value));
    else
        StoreAdjustmentPercent(which, std::abs(discount.Value));
}

Extended TDc_bill_detail::VatFixedVal() const
{
    return Functions().RoundVal(FVatFixedVal);
}

void TDc_bill_detail::Setbd_vatper(Extended value)
{
    if (value == Fbd_vatper)
        return;
    if (!Type().BType_changevatper || FBill.bill_vatstat() != 0)
        return Fire(LineEvent::VatPercent);
    CalcBracket bracket(FBill);
    Mat_VatUsePercent ? DoSetbd_vatper(value) : Setbd_vatval(value);
}

void TDc_bill_detail::DoSetbd_vatper(Extended value)
{
    Change(Fbd_vatper, value, LineEvent::VatPercent);
}

void TDc_bill_detail::Setbd_vatval(Extended value)
{
    Fbd_vatval = value;
    FVatFixedVal = value / SafeDivisor(FAmount);
}

void TDc_bill_detail::ClearVat()
{
    if (ProcessParent)
        return;
    CalcBracket bracket(FBill);
    RemoveIncludedVat();
    DoSetbd_vatper(0);
    Setbd_vatval(0);
}

void TDc_bill_detail::RemoveIncludedVat()
{
    if (!Type().btype_usettc || Fbd_vatval == 0)
        return;
    const Extended price = Mat_VatUsePercent && Fbd_vatper > 0
                               ? Functions().RoundVal(FPrice / ((Fbd_vatper + 100) / 100))
                               : FPrice - FVatFixedVal * SafeDivisor(FUt_Equal);
    if (price > 0)
        DoSetPrice(price);
}

void TDc_bill_detail::TakeOutIncludedVat()
{
    StatePriceOfOtherVatKind(false);
}

void TDc_bill_detail::PutInVatOnTop()
{
    StatePriceOfOtherVatKind(true);
}

Extended TDc_bill_detail::PriceWithVatOnTop(Extended price) const
{
    return Functions().RoundVal(Mat_VatUsePercent && Fbd_vatper > 0 ? price * (Fbd_vatper + 100) / 100
                                                                    : price + FVatFixedVal * SafeDivisor(FUt_Equal));
}

Extended TDc_bill_detail::PriceWithoutVat(Extended price) const
{
    return Functions().RoundVal(Mat_VatUsePercent && Fbd_vatper > 0 ? price / ((Fbd_vatper + 100) / 100)
                                                                    : price - FVatFixedVal * SafeDivisor(FUt_Equal));
}

void TDc_bill_detail::StatePriceOfOtherVatKind(bool withVat)
{
    const bool atRate = Mat_VatUsePercent && Fbd_vatper > 0;
    if (ProcessParent || FPrice == 0 || (!atRate && FVatFixedVal == 0))
        return;
    // A VAT of a fixed amount a unit is none of the line's own discounts and addition.
    const Extended factor = (Fbd_vatper + 100) / 100;
    const auto restated = [&](Extended value) {
        return atRate ? Functions().RoundVal(withVat ? value * factor : value / factor) : value;
    };
    CalcBracket bracket(FBill);
    const Extended discount = FMatDiscount, discount2 = FMatDiscount2, addition = FMatAdd;
    const Extended unitVat = FVatFixedVal * SafeDivisor(FUt_Equal);
    const Extended price = withVat  ? PriceWithVatOnTop(FPrice)
                           : atRate ? restated(FPrice)
                                    : Functions().RoundVal(FPrice - unitVat);
    // At a rate, a price below nothing is restated as one above it is: its VAT is below nothing too.
    if (atRate ? price != 0 : price > 0)
        DoSetPrice(price);
    // A percent gives them of the new price; a typed amount takes or loses its VAT as the price does.
    if (discount != 0 && FMatDiscount == discount)
        DoSetMatDiscount(restated(discount));
    if (discount2 != 0 && FMatDiscount2 == discount2)
        DoSetMatDiscount2(restated(discount2));
    if (addition != 0 && FMatAdd == addition)
        DoSetMatAdd(restated(addition));
}

void TDc_bill_detail::CalcVat(Extended deduction)
{
    if (!Type().btype_usevat && !Type().btype_usettc) {
        Setbd_vatval(0);
        return DoSetbd_vatper(0);
    }

    const bool applies = Options().EnableVat && FBill.bill_vatstat() == 0;
    // Where the prices include the VAT it is of the price, also on a type that shows it apart: the client pays the
    // prices, and the VAT is the rate's share of them.
    const bool onTop = FBill.VatOnTopOfPrices();
    const auto vatOf = [&](Extended base) {
        return onTop ? (Mat_VatUsePercent ? base * Fbd_vatper / 100 : FAmount * FVatFixedVal)
                     : TBC_bill::GetVatValForTTCMat(Session(),
                                                    {Mat_VatUsePercent, base, Fbd_vatper, FVatFixedVal, FAmount});
    };
    const Extended deducted = applies && Options().UseMatCosePrForVal ? deduction : 0;
    Extended vat = vatOf(applies ? FNetPrice - deducted : 0);
    // Where the prices include the VAT, the line's net is its price less its VAT at the cent, as it is booked.
    if (Type().btype_usettc)
        vat = Functions().RoundVal(vat);
    if (Mat_VatUsePercent)
        return Setbd_vatval(FBill.VatOfLoadedLine(*this, FBill.VatOfReturnedLine(*this, vat)));

    // The amount for one unit stays, also while the quantity is 0. A line taken back carries its part of what its
    // sale's line was charged.
    // Where the prices include it, the line shows the rate that its VAT comes to of its price; a line taken back, the
    // rate that its sale's line was sold at, so that it takes back its sale's discount and addition at that rate.
    Extended saleRate = -1;
    vat = Fbd_vatval = FBill.VatOfLoadedLine(*this, FBill.VatOfReturnedLine(*this, vat, &saleRate));
    if (!onTop)
        DoSetbd_vatper(saleRate >= 0      ? saleRate
                       : FTotalPrice != 0 ? RoundToDigits(PercentOf(FTotalPrice, RoundToDigits(vat, -2)), -2)
                                          : vat);
}

void TDc_bill_detail::SetDefaultInsurance()
{
    const TInsurance& insurance = *FBill.InsuranceInfo;
    if (!Type().BType_ThereIsINsurance || insurance.ic_ID == 0 || Material_ID == 0 || ProcessParent)
        return DoSetbd_insurper(0);
    DoSetbd_insurper(Options().SelectInsurancePerFromBill
                         ? insurance.Ins_Percent
                         : Stock().GetMatInsurance(Material_ID, insurance.ic_ID, Material_Class_ID));
}

Extended TDc_bill_detail::InsuranceBase() const
{
    return FNetPrice + (FBill.InsuranceTakesVat() ? Fbd_vatval : 0);
}

void TDc_bill_detail::CalcInsuranceVal()
{
    // A line taken back gives back the insurer's part that its sale's line booked for it.
    const Extended value = FBill.InsuranceOfReturnedLine(*this).value_or(Fbd_insurper * InsuranceBase() / 100);
    if (Type().BType_ThereIsINsurance && std::abs(value - Fbd_insurval) > 1e-10L)
        Change(Fbd_insurval, value, LineEvent::InsuranceValue);
}

void TDc_bill_detail::DoSetbd_insurper(Extended value)
{
    if (Change(Fbd_insurper, value, LineEvent::InsurancePercent))
        CalcInsuranceVal();
}

void TDc_bill_detail::DoSetbd_insurval(Extended value)
{
    if (Change(Fbd_insurval, value, LineEvent::InsuranceValue))
        DoSetbd_insurper(PercentOf(InsuranceBase(), value));
}
