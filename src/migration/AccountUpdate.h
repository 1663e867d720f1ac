// Brings a company database, or the master database, up to the schema that this program expects.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class Tconnection;
class Tu_session;

class TDC_Account_update
{
public:
    // The connection is on the company's database.
    TDC_Account_update(Tconnection& connection, const QString& companyName, Tu_session& session);

    // Any of them may be empty. They are called only when there is work to do.
    void SetClassExternalEvents(std::function<void(const QString& text, int totalParts)> showProgress,
                                std::function<void(bool closeOnComplete)> incProgress,
                                std::function<void()> closeProgress);

    // Runs first, when there are steps to run; what it raises stops the update before anything has changed. It hears
    // whether an update by this program broke off here before.
    void SetBackupBeforeSteps(std::function<void(bool resumed)> backup) { FBackup = std::move(backup); }

    // Runs the steps not yet recorded, then installs the stored routines and the privilege list. Raises code 301 when a
    // newer program has updated the database, and 302 when the server is too old.
    // Always answers true: a failure raises instead.
    bool UpdateProject_Account(bool forceUpdateQorvanFiles);

private:
    void RunWithProgress(const std::vector<std::function<void()>>& jobs) const;

    Tconnection& FConnection;
    QString FCompanyName;
    Tu_session& FSession;
    std::function<void(const QString&, int)> FShowProgress;
    std::function<void(bool)> FIncProgress;
    std::function<void()> FCloseProgress;
    std::function<void(bool)> FBackup;
};

class TDC_Account_m_update
{
public:
    explicit TDC_Account_m_update(Tconnection& masterConnection) : FConnection(masterConnection) {}

    // Runs the steps not yet recorded, and installs the HTML templates when that folder has them.
    void UpdateProject_Account_m(const QString& applicationFilesDir);

private:
    Tconnection& FConnection;
};
