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
constexpr int FirstPauseMs = 20, LongestPauseMs = 160, LeastRetries = 3;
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
    connection.Execute("call acc_LockBooks()");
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
