#include "core/dump/DatabaseFiles.h"

#include "core/QorvanStream.h"
#include "support/DatabaseTest.h"
#include "support/core/ScratchFiles.h"

#include <QBuffer>
#include <QStringEncoder>

namespace {

using testing::ElementsAre;

class Dump : public DatabaseTest
{
protected:
    Dump()
    {
        DumpRestor(source, QString(R"(
            create table item (id int auto_increment primary key, name varchar(50) not null default 'none', note text,
                               amount decimal(28,10), ratio double, day date, picture blob, flags bit(3),
                               twice double as (ratio * 2) stored);
            create table log (what varchar(20));
            insert into item (id, name, note, amount, ratio, day, picture, flags) values
                (0, 'رئيسي😀', 'a$$;\r\nDELIMITER ;\n''"\\ \0 -- /*', 123456789012345678.0123456789, 0.1e0 + 0.2e0,
                 '1899-12-30', x'00ff275c', 5),
                (7, '', null, null, null, null, '', null);
            create view z_names as select name from item;
            create view a_names as select name from z_names;
            DELIMITER //
            create function price() returns text deterministic return 'costs 5$$; it\'s \\' //
            create procedure add_item() begin insert into item (id) values (0); end //
            create trigger second_one after insert on item for each row insert into log values ('second') //
            create trigger z_first after insert on item for each row precedes second_one
                insert into log values ('first') //)")
                               .split('\n'));
    }

    static QStringList Items(Tconnection& database)
    {
        return database.SelectTexts(
            "select json_array(id, name, note, amount, ratio, day, hex(picture), flags + 0, twice) from item");
    }

    void ExpectFaithfulCopy()
    {
        EXPECT_EQ(Items(target), Items(source));
        EXPECT_THAT(target.SelectIds("select id from item"), ElementsAre(0, 7));
        EXPECT_EQ(target.RunSelect("select count(*) from a_names", 0), 2);
        EXPECT_EQ(target.RunSelect("select price()", ""), "costs 5$$; it's \\");

        // The restored rows fired no trigger, and a key of 0 means "the next one" again, in routines too.
        target.Execute("call add_item(); insert into item (id) values (0)");
        EXPECT_THAT(target.SelectIds("select id from item"), ElementsAre(0, 7, 8, 9));
        EXPECT_THAT(target.SelectTexts("select what from log"), ElementsAre("first", "second", "first", "second"));
    }

    Tconnection source{EmptyDatabase("source")};
    Tconnection target{EmptyDatabase("target")};
    const QString file = ScratchPath("file");
};

TEST_F(Dump, TextCarriesEverything)
{
    QList<int> progress;
    DumpRestor(target, DumpToTstrings(source), [&](int percent) { progress << percent; });
    ExpectFaithfulCopy();
    EXPECT_TRUE(progress.size() > 2 && std::ranges::is_sorted(progress) && progress.last() == 100);
}

TEST_F(Dump, BackupIsCutAtStatementsAndKeepsTriggersApart)
{
    Tdump dump(source);
    dump.StreamSize = 300;
    dump.BackUpToFile(file, {"company=1"});

    TQorvanBackupFile container(file);
    ASSERT_TRUE(container.LoadFile());
    QStringList names;
    for (const auto& item : container.StreamItems())
        names << item.StreamName;
    names.removeDuplicates();
    EXPECT_THAT(names, ElementsAre("Dump Stream", "Last Dump Stream", "Triggers"));

    const auto isOurs = [](const QStringList& params) { return params == QStringList{"company=1"}; };
    EXPECT_EQ(Tdump(target).RestorFromFile(file, isOurs), RestoreResult::Restored);
    ExpectFaithfulCopy();
}

// The server reads such a comment on to the end of its line, and so does the restore: the routine comes back as it was.
TEST_F(Dump, ARoutineKeepsACommentThatRunsOnPastACarriageReturn)
{
    source.ExecuteTrustedStatement("create function noted() returns int deterministic return 1 -- a note\r+ 1");
    Tdump(source).BackUpToFile(file, {});
    EXPECT_EQ(Tdump(target).RestorFromFile(file), RestoreResult::Restored);
    EXPECT_EQ(target.RunSelect("select noted()", 0), 1);
}

TEST_F(Dump, RefusedOrDamagedBackupChangesNothing)
{
    Tdump(source).BackUpToFile(file, {});
    Tdump restorer(target);
    EXPECT_EQ(restorer.RestorFromFile(file, [](auto&) { return false; }), RestoreResult::ParamsRefused);
    EXPECT_EQ(restorer.RestorFromFile(ScratchFile("other", "some text")), RestoreResult::NotABackup);

    TQorvanBackupFile container(file);
    ASSERT_TRUE(container.LoadFile());
    QByteArray bytes = ReadWholeFile(file);
    ++bytes[container.StreamItems().last().ToPos - 1];
    EXPECT_THROW(restorer.RestorFromFile(ScratchFile("damaged", bytes)), Exception);
    EXPECT_TRUE(target.GetTablesList().isEmpty());

    // A whole container whose last statements cannot be read: nothing of it runs.
    TQorvanBackupFile unreadable(file);
    unreadable.NewFile();
    for (const char* text : {"create table early (a int);", "create table later (a int);\nDELIMITER ;; select 1;;\n"}) {
        QBuffer stream;
        stream.setData(text);
        stream.open(QIODevice::ReadOnly);
        unreadable.AddStream(stream);
    }
    unreadable.CloseFile();
    EXPECT_THROW(restorer.RestorFromFile(file), EDatabaseError);
    EXPECT_TRUE(target.GetTablesList().isEmpty());
}

TEST_F(Dump, ChosenTablesOfManyStatementsShowOneMoment)
{
    source.Execute(R"(create table big (id int primary key, filler text);
                      insert into big select seq, repeat('ع;', 300) from seq_1_to_4000)");
    Tdump dump(source);
    dump.TableNames = {"Big", "log"};
    dump.Objects.Routines = false;
    dump.OnBackUpProgress = [&](auto&&...) { source.Execute("insert into log values ('meanwhile')"); };
    QBuffer text;
    text.open(QIODevice::ReadWrite);
    dump.BackupToStream(text);
    DumpRestor(target, text);

    EXPECT_THAT(target.SelectTexts("show tables"), ElementsAre("big", "log"));
    EXPECT_EQ(target.RunSelect("select count(*) from big where filler = repeat('ع;', 300)", 0), 4000);
    EXPECT_EQ(target.RunSelect("select count(*) from log", -1), 0);
    dump.TableNames = {"missing"};
    EXPECT_THROW(dump.BackupToStream(text), Exception);
}

TEST_F(Dump, TemplateMakesOnlyNewAndWholeDatabases)
{
    const auto create = [&](const QString& name, const QString& type = "Acc_TreeFile") {
        return CreateDAtabaseFrmQorvanFile(source, name, file, type);
    };
    SaveDM8File(file, {{"Acc_TreeFile"}, QStringEncoder(QStringEncoder::Utf16LE)(u"\uFEFFcreate table t (a int)")});
    EXPECT_FALSE(create("made", "MAcc_TreeFile"));
    EXPECT_FALSE(source.CheckDBIfExits("made"));
    EXPECT_TRUE(create("made"));
    EXPECT_TRUE(source.CheckTableIfExits("t", "made"));
    EXPECT_THROW(create("source"), Exception);
    EXPECT_EQ(Items(source).size(), 2);

    ExpectDatabaseError(DatabaseErrorCode::UnknownTable);
    SaveDM8File(file, {{"Acc_TreeFile"}, "create table t (a int); insert into missing values (1);"});
    EXPECT_THROW(create("broken"), EDatabaseError);
    EXPECT_FALSE(source.CheckDBIfExits("broken"));
}

TEST_F(Dump, ScriptFileStopsAtAnErrorUnlessToldToGoOn)
{
    ExpectDatabaseError(DatabaseErrorCode::UnknownTable);
    SaveHC7File(file, {"SP", 2}, "insert into log values ('a'); delete from missing; insert into log values ('b')");
    EXPECT_FALSE(ExecuteQorvanFile(source, file, "SP", 2));
    EXPECT_THROW(ExecuteQorvanFile(source, file, "SP", 1), EDatabaseError);
    EXPECT_TRUE(ExecuteQorvanFile(source, file, "SP", 1, true));
    EXPECT_THAT(source.SelectTexts("select what from log"), ElementsAre("a", "a", "b"));

    // A script that cannot be read whole runs not even its first statements, whatever errors it is told to pass over.
    SaveHC7File(file, {"SP", 2}, "insert into log values ('c');\nDELIMITER ;; select 1;;\n");
    EXPECT_THROW(ExecuteQorvanFile(source, file, "SP", 1, true), EDatabaseError);
    EXPECT_THAT(source.SelectTexts("select what from log"), ElementsAre("a", "a", "b"));
}

TEST_F(Dump, ChangingTheCharacterSetKeepsTextsAndDefinitions)
{
    target.Execute(R"(create table t (name varchar(9) character set cp1256 not null default 'none');
                      insert into t values ('عربي'))");
    EXPECT_TRUE(ChangeDAtaBaseCharSet(target, "utf8mb4"));

    const TQuery column = target.Query("show full columns from t");
    EXPECT_EQ(column["Collation"].AsString(), "utf8mb4_general_ci");
    EXPECT_EQ(column["Null"].AsString(), "NO");
    EXPECT_EQ(column["Default"].AsString(), "none");
    EXPECT_EQ(target.RunSelect("select name from t", ""), "عربي");
}

}  // namespace
