#include "session/writers/MaterialWriters.h"

#include "catalogue/stock/StorFunctions.h"
#include "core/Images.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Trees.h"
#include "session/options/Options.h"
#include "session/writers/CardRow.h"
#include "session/writers/RowWriter.h"

namespace {

constexpr int Unchanged = -1;

constexpr auto MaterialFields = std::tuple{
    Field{"Material_aname", &MaterialRecord::Material_aname, Stored::Trimmed},
    Field{"Material_ename", &MaterialRecord::Material_ename, Stored::Trimmed},
    Field{"Material_code", &MaterialRecord::Material_code, Stored::Trimmed},
    Field{"Material_BarCode", &MaterialRecord::Material_BarCode, Stored::Trimmed},
    Field{"Manufactured_BY", &MaterialRecord::Manufactured_BY, Stored::Trimmed},
    Field{"Material_Color", &MaterialRecord::Material_Color, Stored::Trimmed},
    Field{"Material_Size", &MaterialRecord::Material_Size, Stored::Trimmed},
    Field{"Material_chemical", &MaterialRecord::Material_chemical, Stored::Trimmed},
    Field{"Material_Source", &MaterialRecord::Material_Source, Stored::Trimmed},
    Field{"Material_Percent", &MaterialRecord::Material_Percent, Stored::Trimmed},
    Field{"Material_Note", &MaterialRecord::Material_Note, Stored::Trimmed},
    Field{"Material_Unit2", &MaterialRecord::Material_Unit2, Stored::Trimmed},
    Field{"Material_Wieght", &MaterialRecord::Material_Wieght, Stored::Trimmed},
    Field{"Material_Class_ID", &MaterialRecord::Material_Class_ID},
    Field{"Material_expired_Date", &MaterialRecord::Material_expired_Date},
    Field{"Material_Min", &MaterialRecord::Material_Min},
    Field{"Material_Max", &MaterialRecord::Material_Max},
    Field{"is_pr", &MaterialRecord::is_pr},
    Field{"mat_isfrez", &MaterialRecord::mat_isfrez},
    Field{"material_hassn", &MaterialRecord::material_hassn},
    Field{"mat_vatper", &MaterialRecord::mat_vatper},
    Field{"mat_usevatper", &MaterialRecord::mat_usevatper},
    Field{"mat_usevat", &MaterialRecord::mat_usevat},
    Field{"material_sn_forceonin", &MaterialRecord::material_sn_forceonin},
    Field{"material_sn_forceonout", &MaterialRecord::material_sn_forceonout},
    Field{"material_forcecolor", &MaterialRecord::material_forcecolor},
    Field{"material_forcesize", &MaterialRecord::material_forcesize},
    Field{"material_forcesource", &MaterialRecord::material_forcesource},
    Field{"material_forcepercent", &MaterialRecord::material_forcepercent},
};
constexpr auto OptionalMaterialFields = std::tuple{
    Field{"Material_Gift", &MaterialRecord::Material_Gift},
    Field{"Material_Gift_Num", &MaterialRecord::Material_Gift_Num},
    Field{"Cur_Id", &MaterialRecord::Cur_Id},
    Field{"Material_Point", &MaterialRecord::Material_Point},
    Field{"GMaterial_Point", &MaterialRecord::GMaterial_Point},
    Field{"Mat_accid", &MaterialRecord::Mat_accid},
    Field{"measure_type", &MaterialRecord::measure_type},
    Field{"per_level", &MaterialRecord::per_level},
    Field{"mat_calcUtid", &MaterialRecord::mat_calcUtid},
    Field{"mat_color", &MaterialRecord::mat_color},
    Field{"mat_expdefdur", &MaterialRecord::mat_expdefdur},
    Field{"material_modifiertemplate_id", &MaterialRecord::material_modifiertemplate_id},
    Field{"Material_SupId", &MaterialRecord::Material_SupId},
};
constexpr auto OtherMaterialFields = std::tuple{
    Field{"Material_id", &MaterialRecord::Material_id},
    Field{"mat_alternatecode", &MaterialRecord::mat_alternatecode},
    Field{"mat_index", &MaterialRecord::mat_index},
    Field{"material_uuid", &MaterialRecord::material_uuid},
};
constexpr auto AllMaterialFields = std::tuple_cat(MaterialFields, OptionalMaterialFields, OtherMaterialFields);

constexpr auto ProcessDetailFields = std::tuple{
    Field{"Process_ID", &ProcessDetailRecord::Process_ID},
    Field{"Material_Id", &ProcessDetailRecord::Material_Id},
    Field{"Material_Ammount", &ProcessDetailRecord::Material_Ammount},
    Field{"Material_Unit_ID", &ProcessDetailRecord::Material_Unit_ID},
    Field{"U_ID", &ProcessDetailRecord::U_ID},
    Field{"Is_Process", &ProcessDetailRecord::Is_Process},
    Field{"prd_type", &ProcessDetailRecord::prd_type},
    Field{"Process_Details_Notes", &ProcessDetailRecord::Process_Details_Notes, Stored::Trimmed},
    Field{"Create_Date", &ProcessDetailRecord::Create_Date, Stored::DateOnly},
};

constexpr auto ClassFields = std::tuple{
    Field{"Material_Class_Name", &MaterialClassRecord::Class_Name, Stored::Trimmed},
    Field{"Material_Class_EName", &MaterialClassRecord::Class_EName, Stored::Trimmed},
    Field{"Material_Class_Code", &MaterialClassRecord::Class_Code, Stored::Trimmed},
    Field{"Material_Class_Notes", &MaterialClassRecord::Class_Notes, Stored::Trimmed},
    Field{"Material_Class_SellT", &MaterialClassRecord::Class_SellT, Stored::Trimmed},
    Field{"Material_Class_Father", &MaterialClassRecord::Class_Father},
    Field{"Material_Class_DefStor", &MaterialClassRecord::Class_DefStor},
    Field{"U_ID", &MaterialClassRecord::U_ID},
    Field{"per_level", &MaterialClassRecord::per_level},
    Field{"material_classtype", &MaterialClassRecord::class_type},
    Field{"Material_Class_color", &MaterialClassRecord::Class_color},
};
constexpr auto OptionalClassFields = std::tuple{
    Field{"Material_Class_index", &MaterialClassRecord::Class_index},
    Field{"material_class_modifiertemplate_id", &MaterialClassRecord::material_class_modifiertemplate_id},
};
constexpr auto OtherClassFields = std::tuple{
    Field{"Material_Class_ID", &MaterialClassRecord::Class_ID},
    Field{"Class_Sons", &MaterialClassRecord::Class_Sons},
    Field{"material_class_uuid", &MaterialClassRecord::class_uuid},
};

// Sorts after every real code, so that the card is numbered last.
QString LastCode()
{
    return QString(47, u'9');
}

bool ConfirmOddLength(Tu_session& session, const QString& code, const Sql& longestNeighbour, Tag question,
                      const TDialogMsg& ask)
{
    if (!session.Options->ReEncodeMAterial || !ask)
        return false;
    const int length = int(code.trimmed().size());
    return session.Connection->RunSelect(longestNeighbour, length) != length && ask(session.Text(question), true) &&
           session.user->Check_privileges(Privilege::ReEncodeMaterials, true);
}

}  // namespace

