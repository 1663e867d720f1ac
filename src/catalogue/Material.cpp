#include "catalogue/Material.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanGlobalProcs.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/MereonRtti.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

namespace {

constexpr auto CardMembers = std::tuple{
    Field{"Display_Name", &TBC_material::Display_Name},
    Field{"Material_Path", &TBC_material::Material_Path},
    Field{"Material_Class_List", &TBC_material::Material_Class_List},
    Field{"Funits", &TBC_material::Funits},
    Field{"Process_details", &TBC_material::Process_details},
    Field{"Attachments", &TBC_material::Attachments},
    Field{"Material_Resturant_HaveLimit", &TBC_material::Material_Resturant_HaveLimit},
    Field{"Material_Resturant_RemainAmount", &TBC_material::Material_Resturant_RemainAmount},
    Field{"Material_Resturant_UsedAmount", &TBC_material::Material_Resturant_UsedAmount},
};

// The lines of one material that the login branch may see.
Sql LinesOf(Tu_session& session, int materialId, const Sql& branchColumn)
{
    return Sql("where Process_Material_ID = {}", materialId) +
           session.Functions->AddGeneralMatCondtions(
               {.sqlfieldname = "Process_Material_ID", .AddPerLevelCondition = false}) +
           session.Branch->addbranshConditionToSql(branchColumn);
}

}  // namespace

TBC_material::TBC_material(Tu_session& session, std::shared_ptr<TCustomField> customFields)
    : TDc_Card(session), Funits(session), Process_details(session),
      MatCustomField(customFields ? customFields : LoadCustomFields(session, CustomCard::Material)),
      MatCustomFieldsVal(MatCustomField->Count), Attachments(session)
{
}

void TBC_material::Clear(bool setDefaults)
{
    MaterialRecord::operator=({.Material_Class_ID = setDefaults ? Material_Class_ID : 0});
    ClearUseResturantLimit();
    Display_Name.clear();
    Material_Path.clear();
    Funits.clear();
    Process_details.clear();
    Attachments.Clear();
    MatCustomFieldsVal = StrArray(MatCustomField->Count);
    FOldIs_pr = false;
    if (!setDefaults) {
        Material_Class_List.clear();
        return;
    }
    MatCustomField->SetCustomFieldsDefaluts(MatCustomFieldsVal);
    mat_color = FSession.StorFunctions->GetClassColor(Material_Class_ID);
    Cur_Id = FSession.AccFunctions->GetBasicCurrencyId();
    InitForRepeat();
}

void TBC_material::InitForRepeat()
{
    Material_id = 0;
    material_uuid = FSession.Functions->GetNewUuid(true);
    Funits.InitForRepeat();
    if (FSession.Options->AutoEnCodeItems)
        Material_code = FSession.StorFunctions->GeneratMAtCode(Material_Class_ID);
}

void TBC_material::Assgin(const TBC_material& source)
{
    MaterialRecord::operator=(source);
    RestaurantLimitState::operator=(source);
    ForEachField(CardMembers, [&](const auto& field) { this->*field.Member = source.*field.Member; });
    MatCustomField = source.MatCustomField;
    MatCustomFieldsVal = source.MatCustomFieldsVal;
    FOldIs_pr = source.FOldIs_pr;
}

Sql TBC_material::SelectList(const Tu_session& session)
{
    return Sql(R"(material.*, {} as Material_name,
                  (select group_concat(relation.class_id order by relation.class_index)
                   from material_class_relations as relation
                   where relation.material_id = material.Material_id) as Material_Class_List)",
               session.NameColumn("Material_aname", "Material_ename"));
}

bool TBC_material::Load(int id, const MaterialLoad& load)
{
    const TQuery rows =
        FSession.Connection->Query(Sql("select {} from material where Material_id = {}", SelectList(FSession), id));
    if (rows.IsEmpty())
        Clear();
    else
        Load(rows.Current(), load);
    return !rows.IsEmpty();
}

