#include "catalogue/MaterialClass.h"

#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/MereonRtti.h"
#include "session/Trees.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"
#include "session/writers/LogWriters.h"

namespace {

constexpr int ClassTable = 21;  // as replication numbers the tables of cards

constexpr auto SonFields = std::tuple{
    Field{"class_Id", &TDc_class_son::class_Id},
    Field{"class_Per", &TDc_class_son::class_Per},
};

constexpr auto CardMembers = std::tuple{
    Field{"Class_ID", &TBC_mat_class::Class_ID},
    Field{"Class_Name", &TBC_mat_class::Class_Name},
    Field{"Display_Name", &TBC_mat_class::Display_Name},
    Field{"Class_Father", &TBC_mat_class::Class_Father},
    Field{"Class_Code", &TBC_mat_class::Class_Code},
    Field{"Class_Notes", &TBC_mat_class::Class_Notes},
    Field{"Class_DefStor", &TBC_mat_class::Class_DefStor},
    Field{"Class_SellT", &TBC_mat_class::Class_SellT},
    Field{"U_ID", &TBC_mat_class::U_ID},
    Field{"per_level", &TBC_mat_class::per_level},
    Field{"Class_Sons", &TBC_mat_class::Class_Sons},
    Field{"Class_EName", &TBC_mat_class::Class_EName},
    Field{"class_type", &TBC_mat_class::class_type},
    Field{"Class_color", &TBC_mat_class::Class_color},
    Field{"material_class_modifiertemplate_id", &TBC_mat_class::material_class_modifiertemplate_id},
    Field{"Class_index", &TBC_mat_class::Class_index},
    Field{"class_uuid", &TBC_mat_class::class_uuid},
    Field{"Attachments", &TBC_mat_class::Attachments},
    Field{"MatList", &TBC_mat_class::MatList},
    Field{"SubClasses", &TBC_mat_class::SubClasses},
};

}  // namespace

QJsonValue TDc_class_son::MembersToJson() const
{
    return FieldsToJson(*this, SonFields);
}

void TDc_class_sons::Load(int classId)
{
    clear();
    for (const Row& row : FSession->Connection->Query(
             Sql("select * from class_sons where class_FId = {} order by classSon_Id", classId)))
        LoadFields(emplace_back(), row, SonFields);
}

bool TDc_class_sons::Save(int classId) const
{
    Sql script("delete from class_sons where class_FId = {};", classId);
    for (const TDc_class_son& son : *this) {
        if (son.class_Id != 0)
            script += Sql("insert into class_sons set class_FId = {}, {};", classId, AssignFields(son, SonFields));
    }
    Transaction transaction(*FSession->Connection);
    FSession->Connection->Execute(script);
    transaction.Commit();
    return true;
}

TBC_mat_class::TBC_mat_class(Tu_session& session, std::shared_ptr<TCustomField> classFields,
                             std::shared_ptr<TCustomField> materialFields)
    : TDc_Card(session),
      ClassCustomField(classFields ? classFields : LoadCustomFields(session, CustomCard::MaterialClass)),
      ClassCustomFieldsVal(ClassCustomField->Count), Attachments(session), MatList(session, std::move(materialFields)),
      SubClasses(session)
{
}

void TBC_mat_class::Clear(bool setDefaults)
{
    MaterialClassRecord::operator=({});
    Display_Name.clear();
    Attachments.Clear();
    MatList.Clear();
    SubClasses.clear();
    ClassCustomFieldsVal = StrArray(ClassCustomField->Count);
    if (!setDefaults)
        return;
    Class_DefStor = FSession.Connection->RunSelect("select min(Storage_ID) from storage", 0);
    class_uuid = FSession.Functions->GetNewUuid(true);
    ClassCustomField->SetCustomFieldsDefaluts(ClassCustomFieldsVal);
}

void TBC_mat_class::Assgin(const TBC_mat_class& source)
{
    MaterialClassRecord::operator=(source);
    Display_Name = source.Display_Name;
    MatList.Assgin(source.MatList);
}

Sql TBC_mat_class::SelectList(const Tu_session& session)
{
    return Sql("material_class.*, {} as class_name", session.NameColumn("Material_Class_Name", "Material_Class_EName"));
}

bool TBC_mat_class::Load(int id, const ClassLoad& load)
{
    const TQuery rows = FSession.Connection->Query(
        Sql("select {} from material_class where Material_Class_ID = {}", SelectList(FSession), id));
    if (rows.IsEmpty())
        Clear();
    else
        Load(rows.Current(), load);
    return !rows.IsEmpty();
}

void TBC_mat_class::Load(const Row& row, const ClassLoad& load)
{
    Clear();
    ReadColumns(row);
    Display_Name = row["class_name"].AsString();
    ClassCustomField->FillCustomFieldsArrayFrmQry(ClassCustomFieldsVal, row);
    if (class_type == Distributive)
        SubClasses.Load(Class_ID);
    if (load.withattachment)
        Attachments.get_attachments(AttachmentOrigin::MaterialClass, Class_ID);
    if (load.withmaterial)
        FillClassMatList({.unit_type = load.unittype, .LoadFrmMatQry = load.LoadFrmMatQry});
}

