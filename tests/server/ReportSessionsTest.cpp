// The report server's sessions and the company's database server: connections are held only for users who have
// logged in, within the server's own bound and the reserve that the database keeps for the program's logins, and what
// a session keeps is counted in the server's memory.
#include "core/GpsAccounts.h"
#include "core/IniOption.h"
#include "core/QorvanGlobalProcs.h"
#include "core/ServiceSettings.h"
#include "platform/IniFile.h"
#include "platform/Secrets.h"
#include "platform/remote/Wire.h"
#include "reports/BC_Report.h"
#include "reports/ScriptParameters.h"
#include "server/proxies/SessionProxy.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "support/ApplicationServer.h"
#include "support/Bills.h"
#include "support/SessionTest.h"
#include "support/core/MemoryMeasured.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <arpa/inet.h>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace {

constexpr int BillSearch = 42;

class ReportSessions : public SessionTest
{
protected:
    // A connection of the report service, as the program opens it.
    struct Client
    {
        std::unique_ptr<RemoteConnection> Connection;
        std::unique_ptr<TSessionClient> Session;
        QString Id;
    };

    void Start(const std::map<QString, QString>& settings = {})
    {
        for (const auto& [key, value] : settings)
            SetServiceSetting(key, value);
        server.emplace();
    }

    // Initialized, unless the server refused it: then its message stands in the id.
    static Client Open()
    {
        Client client{ConnectToService(ServiceRole::Reports, "127.0.0.1")};
        client.Session = std::make_unique<TSessionClient>(*client.Connection);
        client.Session->Timeout = std::chrono::seconds(60);
        try {
            client.Id = client.Session->initialize(23, false);
        } catch (const Exception& error) {
            client.Id = error.Message();
        }
        return client;
    }

    // Where the program keeps the token that proves its user to the server.
    QString ProofKey() const
    {
        return QString("Proof.%1.%2@%3").arg(CompanyId).arg(session.user->Login_Name.toLower(), session.Server());
    }

