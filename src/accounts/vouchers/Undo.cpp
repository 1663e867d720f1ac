#include "accounts/vouchers/Undo.h"

#include "accounts/vouchers/LostCommit.h"
#include "core/QorvanConnection.h"
#include "session/BC_Usersession.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

// About as long as a person waits for a save before taking it for stuck. A cluster's nodes undo one another's
// conflicting saves many times a minute, and each try goes through alone more often than not.
constexpr auto Patience = std::chrono::seconds(5);
constexpr int FirstPauseMs = 20, LongestPauseMs = 160, LeastRetries = 3;
// A try that took longer than that waited for the cluster itself, as all nodes do for some seconds while it counts a
// lost node out: the tries before it met the cluster as it was, and the patience starts again after it. However the
// tries go, a save is given up after the longest wait for a lock.
constexpr auto StalledTry = std::chrono::seconds(2), LongestWhole = std::chrono::seconds(20);
// A queued save whose tries at the head of the queue fail that often for something other than another save (a lock
// that another client holds, a node that is not ready) lets the others go on without it.
constexpr int MostClaimedTries = 3;
// A place in the books' queue lasts two seconds from its last renewal (acc_BooksClaimHolds): it is renewed after half
// of that while its save waits, and before each try unless it was renewed just now.
constexpr auto ClaimRenewal = std::chrono::seconds(1);
constexpr auto FreshForATry = std::chrono::milliseconds(100);
// How long a change that holds no place waits for the saves queued before it. It then takes the lock after them all
// the same, as on one server it does anyway.
constexpr auto LongestQueueWait = std::chrono::seconds(5);

// Whether the session reached a node of a cluster, where two saves through two nodes undo one another. Asked once for
// each session of the server that a connection opens.
bool ThroughAClusterNode(Tconnection& connection)
{
    struct Known
    {
        const Tconnection* Connection = nullptr;
        qint64 Session = 0;
        bool Cluster = false;
    };
    thread_local Known known;
    const qint64 session = connection.ServerThreadId();
    if (known.Connection != &connection || known.Session != session) {
        const TQuery cluster = connection.Query("show variables like 'wsrep_on'");
        known = {&connection, session,
                 !cluster.IsEmpty() && cluster["Value"].AsString().compare("ON", Qt::CaseInsensitive) == 0};
    }
    return known.Cluster;
}

// The places of the books' queue that hold (acc_BooksClaimHolds), read against one reading of the clock. The server
// may take that reading before it reads the rows: a place renewed in between then ends later than a place taken at the
// reading, as one from a clock that is ahead would, and is judged again by the clock as its row is read.
Sql HeldPlaces()
{
    return Sql(R"(books_queue as place
                  join (select acc_BooksNow() as now, acc_BooksClaimEnd(acc_BooksNow()) as latest) as clock
                       on place.queue_until > clock.now
                          and (place.queue_until <= clock.latest or acc_BooksClaimHolds(place.queue_until)))");
}

bool SavesQueued(Tconnection& connection)
{
    return connection.RunSelect(Sql("select exists (select 1 from {})", HeldPlaces()), false);
}

