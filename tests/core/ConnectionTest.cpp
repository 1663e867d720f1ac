#include "core/sql/Fields.h"
#include "core/sql/SaveTransaction.h"
#include "core/sql/WorkTables.h"
#include "database/PrivateServer.h"
#include "support/DatabaseTest.h"

#include <QScopeGuard>
#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <latch>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

class Connection : public DatabaseTest
{
protected:
    Connection()
    {
        db.Execute("create table item (id int primary key auto_increment, name varchar(40) not null default '')");
    }

    void Add(const QString& name) { db.Insert(Sql("insert into item set name = {} ;commit", name)); }
    QStringList Stored() { return other.SelectTexts("select name from item order by id"); }
    void DropConnection()
    {
        const qint64 id = db.ServerThreadId();
        other.Execute(Sql("kill {}", id));
        while (other.CheckIfQueryHaveResult(Sql("select 1 from information_schema.processlist where id = {}", id)))
            std::this_thread::yield();
    }

    Tconnection db{EmptyDatabase()};
    Tconnection other{db.Settings()};
};

TEST_F(Connection, AnyTextComesBackAsItWentIn)
{
    for (const QString& text :
         {QString("a'b\\c"), QString("ends with \\"), QString("'; drop table item; -- "),
          QString("زيت 🙂 /* \" ` {}"), QString("a") + QChar(0) + "b", QString("\nDELIMITER $$\n")})
        EXPECT_EQ(db.RunSelect(Sql("select {}; ;", text), ""), text);
    EXPECT_EQ(db.Query(Sql("select 1 as {}", Identifier("a`; b"))).Fields[0].FieldName, "a`; b");
    EXPECT_TRUE(db.RunSelect(Sql("select {} like {}", QString("red old\\car"), SqlLikeStr("red d\\c")), false));
}

