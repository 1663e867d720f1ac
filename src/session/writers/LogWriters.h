// Change-log entries for cards. Nothing is logged for id 0. Without a uuid the row's own is read, so a delete must
// pass the one that it read beforehand.
#pragma once

#include "server/sync/ChangeLog.h"

class Tu_session;
struct UuidTable;

struct RecordChange
{
    int Id;
    OPerationMode Mode;
    QString Uuid = {};
    ChangeLogging Logging = {};
};

void LogRecordChange(Tu_session& session, ChangeOrigin origin, const UuidTable& table, const RecordChange& change);

void LogMaterialTransaction(Tu_session& session, const RecordChange& change);
void LogMatClassTransaction(Tu_session& session, const RecordChange& change);
void LogClientTransaction(Tu_session& session, const RecordChange& change);
void LogPaymentConditionTransaction(Tu_session& session, const RecordChange& change);
void LogPaperNoteTransaction(Tu_session& session, const DocumentChange& note, bool addToPtpLog = true);
