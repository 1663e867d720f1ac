// The profile of a field device: the document types, store and prices that it works with, the clients and materials
// that it serves, and its route for a day.
#pragma once

#include "core/sql/Query.h"

class Tu_session;
class WorkTables;

struct TPolygon
{
    QString Name;
    QStringList Lat_Arr;
    QStringList Lng_Arr;
};
using TPolygons = QList<TPolygon>;

// The lists are comma lists of ids.
struct PocketRecord
{
    int Id = 0;
    QString Pocket_id;  // the computer's name
    QString Pocket_name;
    int Bill_type_id = 0;
    int Return_type_id = 0;
    int Voucher_id = 0;
    int Driver_id = 0;
    int Transfer_id = 0;
    QString client_groups;  // or "all"
    QString Mat_groups;
    QString mat_list;
    QString regions_lst;  // of client_address
    bool Export_mat = false;
    bool export_cust = false;
    bool export_users = false;
    bool export_logo = false;
    bool export_options = false;
    int stor_id = 0;
    bool export_resons = false;
    bool Active_schedule = false;
    bool ForeDelway = false;  // client lists show only the day's route
    int pocket_Price = 0;
    int lastimpbillid = 0;
    int lastimpvoucherid = 0;
    int lastimplogid = 0;
    int syncfileid = 0;
    bool export_clientstat = false;
    bool OrderDev = false;  // only takes orders
    QString bill_types;
    QString bond_types;
    QString papernote_types;
    QString custpayments_types;
    int cash_acc_id = 0;
    int pocket_type = 0;
    QString pocket_uuid;
};

class TBC_Pocket : public PocketRecord
{
public:
    explicit TBC_Pocket(Tu_session& session) : FSession(&session) { Clear(); }

    void Clear();
    // By its id, or without one by its code in any letter case. A miss changes nothing.
    bool Load(int id, const QString& pocketId = {});
    // Refusals have the codes 1481 to 1490.
    // Always answers true: a failure raises instead.
    bool CheckData() const;
    // Always answers true: a failure raises instead.
    bool Save();
    bool CheckDelete() const;
    bool Delete();

    // The drawn regions as JSON. Those before a damaged one are kept in Polygons.
    const QString& polygons_lst() const { return Fpolygons_lst; }
    void Setpolygons_lst(const QString& json);

    // The stops that are due on a day, in visiting order: the client's columns, Group_Name, the route's `id` and the
    // stop's `detid`.
    TQuery GetDevSchedule(DateTime date) const;
    // The same rows as a work table.
    void GetDevSchedule(DateTime date, WorkTables& tables, const Sql& tableName) const;

    // Both begin with "and", or are empty when the device has no limits.
    Sql AddClientCondition(const Sql& client = "client") const;
    Sql AddMatCondition(const Sql& material = "material") const;

    TPolygons Polygons;

private:
    Sql ScheduleSelect(DateTime date) const;
    Sql RegionCondition(const Sql& client, const Row& region) const;

    Tu_session* FSession;
    QString Fpolygons_lst;
};

using TDC_Pocket = TBC_Pocket;
