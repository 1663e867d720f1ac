#include "migration/Migration.h"

#include "core/QorvanStream.h"
#include "core/sql/SharedGuard.h"
#include "platform/Files.h"
#include "support/DatabaseTest.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QThread>
#include <QVersionNumber>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using testing::ElementsAre;

namespace {

// The jobs point into their migration: a temporary one, gone before its jobs run, cannot make them.
template <class M>
concept MakesStepJobs = requires(M&& migration)
{
    std::forward<M>(migration).StepJobs();
};
template <class M>
concept MakesScriptJobs = requires(M&& migration)
{
    std::forward<M>(migration).ScriptJobs(ScriptFile(), false);
};
template <class M>
concept MakesCompanyJobs = requires(M&& migration)
{
    std::forward<M>(migration).CompanyJobs(QString(), false);
};
template <class M>
concept MakesMasterJobs = requires(M&& migration)
{
    std::forward<M>(migration).MasterJobs(QString());
};
static_assert(MakesStepJobs<Migration&> && !MakesStepJobs<Migration>);
static_assert(MakesScriptJobs<Migration&> && !MakesScriptJobs<Migration>);
static_assert(MakesCompanyJobs<Migration&> && !MakesCompanyJobs<Migration>);
static_assert(MakesMasterJobs<Migration&> && !MakesMasterJobs<Migration>);

void RunAll(const std::vector<Migration::Job>& jobs)
{
    for (const Migration::Job& job : jobs)
        job();
}

class MigrationTest : public DatabaseTest
{
protected:
    MigrationTest() { Db.Execute("create table trail (id int auto_increment primary key, mark int)"); }

    void RunSteps(std::vector<MigrationStep> steps)
    {
        Migration migration(Db, {"done", std::move(steps)});
        RunAll(migration.StepJobs());
    }

    void Pack(int version, const QString& sql) { SaveHC7File(Script.Path, {Script.HeaderName, version}, sql); }
    void Install(bool again = false)
    {
        Migration migration(Db, {"done", {}});
        RunAll(migration.ScriptJobs(Script, again));
    }

    static QString Mark(int mark) { return QString("insert into trail (mark) values (%1);").arg(mark); }
    IdList Trail() { return Db.SelectIds("select mark from trail order by id"); }
    IdList Recorded() { return Db.SelectIds("select update_id from done order by 1"); }

    Tconnection Db{EmptyDatabase()};
    ScriptFile Script{ScratchFolder() + "/script.dll", "Script"};
};

TEST_F(MigrationTest, RunsEachStepOnceInAscendingOrderAndFillsGaps)
{
    const MigrationStep two{2, "insert into trail (mark) values (2)"};
    const MigrationStep five{5, "insert into trail (mark) values (5)"};
    const MigrationStep ten{10, "insert into trail (mark) values (10)"};

    RunSteps({ten, two});
    RunSteps({ten, five, two});

    EXPECT_THAT(Trail(), ElementsAre(2, 10, 5));
    EXPECT_THAT(Recorded(), ElementsAre(2, 5, 10));
}

TEST_F(MigrationTest, FailedStepStopsTheRunAndIsCompletedByTheNext)
{
    const std::vector<MigrationStep> steps{
        {1, R"(alter table trail add extra int; create table made (id int); alter table made add primary key (id);
               insert into later values (1))"},
        {2, "insert into trail (mark, extra) values (2, 0)"},
    };
    ExpectDatabaseError(DatabaseErrorCode::UnknownTable);
    EXPECT_THROW(RunSteps(steps), EDatabaseError);
    EXPECT_THAT(Recorded(), ElementsAre());

    Db.Execute("create table later (id int)");
    ExpectDatabaseError("Duplicate column");
    ExpectDatabaseError("already exists");
    ExpectDatabaseError("Multiple primary key");
    RunSteps(steps);

    EXPECT_THAT(Recorded(), ElementsAre(1, 2));
    EXPECT_THAT(Db.SelectIds("select id from later"), ElementsAre(1));
}

TEST_F(MigrationTest, InstallsAScriptThatIsNewerChangedOrForcedButNeverAnOlderOne)
{
    Pack(3, Mark(1));
    Install();
    Install();
    EXPECT_THAT(Trail(), ElementsAre(1));

    Install(true);
    Pack(3, Mark(2));
    Install();
    Pack(4, Mark(3));
    Install();
    Pack(3, Mark(4));
    Install();
    Install(true);
    EXPECT_THAT(Trail(), ElementsAre(1, 1, 2, 3));
}

// And while it is broken off, an older version is still not installed in its place.
TEST_F(MigrationTest, ScriptThatBrokeOffIsInstalledAgain)
{
    Pack(2, Mark(1) + "delete from needed;");
    Db.Execute("create table needed (id int)");
    Install();

    Db.Execute("drop table needed");
    ExpectDatabaseError(DatabaseErrorCode::UnknownTable);
    EXPECT_THROW(Install(true), EDatabaseError);
    const ScriptFile newer = Script;
    Script.Path = ScratchFolder() + "/older.dll";
    Pack(1, Mark(9));
    Install();

    Script = newer;
    Db.Execute("create table needed (id int)");
    Install();
    EXPECT_THAT(Trail(), ElementsAre(1, 1, 1));
}

TEST_F(MigrationTest, MissingScriptIsAnErrorOnlyWhereItIsNeeded)
{
    QFile::remove(Script.Path);
    EXPECT_THROW(Install(), Exception);
    SaveHC7File(Script.Path, {"Another", 1}, Mark(9));
    EXPECT_THROW(Install(), Exception);

    Pack(1, Mark(1));
    Install();
    QFile::remove(Script.Path);
    EXPECT_NO_THROW(Install());
    EXPECT_THROW(Install(true), Exception);
}

// The guard is a row of the database, so that it holds through every node of a cluster. A station that stopped in
// the middle holds it until its lease runs out; one that then comes back must not go on beside the next.
TEST_F(MigrationTest, HoldsOtherStationsOffWhileItLives)
{
    Tconnection other(Db.Settings());
    const auto otherTakesIt = [&] {
        try {
            const SharedGuard guard(other, {.Name = "migration"});
            return true;
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.Code, DatabaseErrorCode::LockWaitTimeout);
            return false;
        }
    };
    {
        Migration migration(Db, {"done", {}});
        EXPECT_FALSE(otherTakesIt());
    }
    EXPECT_TRUE(otherTakesIt());

