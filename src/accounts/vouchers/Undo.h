// What the documents of this folder need in order to be written whole or not at all.
#pragma once

#include "core/sql/Transaction.h"

#include <memory>

// A transaction that holds the lock of the books from its start, so that numbers and open values read in it stay true.
class BooksTransaction : public Transaction
{
public:
    explicit BooksTransaction(Tconnection& connection);
};

class Tu_session;

// Runs the writing of one document, which opens and commits its own BooksTransaction. When the server gives that up
// for another session's locks, or a node of a cluster for a save through another node, all of it has been undone and
// the objects put back, so it runs again after a pause that grows and varies, as a second save would, for a few
// seconds at most; then the save is refused with the server's code. From its second loss on it claims the books
// (acc_ClaimBooks), so that saves that follow each other without a pause cannot beat it try after try: while the claim
// holds, another BooksTransaction that begins a transaction waits for it before it asks for the lock (3 s at most),
// and one inside an open transaction is refused as a conflict, which the saves run here try again after. A claimant
// whose claimed tries fail three times gives the claim up. A node that is not ready for use refuses the statements of a
// try, which is then run again in the same way; when the node is not back by then, its error rises. Inside a
// transaction that is already open it runs once: only the outermost scope can start over.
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
