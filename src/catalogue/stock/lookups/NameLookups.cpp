// One value of a record, by its id.
#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Trees.h"

namespace {

// The two types of voucher that have no name of their own.
constexpr int SimpleVoucher = -10;
constexpr int JournalEntry = 0;

struct Table
{
    Sql Name;
    Sql IdColumn;
    bool HasLevel = false;  // rows above the user's level are hidden
};

TQuery RowOf(const Tu_session& session, const Table& table, int id, const Sql& columns)
{
    return session.Connection->Query(Sql("select {} from {} where {} = {}", columns, table.Name, table.IdColumn, id) +
                                     SqlIf(table.HasLevel, Sql("and per_level <= {}", session.user->per_level)));
}

QString TextOf(const Tu_session& session, const Table& table, int id, const Sql& column)
{
    return id == 0 ? QString() : RowOf(session, table, id, column)[0].AsString();
}

QString NameOf(const Tu_session& session, const Table& table, int id, const Sql& arabic, const Sql& latin)
{
    return TextOf(session, table, id, session.NameColumn(arabic, latin));
}

NameAndAccount NameAndAccountOf(const Tu_session& session, const Table& table, int id, const Sql& name,
                                const Sql& account)
{
    const TQuery row = RowOf(session, table, id, Sql("{}, {}", name, account));
    return {row[0].AsString(), row[1].AsInteger()};
}

const Table Materials{"material", "Material_id"};
const Table Classes{"material_class", "Material_Class_ID"};

}  // namespace

QString TBc_StorFunctions::GetIndustryCardName(int id) const
{
    return NameOf(FSession, {"industry_cards", "ID"}, id, "CARD_Name", "CARD_eName");
}

QString TBc_StorFunctions::GetBtypeName(int id) const
{
    return NameOf(FSession, {"bill_type", "BType_ID"}, id, "BType_Name", "BType_EName");
}

QString TBc_StorFunctions::UserPerTempName(int id) const
{
    return NameOf(FSession, {"user_pertemplate", "template_ID"}, id, "templateName", "templateeName");
}

QString TBc_StorFunctions::GetPosName(int id) const
{
    return NameOf(FSession, {"pos", "id"}, id, "POS_Name", "POS_EName");
}

QString TBc_StorFunctions::GetAssetClassName(int id) const
{
    return NameOf(FSession, {"assets_class", "AC_Id"}, id, "AC_Name", "AC_EName");
}

QString TBc_StorFunctions::GetAssetName(int id) const
{
    return NameOf(FSession, {"assets", "Ass_Id"}, id, "Ass_Name", "Ass_Name2");
}

QString TBc_StorFunctions::GetGarsonName(int id) const
{
    return NameOf(FSession, {"garcon", "garcon_ID"}, id, "garcon_Name", "garcon_EName");
}

QString TBc_StorFunctions::GetSectionName(int id) const
{
    return NameOf(FSession, {"mat_sections", "Mat_SecId"}, id, "Sec_Name", "Sec_EName");
}

QString TBc_StorFunctions::GetCustReportName(int id) const
{
    return NameOf(FSession, {"cust_reports", "rep_id"}, id, "rep_name", "rep_ename");
}

QString TBc_StorFunctions::GetSelectQuestionName(int id) const
{
    return NameOf(FSession, {"select_question", "sq_ID"}, id, "sq_Name", "sq_eName");
}

QString TBc_StorFunctions::GetCustomPaymentName(int id) const
{
    return NameOf(FSession, {"tbl_custom_payments", "cp_id"}, id, "cp_arname", "cp_enname");
}

QString TBc_StorFunctions::GetCustomFieldsGroupName(int id) const
{
    return NameOf(FSession, {"custom_fields_groups", "CustomFieldsGroups_ID"}, id, "CustomFieldsGroups_Name",
                  "CustomFieldsGroups_EName");
}

QString TBc_StorFunctions::GetStoragename(int id) const
{
    return NameOf(FSession, {"storage", "Storage_ID"}, id, "Storage_Name", "Storage_EName");
}

QString TBc_StorFunctions::GetDriverName(int id) const
{
    return NameOf(FSession, {"driver", "driver_id"}, id, "driver_name", "driver_ename");
}

QString TBc_StorFunctions::GetPeriodname(int id) const
{
    return NameOf(FSession, {"acc_periods", "acper_id"}, id, "acper_name", "acper_ename");
}

