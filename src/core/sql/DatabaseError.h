// Errors of the database layer.
#pragma once

#include "platform/Exception.h"

#include <functional>

// The server's and the client library's error numbers that the program tells apart.
namespace DatabaseErrorCode {
// A node of a cluster that is not in its primary component, or still takes the cluster's state, runs no statement.
constexpr int NodeNotReady = 1047;
constexpr int DuplicateKey = 1062;
constexpr int UnknownTable = 1146;
constexpr int LockWaitTimeout = 1205;
constexpr int Deadlock = 1213;
constexpr int Cancelled = 1317;
constexpr int ServerGone = 2006;
constexpr int ConnectionLost = 2013;
// The program's own, of a commit whose answer was lost: a new connection found that it was not stored, or could not
// find out whether it was.
constexpr int CommitNotStored = -1;
constexpr int CommitUnknown = -2;
}  // namespace DatabaseErrorCode

class EDatabaseError : public Exception
{
public:
    explicit EDatabaseError(const QString& message, int code = 0, const QString& statement = {})
        : Exception(message), Code(code), Statement(statement)
    {
    }

    int Code;           // 0 when the error is not the server's
    QString Statement;  // its start; never part of the message, since it may hold secrets
};

// Whether the server gave the work up because of another session's locks, so that running it again may succeed. A
// deadlock has undone the whole transaction; a lock wait timeout only the statement, and the caller must undo the rest.
inline bool IsLockConflict(const EDatabaseError& error)
{
    return error.Code == DatabaseErrorCode::Deadlock || error.Code == DatabaseErrorCode::LockWaitTimeout;
}

// Told of every error that the server reports on any connection, on the thread that met it, also when a command then
// swallows the error. Set it before connections are in use.
void SetDatabaseErrorObserver(std::function<void(const EDatabaseError&)> observer);
