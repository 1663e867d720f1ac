// The session's calls that leave the database. A failure on the other side never reaches the caller, but for the
// support mail.
#include "core/IniOption.h"
#include "core/ServiceSettings.h"
#include "platform/ComputerInfo.h"
#include "platform/Processes.h"
#include "platform/Services.h"
#include "server/proxies/UtilityProxy.h"
#include "server/sync/UtilityHttp.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Languages.h"
#include "session/options/Options.h"

#include <QFileInfo>
#include <QThread>
#include <QUrl>

namespace {

constexpr auto DataService = "DataService";
constexpr int DataServiceWarmUpMilliseconds = 5000;

using UtilityCall = std::function<bool(const TMiscfunctionsClient&)>;

bool AskUtilityService(const QString& host, const UtilityCall& call)
{
    try {
        const auto connection = ConnectToService(ServiceRole::Utility, host);
        return call(TMiscfunctionsClient(*connection));
    } catch (const Exception&) {
        return false;
    }
}

bool ControlRemoteService(const QString& host, const UtilityCall& control, int waitMilliseconds,
                          const ServiceCall& call)
{
    const auto work = [=] {
        const bool done = AskUtilityService(host, control);
        if (done && waitMilliseconds > 0)
            QThread::msleep(waitMilliseconds);
        return done;
    };
    return PerformServiceCall(work, call);
}

bool StartLocalDataService(const QString& program, const QString& databaseService)
{
    const QString state = GetServiceStatusText(DataService);
    if (state == u"SERVICE_STOPPED")
        return ServiceStart(DataService);
    if (state != u"service not exist!" || !IsUserAdmin())
        return false;
    ServiceCreate({.Name = DataService,
                   .DisplayName = DataService,
                   .BinaryPath = '"' + program + '"',
                   .Dependencies = {databaseService}});
    return ServiceStart(DataService);
}

}  // namespace

void TBc_Functions::AddExceptionLog(const QString& text, ExceptionType type) const
{
    AskUtilityService(FSession.Server(), [&](const TMiscfunctionsClient& server) {
        return server.AddLog(text, FSession.company->Comp_Name, FSession.ComputerInfo->ComputerName,
                             FSession.user->Name, FSession.Branch->br_name, int(type), FSession.HostProgramId());
    });
}

bool TBc_Functions::DataServiceServiceStart(const QString& name, int waitMilliseconds, bool inBackground,
                                            const TProc& afterwards) const
{
    const auto start = [name](const TMiscfunctionsClient& server) { return server.ServiceStart(name); };
    return ControlRemoteService(FSession.Server(), start, waitMilliseconds, {{}, inBackground, afterwards});
}

bool TBc_Functions::DataServiceServiceRestart(const QString& name, int waitMilliseconds, bool inBackground,
                                              const TProc& afterwards) const
{
    const auto restart = [name](const TMiscfunctionsClient& server) { return server.ServiceReStart(name); };
    return ControlRemoteService(FSession.Server(), restart, waitMilliseconds, {{}, inBackground, afterwards});
}

bool TBc_Functions::CheckDataService() const
{
    try {
        const QString program = ProgramFileName(FSession.ApplicationFilesDir() + "MereonDataService.exe");
        if (!FSession.IsLocalServer() || !FSession.CheckAccountServer(FSession.Server()) ||
            !QFileInfo(program).isFile() || !StartLocalDataService(program, FSession.ini_option->MySqlServiceName()))
            return false;
    } catch (const Exception&) {
        return false;
    }
    QThread::msleep(DataServiceWarmUpMilliseconds);
    return true;
}

QString TBc_Functions::GetGpsUrl(const QString& mode) const
{
    const QString service = ServiceSetting("OnlineService");
    if (service.isEmpty())
        return {};
    const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    return (service.contains("://") ? service : "https://" + service) +
           "/login.php?uname=" + encoded(Options().Pocket_GpsUser) + "&upw=" + encoded(Options().Pocket_GpsPwd) +
           "&lang=" + encoded(FSession.Languages ? FSession.Languages->lang_Code : QString()) +
           "&agentmode=" + encoded(mode);
}

void TBc_Functions::SendEmailToQorvan(const QString& subject, const QString& body) const
{
    tphpfucparams params;
    params.AddParam("function", "sendmail");
    params.AddParam("subject", subject);
    params.AddParam("body", body);
    params.AddParam("email", ServiceSetting("SupportMailbox"));
    QStringList reply;
    RunPhpFunction(
        FSession, {.Address = RequiredServiceSetting("UtilityHost") + "/mereon_utils/functions.php", .Params = &params},
        reply);
}
