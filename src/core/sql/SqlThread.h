// Named worker queries. Each worker has a connection of its own. A newer worker of the same name cancels the older
// one's statement on the server, and only the newest delivers.
#pragma once

#include "core/sql/Query.h"

#include <exception>
#include <functional>

class QObject;

struct QueryRun
{
    // Without it everything happens on the calling thread, on the query's own connection.
    bool RunThreaded = false;
    // Workers without a name never cancel each other.
    QString ThreadName;
    // Runs instead of the plain open, on the connection that reads the rows: the place for work tables and stages.
    std::function<void(TQuery&)> Work;
    // Gets the open query, unless the run failed, was stopped or was superseded.
    std::function<void(TQuery&)> OnResult;
    // Gets an error of the open, of Work or of OnResult; a cancelled run is no error. Without it, the error rises to
    // the caller of a run that is not threaded, and a worker's is logged.
    std::function<void(std::exception_ptr)> OnError;
    // Comes last in every case, unless the owner is gone.
    std::function<void()> OnEnd;
    // The three callbacks come on the main thread instead of the worker's.
    bool IsSynced = false;
    // Destroying it cancels the run and waits for the worker; no callback comes afterwards. An owner whose members the
    // callbacks use on the worker's thread stops the worker in its own destructor.
    QObject* Owner = nullptr;
};

enum TQueryThreadStatus
{
    qtsUnknown,
    qtsNotfound,
    qtsRunning,
    qtsDone,
};

class TSQLThread
{
public:
    static void Start(const TQuery& query, QueryRun run);

    // Tells the workers of that name not to deliver; false when there is none. With killQuery it also cancels their
    // statements on the server and waits for their end.
    static bool KillThread(const QString& threadName, bool killQuery);
    static bool ThreadSQLExecuted(const QString& threadName);
    static TQueryThreadStatus ThreadStatus(const QString& threadName);
    // On the main thread; it keeps handling events, so that deliveries can run.
    static void WaitForThread(const QString& threadName);
    // Cancels every worker without any further callback, and waits. It runs by itself when the application ends.
    static void StopAll();

    // Called on the worker's thread around an OnResult that is not synced, so that a grid bound to the name can stay
    // in one batch update.
    using BatchHook = void (*)(const QString& threadName);
    static void SetBatchHooks(BatchHook begin, BatchHook end);
};
