// Checking, saving and deleting a material.
#include "catalogue/Material.h"
#include "catalogue/stock/StorFunctions.h"
#include "server/sync/ChangeLog.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"
#include "session/writers/LogWriters.h"

namespace {

constexpr int MaterialTable = 1;  // as replication numbers the tables of cards

[[noreturn]] void RefuseAbout(const Tu_session& session, int code, Tag message, const QString& subject)
{
    session.Refuse(code, session.Text(message) + " (" + subject + ')');
}

}  // namespace

bool TBC_material::CheckData(OPerationMode mode)
{
    FSession.Functions->CheckReadOnlymod();
    CheckRequired();
    CheckRepeats();
    for (int position = 0; position < unitcount(); ++position)
        CheckUnit(position);
    if (mode == Myedit)
        CheckRemovedUnits();
    if (!MatCustomField->CheckCustomFieldsData(Material_id, MatCustomFieldsVal))
        return false;
    FSession.Functions->CheckInUpCard(MaterialTable, true);
    return true;
}

void TBC_material::CheckRequired() const
{
    if (Funits.isEmpty())
        FSession.Refuse(4201, 3266_tag);
    if (Material_code.trimmed().isEmpty())
        FSession.Refuse(4202, 3267_tag);
    if (Material_aname.trimmed().isEmpty())
        FSession.Refuse(4203, 3268_tag);
    if (Material_Class_ID == 0)
        FSession.Refuse(4204, 3269_tag);
    if (Material_Max < Material_Min)
        FSession.Refuse(4205, 3270_tag);
    if (Cur_Id == 0)
        FSession.Refuse(4215, 2880_tag, 76_tag);
    if (Material_id != 0 && FOldIs_pr && !is_pr &&
        FSession.Connection->CheckIfQueryHaveResult(Sql(R"(select 1
                   from bill_detail as product inner join bill_detail as component on component.Process_Id = product.Bill_Detail_ID
                   where product.Process_Material_ID = {} limit 1)",
                                                        Material_id)))
        FSession.Refuse(4206, 9126_tag);
}

void TBC_material::CheckRepeats() const
{
    const auto anotherHas = [this](const Sql& column, const QString& value) {
        return FSession.Connection->CheckIfQueryHaveResult(
            Sql("select 1 from material where {} = {} and Material_id <> {} limit 1", column, QuotedSqlStr(value),
                Material_id));
    };
    if (anotherHas("Material_code", Material_code))
        RefuseAbout(FSession, 4207, 2899_tag, FSession.Text(592_tag));
    if (!FSession.Options->AllowRepMat && anotherHas("Material_aname", Material_aname))
        RefuseAbout(FSession, 4208, 2899_tag, FSession.Text(126_tag));
    if (ChecKReaptedBarcode(FSession, Material_BarCode, Material_id))
        RefuseAbout(FSession, 4209, 2899_tag, FSession.Text(2472_tag));
}

void TBC_material::CheckUnit(int position) const
{
    const TBC_mat_unit& unit = Funits[position];
    const bool named = !unit.Ut_Name.trimmed().isEmpty();
    if (unit.Ut_Sell_Price > 0 && unit.Ut_Sell_Price < unit.Ut_BuyPrice &&
        !(FDialogMsg && FDialogMsg(FSession.Text(4836_tag, 3097_tag), true)))
        FSession.Refuse(4210, 4836_tag);
    if (named && unit.Ut_Equal == 0)
        RefuseAbout(FSession, 4211, 3272_tag, unit.Ut_Name);

    const QString barcode = unit.ut_barcode.trimmed();
    const bool earlierUnitHasIt =
        FSession.Options->PrevBarcodeRep && !barcode.isEmpty() &&
        std::any_of(Funits.begin(), Funits.begin() + position,
                    [&](const TBC_mat_unit& earlier) { return earlier.ut_barcode.trimmed() == barcode; });
    if (earlierUnitHasIt || ChecKReaptedBarcode(FSession, barcode, Material_id))
        RefuseAbout(FSession, 4212, 2899_tag, FSession.Text(2472_tag) + " - " + unit.Ut_Name);
    if (Material_id != 0 && unit.Ut_Id > 0 && named && unit.Ut_Equal > 0 && IsUnitFactorLocked(FSession, unit))
        RefuseAbout(FSession, 4213, 7751_tag, unit.Ut_Name);
}

void TBC_material::CheckRemovedUnits() const
{
    for (const int id : Funits.GetDeletedUnits(Material_id)) {
        const Sql inProduction(R"(select 1 from industry_details where ITEM_UNIT = {}
                                  union all
                                  select 1 from industry_details_making where ITEM_UNIT = {}
                                  limit 1)",
                               id, id);
        if (IsUnitOnBills(FSession, id) || FSession.Connection->CheckIfQueryHaveResult(inProduction))
            RefuseAbout(FSession, 4214, 4398_tag, FSession.StorFunctions->GetUtName(id));
    }
}