// While a fixed clock holds the program's time, it holds the server's now() and curdate() on every connection too.
TEST_F(Connection, TheServerKeepsTheTimeOfAFixedClock)
{
    const DateTime moment = DateTime::FromDate(2028, 2, 29).At(DateTime::FromTime(23, 59, 30));
    {
        FixedClock clock(moment);
        EXPECT_EQ(db.NowServer(), moment);
        EXPECT_EQ(other.RunSelect("select curdate()", DateTime()), moment.Date());
        clock.Advance(60'000);
        EXPECT_EQ(db.NowServer(), moment.AddMinutes(1));
        EXPECT_EQ(other.RunSelect("select curdate()", DateTime()), DateTime::FromDate(2028, 3, 1));
    }
    EXPECT_LT(qAbs(db.NowServer().MillisecondsTo(Now())), 60'000);
}

TEST_F(Connection, ARecordSurvivesItsColumnsAndItsJson)
{
    struct Record
    {
        qint64 Number = 0;
        Extended Amount = 0;
        bool Posted = false;
        DateTime Day;
        std::optional<int> Father;
        QByteArray Picture;
        bool operator==(const Record&) const = default;
    };
    constexpr auto fields = std::tuple{Field{"Number", &Record::Number}, Field{"Amount", &Record::Amount},
                                       Field{"Posted", &Record::Posted}, Field{"Day", &Record::Day, Stored::DateOnly},
                                       Field{"Father", &Record::Father}, Field{"Picture", &Record::Picture}};
    const Record written{9'007'199'254'740'993, -1234567890123.45L, true, DateTime::FromDate(2026, 2, 28), {},
                         {"\0\xff'", 3}};
    db.Execute(
        "create table t (number bigint, amount decimal(28,10), posted char(1), day date, father int, picture blob)");
    db.Execute(Sql("insert into t set {}", AssignFields(written, fields)));

    Record loaded{.Father = 1};
    LoadFields(loaded, db.Query("select * from t"), fields);
    Record copied{.Father = 1};
    FieldsFromJson(copied, FieldsToJson(loaded, fields), fields);
    EXPECT_EQ(loaded, written);
    EXPECT_EQ(copied, written);
}

TEST_F(Connection, TheLastResultWithColumnsAnswersAndAnyErrorRises)
{
    db.Execute("DELIMITER $$\ncreate procedure two() begin select 1; select 2.50 as a, 3 as A; end$$");
    TQuery query = db.Query("select 0; call two(); set @x = 1");
    EXPECT_EQ(query["A"].AsString(), "2.5");
    EXPECT_EQ(query.Field("a").Kind, FieldKind::Float);
    EXPECT_THROW(query["b"], EDatabaseError);
    EXPECT_EQ(db.RunSelect("select null", 7), 7);
    EXPECT_EQ(db.maxindex("item", "id"), 0);

    ExpectDatabaseError(DatabaseErrorCode::UnknownTable);
    int reported = 0;
    db.OnError = [&](const EDatabaseError&) { ++reported; };
    EXPECT_THROW(db.Query("select 1; select * from missing; select 2"), EDatabaseError);
    EXPECT_FALSE(db.RunCommand("insert into item set name = 'kept'; delete from missing"));
    EXPECT_THAT(Stored(), ElementsAre("kept"));
    EXPECT_EQ(reported, 2);
}

TEST_F(Connection, ClausesIgnoreKeywordsInTextsAndEarlierSelects)
{
    Add("Shaving");
    Add("Shaving");
    Add("where");
    TQuery query = db.CreateQuery(Sql("select 1 having true; select name, {} from (select * from item having id > 0) t",
                                      QString("where 'having\\")));
    query.AddWhereToSql("id > 0");
    query.StartOrConditions("and");
    query.EndOrConditions();
    query.StartOrConditions("and");
    query.AddOrConditions("name = 'Shaving'");
    query.AddOrConditions("id = 3");
    query.EndOrConditions();
    query.AddGroupByToSql("name");
    query.AddHavingCondition("count(*) > 1");
    query.AddHavingCondition("count(*) > 5", "or");
    query.AddOrderByToSql("name");
    query.Open();
    ASSERT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query["name"].AsString(), "Shaving");
}

TEST_F(Connection, OnlyASingleExactMatchNarrowsASearch)
{
    for (const char* name : {"oil", "olive oil", "rice", "rice"})
        Add(name);
    TQuery query = db.CreateQuery("select * from item order by id desc");
    query.ExecuteAndTryMatch({"id", "name"}, " oil ", true);
    EXPECT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query["id"].AsInteger(), 1);
    query.ExecuteAndTryMatch({"id", "name"}, "rice", true);
    EXPECT_EQ(query.RecordCount(), 4);
    EXPECT_TRUE(query.Locate("id", 2));
    EXPECT_EQ(query["name"].AsString(), "olive oil");
}

TEST_F(Connection, RollbackReachesAcrossACommitAFailedCommandAndAWorkTable)
{
    ExpectDatabaseError(DatabaseErrorCode::UnknownTable);
    int id = 0;
    bool told = false;
    const auto save = [&] {
        Transaction transaction(db);
        transaction.RestoreOnRollback(id);
        id = db.Insert("start transaction; insert into item set name = 'lost' ;commit");
        db.AfterCommit([&] { told = true; });
        WorkTables work(db);
        work.Create("copy", "select id, 1 / 0 as nothing from item", "primary key (id)");
        db.RunCommand("delete from missing");
        transaction.Commit();
    };
    EXPECT_THROW(save(), EDatabaseError);
    EXPECT_THAT(Stored(), ElementsAre());
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(told);
    EXPECT_FALSE(db.RunCommand("select * from copy"));
}

TEST_F(Connection, AnInnerScopeIsUndoneAloneOrWithTheOuterOne)
{
    QStringList seenAfterCommit;
    Transaction outer(db);
    Add("outer");
    {
        Transaction undone(db);
        Add("undone");
    }
    Transaction inner(db);
    Add("inner");
    db.AfterCommit([&] { seenAfterCommit = Stored(); });
    inner.Commit();
    EXPECT_THAT(Stored(), ElementsAre());
    outer.Commit();
    EXPECT_THAT(seenAfterCommit, ElementsAre("outer", "inner"));
}

