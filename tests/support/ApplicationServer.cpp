#include "support/ApplicationServer.h"

#include "core/GpsAccounts.h"
#include "core/ServiceSettings.h"
#include "database/PrivateServer.h"
#include "support/core/TestProcess.h"

#include <QFile>
#include <QMap>
#include <QSet>

namespace {

// Whether the system may give `port` out as the local end of a connection.
bool MayBeALocalEnd(int port)
{
    QFile range("/proc/sys/net/ipv4/ip_local_port_range");
    const QList<QByteArray> bounds =
        range.open(QIODevice::ReadOnly) ? range.readAll().simplified().split(' ') : QList<QByteArray>();
    const int from = bounds.size() == 2 ? bounds[0].toInt() : 32'768;
    const int to = bounds.size() == 2 ? bounds[1].toInt() : 60'999;
    return port >= from && port <= to;
}

// A private start takes ports that the system gives out, which are of the range of the local ends of connections: on a
// busy computer another program's connection may take one of them once the server has stopped, and the server that
// starts again on the ports of the settings could not listen there. They move out of that range first.
void MovePortsOutOfTheLocalEnds()
{
    QMap<int, int> moved;
    QSet<int> taken;  // two ports that the probe found free one after the other may be the same
    for (const ServiceRole role : ServiceRoles)
        taken << ServiceAddress(role).Port;
    taken << AgentMapPort();
    const auto outside = [&](int port) {
        if (!MayBeALocalEnd(port))
            return port;
        if (!moved.contains(port)) {
            int chosen = PrivateServer::FreePort();
            while (taken.contains(chosen))
                chosen = PrivateServer::FreePort();
            taken << chosen;
            moved[port] = chosen;
        }
        return moved[port];
    };
    for (const ServiceRole role : ServiceRoles)
        SetServicePort(role, outside(ServiceAddress(role).Port));
    SetAgentMapPort(outside(AgentMapPort()));
}

}  // namespace

// Sets the clocks of the programs that it is preloaded into, the monotonic one too.
constexpr char ClockLibrary[] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

bool ApplicationServer::MayStartLater()
{
    return QFile::exists(ClockLibrary);
}

void ApplicationServer::Start(const QStringList& arguments, int daysLater)
{
    if (!arguments.contains("--private"))
        MovePortsOutOfTheLocalEnds();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (daysLater > 0) {
        EXPECT_TRUE(MayStartLater());
        environment.insert("LD_PRELOAD", ClockLibrary);
        environment.insert("FAKETIME", QString("+%1d").arg(daysLater));
    }
    FProcess.setProcessEnvironment(environment);
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(ProgramFolder() + "tarvo-server", arguments);
    while (!FProcess.canReadLine() && FProcess.waitForReadyRead()) {
    }
    EXPECT_EQ(FProcess.readLine(), "The server is ready.\n");
}

void ApplicationServer::Stop()
{
    FProcess.kill();
    FProcess.waitForFinished();
}

std::optional<QString> ApplicationServer::EndedWithin(int ms)
{
    if (FProcess.state() != QProcess::NotRunning && !FProcess.waitForFinished(ms))
        return {};
    return FProcess.exitStatus() == QProcess::CrashExit ? QString("was ended by signal %1").arg(FProcess.exitCode())
                                                        : QString("ended with status %1").arg(FProcess.exitCode());
}
