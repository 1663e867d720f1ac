#include "migration/Migration.h"
#include "migration/Steps.h"
#include "support/CompanyDatabaseTest.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using CompanyTemplate = CompanyDatabaseTest;

TEST_F(CompanyTemplate, EveryTableIsDescribedAndTransactional)
{
    EXPECT_THAT(Db.SelectTexts(Sql(R"(select table_name from information_schema.tables
                                      where table_schema in {} and (table_comment = '' or engine <> 'InnoDB'
                                                                    or table_collation <> 'utf8mb4_general_ci'))",
                                   QStringList{MasterDatabase, CompanyDatabase.toLower()})),
                IsEmpty());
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
    const auto runKeySteps = [&] {
        std::vector<MigrationStep> steps;
        for (const MigrationStep& step : CompanyPlan().Steps) {
            if (step.Script.find("Bill_ID") != std::string_view::npos)
                steps.push_back(step);
        }
        ASSERT_EQ(steps.size(), 1u);
        Migration migration(Db, {"steps_again", steps});
        for (const Migration::Job& job : migration.StepJobs())
            job();
        Db.Execute("drop table steps_again");
    };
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