QString TBc_StorFunctions::Getcollationname(int id) const
{
    return NameOf(FSession, {"acc_collation", "acol_id"}, id, "acol_name", "acol_ename");
}

QString TBc_StorFunctions::GetOrdername(int id) const
{
    return NameOf(FSession, {"or_type", "Ortype_Id"}, id, "Ortype_Name", "Ortype_EName");
}

QString TBc_StorFunctions::GetUtName(int id) const
{
    return TextOf(FSession, {"units", "Ut_Id"}, id, "Ut_Name");
}

QString TBc_StorFunctions::GetStorageKeeper(int id) const
{
    return TextOf(FSession, {"storage", "Storage_ID"}, id, "Storage_Keeper");
}

QString TBc_StorFunctions::GetModifierTemplateName(int id) const
{
    return TextOf(FSession, {"modifiertemplate", "modifiertemplate_id"}, id, "modifiertemplate_name");
}

QString TBc_StorFunctions::GetClientGroupName(int id) const
{
    return TextOf(FSession, {"cust_group", "ID"}, id, "concat(Group_Code, ' - ', Group_Name)");
}

QString TBc_StorFunctions::GetMatServiceName(int id) const
{
    return TextOf(FSession, {"mat_service", "Matserv_id"}, id, "Matserv_name");
}

QString TBc_StorFunctions::GetTbCode(int id) const
{
    return TextOf(FSession, {"tb", "TB_ID"}, id, "TB_Code");
}

QString TBc_StorFunctions::GetTbSectionName(int id) const
{
    return TextOf(FSession, {"section", "Sec_ID"}, id, "Sec_Name");
}

QString TBc_StorFunctions::GetUserName(int id) const
{
    return TextOf(FSession, {"user_permissions", "User_Permissions_ID"}, id, "Name");
}

QString TBc_StorFunctions::GetMatGroupName(int id) const
{
    return TextOf(FSession, {"mat_group", "mg_id"}, id, "mg_name");
}

QString TBc_StorFunctions::GetPocketName(int id) const
{
    return TextOf(FSession, {"tbl_pockets", "ID"}, id, "pocket_name");
}

QString TBc_StorFunctions::GetEmailReportName(int id) const
{
    return TextOf(FSession, {"auto_reporting", "auto_id"}, id, "auto_name");
}

QString TBc_StorFunctions::GetBankGroupName(int id) const
{
    return TextOf(FSession, {"bank_group", "ID"}, id, "Group_Name");
}

QString TBc_StorFunctions::GetTaskSchedulername(int id) const
{
    return TextOf(FSession, {"ScheduleTask_tbl", "sch_id"}, id, "sch_Name");
}

QString TBc_StorFunctions::GetReplicationServername(int id) const
{
    return TextOf(FSession, {"replication_servers", "repserv_id"}, id, "repserv_name");
}

QString TBc_StorFunctions::GetDelWayename(int id) const
{
    return TextOf(FSession, {"tbl_delways", "id"}, id, "delway_name");
}

QString TBc_StorFunctions::GetDelTargetname(int id) const
{
    return TextOf(FSession, {"del_target", "ID"}, id, "del_target_name");
}

QString TBc_StorFunctions::GetDriverTargetname(int id) const
{
    return TextOf(FSession, {"driver_target", "ID"}, id, "driver_target_name");
}

QString TBc_StorFunctions::GetClientTargetname(int id) const
{
    return TextOf(FSession, {"client_target", "ID"}, id, "Client_target_name");
}

QString TBc_StorFunctions::GetMatRepricename(int id) const
{
    return TextOf(FSession, {"mat_reprice", "id"}, id, "reprice_name");
}

QString TBc_StorFunctions::GetSyncname(int id) const
{
    return TextOf(FSession, {"sync", "sync_id"}, id, "sync_name");
}

QString TBc_StorFunctions::GetCalcUtName(int id) const
{
    return TextOf(FSession, {"calcut", "CalcUt_id"}, id, "CalcUt_Name");
}

QString TBc_StorFunctions::GetPosOfferName(int id) const
{
    return TextOf(FSession, {"pos_offers", "poffer_id"}, id, "poffer_name");
}

QString TBc_StorFunctions::GetClientMail(int id) const
{
    return TextOf(FSession, {"client", "Client_ID"}, id, "Client_email");
}

QString TBc_StorFunctions::GetCostCenterName(int id) const
{
    return NameOf(FSession, {"acc_costcenter", "CC_ID", true}, id, "CC_Name", "CC_eName");
}

