// Lines as JSON: the exchange form, and the plain list of members.
#include "documents/lines/BillDetail.h"
#include "find/Find.h"
#include "session/MereonRtti.h"

namespace {

using Line = TDC_CustomBillDetails;

constexpr auto MemberFields = std::tuple{
    Field{"Material_Class_ID", &Line::Material_Class_ID},
    Field{"Material_ID", &Line::Material_ID},
    Field{"Material_Code", &Line::Material_Code},
    Field{"Material_AName", &Line::Material_AName},
    Field{"Material_EName", &Line::Material_EName},
    Field{"Statistics_Unit", &Line::Statistics_Unit},
    Field{"Material_HasExpiredDate", &Line::Material_HasExpiredDate},
    Field{"Material_Min", &Line::Material_Min},
    Field{"Material_Max", &Line::Material_Max},
    Field{"material_hassn", &Line::material_hassn},
    Field{"material_sn_forceonin", &Line::material_sn_forceonin},
    Field{"material_sn_forceonout", &Line::material_sn_forceonout},
    Field{"material_forcecolor", &Line::material_forcecolor},
    Field{"material_forcesize", &Line::material_forcesize},
    Field{"material_forcesource", &Line::material_forcesource},
    Field{"material_forcepercent", &Line::material_forcepercent},
    Field{"Mat_VatUsePercent", &Line::Mat_VatUsePercent},
    Field{"bd_delvstor", &Line::bd_delvstor},
    Field{"bd_delvtostor", &Line::bd_delvtostor},
    Field{"Material_Gift", &Line::Material_Gift},
    Field{"Material_Gift_Num", &Line::Material_Gift_Num},
    Field{"Material_pointG", &Line::Material_pointG},
    Field{"Material_Point", &Line::Material_Point},
    Field{"Mat_MesureType", &Line::Mat_MesureType},
    Field{"mat_index", &Line::mat_index},
    Field{"bd_Notes", &Line::bd_Notes},
    Field{"Ut_Sell_Price", &Line::Ut_Sell_Price},
    Field{"Ut_BuyPrice", &Line::Ut_BuyPrice},
    Field{"Ut_HG_Price", &Line::Ut_HG_Price},
    Field{"Ut_G_Price", &Line::Ut_G_Price},
    Field{"Ut_Dis_Price", &Line::Ut_Dis_Price},
    Field{"Ut_Exp_Price", &Line::Ut_Exp_Price},
    Field{"cur_id", &Line::cur_id},
    Field{"Cur_Equal", &Line::Cur_Equal},
    Field{"MatCustomFieldsVal", &Line::MatCustomFieldsVal},
    Field{"Stor_Balance", &Line::Stor_Balance},
    Field{"BdDetailsFieldsVal", &Line::BdDetailsFieldsVal},
};

QJsonValue UnitsOf(Tu_session& session, int materialId)
{
    TBC_Find finder(session, SearchTag::MaterialUnits);
    finder.Set_Stag_MatUnits_Params(materialId);
    finder.AddLimit = false;
    finder.find({});
    return finder.getjson("id", "name");
}

}  // namespace

QJsonObject TDc_bill_detail::AsMereonJson() const
{
    QJsonArray questions;
    for (int id : SelectQuestionArr)
        questions << QJsonObject{{"id", id}};
    QJsonArray modifiers;
    for (const TModifierChoice& choice : ModifiersArr)
        modifiers << QJsonObject{{"Modifier_id", choice.Modifier_id},
                                 {"ModifierQuestion_id", choice.ModifierQuestion_id}};
    return {{"bonus", ToJsonValue(UnitGift())},
            {"Material_Class_ID", Material_Class_ID},
            {"itemid", Material_ID},
            {"Bill_Detail_ID", Bill_Detail_ID},
            {"quantity", ToJsonValue(UnitAmount())},
            {"note", FAcc_Notes},
            {"itemprice", ToJsonValue(FPrice)},
            {"Material_AName", Material_AName},
            {"Ut_Name", FUt_Name},
            {"TotalPrice", ToJsonValue(FTotalPrice)},
            {"unitid", FUnit_ID},
            {"mat_vatper", ToJsonValue(Fbd_vatper)},
            {"discountvalue", ToJsonValue(FMatDiscount)},
            {"sn", Fm_sn},
            {"exp_day", FExpire_Date.Day()},
            {"exp_month", FExpire_Date.Month()},
            {"exp_year", FExpire_Date.Year()},
            {"objectid", FObjectId},
            {"SelectQuestions", questions},
            {"Modifiers", modifiers},
            {"ModifiersNote", ModifiersNote},
            {"units", UnitsOf(Session(), Material_ID)}};
}

QJsonArray TDc_bill_detailsList::AsMereonJson() const
{
    QJsonArray lines;
    for (const auto& line : FList)
        lines << line->AsMereonJson();
    return lines;
}

QJsonObject TDC_CustomBillDetails::ToJson() const
{
    return TMereonRtti::WriteMembers(*this, MemberFields);
}

QJsonObject TBillDetailsErrorClass::ToJson() const
{
    return {{"bill_detail", bill_detail->ToJson()},
            {"Error_Code", Error_Code},
            {"Error_Msg", Error_Msg},
            {"Error_Group", Error_Group}};
}

QJsonObject TDc_bill_detailsList::ToJson() const
{
    QJsonArray lines;
    for (const auto& line : FList)
        lines << line->ToJson();
    QJsonArray errors;
    for (const auto& error : ErrorList)
        errors << error->ToJson();
    return {{"FList", lines}, {"ErrorList", errors}};
}
