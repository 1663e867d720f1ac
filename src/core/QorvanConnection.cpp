#include "core/QorvanConnection.h"

#include "core/sql/ResultSet.h"
#include "core/sql/ScriptSplitter.h"
#include "core/sql/ServerLink.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

std::atomic<bool> SyncSessionTimeZone = false;
std::atomic<int> SaveAnswerMilliseconds = 15'000;

namespace {

std::function<void(const EDatabaseError&)> ErrorObserver;

enum class TransactionEffect
{
    None,
    Bracket,  // "commit" or "start transaction"
    Ends,
};

TransactionEffect EffectOf(std::string_view statement)
{
    static const QList<QByteArray> ending = {"alter", "truncate", "rename", "lock",    "grant",   "revoke",
                                             "flush", "optimize", "repair", "analyze", "rollback"};
    const QList<QByteArray> words = QByteArray(statement.data(), qsizetype(std::min<std::size_t>(statement.size(), 80)))
                                        .toLower()
                                        .simplified()
                                        .split(' ');
    const QByteArray& first = words.front();
    const QByteArray second = words.value(1);

    if (first == "commit" || (first == "start" && second == "transaction") ||
        (first == "begin" && (second.isEmpty() || second == "work")))
        return TransactionEffect::Bracket;
    if (first == "create" || first == "drop")
        return second == "temporary" || second == "prepare" ? TransactionEffect::None : TransactionEffect::Ends;
    return ending.contains(first) && second != "to" ? TransactionEffect::Ends : TransactionEffect::None;
}

Sql TimeZoneStatement()
{
    const int hours = QDateTime::currentDateTime().offsetFromUtc() / 3600;
    return Sql("set @@session.time_zone = {}", QString::asprintf("%+d:00", hours));
}

// A link opened again after a lost or closed one may reach another node of a cluster, as a balancer sends it where it
// will, and that node may not yet have applied what this connection committed through the one before: a save made
// again would find its own bill missing there, or as it stood before. The new link first waits until its node has
// applied what the cluster had committed by then; its later reads wait for no one, as the wait is asked for that one
// statement alone and the session keeps its own setting whether the wait ends or fails.
void CatchUpWithTheCluster(ServerLink& link)
{
    const auto cluster = link.Run("show variables like 'wsrep_on'");
    if (!cluster || cluster->RowCount() == 0 || cluster->At(0, 1).AsString().compare("ON", Qt::CaseInsensitive) != 0)
        return;
    try {
        link.Run("set statement wsrep_sync_wait = 1 for select 1");
    } catch (const EDatabaseError& error) {
        // A node that has left the cluster's primary component, or still takes the cluster's state, fails the wait at
        // once as a lock wait that ran out; it runs no statement of the company either, and says so to every other.
        if (error.Code != DatabaseErrorCode::LockWaitTimeout || !link.IsAlive())
            throw;
        const auto ready = link.Run("show status like 'wsrep_ready'");
        if (ready && ready->RowCount() > 0 && ready->At(0, 1).AsString().compare("ON", Qt::CaseInsensitive) == 0)
            throw;
        throw EDatabaseError("WSREP has not yet prepared node for application use", DatabaseErrorCode::NodeNotReady,
                             error.Statement);
    }
}

}  // namespace

void SetDatabaseErrorObserver(std::function<void(const EDatabaseError&)> observer)
{
    ErrorObserver = std::move(observer);
}

Tconnection::Tconnection(ConnectionSettings settings)
    : FSettings(std::move(settings)), FOpening(std::make_unique<LinkOpening>())
{
}

Tconnection::~Tconnection() = default;

void Tconnection::SetServer(const QString& server)
{
    Close_connecttion();
    if (std::exchange(FSettings.Server, server) != server)
        FSettings.SessionSetup.clear();
}

void Tconnection::SetPort(int port)
{
    Close_connecttion();
    FSettings.Port = port;
}

void Tconnection::SetDatabase(const QString& database)
{
    Close_connecttion();
    if (std::exchange(FSettings.Database, database) != database)
        FSettings.SessionSetup.clear();
}

void Tconnection::SetLogin(const QString& userName, const QString& password)
{
    FSettings.UserName = userName;
    FSettings.Password = password;
}

void Tconnection::AssginConnectionProperty(const Tconnection& from, CopiedProperties also)
{
    SetPort(from.Port());
    SetLogin(from.FSettings.UserName, from.FSettings.Password);
    if (also.SetHost)
        SetServer(from.Server());
    if (also.SetDatabase)
        SetDatabase(from.Database());
}

void Tconnection::SetUpSession(const QString& subject, const Sql& statement)
{
    Execute(statement);
    FSettings.SessionSetup[subject] = statement;
}

