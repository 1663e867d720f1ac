#include "core/sql/SqlThread.h"
#include "support/DatabaseTest.h"

#include <QCoreApplication>
#include <QThread>

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

// It would outlast the test's time limit, were it not cancelled on the server.
const Sql Endless = "select sleep(5000) as endless";

class Workers : public DatabaseTest
{
protected:
    void Start(const QString& label, const QString& name, const Sql& sql, QObject* owner = nullptr)
    {
        db.CreateQuery(sql).Open({.RunThreaded = true,
                                  .ThreadName = name,
                                  .OnResult = [=, this](TQuery& rows) { Note(label + " " + rows[0].AsString()); },
                                  .OnError = [=, this](std::exception_ptr) { Note(label + " failed"); },
                                  .OnEnd = [=, this] { Note(label + " ended"); },
                                  .IsSynced = true,
                                  .Owner = owner});
    }

    void Note(const QString& event)
    {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        events << event;
    }

    bool EndlessRuns()
    {
        return db.CheckIfQueryHaveResult(
            Sql("select 1 from information_schema.processlist where info = {}", Endless.Text()));
    }

    void AwaitEndless()
    {
        while (!EndlessRuns())
            QThread::msleep(5);
    }

    Tconnection db{EmptyDatabase()};
    QStringList events;
};

TEST_F(Workers, ANewerQueryCancelsTheOlderOneOnTheServer)
{
    db.SetUpSession("branch", "set @branch = 4");
    Start("old", "list", Endless);
    AwaitEndless();
    Start("new", "list", "select @branch");
    TSQLThread::WaitForThread("list");

    EXPECT_THAT(events, UnorderedElementsAre("old ended", "new 4", "new ended"));
    EXPECT_FALSE(EndlessRuns());
    EXPECT_EQ(TSQLThread::ThreadStatus("list"), qtsDone);
    EXPECT_EQ(TSQLThread::ThreadStatus("never used"), qtsNotfound);
}

TEST_F(Workers, RowsThatWaitForTheMainThreadAreDroppedWhenSuperseded)
{
    Start("old", "list", "select 1");
    while (!TSQLThread::ThreadSQLExecuted("list"))
        QThread::msleep(1);
    Start("new", "list", "select 2");
    TSQLThread::WaitForThread("list");
    EXPECT_THAT(events, UnorderedElementsAre("old ended", "new 2", "new ended"));
}

TEST_F(Workers, UnnamedQueriesAllDeliverTheirRowsOrTheirError)
{
    ExpectDatabaseError(DatabaseErrorCode::UnknownTable);
    Start("a", "", "select 1");
    Start("b", "", "select * from missing");
    TSQLThread::WaitForThread("");
    EXPECT_THAT(events, UnorderedElementsAre("a 1", "a ended", "b failed", "b ended"));
}

TEST_F(Workers, KillingEndsTheRunAndALostOwnerHearsNothing)
{
    Start("killed", "report", Endless);
    AwaitEndless();
    EXPECT_TRUE(TSQLThread::KillThread("report", true));
    EXPECT_FALSE(TSQLThread::KillThread("report", true));

    auto owner = std::make_unique<QObject>();
    Start("orphan", "report", Endless, owner.get());
    Start("waiting", "other", "select 1", owner.get());
    AwaitEndless();
    owner.reset();
    QCoreApplication::processEvents();

    EXPECT_THAT(events, ElementsAre("killed ended"));
    EXPECT_FALSE(EndlessRuns());
}

TEST_F(Workers, AnErrorOnTheCallingThreadRisesAfterTheEndCall)
{
    ExpectDatabaseError(DatabaseErrorCode::UnknownTable);
    TQuery query = db.CreateQuery("select * from missing");
    EXPECT_THROW(query.Open({.OnEnd = [this] { Note("ended"); }}), EDatabaseError);
    EXPECT_THAT(events, ElementsAre("ended"));
}

}  // namespace
