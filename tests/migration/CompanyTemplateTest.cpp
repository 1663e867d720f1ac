#include "migration/Migration.h"
#include "migration/Steps.h"
#include "support/CompanyDatabaseTest.h"

#include <QRegularExpression>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using CompanyTemplate = CompanyDatabaseTest;

// Runs the one step of the plan whose script holds the mark once more, as an update that broke off would.
void RunStepAgain(Tconnection& database, const MigrationPlan& plan, std::string_view mark)
{
    std::vector<MigrationStep> steps;
    for (const MigrationStep& step : plan.Steps) {
        if (step.Script.find(mark) != std::string_view::npos)
            steps.push_back(step);
    }
    ASSERT_EQ(steps.size(), 1u);
    Migration migration(database, {"steps_again", steps});
    for (const Migration::Job& job : migration.StepJobs())
        job();
    database.Execute("drop table steps_again");
}

TEST_F(CompanyTemplate, EveryTableIsDescribedAndTransactional)
{
    EXPECT_THAT(Db.SelectTexts(Sql(R"(select table_name from information_schema.tables
                                      where table_schema in {} and (table_comment = '' or engine <> 'InnoDB'
                                                                    or table_collation <> 'utf8mb4_general_ci'))",
                                   QStringList{MasterDatabase, CompanyDatabase.toLower()})),
                IsEmpty());
}

// A cluster of servers applies the change of a row by its primary key, and refuses a table without one.
Sql TablesWithoutPrimaryKey(const QStringList& databases)
{
    return Sql(R"(select concat(t.table_schema, '.', t.table_name)
                  from information_schema.tables t
                  left join information_schema.table_constraints k
                         on k.table_schema = t.table_schema and k.table_name = t.table_name
                            and k.constraint_type = 'PRIMARY KEY'
                  where t.table_schema in {} and t.table_type = 'BASE TABLE' and k.table_name is null)",
               databases);
}

TEST_F(CompanyTemplate, EveryTableHasAPrimaryKey)
{
    EXPECT_THAT(Db.SelectTexts(TablesWithoutPrimaryKey({MasterDatabase, CompanyDatabase.toLower()})), IsEmpty());
}

