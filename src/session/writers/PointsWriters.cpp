#include "session/writers/PointsWriters.h"

#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/LogWriters.h"
#include "session/writers/RowWriter.h"

namespace {

// The only cp_origin whose points travel by themselves and not with a document.
constexpr int ReplicatedPointsOrigin = 4;

constexpr auto PointsFields = std::tuple{
    Field{"Client_Id", &ClientPointsRow::Client_Id},
    Field{"cp_origin_id", &ClientPointsRow::cp_origin_id},
    Field{"Bill_detail_Id", &ClientPointsRow::Bill_detail_Id},
    Field{"Material_id", &ClientPointsRow::Material_id},
    Field{"Point_Num", &ClientPointsRow::Point_Num},
    Field{"cp_origin", &ClientPointsRow::cp_origin},
    Field{"cp_brid", &ClientPointsRow::cp_brid},
    Field{"cp_date", &ClientPointsRow::cp_date, Stored::DateOnly},
};

}  // namespace

int insup_client_points(Tu_session& session, const ClientPointsRow& points, const QString& logUuid)
{
    Transaction transaction(*session.Connection);
    const int id = WriteRow(*session.Connection, {"client_points", "Client_PointId", points.Client_PointId},
                            AssignFields(points, PointsFields), Sql("cp_uuid = {}", UuidOrNew(points.cp_uuid)));
    if (points.cp_origin == ReplicatedPointsOrigin)
        LogRecordChange(session, ChangeOrigin::ClientPoints, {"client_points", "cp_uuid", "Client_PointId"},
                        {id, points.Client_PointId == 0 ? MyInsert : Myedit, {}, {.TransActionLogUuid = logUuid}});
    transaction.Commit();
    return id;
}

void AddBillClientPoints(Tu_session& session, const BillPoints& bill)
{
    if (bill.ClientId == 0)
        return;

    const TBC_Options& options = *session.Options;
    Extended points = bill.Points;
    if (options.GroupPointasPerOfBill)
        points -= options.pointperofbill * bill.BillValue * bill.Direction;
    if (options.SpendPointasPerOfBill && options.pointperofbill != 0)
        points += options.PointPerOfGift * bill.SpendValue * bill.Direction;
    if (points != 0)
        insup_client_points(session, {.Client_Id = bill.ClientId,
                                      .cp_origin_id = bill.BillId,
                                      .Point_Num = points,
                                      .cp_origin = bill.Origin,
                                      .cp_brid = bill.BranchId,
                                      .cp_date = bill.Date});
}
