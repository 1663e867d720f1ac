#include "accounts/vouchers/Undo.h"

#include "core/QorvanConnection.h"

BooksTransaction::BooksTransaction(Tconnection& connection) : Transaction(connection)
{
    connection.Execute("call acc_LockBooks()");
}

void Undo::OnRollback(Transaction& transaction, std::function<void()> undo) const
{
    transaction.OnRollback([alive = std::weak_ptr(FAlive), undo = std::move(undo)] {
        if (!alive.expired())
            undo();
    });
}
