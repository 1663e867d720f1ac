#include "support/CompanyDatabaseTest.h"

#include "core/dump/DatabaseFiles.h"
#include "migration/AccountUpdate.h"
#include "migration/Migration.h"
#include "support/DatabaseSnapshot.h"

namespace {

using Fixture = CompanyDatabaseTest;

void LoadTemplate(Tconnection& connection, const QString& file, const QString& kind)
{
    if (!CreateDAtabaseFrmQorvanFile(connection, connection.Database(), ProgramFolder() + file, kind))
        throw Exception(file + " has not been built");
}

void FillMaster(Tconnection& master)
{
    LoadTemplate(master, "AccM.pft", "MAcc_TreeFile");
    TDC_Account_m_update(master).UpdateProject_Account_m(ProgramFolder());
    master.Execute(Sql(R"(insert into company
                          set Comp_Id = {}, Comp_DataBase = {}, Comp_Name = {}, comp_sort_num = 1,
                              comp_type = '10001010011111', comp_create_date = now())",
                       Fixture::CompanyId, Fixture::CompanyDatabase, Fixture::CompanyName));
}

void FillCompany(Tconnection& company)
{
    LoadTemplate(company, "SrAcc.pft", "Acc_TreeFile");
    Migration migration(company, CompanyPlan());
    for (const Migration::Job& job : migration.CompanyJobs(ProgramFolder(), false))
        job();
    company.Execute(
        Sql("update user_permissions set User_Name = {}, Password = upper(md5({})) where User_Permissions_ID = 1",
            Fixture::AdminName, Fixture::AdminPassword));
}

}  // namespace

void MakeTestCompany(const ConnectionSettings& server)
{
    for (const auto& [name, fill] :
         {std::pair{Fixture::MasterDatabase, &FillMaster}, {Fixture::CompanyDatabase, &FillCompany}}) {
        ConnectionSettings settings = server;
        settings.Database = name;
        Tconnection(server).Execute(Sql("drop database if exists {};", Identifier(name)) +
                                    Tconnection::GetCreateDataBase(name));
        Tconnection connection(settings);
        fill(connection);
    }
}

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
