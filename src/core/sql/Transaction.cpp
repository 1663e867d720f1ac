#include "core/sql/Transaction.h"

#include "core/QorvanConnection.h"
#include "core/sql/ServerLink.h"

#include <QDeadlineTimer>
#include <QUuid>
#include <thread>

std::atomic<int> CommitLookMilliseconds = 4'000;

namespace {

// A lost session's commit that is still under way on the server ends within that, and one that is not under way
// ends with the session's end: the look holds its row's lock then.
constexpr int LookLockWaitSeconds = 2;

QString NewMark()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Sql MarkWrite(const QString& owner, const QString& mark)
{
    return Sql("insert into commit_marks (cm_owner, cm_mark) values ({}, {}) on duplicate key update cm_mark = {}",
               owner, mark, mark);
}

}  // namespace

Transaction::Transaction(Tconnection& connection)
    : FConnection(connection), FOuter(connection.FTransaction), FDepth(FOuter ? FOuter->FDepth + 1 : 0)
{
    FConnection.Execute(FOuter ? Sql("savepoint scope_{}", FDepth) : Sql("start transaction"));
    FConnection.FTransaction = this;
}

Transaction::Transaction(Tconnection& connection, Save)
    : FConnection(connection), FOuter(connection.FTransaction), FDepth(FOuter ? FOuter->FDepth + 1 : 0)
{
    // Bound from its first statement on: a server that hangs may do so at any of them.
    if (!FOuter) {
        FSave = true;
        FConnection.ReadyLink().SetAnswerBound(std::chrono::milliseconds(SaveAnswerMilliseconds.load()));
    }
    try {
        FConnection.Execute(FOuter ? Sql("savepoint scope_{}", FDepth) : Sql("start transaction"));
    } catch (const EDatabaseError&) {
        // Never begun, it is never left: the connection keeps the time-out that it opened with.
        if (!FOuter && FConnection.FLink)
            FConnection.FLink->SetAnswerBound({});
        throw;
    }
    FConnection.FTransaction = this;
    MarkAsSave();
}

Transaction::~Transaction()
{
    if (FOpen)
        Rollback();
}

Transaction* Transaction::Outermost()
{
    Transaction* outermost = this;
    while (outermost->FOuter)
        outermost = outermost->FOuter;
    return outermost;
}

void Transaction::MarkAsSave()
{
    Transaction* outermost = Outermost();
    if (std::exchange(outermost->FSave, true))
        return;
    FConnection.ReadyLink().SetAnswerBound(std::chrono::milliseconds(SaveAnswerMilliseconds.load()));
}

void Transaction::BoundAnswersAsSave(Tconnection& connection, bool bound)
{
    if (connection.FLink && !connection.InTransaction())
        connection.FLink->SetAnswerBound(bound ? std::chrono::milliseconds(SaveAnswerMilliseconds.load())
                                               : std::chrono::milliseconds(0));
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

    const QString mark = FSave ? WriteMark() : QString();
    try {
        FConnection.Send("commit");
    } catch (const EDatabaseError& error) {
        FConnection.Report(error);
        if (!FSave || !FConnection.FLink->Lost())
            throw;
        LookForMark(mark, error);
    }
    Leave();
    for (const auto& action : FAfterCommit)
        action();
}

QString Transaction::WriteMark()
{
    QString& owner = FConnection.FCommitMarkOwner;
    if (owner.isEmpty())
        owner = NewMark();
    const QString mark = NewMark();
    FConnection.Execute(MarkWrite(owner, mark));
    return mark;
}

void Transaction::LookForMark(const QString& mark, const EDatabaseError& lost)
{
    // Closed, the old session ends on the server, and its work with it unless its commit was done.
    FConnection.FLink.reset();
    const QString& owner = FConnection.FCommitMarkOwner;
    const QDeadlineTimer deadline(CommitLookMilliseconds.load());
    QString failure;
    do {
        try {
            Tconnection fresh(FConnection.Settings());
            fresh.ReadyLink().SetAnswerBound(
                std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 1000)));
            // A node of a cluster answers only once it has applied what the cluster committed before the question.
            const TQuery cluster = fresh.Query("show variables like 'wsrep_on'");
            if (!cluster.IsEmpty() && cluster["Value"].AsString() == "ON")
                fresh.Execute("set session wsrep_sync_wait = 1");
            fresh.Execute(Sql("set session innodb_lock_wait_timeout = {}", LookLockWaitSeconds));
            Transaction look(fresh);
            if (fresh.RunSelect(Sql("select cm_mark from commit_marks where cm_owner = {} for update", owner), "") ==
                mark)
                return;
            // Rewritten, the row keeps the lost commit out should it come yet: through another node of a cluster it
            // then conflicts with this one.
            fresh.Execute(MarkWrite(owner, NewMark()));
            look.Commit();
            throw EDatabaseError(
                "The link to the database server was lost before it confirmed the save, and the save was not stored",
                DatabaseErrorCode::CommitNotStored, lost.Statement);
        } catch (const EDatabaseError& error) {
            if (error.Code == DatabaseErrorCode::CommitNotStored)
                throw;
            failure = error.Message();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (!deadline.hasExpired());
    throw EDatabaseError("The link to the database server was lost before it confirmed the save, and whether the save "
                         "was stored could not be found out: " +
                             failure,
                         DatabaseErrorCode::CommitUnknown, lost.Statement);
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
        if (FSave && FConnection.FLink)
            FConnection.FLink->SetAnswerBound({});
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