    // As if through another node of a cluster, whose own lock no station here can see.
    Migration late(Db, {"done", {{1, "insert into trail (mark) values (1)"}}});
    const std::vector<Migration::Job> jobs = late.StepJobs();
    Db.Execute("update station_guards set guard_until = utc_timestamp() - interval 1 second, guard_node = 'another';"
               "do release_all_locks()");
    std::optional<SharedGuard> next;
    next.emplace(other, SharedGuard::Options{.Name = "migration"});
    EXPECT_THROW(jobs.front()(), EDatabaseError);
    EXPECT_THAT(Trail(), ElementsAre());
    next.reset();
    RunAll(jobs);
    EXPECT_THAT(Trail(), ElementsAre(1));
}

// A station that is killed in the middle, or whose session the server ends, gives the guard up at once to the
// stations that reach the same server; a holder through another node keeps it for its lease, in whatever time zone
// either station's session is.
TEST_F(MigrationTest, AGuardIsGivenUpWithItsHoldersSessionAndHeldForItsLeaseElsewhere)
{
    const auto takes = [](Tconnection& station) {
        try {
            const SharedGuard guard(station, {.Name = "migration"});
            return true;
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.Code, DatabaseErrorCode::LockWaitTimeout);
            return false;
        }
    };
    Tconnection killed(Db.Settings()), other(Db.Settings());
    {
        const SharedGuard guard(killed, {.Name = "migration"});
        EXPECT_FALSE(takes(other));
        const qint64 session = killed.ServerThreadId();
        Db.Execute(Sql("kill connection {}", session));
        const QDeadlineTimer deadline(30'000);
        while (Db.RunSelect(Sql("select count(*) from information_schema.processlist where id = {}", session), 0) &&
               !deadline.hasExpired())
            QThread::msleep(10);
        EXPECT_TRUE(takes(other));
    }

    Tconnection east(Db.Settings()), west(Db.Settings());
    east.Execute("set time_zone = '+05:00'");
    west.Execute("set time_zone = '-05:00'");
    const SharedGuard guard(west, {.Name = "migration"});
    west.Execute("update station_guards set guard_node = 'another'; do release_all_locks()");
    EXPECT_FALSE(takes(east));
    EXPECT_FALSE(takes(other));
}

// A holder keeps its lease for as long as it lives, whatever it is doing, such as the backup before the steps of a
// big company: the stations through other nodes wait for it however long that takes.
TEST_F(MigrationTest, ALiveHolderKeepsTheGuardThroughWorkLongerThanItsLease)
{
    Tconnection holder(Db.Settings()), other(Db.Settings());
    SharedGuard guard(holder, {.Name = "migration", .LeaseSeconds = 1});
    // As if through another node, whose lock of the server no station here can see.
    holder.Execute("update station_guards set guard_node = 'another'; do release_all_locks()");
    try {
        const SharedGuard taken(other, {.Name = "migration", .WaitSeconds = 3});
        ADD_FAILURE() << "Another station took the guard of a holder that lives";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Code, DatabaseErrorCode::LockWaitTimeout);
    }
    EXPECT_NO_THROW(guard.Renew());
}

