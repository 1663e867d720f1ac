#include "platform/ComputerInfo.h"
#include "platform/Descriptors.h"
#include "platform/Exception.h"
#include "platform/FileVersion.h"
#include "platform/Processes.h"
#include "platform/Services.h"
#include "support/core/ScratchFiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString ScratchProgram(const QString& name, const QByteArray& content)
{
    const QString path = ScratchFile(name, content);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    return path;
}

TEST(Computer, KnowsItsOwnNames)
{
    const TComputerInfo computer;
    for (const QString& name :
         QStringList{"", " LocalHost ", "127.0.0.1", computer.ComputerName.toUpper(), computer.ComputerIp})
        EXPECT_TRUE(computer.IsLocalPc(name)) << qPrintable(name);
    EXPECT_FALSE(computer.IsLocalPc("head-office"));
    EXPECT_THAT(computer.GetComputerInfo().toStdString(),
                testing::MatchesRegex("PcName:.+,Ip:[0-9.]*,MacAddress:([0-9A-F]{2}-){5}[0-9A-F]{2}"));
}

TEST(Computer, KnowsOnlyTheRunningProgramsVersion)
{
    QCoreApplication::setApplicationVersion("2.5");
    EXPECT_EQ(GetFileVersionStr(QCoreApplication::applicationFilePath()), "2.5.0.0");
    EXPECT_EQ(GetFileVersionStr("/bin/sh"), "");
}

TEST(Processes, GetArgumentsUntouchedAndReportBack)
{
    const QString program = ScratchProgram("Tell", "#!/bin/sh\necho \"$1\"; printf $SECRET; echo why >&2; exit 3");
    QStringList lines;
    const ProgramResult result =
        ShellExecuteAndWait(program + ".exe", {"a \"b\"; $(c)"},
                            {.Environment = {{"SECRET", "s"}}, .OnOutputLine = [&](auto line) { lines << line; }});
    EXPECT_EQ(lines, QStringList({"a \"b\"; $(c)", "s"}));
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(result.ErrorText, "why");
    EXPECT_FALSE(ShellExecuteAndWait(ScratchPath("missing")).Succeeded());
}

TEST(Processes, AreFoundAndEndedByName)
{
    const QString name = QString("Sleeper%1").arg(QCoreApplication::applicationPid());
    QProcess sleeper;
    sleeper.start(ScratchProgram(name, ReadWholeFile("/bin/sleep")), {"600"});
    ASSERT_TRUE(sleeper.waitForStarted());

    EXPECT_TRUE(IsProcessRunning(name.toUpper() + ".exe"));
    EXPECT_TRUE(KillProcessByName(name));
    EXPECT_TRUE(sleeper.waitForFinished());
    EXPECT_FALSE(IsProcessRunning(name));
    EXPECT_FALSE(KillProcessByName(name));
}

TEST(Processes, HoldANameOnlyWhenAskedTo)
{
    EXPECT_FALSE(AppAlreadyRunning("Global\\sync/1", false));
    EXPECT_FALSE(AppAlreadyRunning("Global\\sync/1", true));
    EXPECT_TRUE(AppAlreadyRunning("Global\\sync/1", true));
    EXPECT_FALSE(AppAlreadyRunning("Global\\sync/2", false));
}

TEST(Services, AreAskedOfTheServiceManager)
{
    ScratchProgram("bin/systemctl", R"(#!/bin/sh
        case "$1 $3" in
        "show db.service") printf 'LoadState=loaded\nActiveState=active\nExecStart={ path=/db ; argv[]=/db --a=1 ; pid=0 }\n';;
        show*) echo LoadState=not-found;;
        "start other.service") exit 5;;
        esac)");
    const auto restorePath = qScopeGuard([path = qgetenv("PATH")] { qputenv("PATH", path); });
    qputenv("PATH", ScratchPath("bin").toUtf8());

    EXPECT_EQ(GetServiceStatusText("db"), "SERVICE_RUNNING");
    EXPECT_EQ(GetServiceStatusText("other"), "service not exist!");
    EXPECT_EQ(GetServiceBinaryPath("db"), "/db --a=1");
    EXPECT_THROW(GetServiceConfig("other"), Exception);
    EXPECT_TRUE(ServiceStart("db"));
    EXPECT_FALSE(ServiceStart("other"));
    EXPECT_FALSE(ServiceStart("*"));
    EXPECT_FALSE(ServiceCreate({.Name = "db"}));

    QEventLoop loop;
    EXPECT_FALSE(ServiceStart("db", {.InBackground = true, .AfterExecuteSyncPro = [&] { loop.quit(); }}));
    loop.exec();
}

}  // namespace

// A socket kept to be cut from another thread, which its owner closes, as a client library closes a link that it finds
// lost; another socket then takes its number. The cut reaches the socket kept, and leaves the other whole.
TEST(Sockets, ACutReachesTheSocketKeptAndNeverOneThatTookItsNumber)
{
    int kept[2], other[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, kept), 0);
    const int number = kept[0];
    const KeptSocket cuttable(number);
    close(number);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
    if (other[0] != number) {
        ASSERT_EQ(dup2(other[0], number), number);
        close(other[0]);
    }
    const auto closeAll = qScopeGuard([&] {
        for (const int each : {kept[1], number, other[1]})
            close(each);
    });

    cuttable.Cut();
    // Nothing here waits: what a cut socket gives is at hand at once.
    char byte = 0;
    ASSERT_TRUE(WaitForSocket(kept[1], {.Read = true}, 0).Read) << "the socket kept was not cut";
    EXPECT_EQ(read(kept[1], &byte, 1), 0);
    EXPECT_FALSE(WaitForSocket(number, {.Read = true}, 0).Read) << "the socket that took its number was cut";
    EXPECT_EQ(send(other[1], "a", 1, MSG_NOSIGNAL), 1);
    ASSERT_TRUE(WaitForSocket(number, {.Read = true}, 0).Read);
    EXPECT_EQ(read(number, &byte, 1), 1);
    EXPECT_EQ(send(number, "b", 1, MSG_NOSIGNAL), 1) << "the socket that took its number was cut";
}
