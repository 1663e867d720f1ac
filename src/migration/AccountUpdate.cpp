#include "migration/AccountUpdate.h"

#include "migration/Migration.h"
#include "session/BC_Usersession.h"

#include <QScopeGuard>

TDC_Account_update::TDC_Account_update(Tconnection& connection, const QString& companyName, Tu_session& session)
    : FConnection(connection), FCompanyName(companyName), FSession(session)
{
}

void TDC_Account_update::SetClassExternalEvents(std::function<void(const QString&, int)> showProgress,
                                                std::function<void(bool)> incProgress,
                                                std::function<void()> closeProgress)
{
    FShowProgress = std::move(showProgress);
    FIncProgress = std::move(incProgress);
    FCloseProgress = std::move(closeProgress);
}

bool TDC_Account_update::UpdateProject_Account(bool forceUpdateQorvanFiles)
{
    if (!IsSupportedServer(FConnection.RunSelect("select version()", "")))
        FSession.Refuse(302, 2932_tag);
    Migration migration(FConnection, CompanyPlan());
    if (migration.WasUpdatedByNewerProgram())
        FSession.Refuse(301, 2931_tag);
    std::vector<Migration::Job> jobs = migration.CompanyJobs(FSession.ApplicationFilesDir(), forceUpdateQorvanFiles);
    // Taken while this station holds the database, so that no other one runs the steps meanwhile. It tells of its own
    // progress.
    if (FBackup && !migration.StepJobs().empty())
        FBackup(migration.WasBegunByThisProgram());
    RunWithProgress(jobs);
    return true;
}

void TDC_Account_update::RunWithProgress(const std::vector<std::function<void()>>& jobs) const
{
    if (jobs.empty())
        return;
    if (FShowProgress)
        FShowProgress(FSession.Text(2930_tag) + ' ' + FCompanyName, int(jobs.size()));
    const auto close = qScopeGuard([this] {
        if (FCloseProgress)
            FCloseProgress();
    });
    for (const auto& job : jobs) {
        job();
        if (FIncProgress)
            FIncProgress(false);
    }
}

void TDC_Account_m_update::UpdateProject_Account_m(const QString& applicationFilesDir)
{
    Migration migration(FConnection, MasterPlan());
    for (const Migration::Job& job : migration.MasterJobs(applicationFilesDir))
        job();
}
