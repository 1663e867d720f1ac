// The report server's sessions and the company's database server: connections are held only for users who have
// logged in, within the server's own bound and the reserve that the database keeps for the program's logins, and what
// a session keeps is counted in the server's memory.
#include "core/ServiceSettings.h"
#include "reports/BC_Report.h"
#include "reports/ScriptParameters.h"
#include "server/proxies/SessionProxy.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "support/ApplicationServer.h"
#include "support/Bills.h"
#include "support/SessionTest.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QThread>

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
    EXPECT_EQ(HeldByTheServer(), 2);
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

}  // namespace
