// A real tarvo-server on free ports, entered in this process's settings, for as long as the object lives. Make it after
// the session's fixture, which starts the settings anew, and name tarvo-server in the test's Needs.cmake.
#pragma once

#include <QProcess>
#include <optional>

class ApplicationServer
{
public:
    ApplicationServer() { Start(); }
    ~ApplicationServer() { Stop(); }

    // Every private start takes new ports; without arguments the server follows the settings.
    void Start(const QStringList& arguments = {"--private"});
    void Stop();
    qint64 ProcessId() const { return FProcess.processId(); }
    // How it ended, when it has ended of itself within `ms`; nothing while it runs.
    std::optional<QString> EndedWithin(int ms);

private:
    QProcess FProcess;
};