QString TBc_StorFunctions::GetBNtypeName(int id) const
{
    if (id == SimpleVoucher || id == JournalEntry)
        return FSession.Text(id == SimpleVoucher ? 1926_tag : 99_tag);
    return NameOf(FSession, {"bond_type", "bn_typeid"}, id, "bn_name", "bn_Ename");
}

QString TBc_StorFunctions::GetHotelResClientRoom(int id) const
{
    const Sql reservations = R"(hot_resdet
                                join hot_client on hot_client.hot_client_id = resdet_clientid
                                join hot_room on hot_room.room_id = resdet_room_id)";
    return TextOf(FSession, {reservations, "resdet_id"}, id, "concat(client_name, '-', room_code)");
}

QString TBc_StorFunctions::GetMatname(int id, bool withCode) const
{
    const Sql name = FSession.NameColumn("Material_aname", "Material_ename");
    return TextOf(FSession, Materials, id, withCode ? Sql("concat(Material_code, ' ', {})", name) : name);
}

QString TBc_StorFunctions::GetClassname(int id, bool withCode) const
{
    const Sql name = FSession.NameColumn("Material_Class_Name", "Material_Class_EName");
    return TextOf(FSession, Classes, id, withCode ? Sql("concat(Material_Class_Code, '-', {})", name) : name);
}

QString TBc_StorFunctions::GetMatCode(int id) const
{
    return TextOf(FSession, Materials, id, "ifnull(max(Material_code), '0')");
}

bool TBc_StorFunctions::IsProducedMaterial(int id) const
{
    return RowOf(FSession, Materials, id, "is_pr")[0].AsBoolean();
}

QString TBc_StorFunctions::GetDelName(int id) const
{
    return GetDelegateInfo(id).Name;
}

DelegateInfo TBc_StorFunctions::GetDelegateInfo(int id) const
{
    const TQuery row = RowOf(FSession, {"delegate", "del_ID", true}, id,
                             Sql("{}, del_Acc_ID, Del_Pers", FSession.NameColumn("del_Name", "del_EName")));
    return {row[0].AsString(), row["del_Acc_ID"].AsInteger(), row["Del_Pers"].AsString()};
}

NameAndAccount TBc_StorFunctions::GetBankName(int id) const
{
    return NameAndAccountOf(FSession, {"banks", "bank_id"}, id, FSession.NameColumn("bank_name", "bank_ename"),
                            "bank_accid");
}

NameAndAccount TBc_StorFunctions::GetInsuranceCompName(int id) const
{
    return NameAndAccountOf(FSession, {"insurance_comp", "inscomp_id", true}, id,
                            FSession.NameColumn("inscomp_name", "inscomp_ename"), "inscomp_accid");
}

AssetLocationInfo TBc_StorFunctions::GetAssetLocationName(int id) const
{
    const TQuery row = RowOf(FSession, {"assets_location", "ID"}, id, "loation_Name, loation_brid");
    return {row[0].AsString(), row[1].AsInteger()};
}

int TBc_StorFunctions::GetDelByUserId(int userId) const
{
    // Delegates without a user hold 0.
    return RowOf(FSession, {"delegate", "Del_UserId"}, userId != 0 ? userId : -1, "del_ID")[0].AsInteger();
}

int TBc_StorFunctions::GetMatClassID(int materialId) const
{
    return RowOf(FSession, Materials, materialId, "Material_Class_ID")[0].AsInteger();
}

int TBc_StorFunctions::GetClassColor(int classId) const
{
    return RowOf(FSession, Classes, classId, "Material_Class_color")[0].AsInteger();
}

IdList TBc_StorFunctions::GetMatClasslist(int materialId) const
{
    const IdList classes = Connection().SelectIds(
        Sql("select class_id from material_class_relations where material_id = {} order by class_index", materialId));
    return classes.isEmpty() ? IdList{0} : classes;
}

IdList TBc_StorFunctions::GetClassSerieslist(const IdList& classes) const
{
    // The members of a collective class are not below it.
    TreeTable tree = Tree::MaterialClasses;
    tree.Group = {};
    return FSession.AccFunctions->GetSeriesList(classes, tree);
}

IdList TBc_StorFunctions::GetClassSerieslist(const QString& classes) const
{
    return GetClassSerieslist(IdList(CommaTextToIntArray(classes)));
}
