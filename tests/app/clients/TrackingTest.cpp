#include "app/visits/Tracking.h"
#include "app/clients/ClientList.h"
#include "app/maps/AgentMap.h"
#include "app/maps/Browser.h"
#include "app/maps/MapFrame.h"
#include "app/visits/DelegateVisit.h"
#include "app/visits/VisitDialogs.h"
#include "core/GpsAccounts.h"
#include "core/ServiceSettings.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/PositionSensor.h"
#include "server/proxies/GpsProxy.h"
#include "session/options/Options.h"
#include "support/ApplicationServer.h"
#include "support/app/AppTest.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrlQuery>

namespace {

constexpr int LongestWaitMs = 60'000;
const QString GpsPassword = "p&w=d +#%41";

class Tracking : public AppTest
{
protected:
    Tracking()
    {
        QDir(GetProgramDataDir("server/tracking")).removeRecursively();
        SetGpsAccount("van", GpsPassword);
        SetServiceSetting("MapTiles", "data:,");
        app.Settings.TrackingServer = "127.0.0.1";
    }

    bool LogInWith(const QString& password)
    {
        TDC_Options::SavePocketOption(Db, PocketOption::GpsUser, "van");
        TDC_Options::SavePocketOption(Db, PocketOption::GpsPassword, password);
        QSignalSpy outcome(app.Tracking.get(), &GpsTracking::ActiveChanged);
        Login();
        return (!outcome.isEmpty() || outcome.wait(LongestWaitMs)) && outcome[0][0].toBool();
    }

    QJsonArray Recorded()
    {
        const auto connection = ConnectToService(ServiceRole::Tracking, "127.0.0.1");
        const TGPSMethodsClient client(*connection);
        client.Authenticate("van", GpsPassword);
        const QString reply = client.getdevicelocations(2000, 1, 1, 2999, 1, 1, app.Pocket.pocket_uuid, 0);
        return QJsonDocument::fromJson(reply.toUtf8())["data"].toArray();
    }

    void CloseAVisitOf(int seconds)
    {
        FixedClock clock(Now());
        app.Visit->Start(2);
        clock.Advance(seconds * 1000);
        AnswerNextDialog(Ui::Ok());
        EXPECT_TRUE(ShowCloseVisit(app));
    }

    ApplicationServer server;
};

bool PageComesTo(const QWidget& host, const QString& expression, const QString& wanted)
{
    auto& browser = static_cast<Browser&>(Ui::Find(host, "Browser"));
    for (const QDeadlineTimer deadline(LongestWaitMs); !deadline.hasExpired();) {
        const auto result = std::make_shared<QString>();
        browser.RunScript(expression, [result](const QVariant& value) { *result = value.toString(); });
        QEventLoop pause;
        QTimer::singleShot(200, &pause, &QEventLoop::quit);
        pause.exec();
        if (*result == wanted)
            return true;
    }
    return false;
}

}  // namespace

TEST_F(Tracking, PositionsAndClosedVisitsReachTheServer)
{
    EXPECT_FALSE(app.Tracking->Enabled());
    EXPECT_FALSE(LogInWith("wrong"));
    EXPECT_FALSE(app.Tracking->SendLocation());

    ASSERT_TRUE(LogInWith(GpsPassword));
    app.Tracking->Tick();
    CloseAVisitOf(179);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Recorded().size() == 2; }, LongestWaitMs));
    const QJsonArray records = Recorded();
    EXPECT_EQ(records[0]["lat"].toString(), "24.7000000");
    EXPECT_EQ(records[0]["agentguide"].toString(), "2");
    EXPECT_EQ(records[1]["clientname"].toString(), "أسواق البركة");
    EXPECT_EQ(records[1]["duration"].toInt(), 2);

    const auto stranger = ConnectToService(ServiceRole::Tracking, "127.0.0.1");
    EXPECT_EQ(TGPSMethodsClient(*stranger).record_location("1", "1", "", "", "", ""), R"({"type":"error"})");
    EXPECT_EQ(TGPSMethodsClient(*stranger).getdeviceslist(), R"({"type":"error"})");
}

TEST_F(Tracking, ALostServerUndoesNothingAndIsFoundAgain)
{
    ASSERT_TRUE(LogInWith(GpsPassword));
    server.Stop();
    CloseAVisitOf(0);
    EXPECT_EQ(Db.RunSelect("select vst_status from tarvo_visits", 1), -1);

    server.Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.Tracking->SendLocation() && !Recorded().isEmpty(); }, LongestWaitMs));
}

// The server takes the call and never answers: the screen waits for it neither at a login nor at the next one.
TEST_F(Tracking, ASilentServerHoldsNothingUp)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    SetServiceSetting("TrackingPort", QString::number(silent.serverPort()));
    TDC_Options::SavePocketOption(Db, PocketOption::GpsUser, "van");
    TDC_Options::SavePocketOption(Db, PocketOption::GpsPassword, GpsPassword);

    QElapsedTimer timer;
    timer.start();
    Login();
    Login();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(app.Tracking->Authenticated());
}

