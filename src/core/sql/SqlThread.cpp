#include "core/sql/SqlThread.h"

#include "core/QorvanConnection.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace {

class Worker;
using Workers = std::vector<std::shared_ptr<Worker>>;

// No callback, server call or wait happens while its lock is held.
struct Registry
{
    std::mutex Lock;
    Workers Unfinished;
    QSet<QString> UsedNames;
    QList<QPointer<QThread>> Threads;
};

Registry Shared;
std::atomic<TSQLThread::BatchHook> BeginBatch = nullptr;
std::atomic<TSQLThread::BatchHook> EndBatch = nullptr;

bool OnMainThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

// The same for every session of one server, and another on each node of a cluster: a session's number is its server's
// own, and each node counts its own.
Sql ThisServer()
{
    return Sql("concat(@@hostname, ':', @@port)");
}

// A worker's session as another session finds it on the server: also by the address that the server sees it come from,
// for a server that has started again since, and counts anew.
struct ServerSession
{
    qint64 Id = 0;  // 0 while it has no statement to cancel
    QString Server;
    QString Client;
};

class Worker : public std::enable_shared_from_this<Worker>
{
public:
    Worker(const TQuery& query, QueryRun run)
        : Name(run.ThreadName), FRun(std::move(run)), FSettings(query.TConnection().Settings()), FConnection(FSettings),
          FQuery(FConnection, query.SQL)
    {
        FConnection.FollowOn();
    }

    void WatchOwner();
    void Execute(const Workers& superseded);
    // It sends no further statement and does not deliver.
    void Stop() { FConnection.Cancel(); }
    void CancelOnServer();
    // Stops it without any further callback, and waits until it has left those that run on its own thread.
    void Abandon();

    const QString Name;
    std::atomic<bool> Executed = false;

private:
    void OpenAndDeliver(const Workers& superseded);
    void Deliver();
    void ReportError(std::exception_ptr error);
    void Call(const std::function<void()>& callback);
    void Finish();

    QueryRun FRun;
    const ConnectionSettings FSettings;
    Tconnection FConnection;
    TQuery FQuery;
    QMetaObject::Connection FOwnerWatch;
    ServerSession FSession;
    std::mutex FSessionLock;  // held while the session is given up or a kill is sent to it

    std::mutex FLock;
    std::condition_variable FChanged;
    std::atomic<bool> FAbandoned = false;
    bool FInMainThreadCall = false;
    bool FCallDone = false;
    bool FFinished = false;
};

void Worker::WatchOwner()
{
    if (FRun.Owner) {
        FOwnerWatch = QObject::connect(FRun.Owner, &QObject::destroyed, [weak = weak_from_this()] {
            if (const auto worker = weak.lock())
                worker->Abandon();
        });
    }
}

void Worker::Execute(const Workers& superseded)
{
    try {
        OpenAndDeliver(superseded);
    } catch (...) {
        if (!FConnection.IsCancelled())
            ReportError(std::current_exception());
    }
    {
        // Before the connection closes, so that no kill names a connection that the server no longer knows.
        const std::lock_guard lock(FSessionLock);
        FSession.Id = 0;
    }
    try {
        Call(FRun.OnEnd);
    } catch (const std::exception& error) {
        qWarning("The end of query \"%s\" failed: %s", qPrintable(Name), error.what());
    }
    Finish();
}

void Worker::OpenAndDeliver(const Workers& superseded)
{
    for (const auto& older : superseded)
        older->CancelOnServer();

    const TQuery own = FConnection.Query(
        Sql("select id, {}, host from information_schema.processlist where id = connection_id()", ThisServer()));
    for (const Row& row : own) {
        const std::lock_guard lock(FSessionLock);
        FSession = {.Id = row[0].AsInteger(), .Server = row[1].AsString(), .Client = row[2].AsString()};
    }
    FRun.Work ? FRun.Work(FQuery) : FQuery.Open();
    Executed = true;
    if (FRun.OnResult)
        Deliver();
}

