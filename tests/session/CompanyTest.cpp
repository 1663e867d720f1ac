#include "session/Company.h"
#include "core/QorvanStream.h"
#include "platform/Processes.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"

#include "platform/Processes.h"
#include <QTemporaryDir>

using testing::ElementsAre;

namespace {

NewCompany Founding()
{
    return {.AccStartDate = DateTime::FromDate(2024, 1, 1),
            .AccEndDate = DateTime::FromDate(2024, 12, 31),
            .AdminUserName = "owner",
            .AdminPwd = "it's mine",
            .Currency = {.Preset = "Jordan",
                         .Code = "JOD",
                         .Single = "دينار",
                         .Fraction = "فلس",
                         .Plural = "دنانير",
                         .FractionPlural = "فلوس",
                         .FracsInUnit = 1000},
            .CompanyPlugins = {{"Tool.dll", "", ""}}};
}

}  // namespace

using EmptyServer = DatabaseTest;

TEST_F(EmptyServer, LeadsToALogin)
{
    Tconnection(TestServer()).Execute("drop database if exists account_m; drop database if exists account_1");
    Tu_session session(FreshSessionSetup());

    ASSERT_TRUE(session.CheckAccountServer(session.Server()));
    session.ConnectToAccountM();
    session.company->Comp_Name = "شركة الأمل";
    session.company->Insert(Founding());
    EXPECT_EQ(session.company->Comp_DataBase, "Account_1");

    ASSERT_TRUE(session.ConnectToCompany(session.company->Comp_Id));
    EXPECT_REFUSED(session.authenticate("admin", "!"), 600);
    ASSERT_TRUE(session.authenticate("owner", "it's mine"));
    EXPECT_TRUE(session.user->IsAdmin);
    EXPECT_EQ(session.Options->AccFileEndDate, DateTime::FromDate(2024, 12, 31));
    EXPECT_EQ(session.Connection->RunSelect("select concat(Cur_Code, CurrInsingle, FracsInUnit) from currency", ""),
              "JODدينار1000");
    // The preset words the amounts; the currency is called by its own name, here its singular.
    EXPECT_EQ(session.Connection->RunSelect("select concat(Cur_Name, '/', Cur_Tafkit_Index) from currency", ""),
              "دينار/Jordan");
    EXPECT_THAT(session.Connection->SelectTexts("select pl_name from acc_plugin"), ElementsAre("Tool.dll"));
    EXPECT_EQ(session.Text(61_tag), "الفرع");

    Tconnection(TestServer()).Execute("drop database account_m; drop database account_1");
}

class Companies : public SessionTest
{
protected:
    int Register(const QString& name, bool alternate = false)
    {
        TBC_company row(MasterDb, session);
        row.Comp_Name = name;
        row.comp_AlternateDb = alternate;
        row.SaveData();
        return row.Comp_Id;
    }

    TBC_company& current = *session.company;
    QTemporaryDir Folder;
};

TEST_F(Companies, ABadCompanyIsRefusedBeforeAnythingIsMade)
{
    TBC_company other(MasterDb, session);
    NewCompany setup = Founding();
    other.Comp_Name = "  ";
    EXPECT_REFUSED(other.Insert(setup), 201);
    other.Comp_Name = CompanyName;
    EXPECT_REFUSED(other.Insert(setup), 202);
    other.Comp_Name = "Other";
    setup.AcctreeType = 5;
    EXPECT_REFUSED(other.Insert(setup), 207);
    setup.Currency.Plural = " ";
    EXPECT_REFUSED(other.Insert(setup), 508);
    EXPECT_FALSE(MasterDb.CheckDBIfExits("Account_2"));
    EXPECT_TRUE(current.update());
}

TEST_F(Companies, TemplateNamesFollowChartAndType)
{
    EXPECT_EQ(current.GetAccountTemplateFileName(2, 1, false), "LbCAcc.pft");
    EXPECT_EQ(current.GetAccountTemplateFileName(11, 6, false), "Acc.pft");
    EXPECT_EQ(current.GetAccountTemplateFileName(0, 3, true), "SrAcc.pft");

    current.ExportAccountTemplateFile(2, 1, Folder.path());
    const auto file = LoadDM8File(Folder.filePath("LbCAcc.pft"));
    ASSERT_TRUE(file);
    EXPECT_THAT(file->Lines.mid(0, 3), ElementsAre("Acc_TreeFile", "2", "1"));
    EXPECT_TRUE(file->Data.contains("acc_account"));
}

