#include "core/sql/SharedGuard.h"

#include "core/QorvanConnection.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>
#include <condition_variable>
#include <mutex>

namespace {

constexpr int PollMilliseconds = 200;
constexpr int WriteAttempts = 20;
// A lease outlasts the renewals that fail in a row: one lost on its way, or a stall of the cluster.
constexpr int RenewalsPerLease = 4;

// Stations that take or give back the guard through other nodes at the same moment undo each other's writes.
void Write(Tconnection& connection, const Sql& statement)
{
    for (int attempt = 1;; ++attempt) {
        try {
            connection.Execute(statement);
            return;
        } catch (const EDatabaseError& error) {
            // Another node wrote the row at the same moment, and its write came first.
            if (!IsLockConflict(error) || attempt == WriteAttempts)
                throw;
        }
        QThread::msleep(QRandomGenerator::global()->bounded(10, 50));
    }
}

// On a thread of its own: a connection is used by one thread at a time, and the holder's may be busy with one
// statement for longer than a lease, such as a backup's. Only the row that the holder still holds is renewed.
void KeepRenewing(const std::stop_token& stop, const ConnectionSettings& settings, const Sql& renewal,
                  std::chrono::milliseconds interval)
{
    Tconnection own(settings);
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_lock lock(mutex);
    while (!stopped.wait_for(lock, stop, interval, [&] { return stop.stop_requested(); })) {
        try {
            Write(own, renewal);
        } catch (...) {
            // Tried again at the next turn, on a new session where this one was lost.
        }
    }
}

}  // namespace

SharedGuard::SharedGuard(Tconnection& connection, Options options)
    : FConnection(connection), FOptions(std::move(options)), FHolder(QUuid::createUuid().toString(QUuid::Id128))
{
    if (!FConnection.CheckTableIfExits(Table))
        FConnection.Execute(R"(create table if not exists station_guards (
                                   guard_name   varchar(64) not null primary key,
                                   guard_holder varchar(64) not null,
                                   guard_until  datetime not null,
                                   guard_node   varchar(255) not null default ''
                               ) engine = InnoDB comment = 'Work that one station at a time may do, and who does it until when, through which server')");
    else if (!FConnection.CheckColumnIfExists("guard_node", Table)) {
        try {
            FConnection.Execute("alter table station_guards add column guard_node varchar(255) not null default ''");
        } catch (const EDatabaseError& error) {
            // Another station added it at the same moment.
            constexpr int ColumnExists = 1060;
            if (error.Code != ColumnExists)
                throw;
        }
    }
    const QDeadlineTimer deadline(std::chrono::seconds(FOptions.WaitSeconds));
    while (!TryToTake()) {
        if (deadline.hasExpired())
            throw EDatabaseError("Another station is doing this work already", DatabaseErrorCode::LockWaitTimeout);
        QThread::msleep(PollMilliseconds);
    }
    try {
        FRenewal = std::jthread(KeepRenewing, FConnection.Settings(),
                                Sql(R"(update station_guards set guard_until = utc_timestamp() + interval {} second
                                       where guard_name = {} and guard_holder = {})",
                                    FOptions.LeaseSeconds, FOptions.Name, FHolder),
                                std::chrono::milliseconds(FOptions.LeaseSeconds * 1000 / RenewalsPerLease));
    } catch (...) {
        GiveBack();
        throw;
    }
}

SharedGuard::~SharedGuard()
{
    // At once; only a renewal that is on its way is waited for.
    FRenewal.request_stop();
    if (FRenewal.joinable())
        FRenewal.join();
    GiveBack();
}

void SharedGuard::GiveBack() noexcept
{
    try {
        Write(FConnection,
              Sql("delete from station_guards where guard_name = {} and guard_holder = {}", FOptions.Name, FHolder));
    } catch (const Exception&) {
        // The lease runs out by itself.
    }
    LetGoOfSession();
}

void SharedGuard::Renew()
{
    if (!TryToTake())
        throw EDatabaseError("Another station took over this work, since this one held it too long",
                             DatabaseErrorCode::LockWaitTimeout);
}

