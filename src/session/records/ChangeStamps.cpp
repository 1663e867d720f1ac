#include "session/records/ChangeStamps.h"

#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "server/sync/ChangeLog.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"

#include <algorithm>

namespace {

constexpr int ChangedMeanwhile = 1406;

Identifier Column(const StampedTable& table, const char* suffix)
{
    return Identifier(QString::fromLatin1(table.Prefix) + suffix);
}

// The stamp, then the moment as a date.
TQuery StoredStamp(Tconnection& connection, const StampedTable& table, int id, bool lock)
{
    const Identifier at = Column(table, "_changed_at");
    return connection.Query(Sql("select {}, {}, date_format({}, '%Y-%m-%d %H:%i:%s.%f'), {} from {} where {} = {} {}",
                                Column(table, "_changes"), Column(table, "_changed_by"), at, at,
                                Identifier(table.Table), Identifier(table.Key), id, SqlIf(lock, Sql("for update"))));
}

ChangeStamp StampOf(const TQuery& row)
{
    if (row.IsEmpty())
        return {};
    return {.Known = true, .Changes = row[0].AsInt64(), .UserId = row[1].AsInteger(), .At = row[2].AsString()};
}

}  // namespace

void UnconfirmedStamps::Written(Tconnection& connection, const ChangeStamp& stamp)
{
    FStamps->push_back(stamp);
    connection.AfterCommit([stamps = std::weak_ptr(FStamps)] {
        if (const auto kept = stamps.lock())
            kept->clear();
    });
}

bool UnconfirmedStamps::Hold(const ChangeStamp& stamp) const
{
    return std::ranges::find(*FStamps, stamp) != FStamps->end();
}

ChangeStamp ReadChangeStamp(Tconnection& connection, const StampedTable& table, int id, bool lock)
{
    return StampOf(StoredStamp(connection, table, id, lock));
}

void RequireUnchanged(Tu_session& session, const StampedTable& table, int id, const ChangeStamp& opened,
                      const UnconfirmedStamps& own, Meant meant)
{
    if (!opened.Known && !own.Any())
        return;
    const TQuery row = StoredStamp(*session.Connection, table, id, true);
    const ChangeStamp stored = StampOf(row);
    if (stored == opened || (stored.Known && own.Hold(stored)))
        return;
    struct Words
    {
        Tag Deleted, Changed, Then;
    };
    const Words words =
        meant == Meant::Deleting ? Words{7304_tag, 7302_tag, 7303_tag} : Words{7238_tag, 7235_tag, 7237_tag};
    if (!stored.Known)
        session.Refuse(ChangedMeanwhile, meant == Meant::Deleting
                                             ? session.Text(words.Deleted)
                                             : session.Text(words.Deleted) + u'\n' + session.Text(words.Then));
    // Each in its own direction: a name in Arabic letters on an English screen, a date on an Arabic one.
    const auto isolated = [](const QString& text) { return QChar(0x2068) + text + QChar(0x2069); };
    QStringList saved{isolated(session.StorFunctions->GetUserName(stored.UserId))};
    if (stored.Changes > 0)
        saved << isolated(session.Functions->DateTime2Str(row[3].AsDateTime()));
    session.Refuse(ChangedMeanwhile, session.Text(words.Changed) + u'\n' +
                                         session.Labelled(7236_tag, saved.join(u' ')) + u'\n' +
                                         session.Text(words.Then));
}

void RequireNotDeletedSince(Tu_session& session, ChangeOrigin origin, const QString& uuid, const UnconfirmedStamps& own)
{
    if (!own.Any() || AsksForNewUuid(uuid))
        return;
    if (session.Connection->CheckIfQueryHaveResult(
            Sql(R"(select 1 from transactions_log where tran_uuid = {} and tran_orgin = {}
                   union all
                   select 1 from deleted_documents where dd_uuid = {} and dd_origin = {}
                   limit 1)",
                uuid, int(origin), uuid, int(origin))))
        session.Refuse(ChangedMeanwhile, 7319_tag);
}

void KeepDeleteOutsideTheLog(Tconnection& connection, ChangeOrigin origin, const QString& uuid)
{
    if (!AsksForNewUuid(uuid))
        connection.Execute(
            Sql("insert ignore into deleted_documents (dd_origin, dd_uuid) values ({}, {})", int(origin), uuid));
}

ChangeStamp WriteChangeStamp(Tu_session& session, const StampedTable& table, int id, UnconfirmedStamps& own)
{
    Tconnection& connection = *session.Connection;
    const Identifier changes = Column(table, "_changes");
    connection.Execute(Sql("update {} set {} = {} + 1, {} = {}, {} = now(6) where {} = {}", Identifier(table.Table),
                           changes, changes, Column(table, "_changed_by"), session.user->UserID,
                           Column(table, "_changed_at"), Identifier(table.Key), id));
    const ChangeStamp written = ReadChangeStamp(connection, table, id);
    own.Written(connection, written);
    return written;
}
