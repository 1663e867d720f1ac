// One document, one transaction: whatever is written while a Transaction lives is kept by Commit, or else undone.
#pragma once

#include <QtGlobal>
#include <functional>
#include <vector>

class Tconnection;

// Scopes nest; an inner one is a savepoint. While one is open:
//  - a "commit" or "start transaction" in a statement text is not sent;
//  - RunCommand raises instead of answering false, and a lost connection is not opened again;
//  - a statement that would end the transaction by itself (a schema change, a truncate) raises.
class Transaction
{
public:
    explicit Transaction(Tconnection& connection);
    virtual ~Transaction();
    Q_DISABLE_COPY_MOVE(Transaction)

    void Commit();
    // The open scope that this one lies in, if any.
    const Transaction* Outer() const { return FOuter; }

    // Runs, newest first, if this scope or one around it is undone. What it touches must outlive the outermost scope.
    void OnRollback(std::function<void()> undo);
    // Puts a member back to its present value if the work is undone.
    template <class... T>
    void RestoreOnRollback(T&... members)
    {
        (OnRollback([&members, before = members] { members = before; }), ...);
    }

private:
    friend class Tconnection;

    void Leave();
    void Rollback() noexcept;

    Tconnection& FConnection;
    Transaction* FOuter;
    int FDepth;
    bool FOpen = true;
    std::vector<std::function<void()>> FUndo;
    std::vector<std::function<void()>> FAfterCommit;
};
