#include "migration/AccountUpdate.h"

#include "core/sql/Transaction.h"
#include "migration/Migration.h"
#include "session/BC_Usersession.h"
#include "support/CompanyDatabaseTest.h"

using testing::ElementsAre;

namespace {

class AccountUpdate : public CompanyDatabaseTest
{
protected:
    bool Update(bool force)
    {
        TDC_Account_update updater(Db, CompanyName, Session);
        updater.SetClassExternalEvents([this](const QString&, int parts) { Progress += QString::number(parts); },
                                       [this](bool) { Progress += '+'; }, [this] { Progress += '.'; });
        return updater.UpdateProject_Account(force);
    }

    Tu_session Session{{.AppDir = ProgramFolder(), .LoadDlls = false}};
    QString Progress;
};

TEST_F(AccountUpdate, BringsAnOlderCompanyUpToDateOnce)
{
    Db.Execute(R"(drop table tarvo_visits, tarvo_events, update_database, installed_versions;
                  drop procedure acc_GetOption;
                  delete from user_privileges)");

    EXPECT_TRUE(Update(false));
    EXPECT_THAT(Progress.toStdString(), testing::MatchesRegex("[0-9]+\\++\\."));
    EXPECT_EQ(Db.Insert("insert into tarvo_visits set vst_status = -1"), 1);
    EXPECT_EQ(Db.RunSelect("call acc_GetOption('ClientAcc', '', 'a_options', @value); select @value", 0),
              Template::Clients);
    EXPECT_GT(Db.RunSelect("select max(privilege_no) from user_privileges", 0), 0);

    Progress.clear();
    EXPECT_TRUE(Update(false));
    EXPECT_EQ(Progress, "");
    EXPECT_TRUE(Update(true));
    EXPECT_EQ(Progress, "2++.");
}

// A newer program records itself first; its scripts carry its version. Either keeps an older program out.
TEST_F(AccountUpdate, LeavesTheCompanyOfANewerProgramOrScriptAlone)
{
    Db.Execute("delete from update_database; drop procedure acc_GetOption");
    const Sql versions = "select concat(part_name, part_version, part_digest) from installed_versions order by 1";
    for (const QString part : {"Program", "StoredProcedures", "Permissions"}) {
        SCOPED_TRACE(part.toStdString());
        Db.Execute(Sql("update installed_versions set part_version = part_version + 1 where part_name = {}", part));
        const QStringList recorded = Db.SelectTexts(versions);

        try {
            Update(true);
            ADD_FAILURE() << "not refused";
        } catch (const EAccountException& error) {
            EXPECT_EQ(error.ErrorCode, 301);
            EXPECT_EQ(error.Message(), Session.Text(2931_tag));
        }
        EXPECT_EQ(Db.SelectTexts(versions), recorded);
        EXPECT_THAT(Db.SelectIds("select update_id from update_database"), ElementsAre());
        EXPECT_FALSE(Db.CheckIfQueryHaveResult(
            "select 1 from information_schema.routines where routine_schema = database() and routine_name = "
            "'acc_GetOption'"));
        EXPECT_EQ(Progress, "");
        Db.Execute(Sql("update installed_versions set part_version = part_version - 1 where part_name = {}", part));
    }
}

// An older program goes on saving while a company is updated under it: each of its saves calls the books' lock, which
// works before the update, after it, and after every part of it. Its routine of the earlier release knew nothing of the
// claim; the one installed now reads the columns that a step adds.
TEST_F(AccountUpdate, AnOlderProgramSavesAfterEveryPartOfTheUpdate)
{
    Db.Execute(R"(alter table books_lock drop column books_claim, drop column books_claim_until;
                  delete from update_database where update_id = 8;
                  delete from installed_versions where part_name = 'StoredProcedures';
                  drop procedure acc_LockBooks)");
    Db.Execute(R"(create procedure acc_LockBooks()
                      insert into books_lock (lock_id, books_lock_writes) values (1, 1)
                      on duplicate key update books_lock_writes = books_lock_writes + 1)");
    Tconnection older(Db.Settings());
    const auto save = [&] {
        Transaction transaction(older);
        older.Execute("call acc_LockBooks()");
        transaction.Commit();
    };
    save();
    Migration migration(Db, CompanyPlan());
    for (const Migration::Job& job : migration.CompanyJobs(ProgramFolder(), false)) {
        job();
        EXPECT_NO_THROW(save());
    }
    EXPECT_TRUE(Db.CheckIfQueryHaveResult("show columns from books_lock like 'books_claim'"));
}

TEST_F(AccountUpdate, BringsAnOlderMasterUpToDate)
{
    MasterDb.Execute("drop table info_print, html_templates, update_company, installed_versions");

    TDC_Account_m_update(MasterDb).UpdateProject_Account_m(ScratchFolder());
    EXPECT_TRUE(MasterDb.CheckTableIfExits("info_print"));
    EXPECT_FALSE(MasterDb.CheckTableIfExits("html_templates"));

    TDC_Account_m_update(MasterDb).UpdateProject_Account_m(ProgramFolder());
    EXPECT_TRUE(MasterDb.CheckIfQueryHaveResult("select 1 from html_templates"));
}

}  // namespace
