// The unit of a line, and the formula that works out its values.
#include "catalogue/Equation.h"
#include "documents/lines/LineContext.h"
#include "documents/offers/GroupOffers.h"
#include "session/records/CustomFields.h"

#include <QScopedValueRollback>

namespace {

class FormulaResults
{
public:
    explicit FormulaResults(const TQorvanEquationElements& elements) : FElements(elements) {}

    const TQorvanEquationElement* Find(const QString& name) const
    {
        const int index = IndexOfEquationElement(FElements, name);
        return index >= 0 ? &FElements[index] : nullptr;
    }
    Extended Value(const QString& name) const { return Find(name)->ElementValue; }

    // The percentage leads, unless the formula assigned only the value.
    void WriteDiscount(TDc_bill_detail& line, const QString& name, void (TDc_bill_detail::*setValue)(Extended),
                       void (TDc_bill_detail::*setPercent)(Extended)) const
    {
        const TQorvanEquationElement* value = Find(name);
        const TQorvanEquationElement* percent = Find(name + "per");
        if (value && percent && value->LeftSideCount > 0 && percent->LeftSideCount == 0)
            (line.*setValue)(value->ElementValue);
        else if (percent)
            (line.*setPercent)(percent->ElementValue);
    }

    void WriteSections(TDc_bill_detail& line) const
    {
        const TMatSecAr sections = line.Bill().MatSecArr.mid(0, qsizetype(line.Sections().size()));
        for (int index = 0; index < sections.size(); ++index)
            if (const auto* element = Find(QString::number(sections[index].Col_SecId));
                element && sections[index].Col_Type == u"N")
                line.SetMat_col(index + 1, line.Session().Functions->Format_count_thousand(element->ElementValue));
    }

    // True when a value changed.
    bool WriteCustomFields(TDc_bill_detail& line) const
    {
        const QList<CustomFielsRec>& fields = line.Bill().BillDetCustomField->FieldsArr;
        bool changed = false;
        for (int index = 0; index < std::min(fields.size(), line.BdDetailsFieldsVal.size()); ++index) {
            const CustomFieldType type = fields[index].FieldType;
            const TQorvanEquationElement* element = Find(fields[index].FieldQueryNAme);
            QString& text = line.BdDetailsFieldsVal[index];
            if ((type == CustomFieldType::Integer || type == CustomFieldType::Decimal) && element &&
                element->ElementValue != StrToFloatDef(text, 0)) {
                text = FloatToStr(element->ElementValue);
                changed = true;
            }
        }
        return changed;
    }

private:
    const TQorvanEquationElements& FElements;
};

}  // namespace

bool TDc_bill_detail::SetUnitItem(const TBillMatUnit& unit)
{
    if (unit.Ut_Id == FUnit_ID)
        return false;
    CalcBracket bracket(FBill);
    // An offer on the old unit lets go of the line, and is worked out again without it.
    CancelGroupOffer();
    const int oldOffer = std::exchange(FMG_ID, 0);
    const bool oldIsGroup = FISGroup;
    const Extended amount = UnitAmount();
    const Extended gift = UnitGift();

    if (Fbd_sellprice != 0)
        Setbd_sellprice(Functions().RoundVal(Fbd_sellprice / SafeDivisor(FUt_Equal) * unit.Ut_Equal));
    if (AssginUnit(unit))
        Fire(LineEvent::Unit);
    if (!unit.Ut_Barcode.isEmpty())
        SetMaterial_BarCode(unit.Ut_Barcode);
    DoSetUnitAmount(amount);
    DoSetUnitGift(gift);
    SetDefaultPrice();
    SetAutoSellPrice();

    LoadMatGroupId();
    CorrectBatches();
    CheckWarnings({.Amount = true});
    if (oldOffer != FMG_ID || oldIsGroup != FISGroup)
        FBill.MatGrouOfferList->CheckGroupOfferForGroup(oldOffer, oldIsGroup);
    CheckOffers();
    return true;
}

void TDc_bill_detail::SetUt_Name(const QString& value)
{
    Change(FUt_Name, value, LineEvent::Unit);
}

void TDc_bill_detail::SetMaterial_BarCode(const QString& value)
{
    Change(FMaterial_BarCode, value, LineEvent::Barcode);
}

void TDc_bill_detail::SetCalcUt_id(int value)
{
    if (value == FCalcUt_id)
        return;
    if (!FBill.Permission_AllowChangeUnit())
        return Fire(LineEvent::Unit);
    FCalcUt_id = value;
    value != 0 ? SetDefaultForCalcUt() : SetUt_Name(Stock().GetUtName(FUnit_ID));
}

void TDc_bill_detail::SetCalcUtName()
{
    if (FCalcUt_id != 0)
        SetUt_Name(Stock().GetCalcUtName(FCalcUt_id));
}

void TDc_bill_detail::SetDefaultForCalcUt()
{
    if (FCalcUt_id == 0)
        return;
    SetCalcUtName();
    ApplyCalcEquation();
}

void TDc_bill_detail::SetBdDetailsFieldsVal(const QString& value, int index)
{
    if (index < 0 || index >= BdDetailsFieldsVal.size() || BdDetailsFieldsVal[index] == value)
        return;
    BdDetailsFieldsVal[index] = value;
    ApplyCalcEquation();
}

void TDc_bill_detail::ApplyCalcEquation()
{
    const int formula = FCalcUt_id != 0 ? FCalcUt_id : Type().BType_DefCalcUt;
    if (FBill.FInternalCommand || formula == 0)
        return;
    CalcBracket bracket(FBill);
    const QScopedValueRollback writingBack(FBill.FInternalCommand, true);

    TQorvanEquationElements elements = Stock().GetCalcEquationElements(
        {UnitAmount(), Fm_length, Fm_width, Fm_height, Fm_count, UnitGift(), FPrice, FUt_Equal, FMatDiscount,
         FMatDiscount2, Fbd_dicountper, Fbd_dicountper2, FBill.MatCustomField.get(), MatCustomFieldsVal,
         FBill.BillDetCustomField.get(), BdDetailsFieldsVal, FBill.MatSecArr});
    TQorvanEquation::CalcEquation(Session(), FBill.Connection(), formula, elements);

    // A quantity that is a fraction of the unit would not survive the way there and back.
    const FormulaResults results(elements);
    if (results.Value("Amount") != UnitAmount())
        DoSetUnitAmount(results.Value("Amount"));
    Setm_length(results.Value("m_length"));
    Setm_width(results.Value("m_width"));
    Setm_height(results.Value("m_height"));
    Setm_count(results.Value("m_count"));
    if (results.Value("mat_gift") != UnitGift())
        DoSetUnitGift(results.Value("mat_gift"));
    DoSetPrice(results.Value("price"));
    results.WriteDiscount(*this, "discount", &TDc_bill_detail::SetMatDiscount, &TDc_bill_detail::Setbd_dicountper);
    // Without the second discount in the company, a formula has none to give.
    if (Options().EnableBillDbDiscount)
        results.WriteDiscount(*this, "discount2", &TDc_bill_detail::SetMatDiscount2,
                              &TDc_bill_detail::Setbd_dicountper2);
    results.WriteSections(*this);
    if (results.WriteCustomFields(*this))
        Fire(LineEvent::CustomFields);
}