void TBC_mat_class::FillClassMatList(const MaterialListLoad& load, const IdList& specialmatlist)
{
    MatList.LoadMatList({Class_ID, specialmatlist}, load);
}

bool TBC_mat_class::CheckData(OPerationMode)
{
    FSession.Functions->CheckReadOnlymod();
    if (Class_Name.trimmed().isEmpty())
        FSession.Refuse(4107, 2880_tag, 535_tag);
    if (Class_Code.trimmed().isEmpty())
        FSession.Refuse(4106, 3154_tag, 1429_tag);
    if (class_type == Distributive && SubClasses.isEmpty())
        FSession.Refuse(4105, 2880_tag, 1704_tag);
    if (OtherClassHas("Material_Class_Code", Class_Code))
        FSession.Refuse(4104, 3861_tag);
    if (!FSession.Options->AllowRepClass && OtherClassHas("Material_Class_Name", Class_Name))
        FSession.Refuse(4103, 3862_tag);
    CheckFather();
    if (!ClassCustomField->CheckCustomFieldsData(Class_ID, ClassCustomFieldsVal))
        return false;
    FSession.Functions->CheckInUpCard(ClassTable);
    return true;
}

bool TBC_mat_class::OtherClassHas(const Sql& column, const QString& value) const
{
    return FSession.Connection->CheckIfQueryHaveResult(
        Sql("select 1 from material_class where {} = {} and Material_Class_ID <> {} limit 1", column,
            QuotedSqlStr(value), Class_ID));
}

void TBC_mat_class::CheckFather() const
{
    if (Class_Father == 0 || Class_ID == 0)
        return;
    if (Class_Father == Class_ID)
        FSession.Refuse(4102, 3864_tag);
    if (FSession.Functions->IsInBranch(Class_Father, Class_ID, Tree::MaterialClasses))
        FSession.Refuse(4102, 3472_tag);
    // The members of a distributive class lie below it too.
    if (FSession.Connection->RunSelect(
            Sql("select Material_Class_Father from material_class where Material_Class_ID = {} and Material_Class_ID in {}",
                Class_Father, FSession.StorFunctions->GetSubClassForClasslist(Class_ID)),
            0) != 0)
        FSession.Refuse(4101, 3865_tag);
}

bool TBC_mat_class::SaveData(OPerationMode mode, bool checkData)
{
    if (Class_Father == Class_ID)
        Class_Father = 0;
    if (checkData && !CheckData(mode))
        return false;
    const CardWrite write{.ReEncode = ConfirmReEncoding(FSession, *this, FDialogMsg),
                          .ExtraSql = ClassCustomField->GetColsSaveSqlString(ClassCustomFieldsVal, {.AddComma = true})};

    BooksTransaction transaction(*FSession.Connection);
    FUndo.Restore(transaction, static_cast<MaterialClassRecord&>(*this));
    const int id = insup_material_class(FSession, mode, *this, write);
    if (id == 0)
        return false;
    ReadColumns(FSession.Connection->Query(Sql("select * from material_class where Material_Class_ID = {}", id)));
    SubClasses.Save(id);
    LogMatClassTransaction(FSession, {id, mode, class_uuid});
    transaction.Commit();
    return true;
}

bool TBC_mat_class::Delete(const TProc& sendToRecycle)
{
    FSession.Functions->CheckReadOnlymod();
    FSession.Functions->CheckInUpCard(ClassTable);
    const bool deleted = Del_MaterialClass(FSession, Class_ID, {}, sendToRecycle);
    Clear();
    return deleted;
}

QString TBC_mat_class::GeneratClassCode(int fatherId) const
{
    return FSession.StorFunctions->GeneratClassCode(fatherId);
}

void TBC_mat_class::saveClassIndex() const
{
    FSession.Connection->Execute(
        Sql("update material_class set Material_Class_index = {} where Material_Class_ID = {}", Class_index, Class_ID));
}

void TBC_mat_class::LoadMatResturantLimit()
{
    for (const auto& material : MatList)
        material->ClearUseResturantLimit();
    for (const Row& limit : FSession.Connection->Query("select * from res_matslimit")) {
        if (const int index = MatList.GetMaterialIndexById(limit["rml_matid"].AsInteger()); index >= 0)
            material(index).SetMatResturantLimit(true, limit["rml_permitamt"].AsFloat(),
                                                 limit["rml_frmbillid"].AsInteger());
    }
}

void TBC_mat_class::ClearMatResturantUsedAmount()
{
    for (const auto& material : MatList)
        material->Material_Resturant_UsedAmount = 0;
}

QJsonValue TBC_mat_class::MembersToJson() const
{
    QJsonObject json = TMereonRtti::WriteMembers(*this, CardMembers);
    json["Class_color_Hex"] = Class_color_Hex();
    json["ClassCustomFieldsVal"] = QJsonArray::fromStringList(ClassCustomFieldsVal);
    return json;
}
