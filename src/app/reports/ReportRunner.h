// Runs a report on the report server when the settings list it there, and otherwise, or when that fails, locally.
#pragma once

#include "reports/BC_Report.h"

class RemoteConnection;
class TDataModule1;

class ReportRunner
{
public:
    // Connects at once. A server that cannot be used then is reported through the session, and not tried again.
    ReportRunner(TDataModule1& app, int reportId);
    ~ReportRunner();

    // With the values of Report.json. Raises when the local run fails or is not permitted.
    QJsonObject Run();

    TBC_Report Report;

private:
    // False, or raises what the user should read.
    bool ConnectReportServer();
    std::optional<QJsonObject> RunOnServer();

    TDataModule1& FApp;
    std::unique_ptr<RemoteConnection> FServer;
    bool FOnline = false;
};
