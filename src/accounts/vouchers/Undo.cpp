#include "accounts/vouchers/Undo.h"

#include "core/QorvanConnection.h"
#include "session/BC_Usersession.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <chrono>
#include <optional>
#include <thread>

namespace {

// About as long as a person waits for a save before taking it for stuck. A cluster's nodes undo one another's
// conflicting saves many times a minute, and each try goes through alone more often than not.
constexpr auto Patience = std::chrono::seconds(5);
constexpr int FirstPauseMs = 20, LongestPauseMs = 160, LeastRetries = 3, ClusterPauseMs = 10;
// A try that took longer than that waited for the cluster itself, as all nodes do for some seconds while it counts a
// lost node out: the tries before it met the cluster as it was, and the patience starts again after it. However the
// tries go, a save is given up after the longest wait for a lock.
constexpr auto StalledTry = std::chrono::seconds(2), LongestWhole = std::chrono::seconds(20);

}  // namespace

BooksTransaction::BooksTransaction(Tconnection& connection) : Transaction(connection)
{
    // The lock is held until the outermost transaction ends, and a scope only lies in another while that one is open:
    // inside a scope that took it, asking again changes nothing.
    for (const Transaction* outer = Outer(); outer; outer = outer->Outer())
        if (dynamic_cast<const BooksTransaction*>(outer))
            return;
    if (!connection.OnCluster()) {
        connection.Execute("call acc_LockBooks()");
        return;
    }
    // On a cluster the lock's write goes to every node at once, as a fragment of the transaction that each node
    // certifies in the same order and applies before the transaction goes on: a save on another node then waits for
    // the lock as it does on one server, where without it both would run and the later to commit would be undone.
    // Only that statement is sent so; the variables are back as they were after it, however it ends.
    connection.Execute(
        "set statement wsrep_trx_fragment_unit = 'statements', wsrep_trx_fragment_size = 1 for call acc_LockBooks()");
}

void WriteWhole(Tu_session& session, const std::function<void()>& write)
{
    if (session.Connection->InTransaction()) {
        write();
        return;
    }
    // From the first conflict on: a try that waited long for a lock has not yet met anyone who tries again.
    std::optional<QDeadlineTimer> deadline, whole;
    for (int pause = FirstPauseMs, retries = 0;; pause = std::min(2 * pause, LongestPauseMs), ++retries) {
        QElapsedTimer took;
        took.start();
        try {
            write();
            return;
        } catch (const EDatabaseError& error) {
            // A node that has left the cluster's primary component for a moment, or is taking the cluster's state
            // back, refuses every statement: the try wrote nothing, and the node may be back within the patience.
            const bool notReady = error.Code == DatabaseErrorCode::NodeNotReady;
            if (!IsLockConflict(error) && !notReady)
                throw;
            if (!whole)
                whole.emplace(LongestWhole);
            if (!deadline || std::chrono::milliseconds(took.elapsed()) > StalledTry) {
                deadline.emplace(Patience);
                retries = 0;
            }
            if (whole->hasExpired() || (retries >= LeastRetries && deadline->remainingTime() < pause)) {
                // Nobody else was saving: the error says what became of the node.
                if (notReady)
                    throw;
                session.Refuse(error.Code, 9822_tag);
            }
        }
        // On a cluster a save is mostly undone at the lock, before it has written anything, and the next try waits
        // there for the winner as on one server: one that comes back at once queues for the lock, where a longer pause
        // would leave it to the others again and again, so that it lost until it was given up.
        if (session.Connection->OnCluster()) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(ClusterPauseMs + QRandomGenerator::global()->bounded(ClusterPauseMs)));
            continue;
        }
        // The other party may be retrying too: a random share of the pause keeps the two from meeting again.
        std::this_thread::sleep_for(std::chrono::milliseconds(pause + QRandomGenerator::global()->bounded(pause)));
    }
}

void Undo::OnRollback(Transaction& transaction, std::function<void()> undo) const
{
    transaction.OnRollback([alive = std::weak_ptr(FAlive), undo = std::move(undo)] {
        if (!alive.expired())
            undo();
    });
}