TEST_F(Connection, AStatementThatEndsTheTransactionIsCaught)
{
    ExpectDatabaseError("the open transaction");
    db.Execute("create procedure sly() commit");
    {
        Transaction transaction(db);
        Add("lost");
        EXPECT_THROW(db.Execute("/* why */ TRUNCATE item"), EDatabaseError);
        EXPECT_THROW(db.Execute("drop table if exists work"), EDatabaseError);
    }
    EXPECT_THAT(Stored(), ElementsAre());

    Transaction transaction(db);
    EXPECT_THROW(db.Execute("call sly()"), EDatabaseError);
    EXPECT_THROW(transaction.Commit(), EDatabaseError);
}

// A node of a cluster undoes a transaction for another node's write between two statements: the next one, here the
// undoing of an inner scope, meets the deadlock, and the outer scope still tells of it, so that the work runs again.
TEST_F(Connection, AnInnerScopeUndoneByTheServerTellsTheOuterOneWhy)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    int code = 0;
    try {
        Transaction outer(db);
        Add("outer");
        {
            Transaction inner(db);
            Add("inner");
            db.FailStatement(1, Tconnection::Fault::Deadlock);
        }
        EXPECT_TRUE(db.FaultStruck());
        outer.Commit();
    } catch (const EDatabaseError& error) {
        code = error.Code;
    }
    EXPECT_EQ(code, DatabaseErrorCode::Deadlock);
    EXPECT_THAT(Stored(), ElementsAre());

    Transaction again(db);
    Add("again");
    again.Commit();
    EXPECT_THAT(Stored(), ElementsAre("again"));
}

// A save's scope bounds the wait for each answer from its start; one that the server refuses to start leaves the
// connection the time-out it opened with, which a long report needs.
TEST_F(Connection, ASaveThatCannotStartLeavesTheConnectionItsOwnTimeOut)
{
    ExpectDatabaseError("made by a test");
    ExpectDatabaseError(DatabaseErrorCode::NodeNotReady);
    const int before = SaveAnswerMilliseconds.exchange(500);
    const auto restore = qScopeGuard([&] { SaveAnswerMilliseconds = before; });
    for (const auto fault : {Tconnection::Fault::Error, Tconnection::Fault::NodeNotReady}) {
        SCOPED_TRACE(int(fault));
        db.FailStatement(1, fault);
        EXPECT_THROW(SaveTransaction save(db), EDatabaseError);
        EXPECT_TRUE(db.FaultStruck());
        EXPECT_EQ(db.RunSelect("select sleep(1)", -1), 0);
    }
}

TEST_F(Connection, ADeadlockUndoesTheTransactionAndEveryLaterStatementTellsOfIt)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    Add("first");
    Add("second");
    const qint64 waiting = db.ServerThreadId();
    std::promise<void> holdsSecond;
    // The other one writes more, so that the server gives up this one.
    auto crossing = std::async(std::launch::async, [&] {
        Transaction transaction(other);
        other.Execute("insert into item (name) values ('a'), ('b'), ('c'), ('d'), ('e'), ('f')");
        other.Execute("update item set name = 'theirs' where id = 2");
        holdsSecond.set_value();
        // Once this one's update of the second row runs, waiting or about to, crossing into the first row
        // deadlocks, whichever of the two waits first.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!other.CheckIfQueryHaveResult(Sql(R"(select 1 from information_schema.processlist
                                                   where id = {} and info like '%where id = 2%')",
                                                 waiting))) {
            if (std::chrono::steady_clock::now() > giveUp) {
                ADD_FAILURE() << "The update of the second row never ran";
                return;
            }
            std::this_thread::yield();
        }
        other.Execute("update item set name = 'theirs' where id = 1");
        transaction.Commit();
    });
    {
        Transaction transaction(db);
        db.Execute("update item set name = 'mine' where id = 1");
        holdsSecond.get_future().wait();
        int code = 0;
        try {
            db.Execute("update item set name = 'mine' where id = 2");
        } catch (const EDatabaseError& error) {
            code = error.Code;
        }
        EXPECT_EQ(code, DatabaseErrorCode::Deadlock);
        // Whoever swallowed that error is still told why nothing more is written.
        code = 0;
        try {
            db.Execute("update item set name = 'mine' where id = 3");
        } catch (const EDatabaseError& error) {
            code = error.Code;
        }
        EXPECT_EQ(code, DatabaseErrorCode::Deadlock);
    }
    crossing.get();
    EXPECT_THAT(Stored(), ElementsAre("theirs", "theirs", "a", "b", "c", "d", "e", "f"));

    Transaction again(db);
    db.Execute("update item set name = 'mine' where id = 3");
    again.Commit();
    EXPECT_EQ(Stored().value(2), "mine");
}

