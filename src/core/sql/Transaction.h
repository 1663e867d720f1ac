// One document, one transaction: whatever is written while a Transaction lives is kept by Commit, or else undone.
#pragma once

#include <QtGlobal>
#include <functional>
#include <vector>

class EDatabaseError;
class Tconnection;

// Scopes nest; an inner one is a savepoint. While one is open:
//  - a "commit" or "start transaction" in a statement text is not sent;
//  - RunCommand raises instead of answering false, and a lost connection is not opened again;
//  - a statement that would end the transaction by itself (a schema change, a truncate) raises.
// A save's scope, and any that it lies in, also writes the connection's row of commit_marks with a mark of its own, so
// that a commit whose answer is lost, because the link or the server went down, is looked for on a new connection: it
// then ends as committed when the mark is stored, and otherwise rises with DatabaseErrorCode::CommitNotStored, or
// with CommitUnknown when the server could not be asked in time. Its statements wait SaveAnswerMilliseconds at most
// for their answers.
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
    // Bounds the answers of what a save runs before its transaction opens and after it ends (its place in the books'
    // queue) as those of its transaction, or lifts the bound again. Of the session that is open; none inside a
    // transaction, whose own scope sees to it.
    static void BoundAnswersAsSave(Tconnection& connection, bool bound);

    // Puts a member back to its present value if the work is undone.
    template <class... T>
    void RestoreOnRollback(T&... members)
    {
        (OnRollback([&members, before = members] { members = before; }), ...);
    }

protected:
    struct Save
    {
    };
    Transaction(Tconnection& connection, Save);

private:
    friend class Tconnection;

    Transaction* Outermost();
    void MarkAsSave();
    QString WriteMark();
    // After the answer of the commit was lost: returns when the mark is stored, and raises otherwise.
    void LookForMark(const QString& mark, const EDatabaseError& lost);
    void Leave();
    void Rollback() noexcept;

    Tconnection& FConnection;
    Transaction* FOuter;
    int FDepth;
    bool FOpen = true;
    bool FSave = false;
    std::vector<std::function<void()>> FUndo;
    std::vector<std::function<void()>> FAfterCommit;
};