// A holder that is killed holds the stations through other nodes off until its lease runs out, and no longer.
TEST_F(MigrationTest, AKilledHolderThroughAnotherNodeIsTakenOverWhenItsLeaseRunsOut)
{
    const pid_t holder = fork();
    ASSERT_NE(holder, -1);
    if (holder == 0) {
        // Nothing else of this copy of the test runs, not even its destructors.
        try {
            Tconnection station(Db.Settings());
            const SharedGuard guard(station, {.Name = "migration", .LeaseSeconds = 3});
            station.Execute("update station_guards set guard_node = 'another'");
            // Once it has renewed its lease.
            const QString taken = station.RunSelect("select guard_until from station_guards", "");
            const QDeadlineTimer deadline(10'000);
            while (station.RunSelect("select guard_until from station_guards", "") == taken && !deadline.hasExpired())
                QThread::msleep(50);
            raise(SIGKILL);
        } catch (...) {
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    Tconnection other(Db.Settings());
    EXPECT_THROW(SharedGuard(other, {.Name = "migration"}), EDatabaseError);
    EXPECT_NO_THROW(SharedGuard(other, {.Name = "migration", .WaitSeconds = 30}));
}

// What a database is given by this build: the text of each script file and every step.
QString DatabaseDigest()
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const auto& [file, name] : {std::pair{"accspro.dll", "StoredProcedures"},
                                     {"Perm.dll", "Permissions"},
                                     {"HtmlTemplates.dll", "HtmlTemplates"}}) {
        const std::optional<HC7Script> script = LoadHC7File(ProgramFolder() + file, name, 0);
        if (!script)
            throw Exception(QString(file) + " has not been built");
        digest.addData(QString("%1\n%2\n").arg(name, script->Text).toUtf8());
    }
    for (const MigrationPlan& plan : {CompanyPlan(), MasterPlan()})
        for (const MigrationStep& step : plan.Steps)
            digest.addData(QString("%1 %2\n%3\n")
                               .arg(plan.RecordTable)
                               .arg(step.Id)
                               .arg(QString::fromUtf8(step.Script.data(), qsizetype(step.Script.size())))
                               .toUtf8());
    return digest.result().toHex();
}

int VersionNumber(const QString& version)
{
    const QVersionNumber number = QVersionNumber::fromString(version);
    return number.majorVersion() * 10000 + number.minorVersion() * 100 + number.microVersion();
}

// An older program must never take a database's routines or steps for its own, so a release that changes them
// carries a higher version.
TEST(Releases, ChangeTheDatabaseOnlyUnderAHigherVersion)
{
    constexpr auto record = "database/released.tsv";
    QList<std::pair<int, QString>> releases;
    for (const QString& line : QString::fromUtf8(ReadWholeFile(SourceFolder() + QString(record))).split(u'\n'))
        if (const QStringList cells = line.split(u'\t'); !line.startsWith(u'#') && cells.size() == 2)
            releases.append({VersionNumber(cells[0]), cells[1]});
    ASSERT_FALSE(releases.isEmpty()) << record;
    for (qsizetype i = 1; i < releases.size(); ++i)
        EXPECT_GT(releases[i].first, releases[i - 1].first) << record << " must list rising versions";

    const auto& [released, recorded] = releases.last();
    const QString digest = DatabaseDigest();
    ASSERT_GE(ProgramVersionNumber(), released) << "The version in CMakeLists.txt is below the last one in " << record;
    EXPECT_TRUE(ProgramVersionNumber() == released && digest == recorded)
        << "The stored routines, privileges, HTML templates or migration steps are not those of the last version in "
        << record << ". Raise the version in CMakeLists.txt, unless it was raised since, and end " << record
        << " with a line of that version, a tab and " << digest.toStdString();
}

TEST(ServerVersion, IsComparedByNumber)
{
    for (const char* version : {"5.6.13", "5.6.100-log", "5.10.1", "8.0.36", "10.11.6-MariaDB-0+deb12u1"})
        EXPECT_TRUE(IsSupportedServer(version)) << version;
    for (const char* version : {"5.6.12", "5.6.9", "5.5.62-MariaDB", ""})
        EXPECT_FALSE(IsSupportedServer(version)) << version;
}

}  // namespace