// A select that the session keeps prepared gives what the text gives as the tables stand at each run, however its
// text is quoted, and the session keeps no more than a few.
TEST_F(Connection, AKeptSelectGivesTheRowsOfItsTextAsTheTablesStandNow)
{
    Add("it's \\ زيت");
    const auto kept = [&](const Sql& select) {
        TQuery query(db, select);
        query.OpenKept();
        return query;
    };
    const Sql names = Sql("select name, {} as mark from item order by id", QString("'; \\ \"?"));
    EXPECT_EQ(kept(names)["name"].AsString(), "it's \\ زيت");
    EXPECT_EQ(kept(names)["mark"].AsString(), "'; \\ \"?");
    Add("second");
    EXPECT_EQ(kept(names).RecordCount(), 2);
    db.Execute("alter table item add column price decimal(12,4) not null default 2.5");
    EXPECT_EQ(kept("select * from item order by id")["price"].AsString(), "2.5");
    EXPECT_EQ(kept("select * from item order by id").Field("price").Kind, FieldKind::Float);

    for (int round = 0; round < 3; ++round) {
        for (int text = 0; text < 12; ++text)
            EXPECT_EQ(kept(Sql("select count(*) + {} from item", text))[0].AsInteger(), text + 2);
    }
    EXPECT_LE(other.RunSelect("select variable_value from information_schema.global_status "
                              "where variable_name = 'Prepared_stmt_count'",
                              0),
              8);

    ExpectDatabaseError(DatabaseErrorCode::UnknownTable);
    int reported = 0;
    db.OnError = [&](const EDatabaseError&) { ++reported; };
    try {
        kept("select * from missing");
        ADD_FAILURE() << "a select of a missing table ran";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Statement, "select * from missing");
    }
    EXPECT_EQ(reported, 1);

    DropConnection();
    EXPECT_EQ(kept(names).RecordCount(), 2);
}

TEST_F(Connection, AConnectionIsOpenedAgainOnlyWhenLostWhileIdle)
{
    db.SetUpSession("branch", "set @branch = 4");
    DropConnection();
    EXPECT_EQ(db.RunSelect("select @branch", 0), 4);

    ExpectDatabaseError("");
    {
        Transaction transaction(db);
        Add("first half");
        DropConnection();
        EXPECT_THROW(Add("second half"), EDatabaseError);
        EXPECT_THROW(Add("second half"), EDatabaseError);
        EXPECT_THROW(transaction.Commit(), EDatabaseError);
    }
    Add("again");
    EXPECT_THAT(Stored(), ElementsAre("again"));
}

TEST_F(Connection, AWorkTableLeavesTheStoredTableAndStrictModeAlone)
{
    Add("stored");
    ExpectDatabaseError("");
    {
        WorkTables work(db);
        work.Define("item", "note text");
        EXPECT_THROW(work.Create("broken", "select nonsense"), EDatabaseError);
    }
    EXPECT_EQ(db.RunSelect("select name from item", ""), "stored");
    EXPECT_THROW(Add(QString(41, 'x')), EDatabaseError);
}

