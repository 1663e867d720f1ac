// Closed connections over TLS that wait to go: counted in the room of all while their sockets stay, and at most a few
// batches of them at once, however many close together; what they hold is nobody's need, on the main thread too.
// Plain ones wait as they did, counted as nobody's. A need of room chooses who gives way by whom each has proved itself
// to be, however late it did.
#include "Connection.h"
#include "DeviceTokens.h"
#include "Limits.h"
#include "core/GpsAccounts.h"
#include "support/core/TestCertificate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>

#include <memory>
#include <vector>

namespace {

// A connection of the port below: one that is sent "close" closes itself, "close all" itself and then every other,
// "close all last" every other and then itself, within its own reading, and then `closed` looks at them there.
class Closing : public Connection
{
public:
    Closing(QObject* port, std::vector<QPointer<Closing>>& all, std::function<void()>& closed) : Connection(port)
    {
        connect(this, &QSslSocket::readyRead, this, [this, &all, &closed] {
            const Within reading(*this);
            const QByteArray said = readAll();
            if (!Open() || !isEncrypted() || !said.startsWith("close"))
                return;
            const bool last = said.contains("last");
            if (!last)
                Close();
            for (Closing* const other : all) {
                if (other && other != this && said.contains("all"))
                    other->Close();
            }
            Close();
            closed();
        });
    }

    // What waits to go with its socket still open.
    bool HoldsItsSocket() const { return socketDescriptor() >= 0; }

    // Has proved who it is, as a login or a proof checked later tells it.
    void Prove(const QString& who)
    {
        FMemory->Identify(who);
        Note();
    }
};

class Port : public QTcpServer
{
public:
    Port(const QSslConfiguration& tls) : FTls(tls) { listen(QHostAddress::LocalHost); }

    bool Plain = false;

    std::vector<QPointer<Closing>> Connections;
    std::function<void()> Closed;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* connection = new Closing(this, Connections, Closed);
        if (!connection->setSocketDescriptor(descriptor) || !Connection::Admit(connection, !Plain) ||
            (!Plain && !connection->Encrypt(FTls))) {
            delete connection;
            return;
        }
        Connections.emplace_back(connection);
    }

private:
    QSslConfiguration FTls;
};

class ConnectionClosings : public testing::Test
{
protected:
    static constexpr int Many = 160;  // more than twice as many as may wait with their sockets
    static constexpr qsizetype AtMost = 64;
    static constexpr int Batch = 32;  // of the closed connections of a port that go in one turn