void TBC_material::Load(const Row& row, const MaterialLoad& load)
{
    Clear();
    ReadColumns(row);
    Display_Name = row["Material_name"].AsString();
    FOldIs_pr = is_pr;
    Material_Path = FSession.StorFunctions->GetMatPicPAth(Material_code);
    if (load.withPic)
        Material_Pic = FSession.StorFunctions->LoadMatPic(row["Material_Pic"].AsBytes(), Material_code);
    MatCustomField->FillCustomFieldsArrayFrmQry(MatCustomFieldsVal, row);

    // A save takes the main class from this list, so the list must hold it.
    Material_Class_List = SplitToIntArray(row["Material_Class_List"].AsString(), ",");
    Material_Class_List.removeAll(0);
    if (Material_Class_ID != 0 && !Material_Class_List.contains(Material_Class_ID))
        Material_Class_List.prepend(Material_Class_ID);

    if (load.LoadProcessDetails && is_pr)
        Process_details.Load(Material_id);
    if (load.withattachment)
        Attachments.get_attachments(AttachmentOrigin::Material, Material_id);
    if (load.LoadUnits)
        LoadUnits(load.unit_type);
}

void TBC_material::LoadUnits(int unitChoice)
{
    if (unitChoice != UnitChoice::All) {
        Funits.emplace_back(FSession).getdefaultunit_bymaterial(Material_id, unitChoice);
        return;
    }
    for (const Row& row : TBC_mat_unit::getallunit_bymaterial(FSession, Material_id))
        Funits.emplace_back(FSession).ReadColumns(row);
}

void TBC_material::SetMatResturantLimit(bool haveLimit, Extended permittedAmount, int fromBillId)
{
    ClearUseResturantLimit();
    Material_Resturant_HaveLimit = haveLimit;
    if (haveLimit) {
        Material_Resturant_RemainAmount =
            std::max(0.0L, FSession.StorFunctions->RemainderOfLimit(Material_id, permittedAmount, fromBillId));
    }
}

void TBC_material::LoadMatResturantLimit()
{
    const TQuery limit =
        FSession.Connection->Query(Sql("select * from res_matslimit where rml_matid = {}", Material_id));
    SetMatResturantLimit(!limit.IsEmpty(), limit["rml_permitamt"].AsFloat(), limit["rml_frmbillid"].AsInteger());
}

Extended TBC_material::ItemBalance() const
{
    return FSession.StorFunctions->GetmatAmount(Material_id);
}

QString TBC_material::ItemClassName() const
{
    return FSession.StorFunctions->GetClassname(Material_Class_ID);
}

QString TBC_material::material_from() const
{
    const int level = FSession.user->per_level;
    return AgeText(Sql(R"(select datediff(curdate(), min(day))
                          from (select min(Movement_Date) as day
                                from bill inner join bill_detail on bill.Bill_ID = bill_detail.Bill_ID
                                {} and bill.per_level <= {} and bill_detail.per_level <= {}
                                union all
                                select min(Movement_Date)
                                from cust_or inner join or_detail on cust_or.or_id = or_detail.or_id
                                {}) as first_days)",
                       LinesOf(FSession, Material_id, "bill_brid"), level, level,
                       LinesOf(FSession, Material_id, "or_brid")));
}

QString TBC_material::LastBillFrom(int direction) const
{
    const int side = direction == -1 ? -1 : 1;
    return AgeText(Sql(R"(select datediff(curdate(), max(Movement_Date))
                          from bill
                          inner join bill_detail on bill.Bill_ID = bill_detail.Bill_ID
                          inner join bill_type on bill.Bill_Type_ID = bill_type.BType_ID
                          {} and BType_iO = if(WorkasResturn = 'Y', {}, {}) {})",
                       LinesOf(FSession, Material_id, "bill_brid"), -side, side, FSession.Functions->AddBranshBill()));
}

QString TBC_material::AgeText(const Sql& daysSelect) const
{
    const int days = FSession.Connection->RunSelect(daysSelect, 0);
    return days == 0 ? QString() : FSession.Functions->PeriodToString(days);
}

QJsonValue TBC_material::MembersToJson() const
{
    QJsonObject json = WithMembers(ColumnsToJson(), TMereonRtti::WriteMembers(*this, CardMembers));
    json["mat_color_HEX"] = mat_color_HEX();
    json["MatCustomFieldsVal"] = QJsonArray::fromStringList(MatCustomFieldsVal);
    return json;
}
