#include "session/writers/LogWriters.h"

#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

void LogRecordChange(Tu_session& session, ChangeOrigin origin, const UuidTable& table, const RecordChange& change)
{
    if (change.Id == 0 || !change.Logging.AddToPtpLog)
        return;
    session.Ptp->insup_transactions_log(
        {.Origin = origin,
         .Mode = change.Mode,
         .Id = change.Id,
         .Uuid = AsksForNewUuid(change.Uuid) ? session.Functions->GetGuidByid(table, change.Id) : change.Uuid,
         .LogUuid = change.Logging.TransActionLogUuid});
}

void LogMaterialTransaction(Tu_session& session, const RecordChange& change)
{
    LogRecordChange(session, ChangeOrigin::Material, {"material", "material_uuid", "Material_id"}, change);
}

void LogMatClassTransaction(Tu_session& session, const RecordChange& change)
{
    LogRecordChange(session, ChangeOrigin::MaterialClass,
                    {"material_class", "material_class_uuid", "Material_Class_ID"}, change);
}

void LogClientTransaction(Tu_session& session, const RecordChange& change)
{
    LogRecordChange(session, ChangeOrigin::Client, {"client", "client_uuid", "Client_ID"}, change);
}

void LogPaymentConditionTransaction(Tu_session& session, const RecordChange& change)
{
    LogRecordChange(session, ChangeOrigin::PaymentCondition, {"payment_conditions", "pc_uuid", "pc_id"}, change);
}

void LogPaperNoteTransaction(Tu_session& session, const DocumentChange& note, bool addToPtpLog)
{
    if (addToPtpLog)
        session.Ptp->AddPaperToTransactions_log(note);
}