TEST_F(Companies, ANewCompanyNeverTakesADatabaseThatWasKept)
{
    current.DeleteCompany(false);
    current.Comp_Name = "Second";
    current.Insert(Founding());

    EXPECT_EQ(current.Comp_DataBase, "Account_2");
    EXPECT_EQ(Db.RunSelect("select User_Name from user_permissions", ""), AdminName);
}

TEST_F(Companies, TheListFollowsTheDisplayOrderWithoutAlternates)
{
    const int second = Register("Second");
    Register("Copy", true);
    Register("Third");
    TBC_companyList list(MasterDb, session);
    list.GetCompanyList(second);
    EXPECT_TRUE(list.Item().DecSortNum());
    EXPECT_FALSE(list.Item().DecSortNum());

    QStringList names;
    for (list.GetCompanyList(); !list.Eof(); list.Next())
        names << list.Item().Comp_Name;
    EXPECT_THAT(names, ElementsAre("Second", CompanyName, "Third"));
    EXPECT_TRUE(list.SelectBySortNum(2));
    EXPECT_EQ(list.Item().Comp_Id, CompanyId);
    EXPECT_TRUE(list.CheckIfHaveAlternateCompanies());
}

TEST_F(Companies, ARestoreBringsBackWhatWasBackedUp)
{
    const QString file = Folder.filePath("it's \"mine\".cfk");
    company.AddClient();
    QStringList heard;
    ASSERT_TRUE(current.BackupDB(file, BackupMode::Backup, [&](auto name, auto value) { heard << name + ':' + value; })
                    .Succeeded());
    EXPECT_EQ(heard.last(), "backupresult:TRUE");
    company.AddClient();

    const ProgramResult missing = current.BackupDB(Folder.filePath("missing.cfk"), BackupMode::Restore);
    EXPECT_FALSE(missing.Succeeded());
    EXPECT_THAT(missing.ErrorText.toStdString(), testing::HasSubstr("missing.cfk"));
    ASSERT_TRUE(current.BackupDB(file, BackupMode::Restore).Succeeded());
    LoginAsAdmin();
    EXPECT_EQ(company.Count("client"), 1);
}

TEST_F(Companies, DeletingNeedsTheAdministratorAndAGoodBackup)
{
    const FixedClock clock(DateTime(QDate(2024, 5, 7), QTime(13, 45)));
    current.Comp_Name = "A/B:C";
    EXPECT_REFUSED(current.Delete("", AdminPassword), 205);
    EXPECT_REFUSED(current.Delete(AdminName, ""), 206);
    EXPECT_REFUSED(current.Delete(AdminName, "wrong"), 204);

    SetOption("Bpath", "/proc/");
    EXPECT_REFUSED(current.Delete(AdminName, AdminPassword), 209);
    EXPECT_TRUE(MasterDb.CheckDBIfExits(CompanyDatabase));

    SetOption("Bpath", Folder.filePath("first/"));
    SetOption("Bpath2", Folder.filePath("second"));
    EXPECT_TRUE(current.Delete(AdminName, AdminPassword));
    const QString name = "ABC_[2024-05-07]-[13-45].cfk";
    EXPECT_TRUE(QFile::exists(Folder.filePath("first/" + name)));
    EXPECT_TRUE(QFile::exists(Folder.filePath("second/" + name)));
    EXPECT_THAT(MasterDb.SelectTexts("select backup_name from company_backup"), ElementsAre(name));
    EXPECT_FALSE(MasterDb.CheckDBIfExits(CompanyDatabase));
    EXPECT_FALSE(current.SetcompanyInfo(CompanyId));
}

class UpdateBackups : public Companies
{
protected:
    UpdateBackups() { QDir(current.UpdateBackupFolder()).removeRecursively(); }

    // As a company of the release before the visits were written down.
    void MakeVisitsStepDue()
    {
        Db.Execute(R"(drop table tarvo_visits, tarvo_events; delete from update_database where update_id = 1;
                      update installed_versions set part_version = part_version - 1 where part_name = 'Program')");
    }
    bool HasVisits() { return Db.CheckTableIfExits("tarvo_visits"); }

    void Update(int minute)
    {
        const FixedClock clock(DateTime(QDate(2024, 5, 7), QTime(13, minute, 5)));
        current.Update_Acocunt(false, {.ShowProgress =
                                           [this](const QString& text, int parts) {
                                               Shown.append({text, parts});
                                           },
                                       .IncProgress = [this](bool) { Shown.last().second -= 1; },
                                       .BackedUp = [this](const QString& file) { Told << file; }});
    }

    QStringList Kept() { return QDir(current.UpdateBackupFolder()).entryList({"*"}, QDir::Files, QDir::Name); }

    QStringList Told;
    // What was shown, in order, with the parts of each that were not counted as done.
    QList<std::pair<QString, int>> Shown;
};