template <class Call>
auto Tconnection::Reporting(Call call)
{
    try {
        return call();
    } catch (const EDatabaseError& error) {
        if (error.Code == DatabaseErrorCode::Deadlock || (FLink && !FLink->IsAlive())) {
            FTransactionLost = InTransaction();
            FTransactionLostBy = error.Code;
        }
        Report(error);
        throw;
    }
}

void Tconnection::Report(const EDatabaseError& error)
{
    if (FCancelled || FReporting)
        return;
    // The handler may use this connection itself.
    const QScopedValueRollback reporting(FReporting, true);
    if (ErrorObserver)
        ErrorObserver(error);
    try {
        if (OnError)
            OnError(error);
    } catch (const std::exception&) {
        // The caller must get the database's error, not the logger's.
    }
}

void Tconnection::open_connecttion()
{
    ReadyLink();
}

ServerLink& Tconnection::ReadyLink()
{
    if (FCancelled)
        throw EDatabaseError("The query was cancelled", DatabaseErrorCode::Cancelled);
    if (FTransactionLost)
        // With the deadlock's code, so that whoever runs the work again learns why it was undone.
        throw EDatabaseError("The transaction was undone by the database server; nothing of it was saved",
                             FTransactionLostBy == DatabaseErrorCode::Deadlock ? FTransactionLostBy : 0);

    // A new session would have neither the open transaction nor the work tables.
    const bool holdsState = FLink && (InTransaction() || FLink->InTransaction() || FWorkTableSets > 0);
    if (FLink && (holdsState || FLink->IsAlive()))
        return *FLink;

    FLink.reset();
    FOnDatabase = false;
    FLink = Reporting([this] { return OpenLink(); });
    FOnDatabase = !FSettings.Database.isEmpty();
    FLinkedBefore = true;
    return *FLink;
}

std::unique_ptr<ServerLink> Tconnection::OpenLink()
{
    if (FCancelled)
        throw EDatabaseError("The query was cancelled", DatabaseErrorCode::Cancelled);
    const auto opened = qScopeGuard([this] { FOpening->Unwatch(); });
    try {
        auto link = std::make_unique<ServerLink>(FSettings, FOpening.get());
        if (FLinkedBefore)
            CatchUpWithTheCluster(*link);
        QList<Sql> statements = FSettings.SessionSetup.values();
        statements << SqlIf(SyncSessionTimeZone, TimeZoneStatement());
        ScriptSplitter script(Sql::Join(statements, ";\n").Text().toStdString());
        while (const auto statement = script.Next())
            link->Run(*statement);
        return link;
    } catch (const EDatabaseError&) {
        if (FCancelled)
            throw EDatabaseError("The query was cancelled", DatabaseErrorCode::Cancelled);
        throw;
    }
}

void Tconnection::Cancel()
{
    // A worker whose list closes must not wait for a server that does not answer, nor for a node that lags as long as
    // the cluster lets it (30 seconds): the node lets the session go once it has caught up.
    FCancelled = true;
    FOpening->Cut();
}

void Tconnection::Close_connecttion()
{
    FLink.reset();
    FOnDatabase = false;
    if (!FTransactionLost)
        FTransactionLostBy = 0;
    FTransactionLost = InTransaction();
}

bool Tconnection::Connected() const
{
    return FLink && !FSettings.Database.isEmpty();
}

qint64 Tconnection::ServerThreadId()
{
    return ReadyLink().ThreadId();
}

QString Tconnection::ServerVersion()
{
    return ReadyLink().ServerVersion();
}

std::shared_ptr<const ResultSet> Tconnection::Run(const Sql& sql)
{
    // Cut first, so that nothing of a malformed text runs.
    ScriptSplitter script(sql.Text().toStdString());
    std::vector<std::string_view> statements;
    while (const auto statement = script.Next())
        statements.push_back(*statement);

    // Only here may the session be replaced: the statements share their variables.
    ReadyLink();
    std::shared_ptr<const ResultSet> answer;
    for (const std::string_view statement : statements) {
        if (auto rows = RunStatement(statement))
            answer = std::move(rows);
    }
    return answer;
}

std::shared_ptr<const ResultSet> Tconnection::RunStatement(std::string_view statement)
{
    if (FCancelled)
        throw EDatabaseError("The query was cancelled", DatabaseErrorCode::Cancelled);
    const auto refuse = [&](const char* what) {
        const EDatabaseError error(what, 0, QString::fromUtf8(statement.data(), qsizetype(statement.size())));
        Report(error);
        throw error;
    };

    const TransactionEffect effect = InTransaction() ? EffectOf(statement) : TransactionEffect::None;
    if (effect == TransactionEffect::Bracket)
        return nullptr;
    if (effect == TransactionEffect::Ends)
        refuse("A statement that would end the open transaction was refused");

    auto rows = Reporting([&] { return Send(statement); });
    if (InTransaction() && !FLink->InTransaction()) {
        FTransactionLost = true;
        FTransactionLostBy = 0;
        refuse("A statement ended the open transaction");
    }
    return rows;
}

