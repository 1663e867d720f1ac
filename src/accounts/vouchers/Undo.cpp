#include "accounts/vouchers/Undo.h"

#include "core/QorvanConnection.h"
#include "session/BC_Usersession.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <chrono>
#include <optional>
#include <thread>

namespace {

// About as long as a person waits for a save before taking it for stuck. A cluster's nodes undo one another's
// conflicting saves many times a minute, and each try goes through alone more often than not. A try may itself wait
// that long, as all nodes do while the cluster counts a lost node out, so a few tries come after the first one.
constexpr auto Patience = std::chrono::seconds(5);
constexpr int FirstPauseMs = 20, LongestPauseMs = 160, LeastRetries = 3;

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
    std::optional<QDeadlineTimer> deadline;
    for (int pause = FirstPauseMs, retries = 0;; pause = std::min(2 * pause, LongestPauseMs), ++retries) {
        try {
            write();
            return;
        } catch (const EDatabaseError& error) {
            if (!IsLockConflict(error))
                throw;
            if (!deadline)
                deadline.emplace(Patience);
            else if (retries >= LeastRetries && deadline->remainingTime() < pause)
                session.Refuse(error.Code, 9822_tag);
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