void MaterialRecord::ReadColumns(const Row& row)
{
    LoadFields(*this, row, AllMaterialFields);
}

QJsonObject MaterialRecord::ColumnsToJson() const
{
    return FieldsToJson(*this, AllMaterialFields);
}

void MaterialClassRecord::ReadColumns(const Row& row)
{
    LoadFields(*this, row, std::tuple_cat(ClassFields, OptionalClassFields, OtherClassFields));
}

bool ConfirmReEncoding(Tu_session& session, const MaterialRecord& material, const TDialogMsg& ask)
{
    const Sql longest(
        "select max(char_length(Material_code)) from material where Material_Class_ID = {} and Material_id <> {}",
        material.Material_Class_ID, material.Material_id);
    return ConfirmOddLength(session, material.Material_code, longest, 4681_tag, ask);
}

bool ConfirmReEncoding(Tu_session& session, const MaterialClassRecord& materialClass, const TDialogMsg& ask)
{
    const Sql longest(R"(select max(char_length(Material_Class_Code)) from material_class
                         where Material_Class_Father = {} and Material_Class_ID <> {})",
                      materialClass.Class_Father, materialClass.Class_ID);
    return materialClass.Class_Father != 0 &&
           ConfirmOddLength(session, materialClass.Class_Code, longest, 4682_tag, ask);
}

