#include "core/DatabaseLogin.h"
#include "core/IniOption.h"
#include "core/QorvanConnection.h"
#include "database/PrivateServer.h"
#include "platform/Processes.h"
#include "support/core/ChildProcess.h"
#include "support/core/TestProcess.h"

#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

const QString Tool = "tarvo-db";

// Uses the private database until it is told to finish.
class User
{
public:
    User()
    {
        process.start(ProgramFolder() + Tool, {"sh", "-c", "echo ready; cat"});
        EXPECT_TRUE(process.waitForReadyRead(-1)) << process.readAllStandardError().constData();
    }
    ~User()
    {
        Finish();
        process.waitForFinished(-1);
    }

    void Finish() { process.closeWriteChannel(); }

    QProcess process;
};

ConnectionSettings FromSettings()
{
    const TIni_option options;
    const DatabaseLogin login = LoadDatabaseLogin();
    return {options.Server(), options.MysqlCOM_Port().toInt(), login.UserName, login.Password};
}

TEST(PrivateDatabase, IsSharedKeepsItsDataAndYieldsToAServerInTheSettings)
{
    {
        User first;
        const int port = FromSettings().Port;
        User second;
        EXPECT_EQ(FromSettings().Port, port);

        first.Finish();
        QByteArray told;
        while (!(told += first.process.readAllStandardError()).contains("stays up"))
            ASSERT_FALSE(first.process.waitForFinished(20));
        Tconnection(FromSettings()).Execute("create database kept");
    }
    EXPECT_THROW(Tconnection(FromSettings()).open_connecttion(), EDatabaseError);
    {
        User later;
        EXPECT_TRUE(Tconnection(FromSettings()).CheckDBIfExits("kept"));
    }

    TIni_option().SetServer("head-office");
    const ProgramResult result = ShellExecuteAndWait(ProgramFolder() + Tool, {"sh", "-c", "exit 7"});
    EXPECT_EQ(result.ExitCode, 7);
    EXPECT_EQ(result.ErrorText, "");
    EXPECT_EQ(TIni_option().Server(), "head-office");
}

}  // namespace

// A child takes a port of the range that TARVO_PORTS names.
const ChildWork TakeAPort("take-a-port", [](const QStringList&) { PrivateServer::FreePort(); });

// The ports of the private servers come from the range that TARVO_PORTS names, and a port once given stays this
// process's own: no other process, nor this one again, is given it while it lives.
TEST(PrivateDatabase, PortsComeFromTheNamedRangeAndStayReservedToTheirProcess)
{
    qunsetenv("TARVO_PORTS");
    const int port = PrivateServer::FreePort();
    EXPECT_GE(port, 10'000);
    EXPECT_LT(port, 32'000);
    const auto restore = qScopeGuard([] { qunsetenv("TARVO_PORTS"); });
    qputenv("TARVO_PORTS", QString("%1-%1").arg(port).toUtf8());
    EXPECT_THROW(PrivateServer::FreePort(), Exception);
    const auto child = TakeAPort.Start();
    ASSERT_TRUE(child->waitForFinished(60'000));
    EXPECT_NE(child->exitCode(), 0) << "another process took the port";

    qputenv("TARVO_PORTS", QString("%1-%2").arg(port + 1).arg(port + 40).toUtf8());
    const int named = PrivateServer::FreePort();
    EXPECT_GT(named, port);
    EXPECT_LE(named, port + 40);
    for (const char* wrong : {"20000", "20000-19999", "80-90", "a-b"}) {
        qputenv("TARVO_PORTS", wrong);
        EXPECT_THROW(PrivateServer::FreePort(), Exception) << wrong;
    }
}
