// A real tarvo-server on free ports, entered in this process's settings, for as long as the object lives. Make it after
// the session's fixture, which starts the settings anew, and name tarvo-server in the test's Needs.cmake.
#pragma once

#include "platform/remote/RemoteConnection.h"

#include <QProcess>
#include <optional>

// How long a test waits for what the server should send or do at once: as many times over as the program's own calls
// wait in a test (TARVO_REMOTE_WAITS), so that a sanitizer on a loaded machine is not taken for a server that does not
// answer. A test that waits so long has failed already; it only learns why.
inline int PatienceMs(int quietMs)
{
    return int(RemoteWait(std::chrono::milliseconds(quietMs)).count());
}

class ApplicationServer
{
public:
    ApplicationServer() { Start(); }
    ~ApplicationServer() { Stop(); }

    // Every private start takes new ports; without arguments the server follows the settings, its ports moved first
    // out of the range that the system gives out as the local ends of connections. `daysLater`, its clocks run that
    // many days ahead of this computer's, the time since it started as well as the date.
    void Start(const QStringList& arguments = {"--private"}, int daysLater = 0);
    // Whether this computer can start the server with its clocks ahead.
    static bool MayStartLater();
    void Stop();
    qint64 ProcessId() const { return FProcess.processId(); }
    // How it ended, when it has ended of itself within `ms`; nothing while it runs.
    std::optional<QString> EndedWithin(int ms);

private:
    QProcess FProcess;
};
