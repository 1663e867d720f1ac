#include "app/visits/Tracking.h"

#include "app/DataModule.h"
#include "platform/PositionSensor.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"

#include <QThread>

namespace {

constexpr int ReportIntervalMs = 300'000;
constexpr int AuthenticationLifeMinutes = 24 * 60;
constexpr int LogoutPatienceMs = 1500;
constexpr int AgentMapPort = 9002;

TGPSMethodsClient Connect(const QString& address)
{
    // TODO(server): the connection to the tracking server.
    throw Exception("No connection to " + address);
}

// The worker's side: a logged-in client, made anew after a failure.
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
            FClient = Connect(FAddress);
            if (TGPSMethodsClient::Succeeded(FClient->Authenticate(FUser, FPassword)))
                return true;
        } catch (const Exception&) {
        }
        FClient.reset();
        return false;
    }

    void Send(const std::function<void(TGPSMethodsClient&)>& report)
    {
        try {
            if (FClient || LogIn())
                report(*FClient);
        } catch (const Exception&) {
            FClient.reset();
        }
    }

    void LogOut()
    {
        if (FClient)
            Send(&TGPSMethodsClient::Logout);
        FClient.reset();
    }

private:
    const QString FAddress, FUser, FPassword;
    std::optional<TGPSMethodsClient> FClient;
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
        if (FThread->wait(LogoutPatienceMs))
            delete FThread;
    }

    void Post(std::function<void(ServerLogin&)> job)
    {
        QMetaObject::invokeMethod(
            FLogin, [login = FLogin, job] { job(*login); }, Qt::QueuedConnection);
    }

private:
    QThread* FThread = new QThread;
    ServerLogin* FLogin;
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
    return FApp.Position().IsKnown() &&
           Send([agent = Agent()](TGPSMethodsClient& server) { server.record_location(agent); });
}

bool GpsTracking::SendVisit(const VisitReport& visit)
{
    return Send([agent = Agent(), visit](TGPSMethodsClient& server) { server.record_visit(agent, visit); });
}

bool GpsTracking::Send(std::function<void(TGPSMethodsClient&)> report)
{
    if (!FLine || !FAuthenticated)
        return false;
    FLine->Post([report](ServerLogin& login) { login.Send(report); });
    return true;
}

TrackedAgent GpsTracking::Agent() const
{
    const TBC_user& user = *FApp.Session.user;
    return {FApp.Position().Latitude, FApp.Position().Longitude, QString::number(user.UserID), user.Name,
            FApp.Pocket.pocket_uuid,  FApp.Pocket.Pocket_name};
}

QUrl GpsTracking::AgentMapAddress() const
{
    QUrl address(FApp.Settings.MapServer);
    if (address.isEmpty()) {
        address = QUrl("http://" + FApp.Settings.TrackingServer);
        address.setPort(AgentMapPort);
    }
    address.setPath("/$/start");
    address.setQuery("op=agentmode&user=" + QUrl::toPercentEncoding(FUser) +
                     "&pwd=" + QUrl::toPercentEncoding(FPassword));
    return address;
}
