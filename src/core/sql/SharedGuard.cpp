#include "core/sql/SharedGuard.h"

#include "core/QorvanConnection.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>

namespace {

constexpr int PollMilliseconds = 200;
constexpr int WriteAttempts = 20;

}  // namespace

SharedGuard::SharedGuard(Tconnection& connection, Options options)
    : FConnection(connection), FOptions(std::move(options)), FHolder(QUuid::createUuid().toString(QUuid::Id128))
{
    if (!FConnection.CheckTableIfExits(Table))
        FConnection.Execute(R"(create table if not exists station_guards (
                                   guard_name   varchar(64) not null primary key,
                                   guard_holder varchar(64) not null,
                                   guard_until  datetime not null
                               ) engine = InnoDB comment = 'Work that one station at a time may do, and who does it until when')");
    const QDeadlineTimer deadline(std::chrono::seconds(FOptions.WaitSeconds));
    while (!TryToTake()) {
        if (deadline.hasExpired())
            throw EDatabaseError("Another station is doing this work already", DatabaseErrorCode::LockWaitTimeout);
        QThread::msleep(PollMilliseconds);
    }
}

SharedGuard::~SharedGuard()
{
    try {
        Write(Sql("delete from station_guards where guard_name = {} and guard_holder = {}", FOptions.Name, FHolder));
    } catch (const Exception&) {
        // The lease runs out by itself.
    }
}

void SharedGuard::Renew()
{
    if (!TryToTake())
        throw EDatabaseError("Another station took over this work, since this one held it too long",
                             DatabaseErrorCode::LockWaitTimeout);
}

bool SharedGuard::TryToTake()
{
    // The row is taken over only when its lease has run out; the holder's own row gets a new lease. The assignments
    // run in order, so the second sees who holds the row now.
    const Sql take(R"(insert into station_guards (guard_name, guard_holder, guard_until)
                      values ({}, {}, now() + interval {} second)
                      on duplicate key update
                          guard_holder = if(guard_until < now(), {}, guard_holder),
                          guard_until = if(guard_holder = {}, now() + interval {} second, guard_until))",
                   FOptions.Name, FHolder, FOptions.LeaseSeconds, FHolder, FHolder, FOptions.LeaseSeconds);
    // A row that another station holds is left unwritten: writes of one row through several nodes undo each other.
    const bool heldByAnother = FConnection.RunSelect(
        Sql("select guard_holder <> {} and guard_until >= now() from station_guards where guard_name = {}", FHolder,
            FOptions.Name),
        false);
    if (heldByAnother)
        return false;
    Write(take);
    return FConnection.RunSelect(
        Sql("select guard_holder = {} from station_guards where guard_name = {}", FHolder, FOptions.Name), false);
}

void SharedGuard::Write(const Sql& statement)
{
    for (int attempt = 1;; ++attempt) {
        try {
            FConnection.Execute(statement);
            return;
        } catch (const EDatabaseError& error) {
            // Another node wrote the row at the same moment, and its write came first.
            if (!IsLockConflict(error) || attempt == WriteAttempts)
                throw;
        }
        QThread::msleep(QRandomGenerator::global()->bounded(10, 50));
    }
}