void Worker::Deliver()
{
    if (FConnection.IsCancelled())
        return;
    const auto begin = FRun.IsSynced ? nullptr : BeginBatch.load();
    const auto end = FRun.IsSynced ? nullptr : EndBatch.load();
    if (begin)
        begin(Name);
    const auto endBatch = qScopeGuard([&] {
        if (end)
            end(Name);
    });
    // It may have been superseded while it waited for the main thread.
    Call([this] {
        if (!FConnection.IsCancelled())
            FRun.OnResult(FQuery);
    });
}

void Worker::ReportError(std::exception_ptr error)
{
    try {
        if (!FRun.OnError)
            std::rethrow_exception(error);
        Call([&] { FRun.OnError(error); });
    } catch (const std::exception& unhandled) {
        qWarning("Query \"%s\" failed: %s", qPrintable(Name), unhandled.what());
    }
}

void Worker::Call(const std::function<void()>& callback)
{
    if (!callback || FAbandoned)
        return;
    if (!FRun.IsSynced)
        return callback();

    // Unlike a blocking connection, this wait can be given up: the main thread may be the one that waits for us.
    std::exception_ptr failure;
    std::unique_lock lock(FLock);
    FCallDone = false;
    QMetaObject::invokeMethod(
        qApp,
        [this, self = shared_from_this(), &callback, &failure] {
            std::unique_lock lock(FLock);
            if (FAbandoned)
                return;
            FInMainThreadCall = true;
            lock.unlock();
            try {
                callback();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            FInMainThreadCall = false;
            FCallDone = true;
            FChanged.notify_all();
        },
        Qt::QueuedConnection);
    FChanged.wait(lock, [this] { return FCallDone || (FAbandoned && !FInMainThreadCall); });
    if (failure)
        std::rethrow_exception(failure);
}

void Worker::CancelOnServer()
{
    {
        const std::lock_guard lock(FSessionLock);
        if (!FSession.Id)
            return;
    }
    const ConnectionSettings settings{.Server = FSettings.Server,
                                      .Port = FSettings.Port,
                                      .UserName = FSettings.UserName,
                                      .Password = FSettings.Password};
    auto other = std::make_unique<Tconnection>(settings);
    // A statement that was just being sent escapes a kill, so it is repeated for as long as one is seen running.
    constexpr int Attempts = 50;
    // A balancer in front of a cluster sends each link to a node of its choice: the kill is sent only on the worker's
    // own node, where its number is its own, and never to a session of that number on another. Through a balancer
    // that deals links round three nodes, 32 links miss the worker's own in about one close in 430,000.
    constexpr int LinksToOtherServers = 32;
    int elsewhere = 0;
    try {
        for (int attempt = 0; attempt < Attempts;) {
            enum class Seen
            {
                Elsewhere,
                Idle,
                Running,
            } seen = Seen::Idle;
            {
                const std::lock_guard lock(FSessionLock);
                if (!FSession.Id)
                    return;
                // In one text, which runs on one link: none opened anew can come between the look and the kill.
                const TQuery found = other->Query(Sql(
                    R"(set @tarvo_here = {} = {};
                       set @tarvo_running = @tarvo_here and exists(select 1 from information_schema.processlist
                                                                   where id = {} and host = {} and command = 'Query');
                       set @tarvo_kill = if(@tarvo_running, {}, 'do 0');
                       prepare tarvo_kill from @tarvo_kill;
                       execute tarvo_kill;
                       deallocate prepare tarvo_kill;
                       select @tarvo_here, @tarvo_running)",
                    ThisServer(), FSession.Server, FSession.Id, FSession.Client,
                    QString("kill query %1").arg(FSession.Id)));
                for (const Row& row : found)
                    seen = row[0].AsInteger() == 0 ? Seen::Elsewhere : row[1].AsInteger() ? Seen::Running : Seen::Idle;
            }
            if (seen == Seen::Elsewhere) {
                if (++elsewhere == LinksToOtherServers)
                    return;
                // A new connection, which does not wait for its node to catch up.
                other = std::make_unique<Tconnection>(settings);
                continue;
            }
            if (seen == Seen::Idle && attempt > 0)
                return;
            ++attempt;
            QThread::msleep(10);
        }
    } catch (const EDatabaseError&) {
        // A server that cannot be reached ends the statement by itself.
    }
}

