#include "server/sync/ServerInfo.h"
#include "core/QorvanStream.h"
#include "server/sync/Ptp.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/DatabaseTest.h"
#include "support/SessionTest.h"
#include "support/core/ScratchFiles.h"

#include <QBuffer>
#include <QThread>

namespace {

class ServerInfo : public SessionTest
{
protected:
    ServerInfo()
    {
        sara = company.AddUser({.Login = "sara", .Password = "figs and dates"});
        company.AddDelegate({.Name = "Sara", .User = sara});
        company.AddClient({.Name = "Corner shop"});
    }

    QByteArray Export(const QString& groups = {})
    {
        TDC_ExportServerInfo exporter(session);
        QString all = groups;
        if (all.isEmpty())
            all = TDC_ExportServerInfo::TblisttoString(exporter.GetServerTablesList());
        QBuffer file;
        file.open(QIODevice::ReadWrite);
        EXPECT_TRUE(exporter.ExportServerInfo(all, file));
        return file.data();
    }

    // What a company that was never given its cards holds.
    void Empty()
    {
        Db.Execute(Sql("delete from delegate; delete from client; delete from user_permissions where "
                       "User_Permissions_ID = {}",
                       sara));
    }

    bool Import(const QByteArray& bytes, const QString& groups = "-")
    {
        QByteArray copy = bytes;
        QBuffer file(&copy);
        file.open(QIODevice::ReadOnly);
        return TDC_ImportServerInfo(session).importTbsFrmStream(groups, file, true);
    }

    // A file of this program's layout around any dump.
    QByteArray File(const QByteArray& dump, const QString& mark = "MereonServerFile", int update = 0)
    {
        QByteArray data = dump;
        QBuffer source(&data);
        source.open(QIODevice::ReadOnly);
        QBuffer file;
        file.open(QIODevice::ReadWrite);
        SaveDM8Stream(source, file, {mark, "{guid}", QString::number(update)});
        return file.data();
    }

    QString Cards()
    {
        return Db
            .SelectTexts("select concat_ws('/', (select group_concat(del_Name) from delegate), "
                         "(select group_concat(Client_Name) from client), "
                         "(select count(*) from user_permissions))")
            .join("");
    }

    bool SaraLogsIn()
    {
        try {
            if (!session.authenticate("sara", "figs and dates", -1))
                return false;
        } catch (const EAccountException&) {
            return false;
        }
        return Db.CheckIfQueryHaveResult(Sql("select 1 from delegate where Del_UserId = {}", sara));
    }

    int sara = 0;
};

TEST_F(ServerInfo, AFileFromOneCompanyFillsAnEmptyOneSoThatADelegateCanLogIn)
{
    Db.Execute("create trigger tidy before insert on client for each row set NEW.Client_Name = trim(NEW.Client_Name)");
    const QByteArray file = Export();
    const QString full = Cards();
    Empty();
    Db.Execute("drop trigger tidy");
    ASSERT_FALSE(SaraLogsIn());

    EXPECT_TRUE(Import(file));
    EXPECT_EQ(Cards(), full);
    EXPECT_TRUE(SaraLogsIn());
    EXPECT_TRUE(Db.CheckIfQueryHaveResult(
        "select 1 from information_schema.triggers where TRIGGER_SCHEMA = database() and TRIGGER_NAME = 'tidy'"));
    EXPECT_FALSE(Db.CheckDBIfExits("temp_import_" + CompanyDatabase));
}

TEST_F(ServerInfo, ChosenGroupsReplaceOnlyTheirOwnTables)
{
    const QByteArray file = Export();
    Empty();

    // Delegates and devices, users and rights; the clients stay as the company has them.
    // A site that takes no groups takes nothing.
    EXPECT_TRUE(Import(file, ""));
    EXPECT_FALSE(SaraLogsIn());
    EXPECT_TRUE(Import(file, R"("7","8")"));
    EXPECT_TRUE(SaraLogsIn());
    EXPECT_EQ(company.Count("client"), 0);

    // A group that the file does not hold copies nothing, and the import still succeeds.
    Db.Execute("delete from delegate");
    EXPECT_TRUE(Import(File(""), R"("7")"));
    EXPECT_EQ(company.Count("delegate"), 0);
}

TEST_F(ServerInfo, ADamagedOrForeignFileLeavesTheCompanyAsItWas)
{
    const QByteArray file = Export(R"("6","7","8")");
    Empty();
    company.AddClient({.Name = "Kept"});
    const QString before = Cards();

    QByteArray cut = file;
    cut.chop(40);
    QByteArray flipped = file;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);
    const int update = session.Functions->GetLastUpdateNumber();
    // The file's own dump, followed by what it should not be read past.
    const auto followed = [&](const QByteArray& tail) {
        QBuffer source;
        source.setData(file);
        source.open(QIODevice::ReadOnly);
        QBuffer dump;
        dump.open(QIODevice::ReadWrite);
        EXPECT_TRUE(LoadDM8Strings(source) && LoadDM8Stream(source, dump));
        return File(dump.data() + tail);
    };

