#include "support/ApplicationServer.h"

#include "support/core/TestProcess.h"

void ApplicationServer::Start(const QStringList& arguments)
{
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
