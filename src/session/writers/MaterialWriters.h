// The rows of materials and material classes, their writers and their deletes. Each is all or nothing, and raises.
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "core/sql/Sql.h"

#include <QImage>

class QJsonObject;
class Row;
class Tu_session;

// A number of -1 leaves its column as it is stored, but for the class, the stock levels and the VAT percent.
struct MaterialRecord
{
    int Material_id = 0;
    QString Material_aname;
    QString Material_ename;
    QString Material_code;
    QString Material_BarCode;  // several are separated by blanks
    int Material_Class_ID = 0;
    QString Manufactured_BY;
    QString Material_Color;
    QString Material_Size;
    bool Material_expired_Date = false;  // has expiry dates
    QString Material_chemical;
    std::optional<QImage> Material_Pic;  // without it the stored picture stays
    QString Material_Source;
    QString Material_Percent;
    Extended Material_Gift = 0;
    Extended Material_Gift_Num = 0;
    QString Material_Note;
    Extended Material_Min = 0;
    Extended Material_Max = 0;
    QString Material_Unit2;
    int Cur_Id = 0;
    Extended Material_Point = 0;
    Extended GMaterial_Point = 0;
    QString Material_Wieght;
    int Mat_accid = 0;
    int measure_type = 0;
    int per_level = 0;
    bool is_pr = false;       // produced from components
    bool mat_isfrez = false;  // frozen
    int mat_calcUtid = 0;
    bool material_hassn = false;
    int mat_color = 0;
    Extended mat_vatper = 0;
    bool mat_usevatper = false;
    int Material_SupId = 0;
    int material_modifiertemplate_id = 0;
    QString mat_alternatecode;  // "-1" leaves it as it is stored
    int mat_expdefdur = 0;
    bool mat_usevat = false;
    int mat_index = -1;  // the display position, which only update_material_index writes
    QString material_uuid;
    bool material_sn_forceonin = false;
    bool material_sn_forceonout = false;
    bool material_forcecolor = false;
    bool material_forcesize = false;
    bool material_forcesource = false;
    bool material_forcepercent = false;

    // Both leave out the picture.
    void ReadColumns(const Row& row);
    QJsonObject ColumnsToJson() const;
};

struct MaterialClassRecord
{
    static constexpr int Distributive = 1;  // the class_type of a class whose members are listed as its sons

    int Class_ID = 0;
    QString Class_Name;
    int Class_Father = 0;
    QString Class_Code;
    QString Class_Notes;
    int Class_DefStor = 0;
    QString Class_SellT;  // "Y" when it is offered for selling
    int U_ID = 0;
    int per_level = 0;
    int Class_Sons = 0;
    QString Class_EName;
    int class_type = 0;
    int Class_color = 0;
    int material_class_modifiertemplate_id = 0;  // -1 leaves it as it is stored
    int Class_index = -1;                        // the display position; -1 leaves it as it is stored
    QString class_uuid;

    void ReadColumns(const Row& row);
};

namespace Privilege {
constexpr int ReEncodeMaterials = 666;
}

struct CardWrite
{
    bool ReEncode = false;         // numbers the card's class anew, with the card last: see ConfirmReEncoding
    bool ManipluateBranch = true;  // a new key is taken from this branch's share
    Sql ExtraSql;                  // further assignments, led by a comma
};

// Whether a save should number the card's class anew: the company wants it, the code's length is not that of its
// neighbours, the person agrees and may do it. Ask before the save's transaction begins.
bool ConfirmReEncoding(Tu_session& session, const MaterialRecord& material, const TDialogMsg& ask);
bool ConfirmReEncoding(Tu_session& session, const MaterialClassRecord& materialClass, const TDialogMsg& ask);

// Both answer the key, or 0 when there is no such card to update. An insert keeps a requested key that is free.
int insup_material(Tu_session& session, OPerationMode mode, MaterialRecord material, const CardWrite& write = {});
int insup_material_class(Tu_session& session, OPerationMode mode, MaterialClassRecord materialClass,
                         const CardWrite& write = {});

void insup_material_class_relations(Tu_session& session, int materialId, const IntArray& classes);
void update_material_index(Tu_session& session, int materialId, int index);

struct ProcessDetailRecord
{
    int Process_ID = 0;  // the produced material
    int Material_Id = 0;
    Extended Material_Ammount = 0;
    int Material_Unit_ID = 0;
    QString Process_Details_Notes;
    DateTime Create_Date;
    int U_ID = 0;
    bool Is_Process = false;
    int prd_type = 0;
};
void insert_process_details(Tu_session& session, const ProcessDetailRecord& detail);

struct PictureColumn
{
    Sql Table;
    Sql KeyColumn;
    Sql BlobColumn;
};
// Stores it at most 300 pixels wide. An empty picture is not stored.
void SavePictureToTable(Tu_session& session, const QImage& picture, const PictureColumn& column, int key);

// A card that is in use is refused. `beforeDelete` runs once the checks have passed.
bool Del_Material(Tu_session& session, int materialId, const QString& transActionLogUuid = {},
                  const TProc& beforeDelete = {});
bool Del_MaterialClass(Tu_session& session, int classId, const QString& transActionLogUuid = {},
                       const TProc& beforeDelete = {});
