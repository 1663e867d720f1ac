#include "core/IniOption.h"

#include "core/DatabaseLogin.h"
#include "platform/Exception.h"
#include "platform/FileLock.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "support/core/ScratchFiles.h"

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class Settings : public testing::Test
{
protected:
    Settings() { QFile::remove(path); }

    const QString path = GetSettingsDir() + "config.ini";
};

TEST_F(Settings, HaveDefaultsAndWriteOnlyChanges)
{
    TIni_option options;
    EXPECT_EQ(options.Server(), "-987654321");
    EXPECT_EQ(options.Land_Id(), -1);
    EXPECT_TRUE(options.ShowLangSelect());

    options.SetMysqlCOM_Port("3306");
    options.SetThereUpdate(false);
    options.SetBranchId(4);
    EXPECT_EQ(options.BranchId(), 4);
    EXPECT_FALSE(QFile::exists(path));

    options.SetShowLangSelect(false);
    options.SetLand_Id(2);
    EXPECT_EQ(ReadWholeFile(path), "[Account]\r\nShowSelectLang=1\r\nLangId=2\r\n");
}

TEST_F(Settings, ReadEachKeyByItsRule)
{
    ReplaceFile(path, "[Account]\nLangId=x\nFontSize=12.0\nCON_Port=12.5\nAddExcepToLog=1\nCON_PASSWORD=plain\n"
                      "[db1]\nPos_Classes=\"3\",\"7\"\nPos_Stor=3\nPos_Paytypes=1,2) or (1=1,\"4\"\nPos_Cash=9\n");
    TIni_option options;
    options.LoadDbSettings("db1");
    options.LoadDbSettings("");

    EXPECT_EQ(options.Land_Id(), 0);
    EXPECT_EQ(options.FontSize(), 12);
    EXPECT_EQ(options.CON_Port(), 0);
    EXPECT_FALSE(options.AddExceptionToLog());
    EXPECT_EQ(options.CON_PASSWORD(), "plain");
    EXPECT_EQ(options.PosClasses(), R"("3","7")");
    EXPECT_EQ(options.PosStor(), R"("3")");
    EXPECT_EQ(options.Paytypes(), R"("1","4")");
    EXPECT_EQ(options.PosCash(), 9);
}

TEST_F(Settings, KeepCompaniesApartAndSaveOverAReadOnlyFile)
{
    TIni_option options([] { return "db1"; });
    options.SetPosStor("5,6");
    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_THROW(options.SetPosCash(8), Exception);
    options.SaveDbSettings("db2");
    options.SetPosCash(8);

    TIni_option later;
    later.LoadDbSettings("db1");
    EXPECT_EQ(later.PosCash(), 8);
    later.LoadDbSettings("db2");
    EXPECT_EQ(later.PosCash(), 0);
    EXPECT_EQ(later.PosStor(), R"("5","6")");
}

TEST_F(Settings, NeverLeaveAPasswordReadable)
{
    ReplaceFile(path, "[Account]\nMPassword=typed-secret\n");
    EXPECT_EQ(LoadDatabaseLogin().UserName, "root");
    TIni_option().SetCON_PASSWORD("dial-secret");

    EXPECT_FALSE(ReadWholeFile(path).contains("-secret"));
    EXPECT_EQ(LoadDatabaseLogin().Password, "typed-secret");
    EXPECT_EQ(TIni_option().CON_PASSWORD(), "dial-secret");
}

TEST_F(Settings, TakeTheInstalledFileOnlyWhenThereIsNone)
{
    TIni_option options;
    options.ApplicationFilesDir = ScratchPath("installed/");
    ScratchFile("installed/config.ini", "[Account]\nServer=first\n");
    options.GetPcDataDir();
    ScratchFile("installed/config.ini", "[Account]\nServer=second\n");
    options.GetPcDataDir();
    EXPECT_EQ(TIni_option().Server(), "first");
}

// The program keeps what its connections are given from their own threads while the screen saves its settings: each
// write keeps all the others.
TEST_F(Settings, WritesFromSeveralThreadsKeepEachOther)
{
    constexpr int Writers = 6, Keys = 10;
    {
        std::vector<std::jthread> writers;
        for (int writer = 0; writer < Writers; ++writer) {
            writers.emplace_back([this, writer] {
                for (int key = 0; key < Keys; ++key)
                    IniFile(path).WriteString("Services", QString("Key%1.%2").arg(writer).arg(key), "kept");
            });
        }
    }
    const IniFile written(path);
    for (int writer = 0; writer < Writers; ++writer) {
        for (int key = 0; key < Keys; ++key)
            EXPECT_EQ(written.ReadString("Services", QString("Key%1.%2").arg(writer).arg(key)), "kept")
                << writer << key;
    }
}

// Two programs of one computer, such as two users' or the server beside a program, write their keys into one file: a
// write of one made from what the file held before the other's never undoes it.
TEST_F(Settings, WritesFromTwoProgramsKeepEachOther)
{
    constexpr int Programs = 2, Keys = 60;
    std::vector<pid_t> programs;
    for (int program = 0; program < Programs; ++program) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int key = 0; key < Keys; ++key)
                IniFile(path).WriteString("Services", QString("Key%1.%2").arg(program).arg(key), "kept");
            _exit(0);
        }
        programs.push_back(child);
    }
    for (const pid_t program : programs) {
        int status = -1;
        ASSERT_EQ(waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const IniFile written(path);
    for (int program = 0; program < Programs; ++program) {
        for (int key = 0; key < Keys; ++key)
            EXPECT_EQ(written.ReadString("Services", QString("Key%1.%2").arg(program).arg(key)), "kept")
                << program << ' ' << key;
    }
}

// A program killed while it wrote leaves its lock file behind, but not its lock: the next write goes through at once.
TEST_F(Settings, AProgramKilledWhileItWroteKeepsNoLaterWriteOut)
{
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        FileLock held(LockFilePath{path + ".lock"});
        const char locked = held.Lock() ? 'y' : 'n';
        (void)!write(told[1], &locked, 1);
        pause();
        _exit(0);
    }
    close(told[1]);
    char locked = 0;
    EXPECT_EQ(read(told[0], &locked, 1), 1);
    close(told[0]);
    EXPECT_EQ(locked, 'y');
    ASSERT_EQ(kill(holder, SIGKILL), 0);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    ASSERT_TRUE(QFile::exists(path + ".lock"));

    // In a program of its own, so that a write kept waiting fails the test instead of holding it.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        IniFile(path).WriteString("Account", "Server", "after");
        _exit(0);
    }
    int status = -1;
    for (const QDeadlineTimer deadline(10'000); !deadline.hasExpired() && waitpid(writer, &status, WNOHANG) == 0;)
        QThread::msleep(10);
    if (waitpid(writer, &status, WNOHANG) == 0) {
        kill(writer, SIGKILL);
        waitpid(writer, &status, 0);
        ADD_FAILURE() << "the write waited for a program that is gone";
    }
    EXPECT_EQ(IniFile(path).ReadString("Account", "Server"), "after");
}

}  // namespace
