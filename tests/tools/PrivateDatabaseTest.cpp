#include "core/DatabaseLogin.h"
#include "core/IniOption.h"
#include "core/QorvanConnection.h"
#include "platform/Processes.h"
#include "support/core/TestProcess.h"

#include <QProcess>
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
