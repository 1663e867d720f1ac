// One run of the migration on one database: what has been applied there, and applying more.
#pragma once

#include "migration/Steps.h"

class Tconnection;

// While it lives, another station that wants to migrate the same database waits.
class Migration
{
public:
    Migration(Tconnection& connection, MigrationPlan plan);
    ~Migration();
    Q_DISABLE_COPY_MOVE(Migration)

    // In ascending id order.
    std::vector<MigrationStep> PendingSteps() const;
    // Records the step only when all of it is done. The server cannot undo schema changes, so a step that failed is run
    // again from its start, and the changes that it finds already made are passed over.
    void Run(const MigrationStep& step);

    struct Installed
    {
        int Version = 0;  // 0 when the part was never installed
        QString Digest = {};
    };
    Installed InstalledVersion(const QString& part) const;
    void RecordVersion(const QString& part, const Installed& installed);

private:
    void CreateMissingRecords();

    Tconnection& FConnection;
    MigrationPlan FPlan;
};

// Takes what the server answers to version(), such as "10.11.6-MariaDB-log".
bool IsSupportedServer(const QString& version);