// The device keeps, sealed, the token that the server gives at its login, and shows it at the next and on the map page:
// wrong passwords of its account from others at its own address do not keep it out, after a restart of the server too.
TEST_F(Tracking, TheDeviceIsKnownByItsTokenWhileOthersGuessItsPassword)
{
    ASSERT_TRUE(LogInWith(GpsPassword));
    const QString token = GpsLoginToken("127.0.0.1", "van");
    ASSERT_FALSE(token.isEmpty());
    EXPECT_FALSE(ServiceSetting("GpsToken.van@127.0.0.1").contains(token));
    EXPECT_EQ(QUrlQuery(app.Tracking->AgentMapAddress()).queryItemValue("token"), token);
    // A map on another host is not shown the tracking server's token.
    for (const auto& [map, shown] : {std::pair("https://127.0.0.1:9443", true),
                                     {"https://maps.example.com", false},
                                     {"http://127.0.0.2:9002", false}}) {
        app.Settings.MapServer = map;
        EXPECT_EQ(QUrlQuery(app.Tracking->AgentMapAddress()).queryItemValue("token"), shown ? token : QString()) << map;
    }
    app.Settings.MapServer.clear();

    server.Stop();
    server.Start();
    const auto other = ConnectToService(ServiceRole::Tracking, "127.0.0.1");
    for (int count = 0; count < 10; ++count)
        TGPSMethodsClient(*other).Authenticate("van", "guess");
    QSignalSpy outcome(app.Tracking.get(), &GpsTracking::ActiveChanged);
    app.Tracking->InitGpsTracking();
    ASSERT_TRUE(outcome.wait(LongestWaitMs));
    EXPECT_TRUE(outcome[0][0].toBool());
    EXPECT_EQ(GpsLoginToken("127.0.0.1", "van"), token);
}

TEST_F(Tracking, ALoginLastsADay)
{
    FixedClock clock(Now());
    ASSERT_TRUE(LogInWith(GpsPassword));
    clock.Set(Now().AddMinutes(24 * 60 - 1));
    app.Tracking->Tick();
    EXPECT_TRUE(app.Tracking->Authenticated());
    clock.Advance(60'000);
    app.Tracking->Tick();
    EXPECT_FALSE(app.Tracking->Authenticated());
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.Tracking->Authenticated(); }, LongestWaitMs));
}

TEST_F(Tracking, TheSensorReplaysALog)
{
    const QString log = GetSettingsDir() + "trip.nmea";
    ReplaceFile(log, "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
    double north = 0;
    const PositionSensor sensor(log, {[&](double latitude, double) { north = latitude; }, [] {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return north != 0; }, LongestWaitMs));
    EXPECT_NEAR(north, 48.1173, 1e-6);
}

TEST_F(Tracking, TheAgentMapDrawsClientsWhateverTheirTextsHold)
{
    ASSERT_TRUE(LogInWith(GpsPassword));
    Db.Execute(R"(update client set Client_Name = '"A" <b>\\' where Client_ID = 1;
                  update client set Client_Latitude = '1]);alert(1);//' where Client_ID = 2;
                  update client set ID_GROUP = 4 where Client_ID > 4)");
    app.Pocket.ForeDelway = false;
    ClientList list(app);
    list.Search({});
    const int odd = int(std::ranges::find(list.Clients(), 1, &TClient::ID) - list.Clients().begin());

    AnswerNextDialog([](QDialog& map) {
        EXPECT_TRUE(
            PageComesTo(map, "[...document.querySelectorAll('bdi')].map(e => e.textContent).join()", R"(Me,"A" <b>\)"));
        Ui::Tap(map, "btnAllClients");
        EXPECT_TRUE(PageComesTo(map, "route.getLatLngs().length", "4"));
        if (qEnvironmentVariableIsSet("TARVO_SCREENSHOTS"))
            QTest::qWait(1500);
        Ui::Screenshot(map, "agent-map");
        Ui::Tap(map, "BtnOk");
    });
    EXPECT_EQ(ShowAgentMap(app, list, odd), odd);

    SetGpsAccount("van", "changed");
    AnswerNextDialog([&](QDialog& map) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Ui::ToastText() == session.Text(9957_tag); }, LongestWaitMs));
        Ui::Tap(map, "BtnCancel");
    });
    EXPECT_EQ(ShowAgentMap(app, list, -1), std::nullopt);
}

TEST_F(Tracking, TheMapFrameMovesOnceItsPageHasLoaded)
{
    const QString library = GetSettingsDir() + "maps.js";
    ReplaceFile(library, R"(class Any { setCenter(at) { window.centre = at.lat + " " + at.lng } }
                            google = {maps: new Proxy({}, {get: () => Any})})");
    app.Settings.MapScript = QUrl::fromLocalFile(library).toString();
    TfraMap frame(app);
    frame.GotoLocation("24.5", "-46.25");
    EXPECT_TRUE(PageComesTo(frame, "window.centre", "24.5 -46.25"));
}