TEST_F(UpdateBackups, HoldTheCompanyAsItWasBeforeTheSteps)
{
    MakeVisitsStepDue();
    company.AddClient();
    Update(45);

    EXPECT_TRUE(HasVisits());
    const QString file = current.UpdateBackupFolder() + "2024-05-07-13-45-05.cfk";
    EXPECT_EQ(current.UpdateBackupFolder(), ScratchFolder() + "/backups/" + CompanyDatabase + "/");
    EXPECT_THAT(Told, ElementsAre(file));
    // What the person sees meanwhile: the backup, then the update, each counted to its end.
    EXPECT_THAT(Shown, ElementsAre(std::pair(session.Text(7239_tag) + ' ' + current.Comp_Name, 0),
                                   std::pair(session.Text(2930_tag) + ' ' + current.Comp_Name, 0)));
    company.AddClient();
    ASSERT_TRUE(current.BackupDB(file, BackupMode::Restore).Succeeded());
    EXPECT_FALSE(HasVisits());
    EXPECT_EQ(company.Count("client"), 1);

    // Nothing is due now, so nothing is backed up.
    Db.Execute("insert into update_database (update_id) values (1)");
    Told.clear();
    Update(46);
    EXPECT_THAT(Told, ElementsAre());
    EXPECT_THAT(Kept(), ElementsAre("2024-05-07-13-45-05.cfk"));
}

TEST_F(UpdateBackups, KeepTheNewestThreeOnceTheStepsHaveRun)
{
    for (int minute = 0; minute < 5; ++minute) {
        MakeVisitsStepDue();
        Update(minute);
    }
    EXPECT_THAT(Kept(), ElementsAre("2024-05-07-13-02-05.cfk", "2024-05-07-13-03-05.cfk", "2024-05-07-13-04-05.cfk"));

    // A step that fails leaves every backup, and so do the tries after it, the one that completes the update too: the
    // backup from before the first try is still there. An update that runs through at once keeps the newest three.
    Db.Execute(R"(rename table res_activitylog to kept_log; delete from update_database where update_id = 3;
                  update installed_versions set part_version = part_version - 1 where part_name = 'Program')");
    for (const int minute : {4, 10, 11}) {
        ExpectDatabaseError(DatabaseErrorCode::UnknownTable);
        EXPECT_THROW(Update(minute), EDatabaseError);
    }
    Db.Execute("rename table kept_log to res_activitylog");
    Update(12);
    EXPECT_TRUE(Db.CheckIfQueryHaveResult("select 1 from update_database where update_id = 3"));
    EXPECT_THAT(Kept(), ElementsAre("2024-05-07-13-02-05.cfk", "2024-05-07-13-03-05.cfk", "2024-05-07-13-04-05-2.cfk",
                                    "2024-05-07-13-04-05.cfk", "2024-05-07-13-10-05.cfk", "2024-05-07-13-11-05.cfk",
                                    "2024-05-07-13-12-05.cfk"));
    MakeVisitsStepDue();
    Update(20);
    EXPECT_THAT(Kept(), ElementsAre("2024-05-07-13-11-05.cfk", "2024-05-07-13-12-05.cfk", "2024-05-07-13-20-05.cfk"));
    EXPECT_EQ(Told.size(), 10);
}

TEST_F(UpdateBackups, OneThatFailsStopsTheUpdateBeforeItChangesAnything)
{
    MakeVisitsStepDue();
    // A file stands where the folder of the backups should be.
    QFile(ScratchFolder() + "/backups/" + CompanyDatabase).open(QIODevice::WriteOnly);
    const QStringList versions =
        Db.SelectTexts("select concat(part_name, part_version, part_digest) from installed_versions");

    try {
        Update(45);
        ADD_FAILURE() << "not refused";
    } catch (const EAccountException& refusal) {
        EXPECT_EQ(refusal.ErrorCode, 209);
        EXPECT_THAT(refusal.Message().toStdString(), testing::StartsWith(session.Text(9991_tag).toStdString()));
        // What stands in the way, and where.
        EXPECT_THAT(refusal.Message().toStdString(),
                    testing::EndsWith(
                        session.Labelled(7240_tag, ScratchFolder() + "/backups/" + CompanyDatabase).toStdString()));
    }
    EXPECT_FALSE(HasVisits());
    EXPECT_THAT(Db.SelectIds("select update_id from update_database where update_id = 1"), ElementsAre());
    EXPECT_EQ(Db.SelectTexts("select concat(part_name, part_version, part_digest) from installed_versions"), versions);
    EXPECT_THAT(Told, ElementsAre());
    QFile::remove(ScratchFolder() + "/backups/" + CompanyDatabase);
}