bool TBC_material::ChecKReaptedBarcode(Tu_session& session, const QString& barcode, int exceptMaterialId)
{
    if (!session.Options->PrevBarcodeRep || barcode.trimmed().isEmpty())
        return false;
    const QStringList pieces =
        session.Options->PosEnableMultiItemBarcode ? barcode.split(u' ', Qt::SkipEmptyParts) : QStringList{barcode};
    return std::ranges::any_of(pieces, [&](const QString& piece) {
        const TBc_StorFunctions& stock = *session.StorFunctions;
        return session.Connection->CheckIfQueryHaveResult(
            Sql(R"(select 1 from material where ({}) and Material_id <> {}
                   union all
                   select 1 from units where ({}) and Ut_Mat_ID <> {}
                   limit 1)",
                stock.GetMatBarocdeCondition(piece, false, "Material_BarCode"), exceptMaterialId,
                stock.GetMatBarocdeCondition(piece, false, "ut_barcode"), exceptMaterialId));
    });
}

bool TBC_material::SaveData(OPerationMode mode, bool checkData)
{
    if (mode == MyInsert && AdoptStoredCard())
        mode = Myedit;
    if (!Material_Class_List.contains(Material_Class_ID))
        Material_Class_ID = Material_Class_List.value(0);
    if (!Funits.isEmpty() && Funits.first().Ut_Equal == 0)
        Funits.first().Ut_Equal = 1;
    Funits.CorrectUtDef();
    if (checkData && !CheckData(mode))
        return false;
    if (mode == Myedit)
        Funits.CheckDeletedUnits(Material_id);

    MaterialRecord record = *this;
    if (mode != Myedit)
        record.Material_id = 0;
    record.Mat_accid = 0;
    record.mat_alternatecode = "-1";
    const CardWrite write{.ReEncode = ConfirmReEncoding(FSession, record, FDialogMsg),
                          .ExtraSql = MatCustomField->GetColsSaveSqlString(MatCustomFieldsVal, {.AddComma = true})};

    BooksTransaction transaction(*FSession.Connection);
    FUndo.Restore(transaction, Material_id, Material_code, material_uuid, Funits, FOldIs_pr);
    const int id = insup_material(FSession, mode, record, write);
    if (id == 0)
        return false;
    Material_id = id;
    WriteParts(mode);
    transaction.Commit();
    return true;
}

bool TBC_material::AdoptStoredCard()
{
    const TDc_Functions& functions = *FSession.Functions;
    const bool madeNow = AsksForNewUuid(material_uuid);
    if (madeNow)
        material_uuid = functions.GetNewUuid(true);
    for (TBC_mat_unit& unit : Funits)
        if (AsksForNewUuid(unit.ut_uuid))
            unit.ut_uuid = functions.GetNewUuid(true);
    if (madeNow)
        return false;
    Tconnection& connection = *FSession.Connection;
    const int stored = connection.RunSelect(
        Sql("select Material_id from material where material_uuid = {} order by Material_id limit 1", material_uuid),
        0);
    if (stored == 0)
        return false;
    Material_id = stored;
    for (TBC_mat_unit& unit : Funits)
        if (unit.Ut_Id <= 0)
            unit.Ut_Id = connection.RunSelect(
                Sql("select Ut_Id from units where Ut_Mat_ID = {} and ut_uuid = {} order by Ut_Id limit 1", stored,
                    unit.ut_uuid),
                0);
    return true;
}

void TBC_material::WriteParts(OPerationMode mode)
{
    Tconnection& connection = *FSession.Connection;
    const TQuery stored =
        connection.Query(Sql("select Material_code, material_uuid from material where Material_id = {}", Material_id));
    Material_code = stored["Material_code"].AsString();
    material_uuid = stored["material_uuid"].AsString();

    insup_material_class_relations(FSession, Material_id, Material_Class_List);
    Funits.Save(mode, Material_id);
    Process_details.Save(Material_id);
    if (mode == Myedit && is_pr != FOldIs_pr)
        connection.Execute(
            Sql("update bill_detail set Is_Process = {} where Process_Material_ID = {}", is_pr, Material_id));
    FOldIs_pr = is_pr;
    LogMaterialTransaction(FSession, {Material_id, mode, material_uuid});
}

bool TBC_material::Delete(const TProc& sendToRecycle)
{
    FSession.Functions->CheckReadOnlymod();
    FSession.Functions->CheckInUpCard(MaterialTable);
    const bool deleted = Del_Material(FSession, Material_id, {}, sendToRecycle);
    Clear();
    return deleted;
}

void TBC_material::SaveMatIndex() const
{
    update_material_index(FSession, Material_id, mat_index);
}
