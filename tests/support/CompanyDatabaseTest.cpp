#include "support/CompanyDatabaseTest.h"

#include "core/sql/ScriptSplitter.h"
#include "migration/Migration.h"
#include "support/DatabaseSnapshot.h"

namespace {

using Fixture = CompanyDatabaseTest;

void RunScripts(Tconnection& connection, const QString& folder)
{
    for (const QFileInfo& info : QDir(folder).entryInfoList({"*.sql"}, QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        file.open(QFile::ReadOnly);
        ScriptSplitter script(file.readAll().toStdString());
        while (const auto statement = script.Next())
            connection.ExecuteTrustedStatement(*statement);
    }
}

void Migrate(Tconnection& connection, MigrationPlan plan)
{
    Migration migration(connection, std::move(plan));
    for (const MigrationStep& step : migration.PendingSteps())
        migration.Run(step);
}

void FillMaster(Tconnection& master)
{
    RunScripts(master, SourceFolder() + "database/master/tables");
    Migrate(master, MasterPlan());
    master.Execute(Sql(R"(insert into company
                          set Comp_Id = {}, Comp_DataBase = {}, Comp_Name = {}, comp_sort_num = 1,
                              comp_type = '10001010011111', comp_create_date = now())",
                       Fixture::CompanyId, Fixture::CompanyDatabase, Fixture::CompanyName));
}

void FillCompany(Tconnection& company)
{
    for (const char* folder : {"tables", "data", "routines"})
        RunScripts(company, SourceFolder() + "database/company/" + folder);
    RunScripts(company, ProgramFolder() + "../generated/database");
    Migrate(company, CompanyPlan());
    company.Execute(
        Sql("update user_permissions set User_Name = {}, Password = upper(md5({})) where User_Permissions_ID = 1",
            Fixture::AdminName, Fixture::AdminPassword));
}

}  // namespace

CompanyDatabaseTest::CompanyDatabaseTest() : Db(TestServer(CompanyDatabase)), MasterDb(TestServer(MasterDatabase))
{
    // Never freed: the server is gone by the time that statics are.
    static auto& snapshots = *new std::map<QString, std::unique_ptr<DatabaseSnapshot>>;

    for (const auto& [name, fill] : {std::pair{MasterDatabase, &FillMaster}, {CompanyDatabase, &FillCompany}}) {
        auto& snapshot = snapshots[name];
        if (snapshot && snapshot->Restore())
            continue;
        snapshot.reset();
        Tconnection connection(EmptyDatabase(name));
        fill(connection);
        snapshot = std::make_unique<DatabaseSnapshot>(connection.Settings());
    }

    // Companies that an earlier test made.
    for (const QString& database : MasterDb.SelectTexts("show databases"))
        if (database.startsWith("account_") && database != MasterDatabase && database != CompanyDatabase.toLower())
            MasterDb.Execute(Sql("drop database {}", Identifier(database)));
}