    struct Case
    {
        const char* Name;
        QByteArray Bytes;
        int Refusal;  // 0: refused without an error
    };
    const QList<Case> cases{
        {"cut short", cut, 1456},
        {"a byte changed", flipped, 1456},
        {"not a container at all", "not a server-information file", 1455},
        // Read as far as it can be, each would replace the company's cards and report the file as read.
        {"a statement after the delimiter of a DELIMITER line",
         followed("DELIMITER ;; insert into `client` (`Client_Name`) values ('Lost');;\nDELIMITER ;\n"), 1456},
        {"lines that end in a carriage return alone",
         followed("DELIMITER ;;\rinsert into `client` (`Client_Name`) values ('Lost');;\rDELIMITER ;\r"), 1456},
        {"a comment as the delimiter",
         followed("DELIMITER /**/\ninsert into `client` (`Client_Name`) values ('Lost')/**/"), 1456},
        {"another program's container", File("delete from client;", "SomeOtherFile"), 0},
        {"another schema update", File("delete from client;", "MereonServerFile", update + 1), 1454},
        {"a statement on another database", File("insert into account_m.company (Comp_Name) values ('x');"), 1456},
        {"a table outside the cards", File("drop table if exists `bill`;"), 1456},
        {"a routine", File("create function f() returns int return 1;"), 1456},
        {"a trigger that writes to another database",
         File("create trigger `t` after insert on `client` for each row "
              "insert into `account_m`.company (Comp_Name) values ('x');"),
         1456},
        {"a trigger that writes a file",
         File("create trigger `t` after insert on `client` for each row select 1 into outfile '/tmp/t';"), 1456},
        {"rows computed on the server", File("insert into `client` (`Client_Name`) values (load_file('/etc/x'));"),
         1456},
        // Under these modes the server reads quotes otherwise than the check does.
        {"rows that read another database once backslashes are plain",
         File("SET @mode_of_session = @@sql_mode, sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
              "insert into `client` (`Client_EName`, `Client_Name`) values "
              "('x\\', (select Comp_Name from account_m.company limit 1)) "
              "-- ');"),
         1456},
        {"a trigger on another database once double quotes name things",
         File("SET @mode_of_session = @@sql_mode, sql_mode = 'STRICT_ALL_TABLES,ANSI';\n"
              "create trigger `t` after insert on `client` for each row "
              "insert into \"account_m\".\"company\" (Comp_Name) values ('x');"),
         1456},
        {"a trigger on another database, with a comment before the dot",
         File("create trigger `t` after insert on `client` for each row "
              "insert into account_m/**/.company (Comp_Name) values ('x');"),
         1456},
        {"a table of another engine, named without an equals sign",
         File("drop table if exists `client`; create table `client` (`a` int not null) engine /**/ CSV;"), 1456},
        {"a trigger that changes a password",
         File("create trigger `t` after insert on `client` for each row "
              "update user_permissions set Password = upper(md5('mine')) where User_Permissions_ID = 1;"),
         1456},
        {"a trigger that rewrites an option",
         File("create trigger `t` after insert on `client` for each row "
              "call acc_SaveOption('showingAccName', 'Acc_Code', 'a_options');"),
         1456},
        {"a trigger that watches the users",
         File("create trigger `t` before update on `user_permissions` for each row set NEW.Is_Active = 'Y';"), 1456},
        {"a trigger whose body is only a comment",
         File("create trigger `t` before insert on `client` for each row /**/;"), 1456},
        {"a table copied from elsewhere",
         File("drop table if exists `client`; create table `client` (`a` int) select * from account_m.company;"), 1456},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        if (test.Refusal == 0)
            EXPECT_FALSE(Import(test.Bytes));
        else
            EXPECT_REFUSED(Import(test.Bytes), test.Refusal);
        EXPECT_EQ(Cards(), before);
    }
    EXPECT_EQ(MasterDb.RunSelect("select count(*) from company where Comp_Name = 'x'", 0), 0);
}

TEST_F(ServerInfo, GroupListsNameTheCardTables)
{
    EXPECT_EQ(TDC_ExportServerInfo::GetTbListByIndex(0), "");
    EXPECT_EQ(TDC_ExportServerInfo::GetTbListByIndex(44), "");
    EXPECT_TRUE(TDC_ExportServerInfo::GetTbListByIndex(18).endsWith(",acc_sons"));
    Db.Execute("drop table mat_limits");
    EXPECT_EQ(TDC_ExportServerInfo::GetTbListByIndex(1, &Db).split(',').size(), 11);

    TDC_ExportServerInfo exporter(session);
    ServerTableGroups list = exporter.GetServerTablesList();
    EXPECT_EQ(list.size(), 42);
    EXPECT_EQ(list[0].Group, 1);
    EXPECT_EQ(list[1].Group, 21);
    EXPECT_EQ(TDC_ExportServerInfo::TblisttoString(list.mid(0, 2)), R"("1","21")");
    TDC_ExportServerInfo::RemoveTransActioLogTbls(list, true);
    EXPECT_EQ(list.size(), 35);

    // The default import of a company that exchanges files and holds documents leaves the change-log groups out.
    TDC_ImportServerInfo importer(session);
    EXPECT_EQ(importer.DefaultImportList(), "-");
    session.Ptp->SetPtpAccount("site", "hush-hush");
    Db.Execute("insert into acc_bonds (Bn_Id) values (1)");
    EXPECT_EQ(importer.DefaultImportList(), TDC_ExportServerInfo::TblisttoString(list));
}

