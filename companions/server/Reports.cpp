// The report server. Each connection gets a session of its own, and runs reports under the rights of the user who
// logged in on it.
#include "Service.h"

#include "reports/BC_Report.h"
#include "reports/ScriptParameters.h"
#include "session/BC_Usersession.h"

namespace {

struct Caller
{
    std::unique_ptr<Tu_session> Session;
    bool LoggedIn = false;
};

Tu_session& SessionOf(Call& call)
{
    const Caller& caller = call.State<Caller>();
    if (!caller.Session)
        throw ERemoteError("The session has not been initialized.");
    return *caller.Session;
}

// Answers the session's id.
QString Initialize(Call& call, int featureId, bool /*isMereonHost*/)
{
    Caller& caller = call.State<Caller>() = {};
    auto session = std::make_unique<Tu_session>(SessionSetup{.FeatureId = featureId, .LoadDlls = false});
    session->ConnectToAccountM();
    session->SetLang_id(0);
    session->ClearCash();
    caller.Session = std::move(session);
    return caller.Session->SessionCashId;
}

QString ChangeLang(Call& call, int position)
{
    Tu_session& session = SessionOf(call);
    session.SetLang_id(position);
    return QString::number(session.lang_id());
}

QJsonValue Authenticate(Call& call, const QString& userName, const QString& password, int company, int branch,
                        const QString& /*sn*/)
{
    Tu_session& session = SessionOf(call);
    bool& loggedIn = call.State<Caller>().LoggedIn;
    loggedIn = false;
    QString refusal = session.Text(3384_tag);
    try {
        loggedIn = session.ConnectToCompany(company) && session.AuthenticateServedUser(userName, password, branch);
    } catch (const Exception& failure) {
        refusal = failure.Message();
    }
    if (!loggedIn)
        return QJsonObject{{"Result", "Error"}, {"Value", refusal}};
    return QJsonObject{{"Result", "Success"}, {"session", session.SessionCashId}};
}

// The request gives only the values of the report's own form, and none of them is ever taken as SQL.
QJsonValue ReportExecute(Call& call, int reportId, const QString& parameters, int customReportId, int columnLevel)
{
    Tu_session& session = SessionOf(call);
    if (!call.State<Caller>().LoggedIn)
        throw ERemoteError("Nobody has logged in.");
    if (customReportId != 0)
        throw ERemoteError("This server runs no custom reports.");

    TBC_Report report(session, reportId, {.ColsLevel = columnLevel});
    report.get_param_search();
    ReadScriptParameters(session, parameters, report.json, reportId);
    QJsonObject result;
    if (!report.DoSearch(&result))
        throw ERemoteError(session.Text(3966_tag));
    return result;
}

const Service ReportService(ServiceRole::Reports,
                            {{"TSession.initialize", Initialize},
                             {"TSession.ChangeLang", ChangeLang},
                             {"TSession.Authenticate", Authenticate},
                             {"TSession.ReportExecute", ReportExecute}},
                            ServiceThread::Main);

}  // namespace
