#include "core/sql/ServerTrouble.h"

#include "core/sql/DatabaseError.h"

#include <QRegularExpression>

namespace {

// The client library's own errors: it could not connect, or the connection broke.
constexpr int FirstClientError = 2000;
constexpr int LastClientError = 2999;
constexpr int ServerShutdown = 1053;
constexpr int ConnectionKilled = 1927;

constexpr int DiskFullWaiting = 1021;
constexpr int TableFull = 1114;

}  // namespace

bool IsConnectionLoss(const EDatabaseError& error)
{
    return (error.Code >= FirstClientError && error.Code <= LastClientError) || error.Code == ServerShutdown ||
           error.Code == ConnectionKilled;
}

bool IsDiskFull(const EDatabaseError& error)
{
    // The server names the system's error 28, no space left on the device, inside many of its errors.
    static const QRegularExpression noSpace(R"((errno|errcode|error):? 28\b|no space left on device)",
                                            QRegularExpression::CaseInsensitiveOption);
    return error.Code == DiskFullWaiting || error.Code == TableFull || noSpace.match(error.Message()).hasMatch();
}
