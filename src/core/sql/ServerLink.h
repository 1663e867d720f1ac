// One open session with the server through its client library. Tconnection adds the rules; nothing else uses this.
#pragma once

#include "core/QorvanConnection.h"

#include <QElapsedTimer>

struct st_mysql;
struct st_mysql_res;

class ServerLink
{
public:
    explicit ServerLink(const ConnectionSettings& settings);
    ~ServerLink();
    Q_DISABLE_COPY_MOVE(ServerLink)

    // Runs one statement and reads all its results; answers the last one with columns, if any.
    std::shared_ptr<const ResultSet> Run(std::string_view statement);
    void Stream(std::string_view select, const std::function<void(const std::vector<DbValue>&)>& visit);

    // Between statements: false when the server has gone or closed the session.
    bool IsAlive();
    // Of the last statement that ran.
    bool InTransaction() const;
    qint64 AffectedRows() const { return FAffectedRows; }
    qint64 ThreadId() const;
    QString ServerVersion() const;

private:
    using ResultReader = std::function<void(st_mysql_res*)>;

    void Send(std::string_view statement, const ResultReader& read);
    void Transmit(std::string_view statement, const ResultReader& read);
    void FollowFixedClock();
    void SetUpSession();
    [[noreturn]] void Raise(std::string_view statement);

    std::unique_ptr<st_mysql, void (*)(st_mysql*)> FHandle;
    QElapsedTimer FSinceLastUse;
    qint64 FAffectedRows = 0;
    bool FLost = false;
    std::optional<DateTime> FToldMoment;  // the fixed clock that the session's now() follows
};
