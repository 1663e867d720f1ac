// What the documents of this folder need in order to be written whole or not at all.
#pragma once

#include "core/sql/Transaction.h"

#include <memory>

// A transaction that holds the lock of the books from its start, so that numbers and open values read in it stay true.
// Unless a scope around it holds the lock already, it first lets the saves that were queued for the lock when it came
// go first (5 s at most), inside an open transaction too.
class BooksTransaction : public Transaction
{
public:
    explicit BooksTransaction(Tconnection& connection);
};

class Tu_session;

// Runs the writing of one document, which opens and commits its own BooksTransaction. When the server gives that up
// for another session's locks, or a node of a cluster for a save through another node, all of it has been undone and
// the objects put back, so it runs again. From its first loss on, the save queues for the books' lock (acc_ClaimBooks,
// a row of its own), waits while the saves queued before it live, and tries again when its turn comes; through a node
// of a cluster, a save that finds others queued queues behind them from the start. A try that fails all the same runs
// again after a pause that grows and varies, as a second save would, for a few seconds at most (counted anew when a
// queued save comes to the head after waiting, after a try that waited through a stall of the cluster, renewing its
// place or reading its turn on the way included, and at the first conflict after its node refused tries as not ready);
// then the save is refused with the server's code, and after 20 s in all. A queued save whose tries at the head fail
// three times for something other than another save goes on unqueued. A node that is not ready for use refuses the
// statements of a try, which is then run again in the same way; when the node is not back by then, its error rises.
// Inside a transaction that is already open it runs once: only the outermost scope can start over.
void WriteWhole(Tu_session& session, const std::function<void()>& write);

// A member through which an object has itself put back after a rollback. A voucher or a note often ends before the
// transaction of the document that saved it; its undoing then ends with it.
class Undo
{
public:
    Undo() = default;
    Q_DISABLE_COPY_MOVE(Undo)

    void OnRollback(Transaction& transaction, std::function<void()> undo) const;

    // Puts members of the owner back to their present values.
    template <class... T>
    void Restore(Transaction& transaction, T&... members) const
    {
        (OnRollback(transaction, [&members, before = members] { members = before; }), ...);
    }

private:
    std::shared_ptr<char> FAlive = std::make_shared<char>();
};
