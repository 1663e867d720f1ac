// What a bill line shares with a row of the material finder: the material's data and the values of the line.
#pragma once

#include "documents/lines/LineTypes.h"

#include <QJsonObject>

class TCustomField;
class Tu_session;

// A finder row writes the F members directly. On a line that is in a bill, only the line's own writers may.
class TDC_CustomBillDetails
{
public:
    explicit TDC_CustomBillDetails(Tu_session& session, const TCustomField* matCustomField = nullptr);

    // Keeps the note and the values of the custom fields.
    void Clear();
    // All but the recorded sell price; the line's custom values only when the source has some. No event fires.
    void Assgin(const TDC_CustomBillDetails& from);
    // True when the unit's name changed.
    bool AssginUnit(const TBillMatUnit& unit);
    void LoadMatSpecsName();
    // The gift that one unit sold earns.
    Extended GetMGiftPercent() const;
    SpecIds Spec() const { return {FColorid, FSizeid, FSourceid, FPercentid}; }
    // Whether the company and the material both use that SpecSection.
    bool UsesSpec(int section) const;
    QJsonObject ToJson() const;
    Tu_session& Session() const { return *FSession; }

    int Material_Class_ID = 0;
    int Material_ID = 0;  // 0: an empty line
    QString Material_Code;
    QString Material_AName;
    QString Material_EName;
    QString Statistics_Unit;
    bool Material_HasExpiredDate = false;
    Extended Material_Min = 0;
    Extended Material_Max = 0;
    bool material_hassn = false;
    bool material_sn_forceonin = false;
    bool material_sn_forceonout = false;
    bool material_forcecolor = false;
    bool material_forcesize = false;
    bool material_forcesource = false;
    bool material_forcepercent = false;
    bool Mat_VatUsePercent = false;  // else a fixed amount for each base unit
    int bd_delvstor = 0;
    int bd_delvtostor = 0;
    Extended Material_Gift = 0;  // for every Material_Gift_Num units sold
    Extended Material_Gift_Num = 0;
    Extended Material_pointG = 0;
    Extended Material_Point = 0;
    int Mat_MesureType = 0;
    int mat_index = -1;
    QString bd_Notes;
    Extended Ut_Sell_Price = 0;
    Extended Ut_BuyPrice = 0;
    Extended Ut_HG_Price = 0;
    Extended Ut_G_Price = 0;
    Extended Ut_Dis_Price = 0;
    Extended Ut_Exp_Price = 0;
    int cur_id = 0;  // the material's; 0 while the six prices are not known
    Extended Cur_Equal = 0;
    StrArray MatCustomFieldsVal;
    Extended Stor_Balance = 0;
    StrArray BdDetailsFieldsVal;

    Extended Fbd_dicountper = 0;
    Extended FMatDiscount = 0;  // the values are those of the whole line
    Extended FMatDiscount2 = 0;
    Extended Fbd_dicountper2 = 0;
    Extended FMatAdd = 0;
    Extended FMatAddPer = 0;
    Extended Fbd_insurper = 0;
    Extended Fbd_insurval = 0;
    int FStor_Id = 0;  // 0: the bill's
    QString FStor_Name;
    int FToStor_Id = 0;
    QString FToStor_Name;
    Extended FPrice = 0;  // of one unit of the line, in the bill's currency
    int FCalcUt_id = 0;
    QString FUt_Name;
    int FUt_Count = 0;
    Extended Fm_length = 0;
    Extended Fm_width = 0;
    Extended Fm_height = 0;
    Extended Fm_count = 0;
    SectionValues FMat_col;
    int FColorid = 0;
    int FSizeid = 0;
    int FSourceid = 0;
    int FPercentid = 0;
    QString Fcolor;
    QString Fsize;
    QString Fsource;
    QString Fpercent;
    int Fbd_ccid = 0;  // 0: the bill's
    int FMat_serviceId = 0;
    QString FRefId;
    QString FAcc_Notes;
    DateTime FExpire_Date;
    QString Fm_sn;
    int FUnit_ID = 0;
    Extended FUt_Equal = 0;  // base units in one unit of the line
    QString FMaterial_BarCode;
    Extended FStatistics_Amount = 0;
    Extended Fbd_sellprice = 0;
    int Fbd_pofferid = 0;

protected:
    int& SpecId(int section);
    QString& SpecName(int section);

private:
    Tu_session* FSession;
};
