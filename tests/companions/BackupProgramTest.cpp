#include "core/DatabaseLogin.h"
#include "core/QorvanStream.h"
#include "core/dump/DatabaseFiles.h"
#include "core/sql/SharedGuard.h"
#include "platform/JobFolder.h"
#include "platform/Processes.h"
#include "support/DatabaseTest.h"
#include "support/core/ScratchFiles.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class BackupProgram : public DatabaseTest
{
protected:
    BackupProgram()
    {
        SaveDatabaseLogin({company.Settings().UserName, company.Settings().Password});
        company.Execute(R"(create table bill (id int primary key, note text);
                           insert into bill values (0, 'فاتورة');
                           create trigger stamp before insert on bill for each row set new.note = 'stamped';
                           create function answer() returns int deterministic return 1)");
        // A company that a station has opened has the table of the guards, which a restore keeps as it is.
        SharedGuard(company, {.Name = "opened"});
    }

    QStringList Arguments(const QString& backUp, const QString& database = "company") const
    {
        return {"-host=" + company.Server(),
                "-port=" + QString::number(company.Port()),
                "-database=" + database,
                "-filename=" + file,
                "-tempdir=" + ScratchFolder(),
                "-backupdb=" + backUp,
                "-compname=شركة \"1\"",
                "-compid=1",
                "-senderhandle=0"};
    }

    ProgramResult Run(const QString& backUp, const QString& password = "secret", const QString& database = "company")
    {
        reported.clear();
        return ShellExecuteAndWait(ProgramFolder() + "QorvanBackup", Arguments(backUp, database),
                                   {.Environment = {{"TARVO_BACKUP_PASSWORD", password}},
                                    .OnOutputLine = [&](const QString& line) { reported << line; }});
    }

    static QStringList WorkFolders() { return QDir(ScratchFolder()).entryList({"backup.*"}, QDir::Dirs); }

    void WorkOn()
    {
        company.Execute(R"(insert into bill (id) values (2);
                           create table later (a int);
                           drop function answer;
                           create procedure newer() select 1)");
    }

    void ExpectRefusedRestore(const QString& password, const char* reason)
    {
        const QStringList before = DumpToTstrings(company);
        const ProgramResult result = Run("FALSE", password);
        EXPECT_FALSE(result.Succeeded());
        EXPECT_THAT(result.ErrorText.toStdString(), HasSubstr(reason));
        EXPECT_EQ(reported.last(), "backupresult=FALSE");
        EXPECT_EQ(DumpToTstrings(company), before);
        EXPECT_THAT(company.SelectTexts("show databases like 'company%'"), ElementsAre("company"));
    }

    Tconnection company{EmptyDatabase("company")};
    const QString file = ScratchPath("شركة [1].cfk");
    QStringList reported;
};

TEST_F(BackupProgram, RestoresExactlyWhatWasBackedUpAndReportsProgress)
{
    const QStringList backedUp = DumpToTstrings(company);
    ASSERT_EQ(Run("TRUE").ErrorText, "");
    const QStringList wholeRun =
        QStringList{"setprogressmax=100"} + QStringList(100, "incprogress=1") + QStringList{"backupresult=TRUE"};
    EXPECT_EQ(reported, wholeRun);
    WorkOn();

    EXPECT_EQ(Run("FALSE").ErrorText, "");
    EXPECT_EQ(reported, wholeRun);
    EXPECT_EQ(DumpToTstrings(company), backedUp);
    EXPECT_THAT(company.SelectTexts("show databases like 'company%'"), ElementsAre("company"));

    ASSERT_TRUE(Run("FALSE", "secret", "elsewhere").Succeeded());
    EXPECT_EQ(company.RunSelect("select note from elsewhere.bill", ""), "فاتورة");
}

// Through any node of a cluster: the guard is a row of the company.
TEST_F(BackupProgram, RefusesASecondRestoreOfTheSameCompany)
{
    ASSERT_TRUE(Run("TRUE").Succeeded());
    WorkOn();
    {
        Tconnection station(company.Settings());
        const SharedGuard restoring(station, {.Name = "restore"});
        ExpectRefusedRestore("secret", "being restored already");
    }
    EXPECT_TRUE(Run("FALSE").Succeeded());
}

TEST_F(BackupProgram, RefusesAWrongPasswordAndADamagedFile)
{
    ASSERT_TRUE(Run("TRUE").Succeeded());
    WorkOn();
    ExpectRefusedRestore("guess", "password");

    const QByteArray whole = ReadWholeFile(file);
    for (const QByteArray& damaged : {whole.chopped(1), whole.left(48), QByteArray(whole).replace(99, 4, "oops")}) {
        ReplaceFile(file, damaged);
        ExpectRefusedRestore("secret", "damaged");
    }
}