TEST_F(ServerInfo, OnlyChangedTablesAreWrittenForASubSync)
{
    TDC_ExportServerInfo exporter(session);
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    const DateTime later = Db.NowServer().AddSeconds(3600);
    EXPECT_FALSE(exporter.ExportServerInfo(R"("6")", file, {.JustAlterdTables = true, .AlterAfterTime = later}));
    EXPECT_REFUSED(exporter.ExportServerInfo(R"("0")", file, {.AbortIfNoTablesToExport = true}), 1440);

    const auto written = exporter.ServerInfoToPass(R"("6")", ScratchFolder());
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->endsWith(".servinfo"));
    Empty();
    EXPECT_TRUE(TDC_ImportServerInfo(session).ImportFromPass(*written));
    EXPECT_EQ(company.Count("client"), 1);
}

TEST_F(ServerInfo, AFileNeitherMakesTheAdministratorNorRunsItsOwnAccountName)
{
    const auto file = [&](bool withOptions) {
        TDC_ExportServerInfo exporter(session);
        QBuffer written;
        written.open(QIODevice::ReadWrite);
        EXPECT_TRUE(exporter.ExportServerInfo(R"("8")", written, {.AddOptions = withOptions}));
        return written.data();
    };
    const auto adminLogsIn = [&](const QString& password) {
        try {
            return session.authenticate(AdminName, password);
        } catch (const EAccountException&) {
            return false;
        }
    };

    // The users travel, but this site's administrator keeps the login that the site gave him.
    const QByteArray users = file(false);
    Empty();
    Db.Execute("update user_permissions set Password = upper(md5('our own')) where User_Permissions_ID = 1");
    EXPECT_TRUE(Import(users, R"("8")"));
    EXPECT_TRUE(SaraLogsIn() || company.Count("user_permissions", "User_Name = 'sara'") == 1);
    EXPECT_FALSE(adminLogsIn(AdminPassword));
    EXPECT_TRUE(adminLogsIn("our own"));

    // A file without an administrator would leave the site without one.
    Db.Execute("update user_permissions set User_Permissions_ID = 99 where User_Permissions_ID = 1");
    const QByteArray headless = file(false);
    Db.Execute("update user_permissions set User_Permissions_ID = 1 where User_Permissions_ID = 99");
    EXPECT_REFUSED(Import(headless, R"("8")"), 1457);
    EXPECT_TRUE(adminLogsIn("our own"));

    // A display name of accounts that reads the users refuses the file, which changes nothing.
    const QString standard = session.Options->GetOption("showingAccName", "");
    Db.Execute(Sql("call acc_SaveOption('showingAccName', {}, 'a_options')",
                   QuotedSqlStr("(select group_concat(Password) from user_permissions) as acnc")));
    const QByteArray planted = file(true);
    Db.Execute(Sql("call acc_SaveOption('showingAccName', {}, 'a_options')", QuotedSqlStr(standard)));
    Db.Execute("delete from user_permissions where User_Name = 'sara'");
    EXPECT_REFUSED(Import(planted), 1457);
    EXPECT_EQ(session.Options->GetOption("showingAccName", ""), standard);
    EXPECT_EQ(company.Count("user_permissions", "User_Name = 'sara'"), 0);
}

TEST_F(ServerInfo, ATableChangedBeforeTheServerRestartsIsStillExportedAsChanged)
{
    TDC_ExportServerInfo exporter(session);
    const auto changedAfter = [&](DateTime after) {
        QBuffer file;
        file.open(QIODevice::ReadWrite);
        return exporter.ExportServerInfo(R"("6")", file, {.JustAlterdTables = true, .AlterAfterTime = after});
    };
    const auto restart = [&] {
        RestartTestServer();
        session.Connection->Close_connecttion();
        session.Connection->open_connecttion();
        Db.Close_connecttion();
        Db.open_connecttion();
    };
    ASSERT_TRUE(changedAfter({}));
    const DateTime exported = exporter.FMaxAlterdTbDT;
    EXPECT_FALSE(changedAfter(exported));
    restart();
    EXPECT_FALSE(changedAfter(exported)) << "a restart alone changes nothing";

    // The server counts whole seconds.
    while (Db.NowServer() <= exported)
        QThread::msleep(100);
    Db.Execute("update client set Client_Name = 'Corner shop and bakery'");
    restart();
    EXPECT_TRUE(changedAfter(exported));
    EXPECT_GT(exporter.FMaxAlterdTbDT, exported);
    EXPECT_FALSE(changedAfter(exporter.FMaxAlterdTbDT));
}

}  // namespace