// A table in memory may grow past the session's own limit for such tables, which it leaves as it was, made or not.
TEST_F(Connection, AWorkTableInMemoryHasRoomAndLeavesTheSessionAsItWas)
{
    ExpectDatabaseError("");
    db.Execute("set session max_heap_table_size = 16384");
    {
        WorkTables work(db);
        work.CreateInMemory("numbers", "select seq as id, seq / 0 as nothing from seq_1_to_20000", "primary key (id)");
        EXPECT_EQ(db.RunSelect("select count(*) from numbers where nothing is null", 0), 20000);
        const TQuery made = db.Query("show create table numbers");
        EXPECT_THAT(made["Create Table"].AsString().toStdString(), HasSubstr("ENGINE=MEMORY"));
        EXPECT_THROW(work.CreateInMemory("broken", "select nonsense"), EDatabaseError);
    }
    EXPECT_EQ(db.RunSelect("select @@session.max_heap_table_size", 0), 16384);
    EXPECT_FALSE(db.RunCommand("select * from numbers"));
    EXPECT_THROW(Add(QString(41, 'x')), EDatabaseError);
}

// The settings of a new database account of the test's database, which may hold `most` connections at once.
ConnectionSettings AccountOfAtMost(Tconnection& db, const QString& user, int most)
{
    db.Execute(Sql("create user {}@'%' identified by 'pw' with max_user_connections {}; grant all on {}.* to {}@'%'",
                   user, most, Identifier(db.Database()), user));
    ConnectionSettings settings = db.Settings();
    settings.UserName = user;
    settings.Password = "pw";
    return settings;
}