int insup_material(Tu_session& session, OPerationMode mode, MaterialRecord material, const CardWrite& write)
{
    if (!material.mat_usevat)
        material.mat_vatper = 0;
    const bool reEncode = write.ReEncode && session.user->Check_privileges(Privilege::ReEncodeMaterials);
    if (reEncode)
        material.Material_code = LastCode();
    const Sql assignments = Sql::Join({
        AssignFields(material, MaterialFields),
        AssignFieldsUnless(material, OptionalMaterialFields, Unchanged),
        SqlIf(material.mat_alternatecode != u"-1",
              Sql("mat_alternatecode = {}", QuotedSqlStr(material.mat_alternatecode))),
        SqlIf(material.Material_Pic.has_value(), "Material_Pic = null"),
    });

    Transaction transaction(*session.Connection);
    const int id = WriteCardRow(session, mode,
                                {"material", "Material_id", material.Material_id, assignments + write.ExtraSql,
                                 Sql("material_uuid = {}", UuidOrNew(material.material_uuid)), write.ManipluateBranch});
    if (id == 0)
        return 0;
    if (session.Options->SAveMPicInDB && material.Material_Pic)
        SavePictureToTable(session, *material.Material_Pic, {"material", "Material_id", "Material_Pic"}, id);
    if (reEncode)
        session.StorFunctions->ReEncodeMatClasses(material.Material_Class_ID);
    transaction.Commit();
    return id;
}

int insup_material_class(Tu_session& session, OPerationMode mode, MaterialClassRecord materialClass,
                         const CardWrite& write)
{
    const bool reEncode = write.ReEncode && session.user->Check_privileges(Privilege::ReEncodeMaterials);
    if (reEncode)
        materialClass.Class_Code = LastCode();
    const Sql assignments = Sql::Join(
        {AssignFields(materialClass, ClassFields), AssignFieldsUnless(materialClass, OptionalClassFields, Unchanged)});

    Transaction transaction(*session.Connection);
    if (mode != MyInsert)
        session.StorFunctions->Change_SonsCount(materialClass.Class_ID, Tree::MaterialClasses, "Class_Sons", false);
    const int id =
        WriteCardRow(session, mode,
                     {"material_class", "Material_Class_ID", materialClass.Class_ID, assignments + write.ExtraSql,
                      Sql("material_class_uuid = {}", UuidOrNew(materialClass.class_uuid)), write.ManipluateBranch});
    if (id == 0)
        return 0;
    session.StorFunctions->Change_SonsCount(id, Tree::MaterialClasses, "Class_Sons", true);
    if (reEncode)
        session.StorFunctions->ReEncodeMatClasses(materialClass.Class_Father);
    session.user->AddIdToAdvancedPrivilage(CardKind::MaterialClass, id, materialClass.Class_Father);
    transaction.Commit();
    return id;
}

void insup_material_class_relations(Tu_session& session, int materialId, const IntArray& classes)
{
    Sql script("delete from material_class_relations where material_id = {};", materialId);
    for (qsizetype position = 0; position < classes.size(); ++position)
        script += Sql("insert into material_class_relations (material_id, class_id, class_index) values ({}, {}, {});",
                      materialId, classes[position], position);
    Transaction transaction(*session.Connection);
    session.Connection->Execute(script);
    transaction.Commit();
}

void update_material_index(Tu_session& session, int materialId, int index)
{
    session.Connection->Execute(Sql("update material set mat_index = {} where Material_id = {}", index, materialId));
}

void insert_process_details(Tu_session& session, const ProcessDetailRecord& detail)
{
    session.Connection->Execute(Sql("insert into process_details set {}", AssignFields(detail, ProcessDetailFields)));
}

void SavePictureToTable(Tu_session& session, const QImage& picture, const PictureColumn& column, int key)
{
    constexpr int MaxWidth = 300;
    if (picture.isNull() || key <= 0)
        return;
    session.Connection->Execute(Sql("update {} set {} = {} where {} = {}", column.Table, column.BlobColumn,
                                    PictureToJpeg(ShrinkPictureToWidth(picture, MaxWidth)), column.KeyColumn, key));
}