Sql SharedGuard::SessionLock() const
{
    // At most 64 characters, as are the names of databases.
    return Sql("concat('guard-', md5(concat(database(), '/', {})))", FOptions.Name);
}

bool SharedGuard::HoldSession()
{
    if (FConnection.RunSelect(Sql("select coalesce(is_used_lock({}) = connection_id(), 0)", SessionLock()), false))
        return true;
    return FConnection.RunSelect(Sql("select get_lock({}, 0)", SessionLock()), 0) == 1;
}

void SharedGuard::LetGoOfSession() noexcept
{
    try {
        if (FConnection.Connected())
            FConnection.Execute(Sql("do release_lock({})", SessionLock()));
    } catch (const Exception&) {
        // The server lets go of the locks of a session that ends.
    }
}

QString SharedGuard::ThisNode() const
{
    // The server that the session reached, or of a cluster its node: copies of one machine share the host's name and
    // port, but not the node's place in the group.
    QString node = FConnection.RunSelect("select concat(@@hostname, ':', @@port)", "");
    const TQuery group = FConnection.Query("show status like 'wsrep_gcomm_uuid'");
    if (!group.IsEmpty())
        node += ' ' + group["Value"].AsString();
    return QCryptographicHash::hash(node.toUtf8(), QCryptographicHash::Md5).toHex();
}

bool SharedGuard::TryToTake()
{
    // The server's own lock, held beside the row by the holder's session, tells the stations that reach the same
    // server whether the holder still lives: the server lets go of it when the session ends, as when the program is
    // killed. A holder through another node keeps the row until its lease runs out.
    if (!HoldSession())
        return false;
    bool taken = false;
    try {
        const QString node = ThisNode();
        // Leases are reckoned in UTC: the stations' sessions and the nodes may keep the time of different zones.
        const TQuery held = FConnection.Query(Sql(R"(select guard_holder, guard_until >= utc_timestamp() as running,
                                                            guard_node = {} as here
                                                     from station_guards where guard_name = {})",
                                                  node, FOptions.Name));
        const bool heldByAnother = !held.IsEmpty() && held["guard_holder"].AsString() != FHolder;
        if (heldByAnother && held["running"].AsBoolean() && !held["here"].AsBoolean()) {
            // A row that another station holds is left unwritten: writes of one row through several nodes undo
            // each other.
            LetGoOfSession();
            return false;
        }
        if (heldByAnother && held["running"].AsBoolean())
            // Its holder came through this server, and its session has ended.
            Write(FConnection,
                  Sql(R"(update station_guards
                         set guard_holder = {}, guard_until = utc_timestamp() + interval {} second, guard_node = {}
                         where guard_name = {} and guard_holder = {})",
                      FHolder, FOptions.LeaseSeconds, node, FOptions.Name, held["guard_holder"].AsString()));
        else
            // The row is taken over only when its lease has run out; the holder's own row gets a new lease. The
            // assignments run in order, so the later ones see who holds the row now.
            Write(FConnection, Sql(R"(insert into station_guards (guard_name, guard_holder, guard_until, guard_node)
                         values ({}, {}, utc_timestamp() + interval {} second, {})
                         on duplicate key update
                             guard_holder = if(guard_until < utc_timestamp(), {}, guard_holder),
                             guard_until = if(guard_holder = {}, utc_timestamp() + interval {} second, guard_until),
                             guard_node = if(guard_holder = {}, {}, guard_node))",
                                   FOptions.Name, FHolder, FOptions.LeaseSeconds, node, FHolder, FHolder,
                                   FOptions.LeaseSeconds, FHolder, node));
        taken = FConnection.RunSelect(
            Sql("select guard_holder = {} from station_guards where guard_name = {}", FHolder, FOptions.Name), false);
    } catch (...) {
        LetGoOfSession();
        throw;
    }
    if (!taken)
        LetGoOfSession();
    return taken;
}