// Rows that other connections read in parts come back exactly: quotes, backslashes, Arabic, NULLs, the last digit of a
// long decimal, binary bytes, dates. Inside a transaction the parts see what it wrote; a part that fails raises.
TEST_F(Connection, AWorkTableMadeInPartsHoldsEveryRowAsOneSelectWouldHaveWritten)
{
    db.Execute(R"(create table figure (id int primary key, label varchar(40), amount decimal(65,30), big bigint,
                                        day date, bytes varbinary(8));
                  insert into figure values
                      (1, 'it''s', 12345678901234567890123456789012345.123456789012345678901234567891, -9007199254740993,
                       '2026-02-28', x'00ff27'),
                      (2, 'back\\slash', -0.000000000000000000000000000001, null, null, null),
                      (3, 'زيت زيتون', 0, 1, '0000-00-00', ''),
                      (4, null, 7.5, 2, '2024-12-31', x'5c'))");
    const QList<Sql> parts{"select id, label, amount * 2 as amount, big, day, bytes from figure where id % 3 = 0",
                           "select id, label, amount * 2 as amount, big, day, bytes from figure where id % 3 = 1",
                           "select id, label, amount * 2 as amount, big, day, bytes from figure where id % 3 = 2"};
    const auto rows = [&](const Sql& table) {
        QStringList texts;
        for (const Row& row : db.Query(Sql("select *, hex(bytes) from {} order by id", Identifier(table.Text()))))
            for (int column = 0; column < 7; ++column)
                texts << (row[column].IsNull() ? QStringLiteral("NULL") : QString::fromUtf8(row[column].Raw()));
        return texts;
    };
    WorkTables work(db);
    work.Create("whole", Sql("select id, label, amount * 2 as amount, big, day, bytes from figure"),
                "primary key (id)");
    work.CreateInParts("shared", parts, "primary key (id)");
    EXPECT_EQ(rows("shared"), rows("whole"));
    EXPECT_EQ(db.Query("show create table shared")["Create Table"].AsString().replace("shared", "whole"),
              db.Query("show create table whole")["Create Table"].AsString());
    // Another table beside it, all of whose parts are read elsewhere, has the columns that its select gives.
    const Sql ranked("select id, label, amount, row_number() over (order by amount desc) as place from figure");
    work.CreateAtOnce({{"shared", {parts[0], parts[1]}},
                       {"beside", {Sql("{} where id % 2 = 0", ranked), Sql("{} where id % 2 = 1", ranked)}}});
    work.Create("ranked", ranked);
    EXPECT_EQ(db.RunSelect("select group_concat(id order by id) from shared", ""), "1,3,4");
    EXPECT_EQ(db.RunSelect("select group_concat(id, label, amount order by id) from beside", ""),
              db.RunSelect("select group_concat(id, label, amount order by id) from ranked", ""));
    EXPECT_EQ(db.Query("show create table beside")["Create Table"].AsString().replace("beside", "ranked"),
              db.Query("show create table ranked")["Create Table"].AsString());
    // Parts that read a work table find one of their own on each connection, as this one has it.
    const Sql doubled("select id, amount * 2 as amount from figure");
    work.CreateInMemory("doubled", doubled, "primary key (id)");
    work.CreateAtOnce({{"joined",
                        {"select figure.id, doubled.amount from figure join doubled using (id) where id < 3",
                         "select figure.id, doubled.amount from figure join doubled using (id) where id >= 3"},
                        {},
                        {{"doubled", doubled, "primary key (id)", true}}}});
    EXPECT_EQ(db.RunSelect("select group_concat(id, ':', amount order by id) from joined", ""),
              db.RunSelect("select group_concat(id, ':', amount order by id) from doubled", ""));

    {
        Transaction transaction(db);
        db.Execute("insert into figure set id = 5, label = 'unsaved'");
        work.CreateInParts("shared", parts);
        EXPECT_EQ(db.RunSelect("select count(*) from shared", 0), 5);
    }
    EXPECT_EQ(db.RunSelect("select count(*) from figure", 0), 4);

    // A part that fails leaves no table behind.
    ExpectDatabaseError(DatabaseErrorCode::UnknownTable);
    EXPECT_THROW(work.CreateInParts("shared", {parts[0], parts[1], "select * from missing"}), EDatabaseError);
    EXPECT_FALSE(db.RunCommand("select * from shared"));
    EXPECT_THROW(work.CreateInParts("shared", {"select * from missing", parts[1]}), EDatabaseError);

    // A user who may hold one connection alone has all of it read on his own.
    Tconnection solo(AccountOfAtMost(db, "solo", 1));
    ExpectDatabaseError("max_user_connections");
    {
        WorkTables alone(solo);
        alone.CreateInParts("shared", parts);
        EXPECT_EQ(solo.RunSelect("select group_concat(id order by id) from shared", ""), "1,2,3,4");
    }

    // A search that is given up stops the parts that still run, at once.
    ExpectDatabaseError(DatabaseErrorCode::Cancelled);
    const auto started = std::chrono::steady_clock::now();
    std::jthread giveUp([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        db.Cancel();
    });
    EXPECT_THROW(work.CreateInParts("slow", {"select 1 as id", "select sleep(60) as id", "select sleep(60) as id"}),
                 EDatabaseError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(other.RunSelect("select count(*) from information_schema.processlist where info like 'select sleep%'", 0),
              0);
}

