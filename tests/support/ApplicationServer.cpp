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
