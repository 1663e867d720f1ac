// Which clients and materials a device serves, and whom it visits on a day.
#include "server/sync/Pocket.h"

#include "core/sql/WorkTables.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"

namespace {

enum Repetition
{
    EveryDay,
    CycleOfDays,   // the first day has position 1 and the cycle's last one 0
    CycleOfWeeks,  // the positions are the weekdays, from 1 for Sunday, plus 7 for each week gone
};

constexpr int ClientStop = 0;

Sql InsidePolygon(const Sql& client, const QString& latitudes, const QString& longitudes)
{
    return Sql("{}.Client_Latitude <> '' and Acc_IsPositionInPolygon({}.Client_Latitude, {}.Client_Longitude, {}, {})",
               client, client, client, latitudes, longitudes);
}

}  // namespace

Sql TBC_Pocket::ScheduleSelect(DateTime date) const
{
    const Sql day = DateToSql(date);
    const Sql daysGone("datediff({}, mdate)", day);
    const Sql isDue = AnyOf({
        Sql("repeatationmode = {}", EveryDay),
        Sql("repeatationmode = {} and find_in_set(({} + 1) mod repcount, repdayesids) > 0", CycleOfDays, daysGone),
        Sql("repeatationmode = {} and find_in_set(dayofweek({}) + 7 * (({} div 7) mod repcount), repdayesids) > 0",
            CycleOfWeeks, day, daysGone),
    });
    return Sql(R"(select client.Client_ID, {} as Client_Name, client.Client_F_Name, client.Client_Address,
                         client.Client_Job, client.Client_TEL, client.Client_Mobile, client.Client_fax,
                         client.Client_website, client.Client_email, client.Client_Acc_ID, client.Client_Notes,
                         client.IsSuplier, client.ID_GROUP, client.Client_tel2, client.Client_street,
                         client.Client_region, client.Client_city, client.Client_country, client.ClientBarcode,
                         client.Client_Latitude, client.Client_Longitude,
                         ifnull(cust_group.Group_Name, '') as Group_Name,
                         tbl_delways.id, tbl_delwaysdet.id as detid, tbl_delways.edate, tbl_delways.repeatationmode,
                         tbl_delways.repcount, tbl_delways.repdayes
                  from tbl_delways
                  join tbl_delwaysdet on tbl_delwaysdet.delways_id = tbl_delways.id
                  left join client on client.Client_ID = delwaysdet_orginid and delwaysdet_orgin = {}
                  left join cust_group on cust_group.ID = client.ID_GROUP
                  where tbl_delways.dev_id = {} and mdate <= {} and (edate >= {} or edate is null) and {}
                  order by tbl_delways.id, tbl_delwaysdet.id)",
               FSession->NameColumn("client.Client_Name", "client.Client_EName"), ClientStop, Id, day, day, isDue);
}

TQuery TBC_Pocket::GetDevSchedule(DateTime date) const
{
    return FSession->Connection->Query(ScheduleSelect(date));
}

void TBC_Pocket::GetDevSchedule(DateTime date, WorkTables& tables, const Sql& tableName) const
{
    tables.Create(tableName, ScheduleSelect(date), "key (Client_ID)");
}

Sql TBC_Pocket::RegionCondition(const Sql& client, const Row& region) const
{
    if (const QString latitudes = region["ca_lat"].AsString().trimmed(); !latitudes.isEmpty())
        return InsidePolygon(client, latitudes, region["ca_long"].AsString().trimmed());

    const AddressNames address =
        FSession->Functions->GetClientAddressDetails(region["ca_id"].AsInteger()).value_or(AddressNames());
    const auto has = [&](const Sql& column, const QString& name) {
        return SqlIf(!name.isEmpty(), Sql("{}.{} = {}", client, column, QuotedSqlStr(name)));
    };
    return AllOf({has("Client_country", address.Country), has("Client_city", address.City),
                  has("Client_street", address.Street), has("Client_region", address.Region)});
}

Sql TBC_Pocket::AddClientCondition(const Sql& client) const
{
    QList<Sql> choices;
    if (!client_groups.isEmpty() && client_groups != u"all")
        choices << Sql("{}.ID_GROUP in {}", client, IdList::Parse(client_groups));
    if (!regions_lst.isEmpty()) {
        for (const Row& region : FSession->Connection->Query(Sql(
                 "select ca_id, ca_lat, ca_long from client_address where ca_id in {}", IdList::Parse(regions_lst))))
            choices << RegionCondition(client, region);
    }
    for (const TPolygon& polygon : Polygons)
        choices << InsidePolygon(client, polygon.Lat_Arr.join(u','), polygon.Lng_Arr.join(u','));
    return Clause("and", AnyOf(choices));
}

Sql TBC_Pocket::AddMatCondition(const Sql& material) const
{
    Sql condition;
    if (!Mat_groups.isEmpty())
        condition += Sql("and {}.Material_Class_ID in {}", material,
                         GetMatClassSonsList(*FSession->Connection, IdList::Parse(Mat_groups)));
    if (!mat_list.isEmpty())
        condition += Sql("and {}.Material_id in {}", material, IdList::Parse(mat_list));
    return condition;
}