    // Until the program keeps a token that proves its user: its next connections show it, and read no database for it.
    void Proved()
    {
        const auto connection = ConnectToService(ServiceRole::Locks, session.Server());
        for (const QDeadlineTimer deadline(30'000); !deadline.hasExpired() && ServiceSetting(ProofKey()).isEmpty();)
            QThread::msleep(20);
        ASSERT_FALSE(ServiceSetting(ProofKey()).isEmpty());
    }

    // The Result of the login, or its Value when it was refused.
    QString LogIn(Client& client)
    {
        try {
            const QJsonValue reply = client.Session->Authenticate(session.user->Login_Name, session.user->Password,
                                                                  CompanyId, session.Branch->br_id, {});
            return reply["Result"] == "Success" ? "Success" : reply["Value"].toString();
        } catch (const Exception& error) {
            return error.Message();
        }
    }

    // The rows of the bill search, or what the server said instead.
    std::variant<qsizetype, QString> Run(Client& client)
    {
        try {
            const QJsonValue result = client.Session->ReportExecute(BillSearch, parameters, 0, FullDetail);
            return result["DATA"].toArray().size();
        } catch (const Exception& error) {
            return error.Message();
        }
    }

    // Of every program, and of this test's own connections.
    qint64 DatabaseConnections()
    {
        return Db.RunSelect(Sql("select count(*) from information_schema.processlist"), qint64(0));
    }

    // Those that the report server holds.
    qint64 HeldByTheServer() { return DatabaseConnections() - before; }

    void ExpectHeldByTheServer(qint64 count)
    {
        for (const QDeadlineTimer deadline(30'000); HeldByTheServer() != count && !deadline.hasExpired();)
            QThread::msleep(50);
        EXPECT_EQ(HeldByTheServer(), count);
    }

    ReportSessions()
    {
        const TestMaterial oil = company.AddMaterial();
        company.NewPurchase(company.AddClient({.IsSupplier = true}), {{oil, 10, 9.50}})->SaveData();
        TBC_Report report(session, BillSearch);
        report.get_param_search();
        parameters = WriteRequestParameters(report.json);
        QJsonObject local;
        report.DoSearch(&local);
        localRows = local["DATA"].toArray().size();
        before = DatabaseConnections();
    }

    // Sends all that the socket holds, unless the server hangs up first.
    static void Flush(QTcpSocket& socket)
    {
        while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState)
            socket.waitForBytesWritten(1000);
    }

    // Another address of this computer stands for another computer: a connection from there that sends `bytes`.
    static std::unique_ptr<QTcpSocket> From(const QString& address, ServiceRole role, const QByteArray& bytes)
    {
        auto socket = std::make_unique<QTcpSocket>();
        EXPECT_TRUE(socket->bind(QHostAddress(address)));
        socket->connectToHost("127.0.0.1", ServiceAddress(role, "127.0.0.1").Port);
        EXPECT_TRUE(socket->waitForConnected());
        socket->write(bytes);
        socket->flush();
        return socket;
    }

    static QByteArray Login(ServiceRole role, const QJsonValue& proof = {})
    {
        const RemoteAddress account = ServiceAddress(role, "127.0.0.1");
        QJsonObject login{{"user", account.User}, {"password", account.Password}};
        if (!proof.isNull())
            login["proof"] = proof;
        return Wire::Encode(login);
    }

    // Its next `count` answers: "result" or the error, its result's "Value" where it has one; empty for none.
    // Within `deadline` when it is given, however many events come meanwhile; else each waits up to 30 s.
    static QStringList Answers(QTcpSocket& socket, int count, QDeadlineTimer deadline = QDeadlineTimer::Forever)
    {
        const auto quiet = [&] {
            return deadline.isForever() ? 30'000 : int(std::min<qint64>(30'000, deadline.remainingTime()));
        };
        Wire::Reader reader;
        QStringList answers;
        while (answers.size() < count) {
            std::optional<QJsonObject> message;
            while (!(message = reader.Next(Wire::LongestMessage)) && !deadline.hasExpired() &&
                   (socket.bytesAvailable() > 0 || socket.waitForReadyRead(quiet())))
                reader.Append(socket.readAll());
            if (!message)
                return answers << QString();
            if (message->contains("event"))
                continue;
            const QJsonValue result = message->value("result");
            answers << (!message->contains("result") ? (*message)["error"].toString()
                        : result["Value"].isString() ? result["Value"].toString()
                                                     : QString("result"));
        }
        return answers;
    }

    // A login of the report service from `address` with a digest of the company's administrator.
    QString LogInFrom(const QString& address, const QString& digest)
    {
        const auto socket = From(address, ServiceRole::Reports,
                                 Login(ServiceRole::Reports) + Wire::Encode({{"method", "TSession.initialize"},
                                                                             {"arguments", QJsonArray{23, false}}}));
        if (Answers(*socket, 2).size() != 2)
            return {};
        socket->write(Wire::Encode(
            {{"method", "TSession.Authenticate"},
             {"arguments", QJsonArray{session.user->Login_Name, digest, CompanyId, session.Branch->br_id, ""}}}));
        return Answers(*socket, 1).value(0);
    }

    // Connections that prove no one and hold all but some of the room of all at MaxMemoryMB 16, each with a message in
    // part, from addresses of `network`: a call of 1 MB then finds room only by the rule of the shares, until one has
    // made room for it.
    static std::vector<std::unique_ptr<QTcpSocket>> FillTheRoom(int network = 1, int count = 60)
    {
        std::vector<std::unique_ptr<QTcpSocket>> holders;
        QByteArray header(4, 0);
        qToBigEndian(quint32(8 << 20), header.data());
        for (int number = 1; number <= count; ++number) {
            holders.push_back(From(QString("127.0.%1.%2").arg(network).arg(number), ServiceRole::Locks,
                                   Login(ServiceRole::Locks) + header + QByteArray(300 << 10, ' ')));
            Flush(*holders.back());
        }
        return holders;
    }

    // A call of 1 MB on a connection that shows `proof`: "result" when it proves someone, so that those who prove no
    // one give way to it.
    static QString CallProving(const QJsonValue& proof)
    {
        QByteArray call = QJsonDocument(QJsonObject{{"method", "TMereonEntityMethods.RemoveEntity"},
                                                    {"arguments", QJsonArray{1, 39, "r"}}})
                              .toJson(QJsonDocument::Compact);
        call.insert(call.size() - 1, QByteArray((1 << 20) - call.size(), ' '));
        QByteArray header(4, 0);
        qToBigEndian(quint32(call.size()), header.data());
        const auto client = From("127.0.0.3", ServiceRole::Locks, Login(ServiceRole::Locks, proof) + header + call);
        Flush(*client);
        return Answers(*client, 2).join(" | ");
    }

    // The token that proves the program's user, as it keeps it.
    QString KeptProof() { return UnprotectSecret(ServiceSetting(ProofKey())).value_or(QString()); }

    std::optional<ApplicationServer> server;
    QString parameters;
    qsizetype localRows = 0;
    qint64 before = 0;
};

// Connections that only initialize their session, as many as the server takes, open none of the database's; a login
// opens the session's own, and a session that runs no report gives them back after a while.
TEST_F(ReportSessions, OnlyALoginOpensConnectionsOfTheDatabaseAndAnIdleSessionGivesThemBack)
{
    Start({{"ReportIdleSeconds", "5"}});
    Proved();
    std::vector<Client> initialized;
    for (int count = 0; count < 40; ++count) {
        initialized.push_back(Open());
        EXPECT_EQ(initialized.back().Id.size(), 36) << initialized.back().Id.toStdString();
    }
    EXPECT_EQ(HeldByTheServer(), 0);

    Client client = Open();
    ASSERT_EQ(LogIn(client), "Success");
    EXPECT_EQ(HeldByTheServer(), 2);
    ExpectHeldByTheServer(0);
    // The next run opens the session's connection again.
    EXPECT_EQ(Run(client), (std::variant<qsizetype, QString>(localRows)));
    EXPECT_GE(localRows, 1);
    ExpectHeldByTheServer(0);
    EXPECT_EQ(LogIn(initialized.front()), "Success");
    EXPECT_EQ(Run(initialized.front()), (std::variant<qsizetype, QString>(localRows)));
}

// The settings file is that of the programs of the server's computer, which write their keys into it while the server
// runs: a session of the server writes nothing there, so that neither the program's language nor, by a write made
// from what the file held a moment before, a token that the program has just kept is undone. The session still speaks
// the language that its client chose.
TEST_F(ReportSessions, ASessionOfTheServerLeavesTheComputersSettingsAsTheProgramsWroteThem)
{
    UseEnglish();
    const QString settings = TIni_option().GetInitFilePath();
    const QString programs = IniFile(settings).ReadString("Account", "LangId");
    const int other = session.lang_id() == 0 ? 1 : 0;
    Start();
    Proved();
    Client client = Open();
    ASSERT_EQ(LogIn(client), "Success");
    EXPECT_EQ(client.Session->ChangeLang(other), QString::number(other));
    EXPECT_EQ(Run(client), (std::variant<qsizetype, QString>(localRows)));
    EXPECT_EQ(IniFile(settings).ReadString("Account", "LangId"), programs);
}

// Asked to end while sessions are logged in, one of them asking for a report, the server ends them and exits in order.
TEST_F(ReportSessions, AskedToEndWithSessionsLoggedInTheServerEndsInOrder)
{
    Start();
    Client idle = Open(), running = Open();
    ASSERT_EQ(LogIn(idle), "Success");
    ASSERT_EQ(LogIn(running), "Success");
    std::thread report([&] { Run(running); });
    EXPECT_EQ(::kill(pid_t(server->ProcessId()), SIGTERM), 0);
    EXPECT_EQ(server->EndedWithin(PatienceMs(10'000)), std::optional<QString>("ended with status 0"));
    report.join();
    ExpectHeldByTheServer(0);
}

// Asked to end while a login waits for the database, which answers once the server has stopped serving: the login's
// end, which comes to the main thread after the connections' ends, ends there too, and the server exits in order.
TEST_F(ReportSessions, ALoginThatTheDatabaseAnswersAsTheServerEndsEndsInOrder)
{
    Start();
    Client waits = Open();
    ASSERT_EQ(waits.Id.size(), 36) << waits.Id.toStdString();
    Tconnection holder(Db.Settings());
    holder.Execute(Sql("lock tables user_permissions write"));
    auto unlock = qScopeGuard([&] { holder.Execute(Sql("unlock tables")); });
    QString login;
    std::thread loggingIn([&] { login = LogIn(waits); });
    const auto waiting = [&] {
        return Db.RunSelect(
            Sql("select count(*) from information_schema.processlist where state like 'Waiting for table%'"), 0);
    };
    for (const QDeadlineTimer deadline(30'000); !deadline.hasExpired() && waiting() == 0;)
        QThread::msleep(20);
    ASSERT_EQ(waiting(), 1);
    EXPECT_EQ(::kill(pid_t(server->ProcessId()), SIGTERM), 0);
    // Until the ports have closed with the network thread.
    const quint16 port = ServiceAddress(ServiceRole::Reports).Port;
    for (const QDeadlineTimer deadline(PatienceMs(10'000)); !deadline.hasExpired();) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (!probe.waitForConnected(1'000))
            break;
        QThread::msleep(20);
    }
    holder.Execute(Sql("unlock tables"));
    unlock.dismiss();
    EXPECT_EQ(server->EndedWithin(PatienceMs(10'000)), std::optional<QString>("ended with status 0"));
    loggingIn.join();
    EXPECT_NE(login, "Success");
}

// A login that waits for a slow database keeps no other call waiting: a new report connection is answered meanwhile,
// and the login passes once the database answers, and then the next login and a report asked for meanwhile.
TEST_F(ReportSessions, ALoginThatWaitsForTheDatabaseHoldsNoOtherCall)
{
    Start({{"ReportIdleSeconds", "600"}});
    Client ran = Open(), waits = Open();
    ASSERT_EQ(LogIn(ran), "Success");
    Tconnection holder(Db.Settings());
    holder.Execute(Sql("lock tables user_permissions write"));
    auto unlock = qScopeGuard([&] { holder.Execute(Sql("unlock tables")); });
    const auto answered = [](Client& client) {
        client.Session->Timeout = std::chrono::seconds(3);
        try {
            return client.Session->initialize(23, false).size() == 36;
        } catch (const Exception&) {
            return false;
        }
    };
    QString login;
    std::thread loggingIn([&] { login = LogIn(waits); });
    // Until the login has reached the lock.
    for (const QDeadlineTimer deadline(30'000);
         !deadline.hasExpired() &&
         Db.RunSelect(Sql("select count(*) from information_schema.processlist where state like 'Waiting for table%'"),
                      0) == 0;)
        QThread::msleep(20);

    Client another{ConnectToService(ServiceRole::Reports, "127.0.0.1")};
    another.Session = std::make_unique<TSessionClient>(*another.Connection);
    EXPECT_TRUE(answered(another));
    // A login that comes meanwhile waits for its turn, and a report runs once the login has read: a login may update
    // the company's database.
    QString after;
    another.Session->Timeout = std::chrono::seconds(60);
    std::thread next([&] { after = LogIn(another); });
    std::variant<qsizetype, QString> rows;
    std::thread report([&] { rows = Run(ran); });
    holder.Execute(Sql("unlock tables"));
    unlock.dismiss();
    holder.Close_connecttion();
    loggingIn.join();
    next.join();
    report.join();
    EXPECT_EQ(login, "Success");
    EXPECT_EQ(after, "Success");
    EXPECT_EQ(rows, (std::variant<qsizetype, QString>(localRows)));
    ExpectHeldByTheServer(6);
}

// A connection that proves its user by his digest reads the databases as a login does: while the database is slow to
// answer it, another call is answered, and the user is proved once it answers.
TEST_F(ReportSessions, AProofThatWaitsForTheDatabaseHoldsNoOtherCall)
{
    Start();
    const QString key = ProofKey();
    SetServiceSetting(key, {});
    Tconnection holder(Db.Settings());
    holder.Execute(Sql("lock tables user_permissions write"));
    auto unlock = qScopeGuard([&] { holder.Execute(Sql("unlock tables")); });
    const auto proving = ConnectToService(ServiceRole::Locks, session.Server());
    ASSERT_TRUE(proving->Connected());
    for (const QDeadlineTimer deadline(30'000);
         !deadline.hasExpired() &&
         Db.RunSelect(Sql("select count(*) from information_schema.processlist where state like 'Waiting for table%'"),
                      0) == 0;)
        QThread::msleep(20);

    Client another{ConnectToService(ServiceRole::Reports, session.Server())};
    another.Session = std::make_unique<TSessionClient>(*another.Connection);
    another.Session->Timeout = std::chrono::seconds(3);
    QString id;
    try {
        id = another.Session->initialize(23, false);
    } catch (const Exception& error) {
        id = error.Message();
    }
    EXPECT_EQ(id.size(), 36) << id.toStdString();
    holder.Execute(Sql("unlock tables"));
    unlock.dismiss();
    QDeadlineTimer deadline(30'000);
    while (!deadline.hasExpired() && ServiceSetting(key).isEmpty())
        QThread::msleep(20);
    EXPECT_FALSE(ServiceSetting(key).isEmpty());
}

// However many users log in and run reports, the report server holds no more than MaxReportConnections: those that
// run nothing give theirs up, the least recently used first, and open them again at their next run.
TEST_F(ReportSessions, LoggedInSessionsHoldNoMoreThanTheServersBound)
{
    Start({{"MaxReportConnections", "5"}, {"ReportIdleSeconds", "600"}});
    std::vector<Client> clients;
    for (int count = 0; count < 8; ++count) {
        clients.push_back(Open());
        EXPECT_EQ(LogIn(clients.back()), "Success");
        EXPECT_LE(HeldByTheServer(), 5);
    }
    for (int round = 0; round < 2; ++round) {
        for (Client& client : clients) {
            EXPECT_EQ(Run(client), (std::variant<qsizetype, QString>(localRows)));
            EXPECT_LE(HeldByTheServer(), 5);
        }
    }
    EXPECT_GE(HeldByTheServer(), 2);
    clients.clear();
    ExpectHeldByTheServer(0);
}

// A login or a run that would leave the database server less free than the reserve that the program's own logins
// keep, max(8, a tenth of max_connections), is refused; once others have gone it passes.
TEST_F(ReportSessions, NoSessionTakesTheReserveOfTheDatabaseServer)
{
    Start({{"ReportIdleSeconds", "600"}});
    const qint64 most = Db.RunSelect(Sql("select @@global.max_connections"), qint64(0));
    auto restore = qScopeGuard([&] { Db.RunCommand(Sql("set global max_connections = {}", most)); });
    // Room for one session beside the reserve of 8, and not for two.
    const qint64 open = Db.Query(Sql("show global status like 'Threads_connected'"))[1].AsInt64();
    ASSERT_LT(open + 2 + 8 + 1, 80);
    Db.RunCommand(Sql("set global max_connections = {}", open + 2 + 8 + 1));
    Client first = Open(), second = Open();
    EXPECT_EQ(LogIn(first), "Success");
    EXPECT_THAT(LogIn(second).toStdString(), testing::HasSubstr("no room for another connection"));
    // The refused login's connection, closed before its answer, leaves the database server's list a moment later.
    ExpectHeldByTheServer(2);
    EXPECT_EQ(Run(first), (std::variant<qsizetype, QString>(localRows)));
    first = {};
    ExpectHeldByTheServer(0);
    EXPECT_EQ(LogIn(second), "Success");
    EXPECT_EQ(Run(second), (std::variant<qsizetype, QString>(localRows)));
}

// Sessions that have logged in are counted in MaxMemoryMB, in the share of their user, which his password proves
// (docs/server.md). Before its login a connection proves no more than its address, which holds next to nothing: beyond
// the room of all, the user's oldest session gives way to it, and the others run on.
TEST_F(ReportSessions, WhatASessionKeepsIsCountedInTheRoomOfAll)
{
    Start({{"MaxMemoryMB", "32"}, {"MaxReportConnections", "4"}, {"ReportIdleSeconds", "600"}});
    std::vector<Client> clients;
    QStringList logins;
    // Some 33 MB of sessions, past what the room of all leaves for them.
    for (int count = 0; count < 16; ++count) {
        clients.push_back(Open());
        logins << LogIn(clients.back());
    }
    // Each holds a session of 2 MB and its own cost of 64 KB: 15 of them fit in the 31 MB that the room of all leaves
    // beside what it keeps for brief calls, 16 do not: the user's oldest gives way to the newcomer of his address.
    // Which 15 they are may follow how fast each came and read its answers on a busy machine, but never do more than 15
    // hold a session, and the last one runs.
    EXPECT_GE(logins.count("Success"), 15);
    const auto ran = std::ranges::count_if(
        clients, [this](Client& client) { return Run(client) == std::variant<qsizetype, QString>(localRows); });
    EXPECT_EQ(ran, 15);
    EXPECT_EQ(Run(clients.back()), (std::variant<qsizetype, QString>(localRows)));
}

// A token proves its user only while his password is the one that it was given by: once the password has changed, the
// token given before proves nobody, and the program proves him by the new password's digest and the token given for it.
TEST_F(ReportSessions, AUsersTokenProvesHimNoMoreOnceHisPasswordHasChanged)
{
    Start({{"MaxMemoryMB", "16"}});
    Proved();
    const QString before = KeptProof();
    ASSERT_FALSE(before.isEmpty());

    const QString digest = StrMD5("another password");
    Db.Execute(
        Sql("update user_permissions set Password = {} where User_Permissions_ID = {}", digest, session.user->UserID));
    SetServiceProof(CompanyId, session.user->Login_Name, digest);
    const auto proving = ConnectToService(ServiceRole::Locks, session.Server());
    for (const QDeadlineTimer deadline(30'000); !deadline.hasExpired() && KeptProof().isEmpty();)
        QThread::msleep(20);
    const QString after = KeptProof();
    ASSERT_FALSE(after.isEmpty());
    const auto holders = FillTheRoom();
    // The one that proves nobody first: the other's call makes room, which would then be free.
    EXPECT_EQ(CallProving(before), "result | The server has no room for the call now: try again later.");
    EXPECT_EQ(CallProving(after), "result | result");
}

// Once the digest that a user's database stores was read longer ago than ProofSeconds, his token is checked against it
// again: meanwhile what its connection holds counts in the share of the user that it names, as it will once it has been
// read, so that the check keeps none of his calls out; after his password has changed, it proves him never again.
TEST_F(ReportSessions, AUsersTokenIsCheckedAgainstHisDatabaseOnceItsDigestWasReadLongAgo)
{
    Start({{"MaxMemoryMB", "16"}, {"ProofSeconds", "1"}});
    Proved();
    const QString token = KeptProof();
    ASSERT_FALSE(token.isEmpty());
    std::vector<std::vector<std::unique_ptr<QTcpSocket>>> holders;
    holders.push_back(FillTheRoom());
    const QString proves = "result | result";
    const QString provesNobody = "result | The server has no room for the call now: try again later.";
    // A call that proves someone makes room, and the room is filled again after it.
    const auto answered = [&](const QString& wanted) {
        for (const QDeadlineTimer deadline(8'000); !deadline.hasExpired(); QThread::msleep(100)) {
            const QString answer = CallProving(token);
            if (answer == proves)
                holders.push_back(FillTheRoom(int(holders.size()) + 1, 8));
            if (answer == wanted)
                return true;
        }
        return false;
    };
    // Each a second apart, so that the token is checked again each time.
    for (int again = 0; again < 3; ++again) {
        const QDeadlineTimer digestOld(1'100);
        while (!digestOld.hasExpired())
            QThread::msleep(50);
        EXPECT_EQ(CallProving(token), proves) << again;
        holders.push_back(FillTheRoom(int(holders.size()) + 1, 8));
    }

    Db.Execute(Sql("update user_permissions set Password = {} where User_Permissions_ID = {}",
                   StrMD5("another password"), session.user->UserID));
    ASSERT_TRUE(answered(provesNobody));
    // Once the digest that it proved nobody against was read long ago too, it is checked again; it takes none of his
    // room while that is done, and its call is refused as before. The room is filled again first: on a busy machine
    // the holders of the first fill may have been closed by now for sending no more of their messages.
    holders.push_back(FillTheRoom(int(holders.size()) + 1));
    for (int again = 0; again < 3; ++again) {
        for (const QDeadlineTimer digestOld(again == 0 ? 0 : 1'100); !digestOld.hasExpired();)
            QThread::msleep(50);
        EXPECT_EQ(CallProving(token), provesNobody) << again;
    }
}

// A client let in on trial whose proof waits for the database gives way to none of those that its address opens
// meanwhile with a login that proves no one: they give way to one another, and it stays to prove its user.
TEST_F(ReportSessions, AProofThatIsCheckedOnTrialOutlastsLoginsThatProveNoOneFromItsAddress)
{
    Start({{"MaxConnectionsPerAddress", "1"}, {"LoginSeconds", "30"}});
    const auto holder = From("127.0.0.7", ServiceRole::Locks, Login(ServiceRole::Locks));
    ASSERT_EQ(Answers(*holder, 1), QStringList("result"));
    Tconnection locker(Db.Settings());
    locker.Execute(Sql("lock tables user_permissions write"));
    auto unlock = qScopeGuard([&] { locker.Execute(Sql("unlock tables")); });
    const QByteArray call =
        Wire::Encode({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}});
    const QJsonObject proof{
        {"company", CompanyId}, {"user", session.user->Login_Name}, {"digest", session.user->Password}};
    const auto proving = From("127.0.0.7", ServiceRole::Locks, Login(ServiceRole::Locks, proof));
    ASSERT_EQ(Answers(*proving, 1), QStringList("result"));
    for (const QDeadlineTimer deadline(30'000);
         !deadline.hasExpired() &&
         Db.RunSelect(Sql("select count(*) from information_schema.processlist where state like 'Waiting for table%'"),
                      0) == 0;)
        QThread::msleep(20);

    std::vector<std::unique_ptr<QTcpSocket>> unproven;
    for (int count = 0; count < 6; ++count) {
        unproven.push_back(From("127.0.0.7", ServiceRole::Locks, Login(ServiceRole::Locks)));
        EXPECT_EQ(Answers(*unproven.back(), 1), QStringList("result")) << count;
    }
    for (int count = 0; count < 4; ++count)
        EXPECT_TRUE(unproven[count]->state() == QAbstractSocket::UnconnectedState ||
                    unproven[count]->waitForDisconnected(PatienceMs(3000)))
            << count;
    locker.Execute(Sql("unlock tables"));
    unlock.dismiss();
    proving->write(call);
    EXPECT_EQ(Answers(*proving, 1), QStringList("result"));
    EXPECT_EQ(holder->state(), QAbstractSocket::ConnectedState);
}

// What the server gave before it stopped still holds once it has started again, days later by its clocks, at its
// smallest settings: the user's token proves him once his database has been read again, a GPS account's proves it at
// once, and a device's token still lets it in while others guess its account's password; a client that shows its proof
// gets in from an address that holds all the places of those who prove no one, and stays beyond the time to log in
// while another there that proves no one is let go.
TEST_F(ReportSessions, WhatTheServerGaveBeforeItStoppedHoldsDaysLater)
{
    SetGpsAccount("van", "pw");
    Start({{"MaxMemoryMB", "16"}, {"ProofSeconds", "1"}, {"LoginSeconds", "1"}, {"MaxConnectionsPerAddress", "1"}});
    Proved();
    const QString user = KeptProof();
    ASSERT_FALSE(user.isEmpty());
    // The messages that the server sends, whole.
    const auto messages = [](QTcpSocket& socket, std::size_t count) {
        Wire::Reader reader;
        std::vector<QJsonObject> received;
        while (received.size() < count && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(30'000))) {
            reader.Append(socket.readAll());
            while (const auto message = reader.Next(Wire::LongestMessage))
                received.push_back(*message);
        }
        return received;
    };
    // The device's login, then the account's.
    const auto tracking = From("127.0.0.4", ServiceRole::Tracking,
                               Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                            {"arguments", QJsonArray{"van", "pw"}}}));
    const auto given = messages(*tracking, 2);
    ASSERT_EQ(given.size(), 2U);
    const QString device = given[0]["token"].toString();
    const QString gps = given[1]["proof"].toString();
    ASSERT_FALSE(device.isEmpty());
    ASSERT_FALSE(gps.isEmpty());

    server->Stop();
#ifdef MEMORY_UNMEASURED
    server->Start({});  // a sanitizer's runtime must come first, before what would set the clocks
#else
    if (!ApplicationServer::MayStartLater())
        GTEST_SKIP() << "nothing here sets a program's clocks";
    server->Start({}, 3);
#endif

    const QString proves = "result | result";
    const QString provesNobody = "result | The server has no room for the call now: try again later.";
    std::vector<std::vector<std::unique_ptr<QTcpSocket>>> holders;
    holders.push_back(FillTheRoom());
    EXPECT_EQ(CallProving({}), provesNobody);
    // The user's token is checked against his database first: meanwhile it is judged as proving nobody.
    bool proved = false;
    for (const QDeadlineTimer deadline(PatienceMs(8'000)); !proved && !deadline.hasExpired(); QThread::msleep(100))
        proved = CallProving(user) == proves;
    EXPECT_TRUE(proved);
    holders.push_back(FillTheRoom(2, 8));
    EXPECT_EQ(CallProving(gps), proves);

    const auto holder = From("127.0.0.5", ServiceRole::Locks, Login(ServiceRole::Locks));
    EXPECT_EQ(Answers(*holder, 1), QStringList("result"));
    const QByteArray call =
        Wire::Encode({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}});
    const auto delegate = From("127.0.0.5", ServiceRole::Locks, Login(ServiceRole::Locks, user) + call);
    EXPECT_EQ(Answers(*delegate, 2).join(" | "), proves);
    // Once the trial of another that proves no one is over, the one that proves stays.
    const auto unproven = From("127.0.0.5", ServiceRole::Locks, Login(ServiceRole::Locks));
    const QStringList told = Answers(*unproven, 2);
    EXPECT_EQ(told.value(0), "result");
    EXPECT_THAT(told.value(1).toStdString(), testing::HasSubstr("prove no one"));
    delegate->write(call);
    EXPECT_EQ(Answers(*delegate, 1), QStringList("result"));

    // A device that shows a token that the server gave is known by it, and keeps it; to any other it gives a new one.
    const RemoteAddress account = ServiceAddress(ServiceRole::Tracking, "127.0.0.1");
    const auto again = From("127.0.0.6", ServiceRole::Tracking,
                            Wire::Encode({{"user", account.User}, {"password", account.Password}, {"token", device}}));
    const auto kept = messages(*again, 1);
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept[0]["token"].toString(), device);
}

// Wrong digests are slowed as wrong passwords are: those of one address beyond the free ones are refused unchecked,
// the right one among them too, while the right digest from a new address logs in at once however the guessing goes on.
TEST_F(ReportSessions, WrongDigestsAreSlowedAndTheRightOneFromANewAddressGetsIn)
{
    Start({{"FreeLoginFailures", "2"}, {"MaxLoginPauseSeconds", "30"}});
    const QString wrong = StrMD5("not the password");
    const QString checked = LogInFrom("127.0.0.2", wrong).left(8);
    EXPECT_NE(checked, "Too many");
    EXPECT_NE(checked, "result");
    // The second is checked too, and the pause after it lasts a second from its check, which comes after its sending.
    QElapsedTimer sinceFailure;
    sinceFailure.start();
    EXPECT_EQ(LogInFrom("127.0.0.2", wrong).left(8), checked);
    // A try of that address answered within the pause was refused unchecked. One answered after it, as on a machine
    // slowed by a checker, may have been checked: it is then what a check answers.
    const auto refused = [&](const QString& digest, const QString& checkedAnswer) {
        const QString told = LogInFrom("127.0.0.2", digest).left(8);
        if (sinceFailure.elapsed() < 1'000)
            EXPECT_EQ(told, "Too many");
        else
            EXPECT_TRUE(told == "Too many" || told == checkedAnswer) << told.toStdString();
    };
    refused(wrong, checked);
    refused(wrong, checked);
    refused(session.user->Password, "result");
    for (const QString address : {"127.0.0.4", "127.0.0.5", "127.0.0.6"}) {
        refused(wrong, checked);
        EXPECT_EQ(LogInFrom(address, session.user->Password), "result") << address.toStdString();
    }
}

// However many addresses the logins of those who prove no one come from, they take their turns among the logins as one
// party beside each user who has proved who he is: a user whose report connection shows his token waits for one of
// theirs at a time, not for one of each address, while his token is checked against his database and once it has been.
TEST_F(ReportSessions, LoginsFromManyAddressesKeepAProvenUserWaitingForOneOfThemAtATime)
{
    Start();
    company.AddUser({.Login = "crowd", .Password = "pw", .Branch = session.Branch->br_id});
    Proved();
    const QString token = KeptProof();
    ASSERT_FALSE(token.isEmpty());
    // Started again, the server has read no digest yet: the token is checked first.
    server->Stop();
    server->Start({});
    const QByteArray initialize =
        Wire::Encode({{"method", "TSession.initialize"}, {"arguments", QJsonArray{23, false}}});
    const auto authenticate = [&](const QString& user, const QString& digest) {
        return Wire::Encode({{"method", "TSession.Authenticate"},
                             {"arguments", QJsonArray{user, digest, CompanyId, session.Branch->br_id, ""}}});
    };
    constexpr int Addresses = 24;
    const auto address = [](int number) { return QString("127.0.1.%1").arg(number); };
    // The answers of `sockets`, events aside, each "result" or the error, empty for none within `deadline`; and how
    // many of the others the server answered before the first: the sockets are watched as the answers come, and those
    // that come in the same moment as its answer are not counted.
    struct Collected
    {
        QStringList Answers;
        int Before = 0;
    };
    const auto collect = [](const std::vector<QTcpSocket*>& sockets, QDeadlineTimer deadline) {
        std::vector<pollfd> watched;
        for (QTcpSocket* socket : sockets)
            watched.push_back({int(socket->socketDescriptor()), POLLIN, 0});
        std::vector<Wire::Reader> readers(sockets.size());
        Collected collected{QStringList(qsizetype(sockets.size())), 0};
        std::size_t unanswered = sockets.size();
        bool firstAnswered = false;
        for (bool buffered = true; unanswered > 0 && !deadline.hasExpired(); buffered = false) {
            if (!buffered &&
                poll(watched.data(), watched.size(), int(std::min<qint64>(100, deadline.remainingTime()))) <= 0)
                continue;
            bool firstCame = false;
            std::vector<std::size_t> came;
            for (std::size_t at = 0; at < sockets.size(); ++at) {
                if (buffered) {
                    readers[at].Append(sockets[at]->readAll());  // what the socket has read already
                } else {
                    if (watched[at].fd < 0 || (watched[at].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                        continue;
                    char bytes[65536];
                    const ssize_t read = ::recv(watched[at].fd, bytes, sizeof bytes, 0);
                    if (read <= 0) {
                        watched[at].fd = -1;  // hung up unanswered
                        --unanswered;
                        continue;
                    }
                    readers[at].Append(QByteArray(bytes, read));
                }
                while (const std::optional<QJsonObject> message = readers[at].Next(Wire::LongestMessage)) {
                    if (message->contains("event"))
                        continue;
                    collected.Answers[at] =
                        message->contains("result") ? QString("result") : (*message)["error"].toString();
                    watched[at].fd = -1;
                    --unanswered;
                    firstCame |= at == 0;
                    came.push_back(at);
                    break;
                }
            }
            if (!firstAnswered)
                collected.Before += firstCame ? 0 : int(came.size());
            firstAnswered |= firstCame;
        }
        return collected;
    };
    for (const bool tokenRead : {false, true}) {
        Tconnection locker(Db.Settings());
        locker.Execute(Sql("lock tables user_permissions write"));
        auto unlock = qScopeGuard([&] { locker.Execute(Sql("unlock tables")); });
        std::vector<std::unique_ptr<QTcpSocket>> others;
        for (int round = 0; round < 2; ++round) {
            for (int number = 1; number <= Addresses; ++number) {
                others.push_back(From(address(number), ServiceRole::Reports, Login(ServiceRole::Reports) + initialize));
                ASSERT_EQ(Answers(*others.back(), 2, QDeadlineTimer(PatienceMs(30'000))).size(), 2);
                others.back()->write(authenticate("crowd", StrMD5("pw")));
                Flush(*others.back());
            }
        }
        const auto reading = [&] {
            return Db.RunSelect(
                Sql("select count(*) from information_schema.processlist where state like 'Waiting for table%'"), 0);
        };
        for (const QDeadlineTimer deadline(PatienceMs(30'000)); !deadline.hasExpired() && reading() == 0;)
            QThread::msleep(20);
        ASSERT_GT(reading(), 0) << "no login reads the locked table";
        // The main thread takes the calls of one identity in the order they came: once a call of each address that came
        // after its logins has been answered, they all wait among the logins; and so for the user's.
        const auto waitsBehind = [&](const QString& from, const QJsonValue& proof) {
            const auto after = From(from, ServiceRole::Reports, Login(ServiceRole::Reports, proof) + initialize);
            return Answers(*after, 2, QDeadlineTimer(PatienceMs(30'000))).size() == 2;
        };
        for (int number = 1; number <= Addresses; ++number)
            ASSERT_TRUE(waitsBehind(address(number), {}));
        const auto user = From("127.0.0.1", ServiceRole::Reports, Login(ServiceRole::Reports, token) + initialize);
        ASSERT_EQ(Answers(*user, 2, QDeadlineTimer(PatienceMs(30'000))).size(), 2);
        user->write(authenticate(session.user->Login_Name, session.user->Password));
        Flush(*user);
        // Until his token has been read, his connection proves only its address.
        ASSERT_TRUE(waitsBehind("127.0.0.1", tokenRead ? QJsonValue(token) : QJsonValue()));

        locker.Execute(Sql("unlock tables"));
        unlock.dismiss();
        // The one that was reading, and one of theirs before his token's check and before his login.
        std::vector<QTcpSocket*> sockets{user.get()};
        for (const auto& socket : others)
            sockets.push_back(socket.get());
        const Collected answered = collect(sockets, QDeadlineTimer(PatienceMs(60'000)));
        EXPECT_LE(answered.Before, tokenRead ? 2 : 3) << (tokenRead ? "his token read" : "his token checked first");
        EXPECT_EQ(answered.Answers.count("result"), qsizetype(sockets.size()))
            << "of " << sockets.size() << " logins, unanswered or refused: "
            << QStringList(answered.Answers.cbegin(), answered.Answers.cend()).join(" | ").toStdString()
            << (answered.Answers.front() == "result" ? "" : " (the user's first)");
    }
}

// A company database that never answers: one that takes the connection and says nothing refuses the login in a while
// with the database's error, and other calls are answered meanwhile; one that takes the login's query and never
// answers it, as a table locked for good, keeps the server from ending no longer than a moment.
TEST_F(ReportSessions, ALoginWhoseDatabaseNeverAnswersHoldsNeitherOtherCallsNorTheEnd)
{
    Start();
    // A listening socket whose connections the computer completes and nobody reads or answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    const auto closeSilent = qScopeGuard([&] { ::close(silent); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 64), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const QString settings = TIni_option().GetInitFilePath();
    const QString port = IniFile(settings).ReadString("Account", "MPort");
    IniFile(settings).WriteString("Account", "MPort", QString::number(ntohs(address.sin_port)));
    auto restorePort = qScopeGuard([&] { IniFile(settings).WriteString("Account", "MPort", port); });

    Client waits = Open();
    ASSERT_EQ(waits.Id.size(), 36) << waits.Id.toStdString();
    std::atomic<bool> answered = false;
    QString login;
    std::thread loggingIn([&] {
        login = LogIn(waits);
        answered = true;
    });
    // Until the login has reached the silent database.
    for (const QDeadlineTimer deadline(30'000); !deadline.hasExpired();) {
        pollfd waiting{.fd = silent, .events = POLLIN, .revents = 0};
        if (::poll(&waiting, 1, 20) > 0)
            break;
    }
    Client another{ConnectToService(ServiceRole::Reports, "127.0.0.1")};
    another.Session = std::make_unique<TSessionClient>(*another.Connection);
    another.Session->Timeout = std::chrono::seconds(3);
    QString id;
    try {
        id = another.Session->initialize(23, false);
    } catch (const Exception& error) {
        id = error.Message();
    }
    EXPECT_EQ(id.size(), 36) << id.toStdString();
    EXPECT_FALSE(answered);
    loggingIn.join();
    EXPECT_TRUE(login.contains("handshake")) << login.toStdString();
    IniFile(settings).WriteString("Account", "MPort", port);
    restorePort.dismiss();

    Tconnection holder(Db.Settings());
    holder.Execute(Sql("lock tables user_permissions write"));
    auto unlock = qScopeGuard([&] { holder.Execute(Sql("unlock tables")); });
    another.Session->Timeout = std::chrono::seconds(60);
    loggingIn = std::thread([&] { login = LogIn(another); });
    for (const QDeadlineTimer deadline(30'000);
         !deadline.hasExpired() &&
         Db.RunSelect(Sql("select count(*) from information_schema.processlist where state like 'Waiting for table%'"),
                      0) == 0;)
        QThread::msleep(20);
    ASSERT_EQ(Db.RunSelect(Sql("select count(*) from information_schema.processlist where state like 'Waiting for "
                               "table%'"),
                           0),
              1)
        << login.toStdString();
    EXPECT_EQ(::kill(pid_t(server->ProcessId()), SIGTERM), 0);
    EXPECT_EQ(server->EndedWithin(PatienceMs(4'000)), std::optional<QString>("ended with status 0"));
    holder.Execute(Sql("unlock tables"));
    unlock.dismiss();
    loggingIn.join();
    EXPECT_NE(login, "Success");
}

}  // namespace
