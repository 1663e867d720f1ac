#include "migration/Migration.h"

#include "core/QorvanConnection.h"
#include "core/sql/ScriptSplitter.h"

#include <QVersionNumber>

namespace {

constexpr int LockWaitSeconds = 600;

// Lock names are limited to 64 characters, and so are the names of databases.
Sql LockName()
{
    return "concat('migration-', md5(database()))";
}

bool IsAlreadyDone(const EDatabaseError& error)
{
    constexpr int TableExists = 1050, ColumnExists = 1060, KeyExists = 1061, NothingToDrop = 1091;
    return error.Code == TableExists || error.Code == ColumnExists || error.Code == KeyExists ||
           error.Code == NothingToDrop;
}

}  // namespace

Migration::Migration(Tconnection& connection, MigrationPlan plan) : FConnection(connection), FPlan(std::move(plan))
{
    std::ranges::sort(FPlan.Steps, {}, &MigrationStep::Id);
    CreateMissingRecords();
    if (!FConnection.RunSelect(Sql("select get_lock({}, {})", LockName(), LockWaitSeconds), false))
        throw EDatabaseError("Another station is still updating this database", DatabaseErrorCode::LockWaitTimeout);
}

Migration::~Migration()
{
    try {
        FConnection.Execute(Sql("do release_lock({})", LockName()));
    } catch (const Exception&) {
        // The server frees the lock of a connection that is lost.
    }
}

void Migration::CreateMissingRecords()
{
    if (!FConnection.CheckTableIfExits(FPlan.RecordTable))
        FConnection.Execute(Sql(R"(create table if not exists {} (
                                       update_id   int not null primary key,
                                       update_time datetime not null default current_timestamp
                                   ) engine = InnoDB comment = 'The migration steps that were completed')",
                                Identifier(FPlan.RecordTable)));
    if (!FConnection.CheckTableIfExits("installed_versions"))
        FConnection.Execute(R"(create table if not exists installed_versions (
                                   part_name    varchar(100) not null primary key,
                                   part_version int not null,
                                   part_digest  varchar(64) not null
                               ) engine = InnoDB comment = 'The program and the script files that last updated this database')");
}

std::vector<MigrationStep> Migration::PendingSteps() const
{
    const IdList recorded = FConnection.SelectIds(Sql("select update_id from {}", Identifier(FPlan.RecordTable)));
    std::vector<MigrationStep> pending = FPlan.Steps;
    std::erase_if(pending, [&](const MigrationStep& step) { return recorded.contains(step.Id); });
    return pending;
}

void Migration::Run(const MigrationStep& step)
{
    ScriptSplitter script(step.Script);
    while (const auto statement = script.Next()) {
        try {
            FConnection.ExecuteTrustedStatement(*statement);
        } catch (const EDatabaseError& error) {
            if (!IsAlreadyDone(error))
                throw;
        }
    }
    FConnection.Execute(Sql("insert into {} (update_id) values ({})", Identifier(FPlan.RecordTable), step.Id));
}

Migration::Installed Migration::InstalledVersion(const QString& part) const
{
    const TQuery row =
        FConnection.Query(Sql("select part_version, part_digest from installed_versions where part_name = {}", part));
    return {row["part_version"].AsInteger(), row["part_digest"].AsString()};
}

void Migration::RecordVersion(const QString& part, const Installed& installed)
{
    FConnection.Execute(
        Sql("replace into installed_versions (part_name, part_version, part_digest) values ({}, {}, {})", part,
            installed.Version, installed.Digest));
}

bool IsSupportedServer(const QString& version)
{
    return QVersionNumber::fromString(version) >= QVersionNumber(5, 6, 13);
}