// A database of an earlier release has tables without a key. The step gives them the key of a new one, keeps every
// row in its order, and whatever reads them with `select *` or writes them without naming the columns goes on.
TEST_F(CompanyTemplate, TheUpdateGivesEveryTableOfAnEarlierReleaseAPrimaryKeyAndKeepsItsRows)
{
    const auto keyedTables = [](Tconnection& database) {
        return database.SelectTexts(R"(select table_name from information_schema.columns
                                       where table_schema = database() and column_name = concat(table_name, '_rowid')
                                       order by 1)");
    };
    const auto definitions = [](Tconnection& database, const QStringList& tables) {
        QStringList texts;
        for (const QString& table : tables)
            texts << database.Query(Sql("show create table {}", Identifier(table)))[1].AsString().remove(
                QRegularExpression(" AUTO_INCREMENT=[0-9]+"));
        return texts;
    };
    const QStringList companyTables = keyedTables(Db);
    const QStringList masterTables = keyedTables(MasterDb);
    EXPECT_EQ(companyTables.size(), 26);
    EXPECT_THAT(masterTables, ElementsAre("company_backup"));
    const QStringList newCompany = definitions(Db, companyTables);
    const QStringList newMaster = definitions(MasterDb, masterTables);

    const auto earlierRelease = [](Tconnection& database, const QStringList& tables) {
        for (const QString& table : tables)
            database.Execute(Sql("alter table {} drop primary key, drop column {}", Identifier(table),
                                 Identifier(table + "_rowid")));
    };
    earlierRelease(Db, companyTables);
    earlierRelease(MasterDb, masterTables);
    Db.Execute(R"(insert into terms values ('Branch', 'Outlet'), ('Store', 'Depot'), ('Branch', 'Shop'),
                                           ('Store', 'Depot');
                  insert into pos_bill_post values (41);
                  insert into cc_acc values (3, 17, 25), (4, 17, 75))");
    MasterDb.Execute(R"(insert into company_backup (Comp_id, backup_name) values (1, 'first'), (1, 'first'),
                                                                                 (2, 'second'))");
    ASSERT_THAT(Db.SelectTexts(TablesWithoutPrimaryKey({MasterDatabase, CompanyDatabase.toLower()})),
                testing::SizeIs(27));

    RunStepAgain(Db, CompanyPlan(), "_rowid");
    RunStepAgain(MasterDb, MasterPlan(), "_rowid");
    EXPECT_THAT(Db.SelectTexts(TablesWithoutPrimaryKey({MasterDatabase, CompanyDatabase.toLower()})), IsEmpty());
    EXPECT_EQ(definitions(Db, companyTables), newCompany);
    EXPECT_EQ(definitions(MasterDb, masterTables), newMaster);
    EXPECT_THAT(Db.SelectTexts("select concat(frm_term, '>', to_term) from terms order by terms_rowid"),
                ElementsAre("Branch>Outlet", "Store>Depot", "Branch>Shop", "Store>Depot"));
    EXPECT_THAT(MasterDb.SelectTexts("select concat_ws(' ', Comp_id, backup_name) from company_backup "
                                     "order by company_backup_rowid"),
                ElementsAre("1 first", "1 first", "2 second"));

    // Readers and writers that name no columns see the table as before.
    Db.Execute("insert into terms values ('Client', 'Customer'); insert into pos_bill_post values (42)");
    EXPECT_EQ(Db.Query("select * from terms").FieldCount(), 2);
    EXPECT_THAT(Db.SelectTexts("select frm_term from terms order by terms_rowid"),
                ElementsAre("Branch", "Store", "Branch", "Store", "Client"));
    EXPECT_THAT(Db.SelectIds("select pbp_endbillid from pos_bill_post order by pos_bill_post_rowid"),
                ElementsAre(41, 42));
    EXPECT_THAT(
        Db.SelectTexts("select concat(cc_id, ':', Acc_Id, ':', cast(Persent as signed)) from cc_acc order by 1"),
        ElementsAre("3:17:25", "4:17:75"));

    // A second run changes nothing.
    RunStepAgain(Db, CompanyPlan(), "_rowid");
    RunStepAgain(MasterDb, MasterPlan(), "_rowid");
    EXPECT_EQ(definitions(Db, companyTables), newCompany);
    EXPECT_EQ(Db.RunSelect("select count(*) from terms", 0), 5);
}

TEST_F(CompanyTemplate, ChartHangsTogether)
{
    EXPECT_THAT(Db.SelectTexts("select acc_code from acc_account where Acc_Type = 1 order by acc_domain"),
                ElementsAre("00", "01", "02", "03"));
    EXPECT_THAT(Db.SelectTexts(R"(
        select son.acc_code
        from acc_account son
        left join acc_account father on father.Acc_Id = son.Acc_FatherAcc
        left join acc_account final on final.Acc_Id = son.Acc_FinalAcc and final.Acc_Type = 1
        where son.Acc_Type <> 1
          and (final.Acc_Id is null
               or son.acc_code not like concat(ifnull(father.acc_code, ''), '_')
               or son.acc_domain <> concat_ws('.', father.acc_domain, son.Acc_Id)
               or son.Acc_Sons <> (select count(*) from acc_account where Acc_FatherAcc = son.Acc_Id)))"),
                IsEmpty());
}

TEST_F(CompanyTemplate, DocumentTypesPostToAccountsWithoutSons)
{
    const std::pair<QString, QStringList> uses[] = {
        {"bill_type",
         {"BType_Madeen_Acc", "BType_Daen_Acc", "Bill_DisAcc_Acc", "Bill_AddAcc_Acc", "BType_vat_Acc", "BType_CostAcc",
          "BType_StroageAcc", "BType_delperacc"}},
        {"bond_type", {"bn_defacc"}},
        {"paper_notetype", {"pnt_recacc", "pnt_payacc", "pnt_comacc", "pnt_acomacc"}},
        {"paper_operationtype", {"Pnop_SAccId"}},
        {"paytype", {"pt_accid"}},
    };
    const IdList leaves = Db.SelectIds("select Acc_Id from acc_account where Acc_Sons = 0 and Acc_Type = 0");
    for (const auto& [table, columns] : uses)
        for (const QString& column : columns)
            EXPECT_THAT(Db.SelectIds(Sql("select distinct nullif({}, 0) as id from {} having id is not null",
                                         Identifier(column), Identifier(table))),
                        testing::IsSubsetOf(leaves))
                << column.toStdString();
}

