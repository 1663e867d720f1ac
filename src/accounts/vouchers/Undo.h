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
