#include "accounts/vouchers/Undo.h"

#include "core/QorvanConnection.h"
#include "session/BC_Usersession.h"

#include <QRandomGenerator>
#include <chrono>
#include <thread>

namespace {

constexpr int Tries = 4;
constexpr int FirstPauseMs = 50;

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
    for (int attempt = 1;; ++attempt) {
        try {
            write();
            return;
        } catch (const EDatabaseError& error) {
            if (!IsLockConflict(error))
                throw;
            if (attempt == Tries)
                session.Refuse(error.Code, 9822_tag);
        }
        // The other party may be retrying too: a random share of the pause keeps the two from meeting again.
        const int pause = FirstPauseMs << (attempt - 1);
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
