#include "app/visits/Tracking.h"

#include "app/DataModule.h"
#include "core/GpsAccounts.h"
#include "core/ServiceSettings.h"
#include "platform/PositionSensor.h"
#include "server/proxies/GpsProxy.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"

#include <QThread>

namespace {

constexpr int ReportIntervalMs = 300'000;
constexpr int AuthenticationLifeMinutes = 24 * 60;
constexpr int LogoutPatienceMs = 1500;

// Who is where, for the worker to take along.
struct Agent
{
    explicit Agent(const TDataModule1& app)
        : At(app.Position()), Guide(QString::number(app.Session.user->UserID)), Name(app.Session.user->Name),
          DeviceGuide(app.Pocket.pocket_uuid), DeviceName(app.Pocket.Pocket_name)
    {
    }

    DevicePosition At;
    QString Guide, Name;
    QString DeviceGuide, DeviceName;
};

// The worker's side: a logged-in connection, made anew after a failure.
class ServerLogin : public QObject
{
public:
    ServerLogin(const QString& address, const QString& user, const QString& password)
        : FAddress(address), FUser(user), FPassword(password)
    {
    }

    bool LogIn()
    {
        try {
            FConnection = ConnectToService(ServiceRole::Tracking, FAddress, FUser);
            FConnection->ShowToken(GpsLoginToken(FAddress, FUser));
            const QString reply = TGPSMethodsClient(*FConnection).Authenticate(FUser, FPassword);
            if (QJsonDocument::fromJson(reply.toUtf8())["type"].toString() == u"success") {
                KeepGpsLoginToken(FAddress, FUser, FConnection->Token());
                return true;
            }
        } catch (const Exception&) {
        }
        FConnection.reset();
        return false;
    }

    void Send(const std::function<void(const TGPSMethodsClient&)>& report)
    {
        try {
            if (Connected() || LogIn())
                report(TGPSMethodsClient(*FConnection));
        } catch (const Exception&) {
            FConnection.reset();
        }
    }

    void LogOut()
    {
        if (Connected())
            Send([](const TGPSMethodsClient& server) { server.Logout(); });
        FConnection.reset();
    }

private:
    bool Connected() const { return FConnection && FConnection->Connected(); }

    const QString FAddress, FUser, FPassword;
    std::unique_ptr<RemoteConnection> FConnection;
};

}  // namespace

class GpsTracking::Line
{
public:
    explicit Line(ServerLogin* login) : FLogin(login)
    {
        login->moveToThread(FThread);
        connect(FThread, &QThread::finished, login, &QObject::deleteLater);
        FThread->start();
    }

    // A worker that still waits for the server is left to end by itself.
    ~Line()
    {
        Post([](ServerLogin& login) {
            login.LogOut();
            login.thread()->quit();
        });
        if (FThread->wait(FPatienceMs))
            delete FThread;
    }

    // For when the program goes on: the screen does not wait for the old account's logout.
    void LetGo()
    {
        FPatienceMs = 0;
        connect(FThread, &QThread::finished, FThread, &QObject::deleteLater);
    }

    void Post(std::function<void(ServerLogin&)> job)
    {
        QMetaObject::invokeMethod(
            FLogin, [login = FLogin, job] { job(*login); }, Qt::QueuedConnection);
    }

private:
    QThread* FThread = new QThread;
    ServerLogin* FLogin;
    int FPatienceMs = LogoutPatienceMs;
};

GpsTracking::GpsTracking(TDataModule1& app) : FApp(app)
{
    connect(&TimerLocation, &QTimer::timeout, this, &GpsTracking::Tick);
}

GpsTracking::~GpsTracking() = default;

void GpsTracking::Start()
{
    StartSensor();
    TimerLocation.stop();
    if (FLine)
        FLine->LetGo();
    FLine.reset();
    FAuthenticated = false;
    FUser = FApp.Session.Options->GetPocketGpsUser();
    FPassword = FApp.Session.Options->GetPocketGpsPwd();
    if (!Enabled())
        return;
    FLine = std::make_unique<Line>(new ServerLogin(FApp.Settings.TrackingServer, FUser, FPassword));
    TimerLocation.start(ReportIntervalMs);
    InitGpsTracking();
}

void GpsTracking::StartSensor()
{
    if (FSensor)
        return;
    const auto moved = [this](double latitude, double longitude) {
        FApp.SetPosition({QString::number(latitude, 'f', 7), QString::number(longitude, 'f', 7), true});
    };
    const auto lost = [this] { FApp.SetPosition({FApp.Position().Latitude, FApp.Position().Longitude, false}); };
    FSensor = std::make_unique<PositionSensor>(qEnvironmentVariable("TARVO_POSITION", FApp.Settings.PositionSource),
                                               PositionSensor::Listener{moved, lost});
}

void GpsTracking::InitGpsTracking()
{
    if (!FLine)
        return;
    FLastAuthentication = Now();
    FLine->Post([self = QPointer(this)](ServerLogin& login) {
        QMetaObject::invokeMethod(qApp, [self, active = login.LogIn()] {
            if (self) {
                self->FAuthenticated = active;
                emit self->ActiveChanged(active);
            }
        });
    });
}

void GpsTracking::Tick()
{
    if (Now() >= FLastAuthentication.AddMinutes(AuthenticationLifeMinutes)) {
        FAuthenticated = false;
        InitGpsTracking();
    }
    SendLocation();
}

bool GpsTracking::SendLocation()
{
    return FApp.Position().IsKnown() && Send([agent = Agent(FApp)](const TGPSMethodsClient& server) {
               server.record_location(agent.At.Latitude, agent.At.Longitude, agent.Guide, agent.Name, agent.DeviceGuide,
                                      agent.DeviceName);
           });
}

bool GpsTracking::SendVisit(const VisitReport& visit)
{
    return Send([agent = Agent(FApp), visit](const TGPSMethodsClient& server) {
        server.record_visit(agent.At.Latitude, agent.At.Longitude, agent.Guide, agent.Name, agent.DeviceGuide,
                            agent.DeviceName, visit.ClientGuide, visit.ClientName, 0, visit.Minutes, visit.Notes);
    });
}

bool GpsTracking::Send(std::function<void(const TGPSMethodsClient&)> report)
{
    if (!FLine || !FAuthenticated)
        return false;
    FLine->Post([report](ServerLogin& login) { login.Send(report); });
    return true;
}

QUrl GpsTracking::AgentMapAddress() const
{
    const QUrl trackingServer("http://" + FApp.Settings.TrackingServer);
    QUrl address(FApp.Settings.MapServer);
    if (address.isEmpty()) {
        address = trackingServer;
        address.setPort(AgentMapPort());
    }
    address.setPath("/$/start");
    // The device's token lets the page in while others guess the password elsewhere. It is the tracking server's, and
    // a map on another host is not shown it.
    const bool sameHost =
        !address.host().isEmpty() && address.host().compare(trackingServer.host(), Qt::CaseInsensitive) == 0;
    const QString token = sameHost ? GpsLoginToken(FApp.Settings.TrackingServer, FUser) : QString();
    address.setQuery("op=agentmode&user=" + QUrl::toPercentEncoding(FUser) +
                     "&pwd=" + QUrl::toPercentEncoding(FPassword) +
                     (token.isEmpty() ? QByteArray() : "&token=" + QUrl::toPercentEncoding(token)));
    return address;
}