// A change that holds no place in the books' queue lets the saves that were queued when it came go first. Changes of a
// save that holds a place wait for nobody: the save waited for its turn before it began.
void WaitForQueuedSaves(Tconnection& connection)
{
    const TQuery last = connection.Query(Sql(R"(select cast(queue_since as char) as since, queue_ticket
                                                from {}
                                                where @acc_books_claim is null
                                                order by queue_since desc, queue_ticket desc
                                                limit 1)",
                                             HeldPlaces()));
    if (last.IsEmpty())
        return;
    const Sql queuedBefore(R"(select exists (select 1 from {}
                                             where (queue_since, queue_ticket) <= (cast({} as datetime(6)), {})))",
                           HeldPlaces(), last["since"].AsString(), last["queue_ticket"].AsString());
    const QDeadlineTimer deadline(LongestQueueWait);
    while (connection.RunSelect(queuedBefore, false) && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A save's place in the books' queue, taken when it has lost to another save or finds others queued on a cluster,
// renewed while it waits, and given up when the save ends, whichever way. The try that takes the lock leaves the
// queue in its own transaction.
class BooksClaim
{
public:
    explicit BooksClaim(Tconnection& connection)
        : FConnection(connection), FClaim(QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
    }
    ~BooksClaim() { Leave(); }
    BooksClaim(const BooksClaim&) = delete;
    BooksClaim& operator=(const BooksClaim&) = delete;

    bool Joined() const { return FJoined; }
    // The session is gone, and its place runs out by itself: a new one would only wait for a server that may hang.
    void Forget() { FJoined = false; }

    // Takes a place at the end of the queue, or renews the one it holds.
    void Join()
    {
        try {
            FConnection.Execute(Sql("call acc_ClaimBooks({})", FClaim));
            FJoined = true;
            FRenewed.start();
        } catch (const EDatabaseError&) {
            // The session is gone, or its node is not ready: the place is only a help, and the try goes without it,
            // meeting whatever is wrong by itself.
            if (!FJoined)
                Leave(true);
        }
    }

    void Leave(bool always = false)
    {
        if (!FJoined && !always)
            return;
        FJoined = false;
        try {
            if (FConnection.Connected())
                FConnection.Execute(Sql("call acc_ReleaseBooks({})", FClaim));
        } catch (const Exception&) {
            // The place runs out by itself.
        }
    }

    // Until no place before this one holds, or the deadline; whether it waited for another save. Those far back look
    // less often: the saves ahead of them take some milliseconds each.
    bool WaitForTurn(const QDeadlineTimer& deadline)
    {
        const Sql ahead(R"(select count(*) from {}
                           join books_queue as own on own.queue_ticket = {}
                           where (place.queue_since, place.queue_ticket) < (own.queue_since, own.queue_ticket))",
                        HeldPlaces(), FClaim);
        for (bool waited = false;; waited = true) {
            if (FRenewed.hasExpired(std::chrono::milliseconds(ClaimRenewal).count()))
                Join();
            const int before = FConnection.RunSelect(ahead, 0);
            if (before == 0 || deadline.hasExpired()) {
                // The try may take as long as a place lasts: the others behind wait through it only while it holds.
                if (FRenewed.hasExpired(std::chrono::milliseconds(FreshForATry).count()))
                    Join();
                return waited;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(5 * (before - 1), 1, 50)));
        }
    }

private:
    Tconnection& FConnection;
    const QString FClaim;
    bool FJoined = false;
    QElapsedTimer FRenewed;
};

}  // namespace

BooksTransaction::BooksTransaction(Tconnection& connection) : Transaction(connection, Save{})
{
    // The lock is held until the outermost transaction ends, and a scope only lies in another while that one is open:
    // inside a scope that took it, asking again changes nothing.
    for (const Transaction* outer = Outer(); outer; outer = outer->Outer())
        if (dynamic_cast<const BooksTransaction*>(outer))
            return;
    // Inside a transaction that is open already too: what it holds while it waits, a queued save that needs it waits
    // for in turn, until the wait here ends or the server tells the two apart as a deadlock.
    WaitForQueuedSaves(connection);
    connection.Execute("call acc_LockBooks()");
}

