// One open session with the server through its client library. Tconnection adds the rules; nothing else uses this.
#pragma once

#include "core/QorvanConnection.h"

#include <QElapsedTimer>
#include <chrono>
#include <mutex>

struct st_mysql;
struct st_mysql_res;
class KeptSocket;

// Lets another thread cut a link while it opens, as long as what it waits for is the server's greeting, its session
// set up or its node catching up: a server that has stopped answering may hold it for the time to connect or longer.
class LinkOpening
{
public:
    LinkOpening();
    ~LinkOpening();
    Q_DISABLE_COPY_MOVE(LinkOpening)

    // The socket that the link waits on now; cut at once when the opening was cut before.
    void Watch(qintptr socket);
    // Once the link is open, or has failed.
    void Unwatch();
    // From any thread, and for good.
    void Cut();

private:
    std::mutex FLock;
    std::unique_ptr<KeptSocket> FSocket;
    bool FCut = false;
};

class ServerLink
{
public:
    // Cut through `opening`, the link fails as lost.
    explicit ServerLink(const ConnectionSettings& settings, LinkOpening* opening = nullptr);
    ~ServerLink();
    Q_DISABLE_COPY_MOVE(ServerLink)

    // Runs one statement and reads all its results; answers the last one with columns, if any.
    std::shared_ptr<const ResultSet> Run(std::string_view statement);
    void Stream(std::string_view select, const std::function<void(const std::vector<DbValue>&)>& visit);
    // Runs one select through a statement that the session keeps prepared, so that the server parses and resolves it
    // once for the few texts run most lately, and only plans and runs it again.
    std::shared_ptr<const ResultSet> RunKept(std::string_view select);

    // Between statements: false when the server has gone or closed the session.
    bool IsAlive();
    // Whether the last statement lost the session, so that whatever it was may or may not have been done.
    bool Lost() const { return FLost; }
    // How long each statement from now on waits for its answer before the session is given up as lost; zero leaves
    // the time-out that the session opened with, which allows a long report.
    void SetAnswerBound(std::chrono::milliseconds bound) { FAnswerBound = bound; }
    // Of the last statement that ran.
    bool InTransaction() const;
    qint64 AffectedRows() const { return FAffectedRows; }
    qint64 ThreadId() const;
    QString ServerVersion() const;

private:
    using ResultReader = std::function<void(st_mysql_res*)>;

    void Connect(const ConnectionSettings& settings, LinkOpening* opening);
    void Send(std::string_view statement, const ResultReader& read);
    void Transmit(std::string_view statement, const ResultReader& read);
    void TransmitUnbounded(std::string_view statement, const ResultReader& read);
    void FollowFixedClock();
    void SetUpSession();
    [[noreturn]] void Raise(std::string_view statement);

    std::unique_ptr<st_mysql, void (*)(st_mysql*)> FHandle;
    QElapsedTimer FSinceLastUse;
    qint64 FAffectedRows = 0;
    bool FLost = false;
    std::chrono::milliseconds FAnswerBound{0};
    std::optional<DateTime> FToldMoment;  // the fixed clock that the session's now() follows
    struct Kept
    {
        std::string Text;
        std::string Name;
    };
    std::vector<Kept> FKept;  // the most lately run first
    int FKeptCount = 0;
};
