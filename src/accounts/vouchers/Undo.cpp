#include "accounts/vouchers/Undo.h"

#include "accounts/vouchers/LostCommit.h"
#include "core/QorvanConnection.h"
#include "session/BC_Usersession.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QUuid>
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
// Saves that do not pause between documents can beat a save that does, try after try: from its second loss on, a
// save claims the books, and the others wait for it.
constexpr int ClaimAfter = 2;
// A claimant whose claimed tries fail all the same meets something other than saves through other nodes, and lets the
// others go on without it.
constexpr int MostClaimedTries = 3;
// A little more than a claim lasts, in steps of 5 ms.
constexpr auto LongestClaimWait = std::chrono::seconds(3);

// A save's claim of the books' lock, renewed before each of its tries and given back when the save ends, whichever
// way. A try that takes the lock ends the claim itself.
class BooksClaim
{
public:
    explicit BooksClaim(Tconnection& connection)
        : FConnection(connection), FClaim(QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
    }
    ~BooksClaim()
    {
        try {
            if (FConnection.Connected())
                FConnection.Execute(Sql("call acc_ReleaseBooks({})", FClaim));
        } catch (const Exception&) {
            // The claim runs out by itself.
        }
    }
    BooksClaim(const BooksClaim&) = delete;
    BooksClaim& operator=(const BooksClaim&) = delete;

    // Whether the claim is this save's now.
    bool Renew()
    {
        try {
            FConnection.Execute(Sql("call acc_ClaimBooks({})", FClaim));
            return FConnection.RunSelect(Sql("select coalesce((select books_claim = {} from books_lock "
                                             "where lock_id = 1 and books_claim_until > utc_timestamp(6)), 0)",
                                             FClaim),
                                         0) == 1;
        } catch (const EDatabaseError&) {
            // A write through another node came first, or the session is gone: the claim is only a help, and the
            // try goes as an unclaimed one, which meets whatever is wrong by itself.
            return false;
        }
    }

private:
    Tconnection& FConnection;
    const QString FClaim;
};

}  // namespace

BooksTransaction::BooksTransaction(Tconnection& connection) : Transaction(connection, Save{})
{
    // The lock is held until the outermost transaction ends, and a scope only lies in another while that one is open:
    // inside a scope that took it, asking again changes nothing.
    for (const Transaction* outer = Outer(); outer; outer = outer->Outer())
        if (dynamic_cast<const BooksTransaction*>(outer))
            return;
    // While another session's claim holds, taking the lock is refused as a conflict. A transaction that has only
    // begun holds nothing, and waits for the claimant's save here instead.
    if (!Outer()) {
        const QDeadlineTimer deadline(LongestClaimWait);
        while (connection.RunSelect("select exists (select 1 from books_lock where lock_id = 1 "
                                    "and books_claim <> coalesce(@acc_books_claim, '') "
                                    "and books_claim_until > utc_timestamp(6))",
                                    false) &&
               !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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
    std::optional<BooksClaim> claim;
    bool claimed = false;
    int claimedTries = 0;
    for (int pause = FirstPauseMs, retries = 0, losses = 0;; pause = std::min(2 * pause, LongestPauseMs), ++retries) {
        QElapsedTimer took;
        took.start();
        try {
            write();
            return;
        } catch (const EDatabaseError& error) {
            // A node that has left the cluster's primary component for a moment, or is taking the cluster's state
            // back, refuses every statement: the try wrote nothing, and the node may be back within the patience.
            const bool notReady = error.Code == DatabaseErrorCode::NodeNotReady;
            if (!IsLockConflict(error) && !notReady) {
                RefuseLostCommit(session, error);
                throw;
            }
            if (!whole)
                whole.emplace(LongestWhole);
            const auto patienceAfterAStall = [&] {
                if (deadline && std::chrono::milliseconds(took.elapsed()) <= StalledTry)
                    return;
                deadline.emplace(Patience);
                retries = 0;
            };
            patienceAfterAStall();
            if (whole->hasExpired() || (retries >= LeastRetries && deadline->remainingTime() < pause)) {
                // Nobody else was saving: the error says what became of the node.
                if (notReady)
                    throw;
                session.Refuse(error.Code, 9822_tag);
            }
            claimedTries += claimed;
            if (claimedTries >= MostClaimedTries) {
                claim.reset();
                claimed = false;
            } else if (!notReady && ++losses >= ClaimAfter) {
                if (!claim)
                    claim.emplace(*session.Connection);
                // A claim is a write, which meets a stall of the cluster as a try does.
                took.start();
                const bool held = std::exchange(claimed, claim->Renew());
                patienceAfterAStall();
                // The others wait for the claimant: it tries again at once. A claimed try that fails all the same
                // met something else, and pauses as before.
                if (claimed && !held)
                    continue;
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