TQuery Tconnection::Query(const Sql& sql)
{
    TQuery query(*this, sql);
    query.Open();
    return query;
}

void Tconnection::Stream(const Sql& select, const std::function<void(const std::vector<DbValue>&)>& visit)
{
    ServerLink& link = ReadyLink();
    const std::string text = select.Text().toStdString();
    Reporting([&] {
        if (FaultIsDue())
            Strike(text);
        else
            link.Stream(text, visit);
    });
}

std::shared_ptr<const ResultSet> Tconnection::RunKept(const Sql& select)
{
    ServerLink& link = ReadyLink();
    const std::string text = select.Text().toStdString();
    return Reporting([&] { return FaultIsDue() ? Strike(text) : link.RunKept(text); });
}

IdList Tconnection::SelectIds(const Sql& select)
{
    IdList ids;
    for (const Row& row : Query(select))
        ids << row[0].AsInteger();
    return ids;
}

QStringList Tconnection::SelectTexts(const Sql& select)
{
    QStringList texts;
    for (const Row& row : Query(select))
        texts << row[0].AsString();
    return texts;
}

DateTime Tconnection::NowServer()
{
    return RunSelect("select now()", Now());
}

qint64 Tconnection::maxindex(const Sql& table, const Sql& column, const Sql& relatedColumn, qint64 relatedValue)
{
    const Sql filter = SqlIf(!relatedColumn.IsEmpty(), Sql("where {} = {}", relatedColumn, relatedValue));
    return RunSelect(Sql("select max({}) from {} {}", column, table, filter), qint64(0));
}

qint64 Tconnection::Execute(const Sql& sql)
{
    Run(sql);
    return FLink->AffectedRows();
}

int Tconnection::ExecuteInsert(const Sql& sql, int key, bool getLastInsertId)
{
    if (key == 0 && getLastInsertId)
        return RunSelect(sql + "; select LAST_INSERT_ID() as id", 0);
    Execute(sql);
    return key;
}

bool Tconnection::RunCommand(const Sql& sql)
{
    try {
        Execute(sql);
        return true;
    } catch (const EDatabaseError&) {
        if (InTransaction())
            throw;
        return false;
    }
}

void Tconnection::ExecuteTrustedStatement(std::string_view statement)
{
    // The script's earlier statements set the session up, so a lost one is not replaced half-way.
    if (!FLink || FTransactionLost)
        ReadyLink();
    RunStatement(statement);
}

void Tconnection::AfterCommit(std::function<void()> action)
{
    if (FTransaction)
        FTransaction->FAfterCommit.push_back(std::move(action));
    else
        action();
}

void Tconnection::DropTemporaryTable(const Sql& name) noexcept
{
    try {
        // A server that has undone the open transaction, as a node of a cluster does for another node's write, may
        // tell of it only here: the scopes must learn that, or the next statement would be written on its own.
        if (FLink && FLink->IsAlive())
            Reporting([&] { FLink->Run(Sql("drop temporary table if exists {}", name).Text().toStdString()); });
    } catch (const std::exception&) {
        // The table goes with its session.
    }
}

void Tconnection::FailStatement(int nth, Fault fault, int times)
{
    FFaultCountdown = FFaultPeriod = std::max(nth, 0);
    FFaultsLeft = std::max(times, 1);
    FFault = fault;
    FFaultStruck = false;
}

bool Tconnection::FaultIsDue()
{
    if (FFaultCountdown <= 0 || --FFaultCountdown > 0)
        return false;
    if (--FFaultsLeft > 0)
        FFaultCountdown = FFaultPeriod;
    return true;
}

std::shared_ptr<const ResultSet> Tconnection::Send(std::string_view statement)
{
    return FaultIsDue() ? Strike(statement) : FLink->Run(statement);
}

std::shared_ptr<const ResultSet> Tconnection::Strike(std::string_view statement)
{
    FFaultStruck = true;
    switch (FFault) {
    case Fault::Error:
        return FLink->Run("signal sqlstate '45000' set message_text = 'A fault made by a test'");
    case Fault::Deadlock:
        FLink->Run("rollback");
        return FLink->Run("signal sqlstate '40001' set mysql_errno = 1213, message_text = 'A deadlock made by a test'");
    case Fault::LockWaitTimeout:
        return FLink->Run(
            "signal sqlstate 'HY000' set mysql_errno = 1205, message_text = 'A lock wait made by a test'");
    case Fault::NodeNotReady:
        return FLink->Run("signal sqlstate '08S01' set mysql_errno = 1047, "
                          "message_text = 'WSREP has not yet prepared node for application use'");
    case Fault::LostConnection:
    case Fault::LostAnswer:
        break;
    }
    if (FFault == Fault::LostAnswer)
        FLink->Run(statement);
    return FLink->Run("kill connection connection_id()");
}