// The point of sale keeps its lines in a twin of bill_detail, with the same keys. The steps that give the key of a
// line's bill its stock columns bring an older company up to that key, and change nothing when they run again.
TEST_F(CompanyTemplate, TheLinesOfThePointOfSaleKeepTheKeysOfTheBillLines)
{
    const auto keys = [&](const char* table) {
        return Db.SelectTexts(Sql(R"(select concat(index_name, ' ', seq_in_index, ' ', column_name)
                                     from information_schema.statistics
                                     where table_schema = database() and table_name = {} order by 1)",
                                  QString(table)));
    };
    const auto runKeySteps = [&] { RunStepAgain(Db, CompanyPlan(), "step_widen_bill_key"); };
    const QStringList lines = keys("bill_detail");
    EXPECT_THAT(lines, testing::Contains("Bill_ID 1 Bill_ID"));
    EXPECT_THAT(lines, testing::Contains("Bill_ID 9 Mat_Gift"));
    EXPECT_EQ(keys("pos_bill_detail"), lines);

    runKeySteps();
    EXPECT_EQ(keys("bill_detail"), lines);
    EXPECT_EQ(keys("pos_bill_detail"), lines);

    Db.Execute("alter table bill_detail drop key Bill_ID, add key Bill_ID (Bill_ID)");
    Db.Execute("alter table pos_bill_detail drop key Bill_ID");
    runKeySteps();
    EXPECT_EQ(keys("bill_detail"), lines);
    EXPECT_EQ(keys("pos_bill_detail"), lines);
}

// Run several times, so that each run meets whatever the one before left behind.
class CompanyFixture : public CompanyDatabaseTest, public testing::WithParamInterface<int>
{
};

TEST_P(CompanyFixture, StartsEveryTestFromTheTemplate)
{
    EXPECT_EQ(Db.Insert("insert into client set Client_Name = 'First'"), 1);
    EXPECT_EQ(Db.Execute("delete from bond_type where bn_typeid = 0"), 1);
    Db.Execute("delete from client; alter table material add extra int; create table extra (id int); drop table bill");
    Db.Execute("create trigger refuse before insert on units for each row signal sqlstate '45000'");
    MasterDb.Execute("create database account_2; insert into company set Comp_Id = 2");
    if (GetParam() == 1)
        Db.Execute("create procedure extra() do 1");
}

INSTANTIATE_TEST_SUITE_P(Runs, CompanyFixture, testing::Range(0, 3));

}  // namespace

// The steps that add what a return's lines keep of their sale's rounding and of its discount and addition at each
// rate, run again on a company that has them or on one broken off before them, leave the columns as a new company has
// them.
TEST_F(CompanyTemplate, ReturnShareStepsRunAgain)
{
    struct Step
    {
        const char* Procedure;
        QStringList Names;
    };
    const Step steps[] = {
        {"step_add_return_roundings", {"bd_backround", "bd_backrounddisc", "bd_backroundadd", "bd_backroundvat"}},
        {"step_add_return_rate_shares", {"bd_backdisc", "bd_backdiscvat", "bd_backadd", "bd_backaddvat"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Procedure);
        const auto columns = [&] {
            QStringList found;
            for (const QString& column :
                 Db.SelectTexts(R"(select concat(table_name, '.', column_name, ' ', column_type, ' ', is_nullable)
                                   from information_schema.columns
                                   where table_schema = database() and column_name like 'bd\_back%'
                                   order by 1)"))
                if (step.Names.contains(column.section(' ', 0, 0).section('.', 1)))
                    found << column;
            return found;
        };
        const QStringList fresh = columns();
        ASSERT_THAT(fresh, testing::SizeIs(8));
        for (const QString& column : fresh)
            EXPECT_TRUE(column.endsWith("decimal(28,10) YES")) << column.toStdString();
        RunStepAgain(Db, CompanyPlan(), step.Procedure);
        EXPECT_EQ(columns(), fresh);
        for (const char* table : {"bill_detail", "pos_bill_detail"}) {
            QStringList drops;
            for (const QString& name : step.Names)
                drops << "drop column " + name;
            Db.Execute(Sql("alter table {} {}", Identifier(table), Sql::Trusted(drops.join(", "))));
        }
        RunStepAgain(Db, CompanyPlan(), step.Procedure);
        EXPECT_EQ(columns(), fresh);
    }
}