void WriteWhole(Tu_session& session, const std::function<void()>& write)
{
    Tconnection& connection = *session.Connection;
    if (connection.InTransaction()) {
        write();
        return;
    }
    // From the first conflict on: a try that waited long for a lock has not yet met anyone who tries again.
    std::optional<QDeadlineTimer> deadline, whole;
    const bool cluster = ThroughAClusterNode(connection);
    // Its place in the queue too: a node that hangs while the save waits there is reported as one that hangs in it.
    Transaction::BoundAnswersAsSave(connection, true);
    const auto unbound = qScopeGuard([&] { Transaction::BoundAnswersAsSave(connection, false); });
    BooksClaim claim(connection);
    // Through a node of a cluster, a save that finds others queued queues behind them, rather than overtake them at the
    // cost of undoing the save at the head of the queue.
    if (cluster && SavesQueued(connection))
        claim.Join();
    bool gaveUp = false, waitedForTurn = false, lastNotReady = false;
    int claimedTries = 0;
    // A try with what led to it since the last pause: renewing its place in the queue and reading its turn there wait
    // for the cluster as its statements do, and are part of it unless the save waited for others.
    QElapsedTimer took;
    took.start();
    for (int pause = FirstPauseMs, retries = 0;; pause = std::min(2 * pause, LongestPauseMs), ++retries) {
        try {
            // Whether this try waited for others: a save that has left the queue waits for no one.
            waitedForTurn = false;
            if (claim.Joined()) {
                waitedForTurn = claim.WaitForTurn(whole ? *whole : QDeadlineTimer(LongestWhole));
                if (waitedForTurn)
                    took.start();
            }
            // The try's own transaction bounds what it waits for, and nothing else of it.
            Transaction::BoundAnswersAsSave(connection, false);
            write();
            return;
        } catch (const EDatabaseError& error) {
            // A node that has left the cluster's primary component for a moment, or is taking the cluster's state
            // back, refuses every statement: the try wrote nothing, and the node may be back within the patience.
            const bool notReady = error.Code == DatabaseErrorCode::NodeNotReady;
            if (!IsLockConflict(error) && !notReady) {
                if (error.Code == DatabaseErrorCode::ConnectionLost || error.Code == DatabaseErrorCode::ServerGone)
                    claim.Forget();
                RefuseLostCommit(session, error);
                throw;
            }
            // The transaction of the try lifted the bound as it ended.
            Transaction::BoundAnswersAsSave(connection, true);
            if (!whole)
                whole.emplace(LongestWhole);
            // A queued save that waited for others has come to the head of the queue anew: the tries before met the
            // saves ahead of it. A node that is back meets the other saves from now on: the tries that it refused met
            // no one.
            const bool backFromNotReady = std::exchange(lastNotReady, notReady) && !notReady;
            if (!deadline || std::chrono::milliseconds(took.elapsed()) > StalledTry || waitedForTurn ||
                backFromNotReady) {
                deadline.emplace(Patience);
                retries = 0;
            }
            if (waitedForTurn)
                pause = FirstPauseMs;
            if (whole->hasExpired() || (retries >= LeastRetries && deadline->remainingTime() < pause)) {
                // Nobody else was saving: the error says what became of the node.
                if (notReady)
                    throw;
                session.Refuse(error.Code, 9822_tag);
            }
            // Saves that went at the same moment, as the first saves to queue through several nodes can, undo a queued
            // try; the place stands, and the try goes again after a pause as any other.
            claimedTries += claim.Joined() && error.Code != DatabaseErrorCode::Deadlock;
            if (claimedTries >= MostClaimedTries) {
                claim.Leave();
                gaveUp = true;
            } else if (!notReady && !claim.Joined() && !gaveUp) {
                // From its first loss on, a save queues, and tries again when its turn comes.
                took.start();
                claim.Join();
                if (claim.Joined())
                    continue;
            }
        }
        // The other party may be retrying too: a random share of the pause keeps the two from meeting again.
        std::this_thread::sleep_for(std::chrono::milliseconds(pause + QRandomGenerator::global()->bounded(pause)));
        took.start();
    }
}

void Undo::OnRollback(Transaction& transaction, std::function<void()> undo) const
{
    transaction.OnRollback([alive = std::weak_ptr(FAlive), undo = std::move(undo)] {
        if (!alive.expired())
            undo();
    });
}
