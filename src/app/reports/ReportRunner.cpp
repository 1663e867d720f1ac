#include "app/reports/ReportRunner.h"

#include "app/DataModule.h"
#include "core/ServiceSettings.h"
#include "reports/ScriptParameters.h"
#include "server/proxies/SessionProxy.h"
#include "session/Branch.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"

namespace {

constexpr int ReportServerFeature = 23;
constexpr std::chrono::seconds LoginTimeout{30};
constexpr std::chrono::minutes ReportTimeout{5};

}  // namespace

ReportRunner::ReportRunner(TDataModule1& app, int reportId) : Report(app.Session, reportId), FApp(app)
{
    try {
        FOnline = app.Settings.IsReportOnline(reportId) && ConnectReportServer();
    } catch (const Exception& failure) {
        app.Session.ErrorMsg(failure.Message());
    }
    Report.get_param_search();
    Report.get_column_header();
}

ReportRunner::~ReportRunner() = default;

bool ReportRunner::ConnectReportServer()
{
    const Tu_session& session = FApp.Session;
    std::unique_ptr<RemoteConnection> connection = ConnectToService(ServiceRole::Reports, FApp.Settings.RepServer);
    TSessionClient server(*connection);
    server.Timeout = LoginTimeout;
    if (server.initialize(ReportServerFeature, false).trimmed().isEmpty())
        return false;
    server.ChangeLang(session.lang_id());

    const QJsonValue reply = server.Authenticate(session.user->Login_Name, session.user->Password,
                                                 session.company->Comp_Id, session.Branch->br_id, {});
    if (reply["Result"] != "Success")
        throw ERemoteError(reply["Value"].toString("Authenticate failed"));
    FServer = std::move(connection);
    return true;
}

std::optional<QJsonObject> ReportRunner::RunOnServer()
{
    try {
        // A call that got no answer has closed the connection.
        if (!FServer->Connected() && !ConnectReportServer())
            return {};
        TSessionClient server(*FServer);
        server.Timeout = ReportTimeout;
        const QJsonValue result =
            server.ReportExecute(Report.ReportId(), WriteRequestParameters(Report.json), 0, FullDetail);
        if (!result.isObject())
            throw ERemoteError("The answer is no report.");
        return result.toObject();
    } catch (const Exception& failure) {
        FApp.Session.ErrorMsg("ReportExecute error :\r" + failure.Message());
        return {};
    }
}

QJsonObject ReportRunner::Run()
{
    if (const std::optional<QJsonObject> remote = FOnline ? RunOnServer() : std::nullopt)
        return *remote;
    QJsonObject result;
    if (!Report.DoSearch(&result))
        throw Exception(FApp.TranslateTag(2924_tag));
    return result;
}