// Readers in parts that start at once count the free connections one after the other: together they keep the
// reserve of an account that may hold 30 (8 free), where each alone would have found room for its parts. Each reader
// has logged in before: a login that comes after a reader has counted takes its place in the reserve, which is kept
// for such logins.
TEST_F(Connection, ReadersInPartsAtOnceKeepTheReserveTogether)
{
    const ConnectionSettings crowdSettings = AccountOfAtMost(db, "crowd", 30);
    constexpr int Readers = 12;
    std::vector<std::unique_ptr<Tconnection>> readers;
    for (int number = 0; number < Readers; ++number) {
        readers.push_back(std::make_unique<Tconnection>(crowdSettings));
        readers.back()->open_connecttion();
    }
    const QList<Sql> parts{"select 1 as id, sleep(1) as pause", "select 2 as id, sleep(1) as pause",
                           "select 3 as id, sleep(1) as pause", "select 4 as id, sleep(1) as pause"};
    std::atomic<int> done = 0;
    std::latch start(Readers);
    std::vector<std::jthread> running;
    std::vector<int> rows(Readers, 0);
    for (int number = 0; number < Readers; ++number) {
        running.emplace_back([&, number] {
            Tconnection& reader = *readers[size_t(number)];
            start.arrive_and_wait();
            WorkTables work(reader);
            work.CreateInParts("crowded", parts);
            rows[size_t(number)] = reader.RunSelect("select count(*) from crowded", 0);
            ++done;
        });
    }
    int most = 0;
    Tconnection watcher(db.Settings());
    while (done < Readers) {
        most = std::max(most, watcher.RunSelect("select count(*) from information_schema.processlist "
                                                "where user = 'crowd'",
                                                0));
    }
    running.clear();
    EXPECT_LE(most, 30 - 8);
    EXPECT_GT(most, Readers);
    EXPECT_THAT(rows, Each(4));
}

TEST_F(Connection, SchemaChangesHappenOnce)
{
    EXPECT_FALSE(db.CheckTableIfExits("it_m"));
    EXPECT_TRUE(db.CheckTableIfExits("Item", "scratch") && db.CheckDBIfExits("Scratch"));
    EXPECT_TRUE(db.Add_Column("Code", "Item", "varchar(9)"));
    EXPECT_FALSE(db.Add_Column("code", "item", "int"));
    EXPECT_TRUE(db.AddIndex("item", "Code", "IDX_"));
    EXPECT_FALSE(db.AddIndex("item", "Code", "IDX_"));
    EXPECT_TRUE(db.AddUpdateTbColumn("Code", "item", "varchar(12)", {.AlterColumnIFExits = true}));
    EXPECT_EQ(db.Get_Column_length("Code", "Item"), 12);
    EXPECT_TRUE(db.Drop_Column("Code", "item"));
    EXPECT_FALSE(db.Drop_Column("Code", "item"));
    EXPECT_THAT(db.GetTablesList(), ElementsAre("item"));
}

TEST_F(Connection, AServerThatMindsLetterCaseIsRefused)
{
    const PrivateServer server({.Folder = ScratchFolder() + "/other server",
                                .Password = "x",
                                .Disposable = true,
                                .Arguments = {"--lower-case-table-names=0"}});
    ExpectDatabaseError("lower_case_table_names");
    ExpectDatabaseError("Access denied");
    Tconnection connection(server.Settings());
    EXPECT_THAT([&] { connection.open_connecttion(); },
                ThrowsMessage<EDatabaseError>(HasSubstr("lower_case_table_names=1")));
    connection.SetLogin("root", "");
    EXPECT_THAT([&] { connection.open_connecttion(); }, ThrowsMessage<EDatabaseError>(HasSubstr("Access denied")));
}