    ConnectionClosings()
    {
        static const TestCertificate certificate;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QFile certificateFile(certificate.CertificateFile), keyFile(certificate.KeyFile);
        EXPECT_TRUE(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        tls.setLocalCertificate(QSslCertificate(&certificateFile));
        tls.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
        port = std::make_unique<Port>(tls);
    }

    // Connections over TLS, or plain on a plain port, each from an address of its own, as a flood from many.
    void OpenMany(int many = Many)
    {
        for (int number = 1; number <= many; ++number) {
            auto& client = clients.emplace_back(std::make_unique<QSslSocket>());
            client->setPeerVerifyMode(QSslSocket::VerifyNone);
            EXPECT_TRUE(client->bind(QHostAddress(QString("127.0.3.%1").arg(number))));
            if (port->Plain)
                client->connectToHost("127.0.0.1", port->serverPort());
            else
                client->connectToHostEncrypted("127.0.0.1", port->serverPort());
        }
        Until([&] {
            return std::ranges::count_if(port->Connections, [&](const QPointer<Closing>& connection) {
                       return connection && (port->Plain ? connection->state() == QAbstractSocket::ConnectedState
                                                         : connection->isEncrypted());
                   }) == many;
        });
    }

    static void Until(const std::function<bool()>& done)
    {
        for (QDeadlineTimer deadline(20'000); !done() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(done());
    }

    // Of the connections closed, those that wait to go: all, and those that still hold their sockets.
    std::pair<qsizetype, qsizetype> Waiting() const
    {
        std::pair<qsizetype, qsizetype> waiting;
        for (const QPointer<Closing>& connection : port->Connections) {
            if (connection && !connection->Open()) {
                ++waiting.first;
                waiting.second += connection->HoldsItsSocket() ? 1 : 0;
            }
        }
        return waiting;
    }

    // The client of one of the port's connections.
    QSslSocket* ClientOf(const Closing& connection) const
    {
        const auto client = std::ranges::find_if(clients, [&](const auto& client) {
            return client->localPort() == connection.peerPort() && client->localAddress() == connection.peerAddress();
        });
        return client == clients.end() ? nullptr : client->get();
    }

    // Once their clients have seen them end, every connection has gone, and with it what it was counted; the port is
    // left without any.
    void AllGo()
    {
        Until([&] {
            return std::ranges::all_of(clients, [](const auto& client) {
                client->readAll();
                return client->state() == QAbstractSocket::UnconnectedState;
            });
        });
        Until([&] { return Waiting().first == 0; });
        clients.clear();
        port->Connections.clear();
    }

    std::unique_ptr<Port> port;
    std::vector<std::unique_ptr<QSslSocket>> clients;
    // What the server keeps of its own for the tests before, which stays for the rest of the process: the tracking
    // service's account and its throttle.
    const qint64 serverKeeps = Allowance::Server()->Held();
    const qint64 allHeld = Allowance::AllHeld();
};

// A device logged in to a GPS account, whose calls the tracking service answers here, as on the main thread. A list
// that makes room for itself is refused it, as one that would itself give way.
class GpsDevice
{
public:
    explicit GpsDevice(const QString& account)
    {
        EXPECT_EQ(Ask("TGPSMethods.Authenticate", {account, "pw"}), QJsonValue(R"({"type":"success"})"))
            << Refusal.toStdString();
    }

    QJsonValue Ask(const char* method, const QJsonArray& arguments = {})
    {
        Refusal.clear();
        QJsonValue answer;
        Call call(
            FState, "tracking", QHostAddress(QHostAddress::LocalHost), FMemory, [](const QByteArray&) { return true; },
            [&answer](const QJsonValue& value) { answer = value; },
            [this](const QJsonValue& error) { Refusal = error.toString(); }, [](qint64) { return false; });
        try {
            const QJsonValue result = Service::Find(method).second->Run(call, arguments);
            if (!call.AnswersLater())
                answer = result;
        } catch (const ERemoteError& error) {
            Refusal = error.Message();
        }
        return answer;
    }

    bool Position(const QString& id)
    {
        return Ask("TGPSMethods.record_location", {"1", "2", "agent-" + id, "", "device-" + id, ""}) ==
               QJsonValue(R"({"type":"success"})");
    }

    // The devices that its account's list gives at once; -1 when it is refused.
    qsizetype Listed()
    {
        const QJsonValue answer = Ask("TGPSMethods.getdeviceslist");
        if (!answer.isString())
            return -1;
        return QJsonDocument::fromJson(answer.toString().toUtf8())["data"].toArray().size();
    }

    QString Refusal;

private:
    ConnectionState FState;
    const std::shared_ptr<Allowance> FMemory = std::make_shared<Allowance>();
};

// Closed all at once, outside any socket's own reading, and from within the reading of one of them: the sockets
// beyond the bound go at once, the oldest first, but never that of the one whose reading runs; what those that stay
// take of TLS is counted in the room of all until they go, but never against what one connection could ever hold; a
// need of that room lets them go first; and each connection, its socket gone or not, still waits to go with the
// others, and goes later.
TEST_F(ConnectionClosings, ThoseOverTlsThatWaitToGoAreBoundedAndCounted)
{
    for (const bool withinReading : {false, true}) {
        SCOPED_TRACE(withinReading ? "within the reading of one" : "outside any reading");
        OpenMany();
        bool looked = false;
        port->Closed = [&] {
            looked = true;
            EXPECT_EQ(Connection::All().size(), 0);
            const auto [waiting, withSockets] = Waiting();
            // Each goes only in a later turn, a batch at a time: here none has gone yet.
            EXPECT_EQ(waiting, Many);
            EXPECT_EQ(withSockets, AtMost);
            EXPECT_EQ(Allowance::Server()->Held(), serverKeeps + withSockets * Connection::TlsCost);
            EXPECT_EQ(Allowance::AllHeld(), allHeld + withSockets * Connection::TlsCost);
            // The newest wait with their sockets, and the one that closed within its own reading.
            EXPECT_TRUE(port->Connections.back()->HoldsItsSocket());
            EXPECT_EQ(port->Connections.front()->HoldsItsSocket(), withinReading);
            EXPECT_FALSE(port->Connections[Many - AtMost - 1]->HoldsItsSocket());
            // A need of one byte beyond the room of all lets one socket go, and only one: not that of the one whose
            // reading runs.
            EXPECT_TRUE(Connection::Fit(1 - Allowance::Beyond(0), nullptr));
            EXPECT_EQ(Waiting().second, AtMost - 1);
            EXPECT_EQ(Allowance::Server()->Held(), serverKeeps + (AtMost - 1) * Connection::TlsCost);
            EXPECT_EQ(port->Connections.front()->HoldsItsSocket(), withinReading);
            // What they hold never makes a call too large for the server to hold, whatever else the server keeps:
            // it goes first. With what the server keeps leaving one connection a little more than its own bound, that
            // bound still holds, which counting the sockets waiting would cut.
            {
                const qint64 kept = Limits().AllMemory - Limits().ConnectionMemory - Connection::TlsCost - serverKeeps;
                const Room lasting(Allowance::Server(), kept);
                EXPECT_EQ(Connection::MostOneMayHold(), Limits().ConnectionMemory);
                const Room more(Allowance::Server(), 2 * Connection::TlsCost);
                EXPECT_EQ(Connection::MostOneMayHold(), Limits().ConnectionMemory - Connection::TlsCost);
            }
        };
        if (withinReading) {
            // The client of the oldest connection, whichever was let in first: that one closes within its reading.
            QSslSocket* const oldest = ClientOf(*port->Connections.front());
            ASSERT_NE(oldest, nullptr);
            oldest->write("close all");
            Until([&] { return looked; });
        } else {
            for (const QPointer<Closing>& connection : port->Connections)
                connection->Close();
            port->Closed();
        }

        // Their clients see them end; then every connection has gone, and with it what it was counted.
        Until([&] {
            return std::ranges::all_of(clients, [](const auto& client) {
                client->readAll();
                return client->state() == QAbstractSocket::UnconnectedState;
            });
        });
        Until([&] { return Waiting().first == 0; });
        EXPECT_EQ(Allowance::Server()->Held(), serverKeeps);
        EXPECT_EQ(Allowance::AllHeld(), allHeld);
        clients.clear();
        port->Connections.clear();
    }
}

// One that gives way within its own reading keeps its socket until that has ended, and goes a turn later; a need that
// comes meanwhile counts on what it holds. In a room of all that holds three and not a byte more, a need of what its
// going frees closes nobody, and a byte more closes one.
TEST_F(ConnectionClosings, OneThatGivesWayWithinItsOwnReadingMakesNoOtherGiveWayForItsSocket)
{
    OpenMany(3);
    const Room full(Allowance::Server(), -Allowance::Beyond(0));
    ASSERT_EQ(Allowance::Beyond(0), 0);
    const QPointer<Closing> closing = port->Connections.front();
    const auto open = [&] {
        return std::ranges::count_if(port->Connections,
                                     [](const auto& connection) { return connection && connection->Open(); });
    };
    bool looked = false;
    port->Closed = [&] {
        looked = true;
        ASSERT_TRUE(closing->HoldsItsSocket());
        EXPECT_TRUE(Connection::Fit(Connection::TlsCost, nullptr));
        EXPECT_EQ(open(), 2);
        EXPECT_TRUE(closing->HoldsItsSocket());
        EXPECT_EQ(Allowance::Server()->Held(), serverKeeps + full.Bytes());
        EXPECT_TRUE(Connection::Fit(Connection::TlsCost + 1, nullptr));
        EXPECT_EQ(open(), 1);
    };
    ClientOf(*closing)->write("close");
    Until([&] { return looked; });
    Until([&] { return !closing; });
    EXPECT_EQ(Allowance::Server()->Held(), serverKeeps + full.Bytes());
    for (const QPointer<Closing>& connection : port->Connections) {
        if (connection)
            connection->Close();
    }
    AllGo();
    EXPECT_EQ(Allowance::AllHeld(), allHeld + full.Bytes());
}

// Closed within its own reading behind a flood of closings of its port, the last of them, and no longer counted for a
// need that lets every other socket go there: its socket goes in the turn after its reading, while its connection
// still waits behind the others' batches, not some turns later with it.
TEST_F(ConnectionClosings, OneNoLongerCountedWithinItsOwnReadingLetsItsSocketGoTheTurnAfter)
{
    OpenMany();
    const QPointer<Closing> closing = port->Connections.back();
    bool looked = false;
    port->Closed = [&] {
        looked = true;
        ASSERT_EQ(Waiting().second, AtMost);
        EXPECT_TRUE(Connection::Fit(AtMost * Connection::TlsCost - Allowance::Beyond(0), nullptr));
        EXPECT_EQ(Waiting().second, 1);
        EXPECT_TRUE(closing->HoldsItsSocket());
        EXPECT_EQ(Allowance::Server()->Held(), serverKeeps);
    };
    // Of the others, those that go while its socket stays after its reading, and those that go after its socket while
    // its connection still waits. Counted as each goes: a poll may run several turns at once.
    int goneBefore = 0;
    int goneAfter = 0;
    for (const QPointer<Closing>& connection : port->Connections) {
        if (connection != closing)
            QObject::connect(connection, &QObject::destroyed, [&] {
                if (closing && looked)
                    ++(closing->HoldsItsSocket() ? goneBefore : goneAfter);
            });
    }
    ClientOf(*closing)->write("close all last");
    Until([&] { return looked; });
    Until([&] { return !closing; });
    EXPECT_LE(goneBefore, Batch);
    EXPECT_EQ(goneBefore + goneAfter, Many - 1);
    AllGo();
    EXPECT_EQ(Allowance::AllHeld(), allHeld);
}

// Plain ones count nothing once closed, and wait with their sockets as before, however many of TLS may.
TEST_F(ConnectionClosings, PlainOnesWaitAsBeforeAndCountNothing)
{
    // More than may wait so over TLS, fewer than the batches of a port that keep their sockets.
    constexpr int many = 100;
    static_assert(many > AtMost);
    port->Plain = true;
    OpenMany(many);
    for (const QPointer<Closing>& connection : port->Connections)
        connection->Close();
    const auto [waiting, withSockets] = Waiting();
    EXPECT_EQ(waiting, many);
    EXPECT_EQ(withSockets, many);
    EXPECT_EQ(Allowance::Server()->Held(), serverKeeps);
    EXPECT_EQ(Allowance::AllHeld(), allHeld);
    EXPECT_TRUE(Connection::Fit(0, nullptr));

    Until([&] {
        return std::ranges::all_of(clients, [](const auto& client) {
            client->readAll();
            return client->state() == QAbstractSocket::UnconnectedState;
        });
    });
    Until([&] { return Waiting().first == 0; });
    EXPECT_EQ(Allowance::AllHeld(), allHeld);
}

// The main thread reads and keeps a GPS account's latest records, and cannot let sockets go: what those waiting hold
// is room for the records there, and they go after. In a room of all one byte short of what the records need, which
// the going of two waiting sockets frees: a list after they were forgotten for want of room, and the record of a new
// device while they are known, are kept; the room of all is not passed once the sockets have gone. An account of its
// own each time, whose records go at the end: the tests after find the room of all as it was.
TEST_F(ConnectionClosings, WhatTheirSocketsHoldIsRoomForTheLatestRecordsOfAnAccount)
{
    static int runs = 0;
    const QString account = QString("van%1").arg(++runs);
    SetGpsAccount(account, "pw");
    GpsDevice device(account);
    ASSERT_TRUE(device.Position("1") && device.Position("2"));
    ASSERT_EQ(device.Listed(), 2) << device.Refusal.toStdString();
    const std::vector<std::shared_ptr<Allowance>> allKept = Allowance::AllKept();
    const auto kept =
        std::ranges::find_if(allKept, [&](const auto& memory) { return memory->Who() == "gps " + account; });
    ASSERT_NE(kept, allKept.end());
    const std::shared_ptr<Allowance> records = *kept;
    const qint64 twoRecords = records->Held();
    ASSERT_GT(twoRecords, 0);

    const auto oneByteShort = [&](qint64 need) {
        OpenMany(2);
        for (const QPointer<Closing>& connection : port->Connections)
            connection->Close();
        EXPECT_EQ(Waiting().second, 2);
        return std::make_unique<Room>(Allowance::Server(), -Allowance::Beyond(0) - (need - 1));
    };
    const auto socketsGo = [&] {
        AllGo();
        EXPECT_LE(Allowance::Beyond(0), 0);
    };
    {
        SCOPED_TRACE("a list after they were forgotten");
        records->Release();
        Until([&] { return records->Held() == 0; });
        const auto shortOfIt = oneByteShort(twoRecords);
        EXPECT_EQ(device.Listed(), 2) << device.Refusal.toStdString();
        EXPECT_EQ(records->Held(), twoRecords);
        socketsGo();
    }
    {
        SCOPED_TRACE("a new device while they are known");
        ASSERT_EQ(device.Listed(), 2) << device.Refusal.toStdString();
        ASSERT_TRUE(device.Position("3"));
        const qint64 oneMore = records->Held() - twoRecords;
        ASSERT_GT(oneMore, 0);
        const auto shortOfIt = oneByteShort(oneMore);
        EXPECT_TRUE(device.Position("4"));
        EXPECT_EQ(device.Listed(), 4) << device.Refusal.toStdString();
        EXPECT_EQ(records->Held(), twoRecords + 2 * oneMore);
        socketsGo();
    }
    records->Release();
    Until([&] { return records->Held() == 0; });
    EXPECT_EQ(Allowance::AllHeld(), allHeld + Allowance::Server()->Held() - serverKeeps);
}

// The look at all connections keeps what it read of each, and reads its identity again once it has proved who it is:
// three connections of a user who proved himself on each only after a first look count together in his share. Beyond
// it, one of them gives way to another user within his, and nobody else does; counted each as its address, each would
// keep within a share of its own and the other user would be refused.
TEST_F(ConnectionClosings, ConnectionsThatProveWhoTheyAreAfterALookCountInTheirIdentitysShare)
{
    OpenMany(4);
    std::vector<Closing*> ana;
    for (int at = 0; at < 3; ++at)
        ana.push_back(port->Connections[std::size_t(at)]);
    Closing* const bo = port->Connections[3];
    bo->Prove(UserIdentity(1, "bo"));
    const Room full(Allowance::Server(), -Allowance::Beyond(0));
    ASSERT_EQ(Allowance::Beyond(0), 0);
    // A need that closing all of them would not meet: they are looked at, and nobody gives way.
    EXPECT_FALSE(Connection::Fit(5 * Connection::TlsCost, nullptr));
    ASSERT_TRUE(std::ranges::all_of(port->Connections, [](const auto& connection) { return connection->Open(); }));

    for (Closing* const connection : ana)
        connection->Prove(UserIdentity(1, "ana"));
    EXPECT_TRUE(Connection::Fit(1, bo));
    EXPECT_EQ(std::ranges::count_if(ana, [](const Closing* connection) { return connection->Open(); }), 2);
    EXPECT_TRUE(bo->Open());

    for (const QPointer<Closing>& connection : port->Connections)
        connection->Close();
    AllGo();
    EXPECT_EQ(Allowance::AllHeld(), allHeld + full.Bytes());
}

}  // namespace