TEST_F(BackupProgram, RestoreThatFailsInTheDumpLeavesTheCompany)
{
    company.Execute(R"(set check_constraint_checks = 0;
                       create table unsound (a int check (a > 0));
                       insert into unsound values (-1))");
    ASSERT_TRUE(Run("TRUE").Succeeded());
    WorkOn();
    ExpectRefusedRestore("secret", "CONSTRAINT");
    // Nor does it leave a company behind that was not there.
    EXPECT_FALSE(Run("FALSE", "secret", "nowhere").Succeeded());
    EXPECT_THAT(company.SelectTexts("show databases like 'nowhere'"), testing::IsEmpty());
}

TEST_F(BackupProgram, RestoreThatFailsWhileChangingPlacesIsUndone)
{
    company.Execute("create table clash (a int)");
    ASSERT_TRUE(Run("TRUE").Succeeded());
    WorkOn();
    company.Execute("drop table clash; create view clash as select 1 as a");
    ExpectRefusedRestore("secret", "clash");
}

TEST_F(BackupProgram, RestoreThatFailsAfterChangingPlacesIsUndone)
{
    // This view can be made only while the company's own tables are still in place.
    WorkOn();
    Tconnection(EmptyDatabase("other")).Execute("create table t (a int); create view v as select a from company.later");
    ASSERT_TRUE(Run("TRUE", "secret", "other").Succeeded());
    ExpectRefusedRestore("secret", "later");
}

TEST_F(BackupProgram, CarriesARealCompanyWithAllItsRoutines)
{
    ASSERT_TRUE(CreateDAtabaseFrmQorvanFile(company, "real", ProgramFolder() + "SrAcc.pft", "Acc_TreeFile"));
    Tconnection real(TestServer("real"));
    const QString routines = ProgramFolder() + "accspro.dll";
    ASSERT_TRUE(ExecuteQorvanFile(real, routines, ReadHC7Header(routines).value().Name, 0));
    SharedGuard(real, {.Name = "opened"});

    ASSERT_EQ(Run("TRUE", "secret", "real").ErrorText, "");
    ASSERT_EQ(Run("FALSE").ErrorText, "");
    EXPECT_TRUE(DumpToTstrings(company) == DumpToTstrings(real));
}

// The dump is plain text until it is sealed. A backup that is killed half-way leaves it behind, and the next start
// removes it, but not the folder of a backup that still runs.
TEST_F(BackupProgram, WhatABackupKilledHalfWayLeftIsRemovedAtTheNextStart)
{
    for (int table = 0; table < 20; ++table)
        company.Execute(Sql("create table {} (a int); insert into {} values (1)",
                            Identifier(QString("t%1").arg(table, 2, 10, QChar('0'))),
                            Identifier(QString("t%1").arg(table, 2, 10, QChar('0')))));
    // The dump waits at the middle table for as long as another connection holds it.
    Tconnection holder(TestServer("company"));
    holder.Execute("lock tables t10 write");

    QProcess backup;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARVO_BACKUP_PASSWORD", "secret");
    backup.setProcessEnvironment(environment);
    backup.start(ProgramFolder() + "QorvanBackup", Arguments("TRUE"));
    ASSERT_TRUE(backup.waitForStarted());
    const auto waiting = [&] {
        return company.RunSelect(
                   "select count(*) from information_schema.processlist where state like '%metadata lock%'", 0) > 0;
    };
    QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!waiting() && !deadline.hasExpired() && backup.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(waiting()) << backup.readAllStandardError().toStdString();
    // What the backup wrote before it came to wait.
    while (backup.waitForReadyRead(200)) {
    }
    const int reachedPercent = int(backup.readAllStandardOutput().count("incprogress"));
    EXPECT_GT(reachedPercent, 30);
    EXPECT_LT(reachedPercent, 70);
    backup.kill();
    backup.waitForFinished();
    holder.Execute("unlock tables");
    ASSERT_EQ(WorkFolders().size(), 1);
    EXPECT_THAT(QDir(ScratchPath(WorkFolders()[0])).entryList({"dump*"}, QDir::Files), testing::SizeIs(1));

    const JobFolder running(ScratchFolder(), BackupScratch);
    ASSERT_TRUE(Run("TRUE").Succeeded());
    EXPECT_THAT(WorkFolders(), ElementsAre(QFileInfo(running.Path()).fileName()));
}

TEST_F(BackupProgram, FailedBackupKeepsTheEarlierFile)
{
    ReplaceFile(file, "earlier");
    EXPECT_FALSE(Run("TRUE", "secret", "missing").Succeeded());
    EXPECT_EQ(ReadWholeFile(file), "earlier");
}

}  // namespace
