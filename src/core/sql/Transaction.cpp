#include "core/sql/Transaction.h"

#include "core/QorvanConnection.h"
#include "core/sql/ServerLink.h"

Transaction::Transaction(Tconnection& connection)
    : FConnection(connection), FOuter(connection.FTransaction), FDepth(FOuter ? FOuter->FDepth + 1 : 0)
{
    FConnection.Execute(FOuter ? Sql("savepoint scope_{}", FDepth) : Sql("start transaction"));
    FConnection.FTransaction = this;
}

Transaction::~Transaction()
{
    if (FOpen)
        Rollback();
}

void Transaction::Commit()
{
    if (!FOpen || FConnection.FTransaction != this)
        throw EDatabaseError("Only the innermost open transaction can be committed");
    FConnection.ReadyLink();

    if (FOuter) {
        // Its savepoint can stay: the next scope of this depth replaces it.
        Leave();
        std::ranges::move(FUndo, std::back_inserter(FOuter->FUndo));
        std::ranges::move(FAfterCommit, std::back_inserter(FOuter->FAfterCommit));
        return;
    }

    try {
        FConnection.Send("commit");
    } catch (const EDatabaseError& error) {
        FConnection.Report(error);
        throw;
    }
    Leave();
    for (const auto& action : FAfterCommit)
        action();
}

void Transaction::OnRollback(std::function<void()> undo)
{
    FUndo.push_back(std::move(undo));
}

void Transaction::Leave()
{
    FOpen = false;
    FConnection.FTransaction = FOuter;
    if (!FOuter) {
        FConnection.FTransactionLost = false;
        FConnection.FTransactionLostBy = 0;
    }
}

void Transaction::Rollback() noexcept
{
    try {
        if (FConnection.FLink && !(FOuter && FConnection.FTransactionLost))
            FConnection.Send(FOuter ? "rollback to savepoint scope_" + std::to_string(FDepth) : "rollback");
    } catch (const std::exception& failure) {
        // The server may have undone the whole transaction already, as a node of a cluster does when another node's
        // write comes first: the scopes around this one must learn that cause, so that the work is tried again.
        const auto* error = dynamic_cast<const EDatabaseError*>(&failure);
        if (error && error->Code == DatabaseErrorCode::Deadlock) {
            FConnection.FTransactionLost = true;
            FConnection.FTransactionLostBy = error->Code;
        }
        // Ending the session is the one sure way left to undo its work.
        FConnection.Close_connecttion();
    }
    Leave();
    for (auto undo = FUndo.rbegin(); undo != FUndo.rend(); ++undo)
        (*undo)();
}