void Worker::Abandon()
{
    Stop();
    std::unique_lock lock(FLock);
    FAbandoned = true;
    FChanged.notify_all();
    // Called from one of its own deliveries, it cannot end before we return.
    if (FInMainThreadCall)
        return;
    lock.unlock();
    CancelOnServer();
    lock.lock();
    FChanged.wait(lock, [this] { return FFinished; });
}

void Worker::Finish()
{
    QObject::disconnect(FOwnerWatch);
    FConnection.Close_connecttion();
    {
        const std::lock_guard lock(Shared.Lock);
        std::erase(Shared.Unfinished, shared_from_this());
    }
    const std::lock_guard lock(FLock);
    FFinished = true;
    FChanged.notify_all();
}

Workers Named(const QString& name)
{
    const std::lock_guard lock(Shared.Lock);
    Workers found;
    std::ranges::copy_if(Shared.Unfinished, std::back_inserter(found),
                         [&](const auto& worker) { return worker->Name == name; });
    return found;
}

}  // namespace

void TSQLThread::Start(const TQuery& query, QueryRun run)
{
    const auto worker = std::make_shared<Worker>(query, std::move(run));
    const Workers superseded = worker->Name.isEmpty() ? Workers() : Named(worker->Name);
    for (const auto& older : superseded)
        older->Stop();
    worker->WatchOwner();

    QThread* thread = QThread::create([worker, superseded] { worker->Execute(superseded); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    {
        const std::lock_guard lock(Shared.Lock);
        if (Shared.UsedNames.isEmpty())
            qAddPostRoutine(StopAll);
        Shared.UsedNames.insert(worker->Name);
        Shared.Unfinished.push_back(worker);
        Shared.Threads.removeAll(nullptr);
        Shared.Threads << thread;
    }
    thread->start();
}

bool TSQLThread::KillThread(const QString& threadName, bool killQuery)
{
    const Workers workers = Named(threadName);
    for (const auto& worker : workers) {
        worker->Stop();
        if (killQuery)
            worker->CancelOnServer();
    }
    if (killQuery)
        WaitForThread(threadName);
    return !workers.empty();
}

bool TSQLThread::ThreadSQLExecuted(const QString& threadName)
{
    const Workers workers = Named(threadName);
    return !workers.empty() && workers.back()->Executed;
}

TQueryThreadStatus TSQLThread::ThreadStatus(const QString& threadName)
{
    if (!Named(threadName).empty())
        return qtsRunning;
    const std::lock_guard lock(Shared.Lock);
    return Shared.UsedNames.isEmpty() ? qtsUnknown : Shared.UsedNames.contains(threadName) ? qtsDone : qtsNotfound;
}

void TSQLThread::WaitForThread(const QString& threadName)
{
    while (ThreadStatus(threadName) == qtsRunning) {
        if (OnMainThread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(1);
    }
}

void TSQLThread::StopAll()
{
    std::unique_lock lock(Shared.Lock);
    const Workers workers = Shared.Unfinished;
    const auto threads = std::exchange(Shared.Threads, {});
    lock.unlock();

    for (const auto& worker : workers)
        worker->Abandon();
    for (const QPointer<QThread>& thread : threads) {
        if (thread && thread->wait(QDeadlineTimer(5000)))
            delete thread;
    }
}

void TSQLThread::SetBatchHooks(BatchHook begin, BatchHook end)
{
    BeginBatch = begin;
    EndBatch = end;
}
