#include "documents/lines/CustomBillDetails.h"

#include "documents/lines/LineContext.h"
#include "session/records/CustomFields.h"

TDC_CustomBillDetails::TDC_CustomBillDetails(Tu_session& session, const TCustomField* matCustomField)
    : FSession(&session)
{
    if (matCustomField)
        MatCustomFieldsVal.resize(matCustomField->Count);
}

void TDC_CustomBillDetails::Clear()
{
    TDC_CustomBillDetails blank(*FSession);
    blank.FAcc_Notes = FAcc_Notes;
    blank.MatCustomFieldsVal = MatCustomFieldsVal;
    blank.BdDetailsFieldsVal = BdDetailsFieldsVal;
    *this = blank;
}

void TDC_CustomBillDetails::Assgin(const TDC_CustomBillDetails& from)
{
    TDC_CustomBillDetails copy = from;
    copy.FSession = FSession;
    copy.Fbd_sellprice = Fbd_sellprice;
    if (from.BdDetailsFieldsVal.isEmpty())
        copy.BdDetailsFieldsVal = BdDetailsFieldsVal;
    *this = copy;
}

bool TDC_CustomBillDetails::AssginUnit(const TBillMatUnit& unit)
{
    FUnit_ID = unit.Ut_Id;
    FUt_Equal = unit.Ut_Equal;
    FUt_Count = unit.Ut_Count;
    Ut_Sell_Price = unit.Ut_Sell_Price;
    Ut_BuyPrice = unit.Ut_BuyPrice;
    Ut_HG_Price = unit.Ut_HG_Price;
    Ut_G_Price = unit.Ut_G_Price;
    Ut_Dis_Price = unit.Ut_Dis_Price;
    Ut_Exp_Price = unit.Ut_Exp_Price;
    return std::exchange(FUt_Name, unit.Ut_Name) != unit.Ut_Name;
}

int& TDC_CustomBillDetails::SpecId(int section)
{
    return *std::array{&FColorid, &FSizeid, &FSourceid, &FPercentid}.at(section);
}

QString& TDC_CustomBillDetails::SpecName(int section)
{
    return *std::array{&Fcolor, &Fsize, &Fsource, &Fpercent}.at(section);
}

bool TDC_CustomBillDetails::UsesSpec(int section) const
{
    return FSession->StorFunctions->HasSpecValues(section) &&
           std::array{material_forcecolor, material_forcesize, material_forcesource, material_forcepercent}.at(section);
}

void TDC_CustomBillDetails::LoadMatSpecsName()
{
    for (int section = 0; section < SpecSection::Specifications; ++section)
        if (UsesSpec(section))
            SpecName(section) = FSession->StorFunctions->GetMatSpecificationName(SpecId(section));
}

Extended TDC_CustomBillDetails::GetMGiftPercent() const
{
    return FSession->Functions->RoundValExt(Material_Gift / SafeDivisor(Material_Gift_Num));
}
