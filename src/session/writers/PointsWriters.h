// The loyalty points that clients earn and spend.
#pragma once

#include "platform/DateTime.h"
#include "platform/Numbers.h"

class Tu_session;

struct ClientPointsRow
{
    int Client_PointId = 0;
    int Client_Id = 0;
    int cp_origin_id = 0;
    int Bill_detail_Id = 0;
    int Material_id = 0;
    Extended Point_Num = 0;
    int cp_origin = 0;
    int cp_brid = 0;
    DateTime cp_date = {};
    QString cp_uuid = {};
};

struct BillPoints
{
    int BillId = 0;
    int ClientId = 0;
    int BranchId = 0;
    int Origin = 0;
    DateTime Date = {};
    Extended Points = 0;  // what the lines earned
    int Direction = 0;    // the bill type's: -1 for a sale
    Extended BillValue = 0;
    Extended SpendValue = 0;  // the value that was paid with points
};

int insup_client_points(Tu_session& session, const ClientPointsRow& points, const QString& logUuid = {});
// Adds what the bill's value earns and takes off what was spent, as the options say, and records the rest.
void AddBillClientPoints(Tu_session& session, const BillPoints& bill);
