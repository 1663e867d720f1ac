// Loading, checking and storing a device's profile.
#include "server/sync/Pocket.h"

#include "core/QorvanGlobalProcs.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/writers/RowWriter.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr auto PocketFields = std::tuple{
    Field{"pocket_id", &PocketRecord::Pocket_id, Stored::Trimmed},
    Field{"pocket_name", &PocketRecord::Pocket_name, Stored::Trimmed},
    Field{"bill_type_id", &PocketRecord::Bill_type_id},
    Field{"return_type_id", &PocketRecord::Return_type_id},
    Field{"voucher_id", &PocketRecord::Voucher_id},
    Field{"driver_id", &PocketRecord::Driver_id},
    Field{"transfer_id", &PocketRecord::Transfer_id},
    Field{"client_groups", &PocketRecord::client_groups, Stored::Trimmed},
    Field{"mat_groups", &PocketRecord::Mat_groups, Stored::Trimmed},
    Field{"mat_list", &PocketRecord::mat_list, Stored::Trimmed},
    Field{"regions_lst", &PocketRecord::regions_lst, Stored::Trimmed},
    Field{"export_mat", &PocketRecord::Export_mat},
    Field{"export_cust", &PocketRecord::export_cust},
    Field{"export_users", &PocketRecord::export_users},
    Field{"export_logo", &PocketRecord::export_logo},
    Field{"export_options", &PocketRecord::export_options},
    Field{"stor_id", &PocketRecord::stor_id},
    Field{"export_resons", &PocketRecord::export_resons},
    Field{"active_schedule", &PocketRecord::Active_schedule},
    Field{"foreDelway", &PocketRecord::ForeDelway},
    Field{"pocket_Price", &PocketRecord::pocket_Price},
    Field{"lastimpbillid", &PocketRecord::lastimpbillid},
    Field{"lastimpvoucherid", &PocketRecord::lastimpvoucherid},
    Field{"lastimplogid", &PocketRecord::lastimplogid},
    Field{"syncfileid", &PocketRecord::syncfileid},
    Field{"export_clientstat", &PocketRecord::export_clientstat},
    Field{"OrderDev", &PocketRecord::OrderDev},
    Field{"bill_types", &PocketRecord::bill_types, Stored::Trimmed},
    Field{"bond_types", &PocketRecord::bond_types, Stored::Trimmed},
    Field{"papernote_types", &PocketRecord::papernote_types, Stored::Trimmed},
    Field{"cash_acc_id", &PocketRecord::cash_acc_id},
    Field{"custpayments_types", &PocketRecord::custpayments_types, Stored::Trimmed},
    Field{"pocket_type", &PocketRecord::pocket_type},
};

std::optional<TPolygon> ReadPolygon(const QJsonObject& region)
{
    if (!region.contains("id") || !region["pnts"].isArray())
        return std::nullopt;

    TPolygon polygon{JsonGetStr(region, "id"), {}, {}};
    for (const QJsonValue& item : region["pnts"].toArray()) {
        const QJsonObject point = item.toObject();
        if (!point.contains("lat") || !point.contains("lng"))
            return std::nullopt;
        polygon.Lat_Arr << JsonGetStr(point, "lat");
        polygon.Lng_Arr << JsonGetStr(point, "lng");
    }
    return polygon;
}

}  // namespace

void TBC_Pocket::Clear()
{
    static_cast<PocketRecord&>(*this) = {};
    Setpolygons_lst({});
    pocket_uuid = FSession->Functions->GetNewUuid();
}

bool TBC_Pocket::Load(int id, const QString& pocketId)
{
    if (id <= 0 && pocketId.trimmed().isEmpty())
        return false;

    const Sql wanted = id > 0 ? Sql("id = {}", id) : Sql("upper(pocket_id) = upper({})", QuotedSqlStr(pocketId));
    const TQuery row = FSession->Connection->Query(Sql("select * from tbl_pockets where {} order by id", wanted));
    if (row.IsEmpty())
        return false;

    LoadFields(*this, row, PocketFields);
    Id = row["id"].AsInteger();
    pocket_uuid = row["pocket_uuid"].AsString();
    Setpolygons_lst(row["polygons_lst"].AsString());
    return true;
}

void TBC_Pocket::Setpolygons_lst(const QString& json)
{
    Fpolygons_lst = json;
    Polygons.clear();
    const QJsonArray regions = QJsonDocument::fromJson(json.toUtf8()).object().value("regions").toArray();
    for (const QJsonValue& region : regions) {
        const std::optional<TPolygon> polygon = ReadPolygon(region.toObject());
        if (!polygon)
            return;
        Polygons << *polygon;
    }
}

bool TBC_Pocket::CheckData() const
{
    const bool needsTypes = pocket_type == 0;
    const bool sellsFromStock = needsTypes && !OrderDev;
    const std::pair<bool, int> gaps[] = {
        {Pocket_id.trimmed().isEmpty(), 1481},     {Pocket_name.trimmed().isEmpty(), 1482},
        {needsTypes && Bill_type_id <= 0, 1483},   {sellsFromStock && Return_type_id <= 0, 1484},
        {sellsFromStock && Voucher_id <= 0, 1485}, {sellsFromStock && Transfer_id <= 0, 1486},
        {!OrderDev && stor_id <= 0, 1487},
    };
    for (const auto& [missing, code] : gaps) {
        if (missing)
            FSession->Refuse(code, 4415_tag);
    }
    if (FSession->Connection->CheckIfQueryHaveResult(
            Sql("select id from tbl_pockets where pocket_id = {} and id != {}", QuotedSqlStr(Pocket_id), Id)))
        FSession->Refuse(1488, 4526_tag);
    return true;
}

bool TBC_Pocket::Save()
{
    CheckData();
    if (pocket_uuid.isEmpty())
        pocket_uuid = FSession->Functions->GetNewUuid();
    Id = WriteRow(*FSession->Connection, {"tbl_pockets", "id", Id},
                  Sql("{}, polygons_lst = {}", AssignFields(*this, PocketFields), QuotedSqlStr(Fpolygons_lst)),
                  Sql("pocket_uuid = {}", QuotedSqlStr(pocket_uuid)));
    return true;
}

bool TBC_Pocket::CheckDelete() const
{
    const auto isUsedIn = [this](const Sql& table) {
        return FSession->Connection->CheckIfQueryHaveResult(
            Sql("select 1 from {} where dev_id = {} limit 1", table, Id));
    };
    if (isUsedIn("tarvo_visits"))
        FSession->Refuse(1489, 4527_tag);
    if (isUsedIn("tbl_delways"))
        FSession->Refuse(1490, 4527_tag);
    return true;
}

bool TBC_Pocket::Delete()
{
    return CheckDelete() && FSession->Connection->RunCommand(Sql("delete from tbl_pockets where id = {}", Id));
}
