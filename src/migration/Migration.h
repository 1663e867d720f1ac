// One run of the migration on one database: what has been applied there, and applying more.
#pragma once

#include "migration/Steps.h"

#include <functional>
#include <memory>

class SharedGuard;
class Tconnection;

struct ScriptFile
{
    QString Path;
    QString HeaderName;
};

// While it lives, another station that wants to migrate the same database waits, through any node of a cluster.
class Migration
{
public:
    // A piece of the work. It holds the migration and its plan by reference, so it must be run while the migration
    // lives: the members that make jobs take only a named migration, so that a temporary one, which ends with the
    // statement that made it (a range-for's too), cannot hand out jobs that outlive it.
    using Job = std::function<void()>;

    Migration(Tconnection& connection, MigrationPlan plan);
    ~Migration();
    Q_DISABLE_COPY_MOVE(Migration)

    // A newer program, or a script of one, has been recorded here: this program must keep out.
    bool WasUpdatedByNewerProgram() const;
    // This program has been recorded here already, so steps that are still due were left by an update that broke off.
    bool WasBegunByThisProgram() const;

    // What is left to do for a company, with the script files of that folder: steps, routines, privileges.
    std::vector<Job> CompanyJobs(const QString& folder, bool reinstallScripts) &;
    std::vector<Job> MasterJobs(const QString& folder) &;

    // The steps not yet recorded, in ascending id order. A step is recorded only when all of it is done. The server
    // cannot undo schema changes, so one that failed runs again from its start and passes over those already made.
    std::vector<Job> StepJobs() &;

    // Nothing when the database has this script or a later version of it (a later one even when `reinstall` is set).
    // A missing file raises only when the database has never had the script.
    std::vector<Job> ScriptJobs(const ScriptFile& script, bool reinstall) &;

private:
    struct Installed
    {
        int Version = 0;  // 0 when the part was never installed
        QString Digest = {};
    };

    void CreateMissingRecords();
    // The job, after making sure that this station still holds the guard.
    Job Renewing(Job job) &;
    void RunStep(const MigrationStep& step);
    Installed InstalledVersion(const QString& part) const;
    void RecordVersion(const QString& part, const Installed& installed);

    Tconnection& FConnection;
    MigrationPlan FPlan;
    std::unique_ptr<SharedGuard> FGuard;
};

// A newer program, or a script of one, has been recorded in the database. A program that has it open already then meets
// tables and routines that it may not know.
bool IsUpdatedByNewerProgram(Tconnection& connection);

// Takes what the server answers to version(), such as "10.11.6-MariaDB-log".
bool IsSupportedServer(const QString& version);
