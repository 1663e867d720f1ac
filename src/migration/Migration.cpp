#include "migration/Migration.h"

#include "core/QorvanConnection.h"
#include "core/QorvanStream.h"
#include "core/dump/DatabaseFiles.h"
#include "core/sql/ScriptSplitter.h"
#include "core/sql/SharedGuard.h"
#include "platform/Files.h"

#include <QCryptographicHash>
#include <QVersionNumber>

namespace {

constexpr int LockWaitSeconds = 600;
constexpr auto ProgramPart = "Program";

bool IsAlreadyDone(const EDatabaseError& error)
{
    constexpr int TableExists = 1050, ColumnExists = 1060, KeyExists = 1061, PrimaryKeyExists = 1068,
                  NothingToDrop = 1091;
    return error.Code == TableExists || error.Code == ColumnExists || error.Code == KeyExists ||
           error.Code == PrimaryKeyExists || error.Code == NothingToDrop;
}

void Append(std::vector<Migration::Job>& jobs, const std::vector<Migration::Job>& more)
{
    jobs.insert(jobs.end(), more.begin(), more.end());
}

QString FileDigest(const QString& path)
{
    return QCryptographicHash::hash(ReadWholeFile(path), QCryptographicHash::Sha256).toHex();
}

Exception Unreadable(const ScriptFile& script)
{
    return Exception(QString("The program file %1 is missing or damaged").arg(script.Path));
}

}  // namespace

Migration::Migration(Tconnection& connection, MigrationPlan plan) : FConnection(connection), FPlan(std::move(plan))
{
    std::ranges::sort(FPlan.Steps, {}, &MigrationStep::Id);
    CreateMissingRecords();
    try {
        // The guard renews its lease while this station lives, through the backup before the steps as well; a station
        // that is gone holds it for the rest of its lease.
        FGuard = std::make_unique<SharedGuard>(
            FConnection, SharedGuard::Options{.Name = "migration", .WaitSeconds = LockWaitSeconds});
    } catch (const EDatabaseError& error) {
        if (error.Code != DatabaseErrorCode::LockWaitTimeout)
            throw;
        throw EDatabaseError("Another station is still updating this database", DatabaseErrorCode::LockWaitTimeout);
    }
}

Migration::~Migration() = default;

Migration::Job Migration::Renewing(Job job) &
{
    return [this, job = std::move(job)] {
        FGuard->Renew();
        job();
    };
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

bool Migration::WasUpdatedByNewerProgram() const
{
    return IsUpdatedByNewerProgram(FConnection);
}

bool Migration::WasBegunByThisProgram() const
{
    return InstalledVersion(ProgramPart).Version == ProgramVersionNumber();
}

std::vector<Migration::Job> Migration::CompanyJobs(const QString& folder, bool reinstallScripts) &
{
    std::vector<Job> jobs;
    // First, so that older programs keep out of a database that is only half updated.
    if (InstalledVersion(ProgramPart).Version < ProgramVersionNumber())
        jobs.push_back(Renewing([this] { RecordVersion(ProgramPart, {ProgramVersionNumber()}); }));
    // The steps before the routines: the routines installed so far work on the tables that a step widens, while new
    // ones may need its columns, and an older program that is still saving calls them all the while.
    Append(jobs, StepJobs());
    Append(jobs, ScriptJobs({QDir(folder).filePath("accspro.dll"), "StoredProcedures"}, reinstallScripts));
    Append(jobs, ScriptJobs({QDir(folder).filePath("Perm.dll"), "Permissions"}, reinstallScripts));
    return jobs;
}

std::vector<Migration::Job> Migration::MasterJobs(const QString& folder) &
{
    std::vector<Job> jobs = StepJobs();
    const QString templates = QDir(folder).filePath("HtmlTemplates.dll");
    if (QFile::exists(templates))
        Append(jobs, ScriptJobs({templates, "HtmlTemplates"}, false));
    return jobs;
}

std::vector<Migration::Job> Migration::StepJobs() &
{
    const IdList recorded = FConnection.SelectIds(Sql("select update_id from {}", Identifier(FPlan.RecordTable)));
    std::vector<Job> jobs;
    for (const MigrationStep& step : FPlan.Steps)
        if (!recorded.contains(step.Id))
            jobs.push_back(Renewing([this, step] { RunStep(step); }));
    return jobs;
}

std::vector<Migration::Job> Migration::ScriptJobs(const ScriptFile& script, bool reinstall) &
{
    const Installed installed = InstalledVersion(script.HeaderName);
    const std::optional<HC7Header> header = ReadHC7Header(script.Path);
    if (!header && installed.Version > 0 && !reinstall)
        return {};
    if (!header || header->Name != script.HeaderName)
        throw Unreadable(script);

    // An older script never replaces a newer one, not even when forced. Releases that change a script raise the
    // version (database/released.tsv), so the digest tells apart only the builds between two releases.
    const Installed offered{header->Version, FileDigest(script.Path)};
    if (offered.Version < installed.Version ||
        (!reinstall && offered.Version == installed.Version && offered.Digest == installed.Digest))
        return {};
    return {Renewing([this, script, offered] {
        // Should this attempt break off halfway, the next one must not take the script for installed, nor an older
        // program the database for one of its own version.
        RecordVersion(script.HeaderName, {offered.Version});
        if (!ExecuteQorvanFile(FConnection, script.Path, script.HeaderName, 0))
            throw Unreadable(script);
        RecordVersion(script.HeaderName, offered);
    })};
}

void Migration::RunStep(const MigrationStep& step)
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

bool IsUpdatedByNewerProgram(Tconnection& connection)
{
    // Scripts carry the version of the program that they came with.
    return connection.RunSelect("select coalesce(max(part_version), 0) from installed_versions", 0) >
           ProgramVersionNumber();
}

bool IsSupportedServer(const QString& version)
{
    return QVersionNumber::fromString(version) >= QVersionNumber(5, 6, 13);
}