// A port whose system takes links in for a server that never greets them, as a server that has stopped does; or one
// that lets them in and then answers nothing, as one stopped just after.
class SilentServer
{
public:
    SilentServer() : FSocket(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        socklen_t size = sizeof address;
        if (bind(FSocket, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(FSocket, 8) != 0 ||
            getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("no port to listen on");
        FPort = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        for (const int each : FTaken)
            close(each);
        close(FSocket);
    }
    Q_DISABLE_COPY_MOVE(SilentServer)

    // Once a link has come, which then waits for its greeting.
    bool LinkCame()
    {
        pollfd waiting{.fd = FSocket, .events = POLLIN};
        if (poll(&waiting, 1, 10'000) != 1)
            return false;
        FTaken.push_back(accept(FSocket, nullptr, nullptr));
        return FTaken.back() >= 0;
    }

    // Greets the link that came, lets it in, and leaves its first statement unanswered.
    bool FirstStatementCame()
    {
        // Protocol 10, a version, session 7, the scramble in two parts around the capabilities (41, secure
        // connection, plugin login, transactions, several results), utf8mb4, autocommit, and the plugin's name.
        const QByteArray greeting = QByteArray("\x0a"
                                               "5.5.5-10.11.0-MariaDB",
                                               22) +
                                    QByteArray("\x00\x07\x00\x00\x00", 5) + "abcdefgh" +
                                    QByteArray("\x00\x01\xa2\x2d\x02\x00\x0a\x00\x15", 9) + QByteArray(10, '\0') +
                                    "ijklmnopqrst" + QByteArray(1, '\0') + QByteArray("mysql_native_password", 22);
        // Whatever the login: nothing changed, in autocommit.
        const QByteArray welcome("\x00\x00\x00\x02\x00\x00\x00", 7);
        return Send(greeting, 0) && Received() && Send(welcome, 2) && Received();
    }

    ConnectionSettings Settings() const
    {
        return {.Server = "127.0.0.1", .Port = FPort, .UserName = "root", .Password = "x"};
    }

private:
    bool Send(const QByteArray& payload, char sequence)
    {
        const auto size = quint32(payload.size());
        const char header[] = {char(size & 0xff), char(size >> 8 & 0xff), char(size >> 16), sequence};
        const QByteArray packet = QByteArray(header, sizeof header) + payload;
        return send(FTaken.back(), packet.constData(), size_t(packet.size()), MSG_NOSIGNAL) == packet.size();
    }
    bool Received()
    {
        pollfd came{.fd = FTaken.back(), .events = POLLIN};
        char packet[512];
        return poll(&came, 1, 10'000) == 1 && recv(FTaken.back(), packet, sizeof packet, 0) > 4;
    }

    int FSocket;
    int FPort = 0;
    std::vector<int> FTaken;
};

// A link that waits for a greeting that never comes ends at the time to connect, in the library's own words. One whose
// connection is cancelled before, or while it waits for its greeting or for the answer to the first statement that sets
// its session up, ends as cancelled: that answer would be waited for an hour, longer than the test may take.
TEST_F(Connection, ALinkToAServerThatDoesNotAnswerEndsInTimeOrWhenCancelled)
{
    ExpectServerGone();
    ExpectDatabaseError(DatabaseErrorCode::Cancelled);
    enum class Cancel
    {
        Never,
        Before,
        AwaitingTheGreeting,
        AwaitingItsSetUp,
    };
    const struct
    {
        Cancel When;
        int Code;
        const char* Message;
    } cases[] = {
        {Cancel::Never, DatabaseErrorCode::ConnectionLost,
         "Lost connection to server at 'handshake: reading initial communication packet', system error: 110"},
        {Cancel::Before, DatabaseErrorCode::Cancelled, "The query was cancelled"},
        {Cancel::AwaitingTheGreeting, DatabaseErrorCode::Cancelled, "The query was cancelled"},
        {Cancel::AwaitingItsSetUp, DatabaseErrorCode::Cancelled, "The query was cancelled"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(int(each.When));
        SilentServer silent;
        Tconnection connection(silent.Settings());
        if (each.When == Cancel::Before)
            connection.Cancel();
        std::future<bool> cancelling;
        if (each.When == Cancel::AwaitingTheGreeting || each.When == Cancel::AwaitingItsSetUp)
            cancelling = std::async(std::launch::async, [&] {
                const bool waits =
                    silent.LinkCame() && (each.When != Cancel::AwaitingItsSetUp || silent.FirstStatementCame());
                connection.Cancel();
                return waits;
            });
        try {
            connection.open_connecttion();
            ADD_FAILURE() << "the link opened";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.Code, each.Code);
            EXPECT_EQ(error.Message(), each.Message);
        }
        if (cancelling.valid()) {
            EXPECT_TRUE(cancelling.get()) << "the link did not come to its wait";
        }
    }
}

}  // namespace
