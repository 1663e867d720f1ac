// The one object through which every report is reached by its number:
//
//     TBC_Report report(session, 63);
//     report.get_param_search();
//     report.json.SetControlValue("Frame_Acc_Client", clientId);
//     report.DoSearch(&result);
//
// An unknown report has an empty form, header and name, and does not run.
#pragma once

#include "reports/form/JsonHelper.h"

#include <QObject>
#include <exception>
#include <functional>
#include <memory>

class Tu_session;
struct ReportDefinitions;
struct ReportRows;
struct ReportUnit;

enum TResultType
{
    RTAll,
    RTGrid,
    RTTotal
};

struct ReportDetail
{
    bool IncludeSpecialVisible = true;
    int ControlsLevel = FullDetail;
    int ColsLevel = FullDetail;
};

struct ReportFormOptions
{
    bool SkipUnVisibleCreation = false;
    bool onevaluecontrols = false;
};

// The callbacks of a threaded run come on the main thread too, and none comes after the report object is gone.
struct ReportSearch
{
    bool AUseThreadSearch = false;
    bool AFillData = true;  // false: only columns and totals
    // After the result is filled, unless the run failed or a newer one replaced it.
    std::function<void(const ReportRows&)> AAfterExecutePro = {};
    // Without it an error rises to the caller; that of a threaded run goes to the session's error message.
    std::function<void(std::exception_ptr)> OnError = {};
    std::function<void()> AOnEndPro = {};  // last, in every case
};

class TBC_Report
{
public:
    TBC_Report(Tu_session& session, int reportId, ReportDetail detail = {});

    int ReportId() const { return FRepid; }
    void SetReportId(int id);
    QString ReportName() const;
    // The name of its worker.
    const QString& ReportGuid() const { return FReportGuid; }
    // Keys the rows of all the session's reports by their English captions.
    bool UseAlias() const { return FUseAlias; }
    void SetUseAlias(bool useAlias);
    bool HaveQryAllData() const;
    // 0 for an unknown kind.
    static int RepTypeToRepId(int reportType);

    void get_param_search(ReportFormOptions options = {});
    // Builds the report's own form, and takes nothing from the template but the values.
    void LoadTemplate(int reportId, const QString& templateJson, bool skipUnVisibleCreation = false);
    void get_column_header();

    // Replaces *res, which may be null and must outlive the run. Answers false, without any callback, when the user
    // lacks the report's privilege or the report is unknown.
    bool DoSearch(QJsonObject* res, ReportSearch search = {});
    // The one value of a tile.
    QString DoSearchOneResult();
    // The parameters that a tile of this report exposes, as JSON text; empty when it cannot be one.
    QString GetExtractedRtdParams() const;

    int Repcaption = 0;
    TResultType ResType = RTAll;
    int SearchControlsLevel;
    int ColsLevel;
    TJsonHelper json;
    QJsonObject ColHeader;
    // Kept for callers.
    QJsonObject JsonRes;
    bool ResultAsJson = false;

private:
    bool IsPermitted() const;
    void Run(QJsonObject* res, const ReportSearch& search, bool oneValue);

    Tu_session& FSession;
    int FRepid = 0;
    const ReportUnit* FUnit = nullptr;
    QString FReportGuid;
    bool FUseAlias = false;
    // Read by the first search of the form as it stands, and given up when the form is built again.
    std::shared_ptr<ReportDefinitions> FDefinitions;
    QObject FRunOwner;  // the last member, so that a worker is stopped before the others go
};

using TDC_Report = TBC_Report;
