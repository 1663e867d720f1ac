// The server against clients that would starve or rob the others: too many connections, guessed passwords, locks and
// client ids of others, and messages too long to hold.
#include "core/GpsAccounts.h"
#include "core/IniOption.h"
#include "core/ServiceSettings.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Secrets.h"
#include "server/CallBack.h"
#include "server/proxies/ChannelProxies.h"
#include "server/proxies/GpsProxy.h"
#include "server/proxies/LockProxy.h"
#include "support/ApplicationServer.h"
#include "support/core/MemoryMeasured.h"
#include "support/core/TestCertificate.h"
#include "support/core/TestProcess.h"
#include "support/server/NetworkNamespace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <iostream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A sanitizer also makes the server many times slower: a day long enough to keep its main thread busy while other
// calls come is shorter there, so that its history still ends well within the time that a silent client is given.
#ifdef MEMORY_UNMEASURED
constexpr int BusyDay = 500'000;
#else
constexpr int BusyDay = 2'000'000;
#endif

using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

class ServerLimits : public testing::Test
{
protected:
    // Each test starts with nothing that an earlier one left: neither settings nor what the server keeps, such as the
    // tracking log's day files, which a later server reads and holds in its room.
    ServerLimits()
    {
        QFile::remove(TIni_option().GetInitFilePath());
        QDir(GetProgramDataDir("server")).removeRecursively();
        TIni_option().SetServer("127.0.0.1");
    }

    // Settings of [Services] that the server reads as it starts.
    void Start(const std::map<QString, QString>& settings = {})
    {
        for (const auto& [key, value] : settings)
            SetServiceSetting(key, value);
        server.emplace();
    }

    // The server on 2001:db8:0:1::1 over TLS, in a network namespace (InNetworkNamespace): a private start gives
    // the ports and passwords, then it starts again on the address of the settings.
    void StartOnIPv6(const std::map<QString, QString>& settings)
    {
        static const TestCertificate certificate(ServerOnIPv6);
        SetServiceSetting("Listen", ServerOnIPv6);
        SetServiceSetting("Certificate", certificate.CertificateFile);
        SetServiceSetting("PrivateKey", certificate.KeyFile);
        Start(settings);
        server->Stop();
        server->Start({});
    }

    static RemoteAddress Address(ServiceRole role = ServiceRole::Locks) { return ServiceAddress(role, "127.0.0.1"); }

    static QByteArray Login(ServiceRole role = ServiceRole::Locks, const QString& password = {})
    {
        const RemoteAddress account = Address(role);
        return Wire::Encode({{"user", account.User}, {"password", password.isEmpty() ? account.Password : password}});
    }

    // Another address of this computer stands for another computer.
    static std::unique_ptr<QTcpSocket> Open(const QString& from, const QByteArray& bytes = {},
                                            ServiceRole role = ServiceRole::Locks)
    {
        auto socket = std::make_unique<QTcpSocket>();
        EXPECT_TRUE(socket->bind(QHostAddress(from)));
        socket->connectToHost("127.0.0.1", Address(role).Port);
        EXPECT_TRUE(socket->waitForConnected());
        socket->write(bytes);
        socket->flush();
        return socket;
    }

    // A device of the GPS account `account` (password "pw") that has proved who it is, from `from`.
    static std::unique_ptr<QTcpSocket> ProvenDevice(const QString& from, const QString& account = "van")
    {
        auto device = Open(from,
                           Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                        {"arguments", QJsonArray{account, "pw"}}}),
                           ServiceRole::Tracking);
        EXPECT_EQ(Answers(*device, 2).join(" | "), "result | result");
        return device;
    }

    // The server's next message; none when it hangs up first, or says nothing for `patienceMs`.
    static std::optional<QJsonObject> Next(QTcpSocket& socket, Wire::Reader& reader,
                                           int patienceMs = PatienceMs(10'000))
    {
        for (;;) {
            if (auto message = reader.Next(Wire::LongestMessage))
                return message;
            // What came while the test waited for something else is there already.
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(patienceMs) && socket.bytesAvailable() == 0)
                return {};
            reader.Append(socket.readAll());
        }
    }

    // The server's next answer: "result", or the error; empty when it hangs up without one.
    static QString NextAnswer(QTcpSocket& socket, Wire::Reader& reader)
    {
        const auto message = Next(socket, reader);
        return !message ? QString() : message->contains("result") ? "result" : message->value("error").toString();
    }

    static QStringList Answers(QTcpSocket& socket, int count)
    {
        Wire::Reader reader;
        QStringList answers;
        while (answers.size() < count)
            answers << NextAnswer(socket, reader);
        return answers;
    }

    static QString Answer(QTcpSocket& socket) { return Answers(socket, 1).first(); }

    // Of the messages that a receiver is sent until it has heard of `count`: how many came, and how many it was told it
    // missed.
    static std::pair<int, qint64> Hear(QTcpSocket& socket, int count, Wire::Reader& reader)
    {
        int heard = 0;
        qint64 missed = 0;
        while (heard + missed < count) {
            const auto message = Next(socket, reader);
            if (!message)
                break;
            heard += (*message)["event"]["message"].isString();
            missed += (*message)["event"]["missed"].toInteger();
        }
        return {heard, missed};
    }

    static QByteArray Registration(const QString& clientId, const QString& channel = "Tests")
    {
        return Wire::Encode({{"method", "DSAdmin.RegisterChannel"}, {"arguments", QJsonArray{channel, clientId, "c"}}});
    }

    // A receiver on the channel "Tests", registered.
    static std::unique_ptr<QTcpSocket> Listen(const QString& clientId)
    {
        auto socket = Open("127.0.0.2", Login(ServiceRole::Channels) + Registration(clientId), ServiceRole::Channels);
        EXPECT_EQ(Answers(*socket, 2), QStringList({"result", "result"})) << clientId.toStdString();
        return socket;
    }

    static QString LogIn(const QString& from, ServiceRole role = ServiceRole::Locks, const QString& password = {})
    {
        return Answer(*Open(from, Login(role, password)));
    }

    static bool Closed(QTcpSocket& socket, int withinMs)
    {
        return socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(withinMs);
    }

    // Of `sockets`, how many the server has closed, once at least `least` have or the server's patience has run out.
    // Those that gave way to a need have given back what they held as it was served, but their sockets go a moment
    // later, off the network thread, so that its answer may come first; those closed first are told first.
    template <class Sockets>
    static qsizetype ClosedOnceAtLeast(const Sockets& sockets, qsizetype least)
    {
        const auto closed = [&] {
            return std::ranges::count_if(sockets, [](const auto& socket) { return Closed(*socket, 0); });
        };
        for (const QDeadlineTimer deadline(PatienceMs(5000)); closed() < least && !deadline.hasExpired();)
            QThread::msleep(5);
        return closed();
    }

    // The answer to a device's first login to a GPS account: the token that it shows at its next ones, and the proof.
    static QJsonObject GpsLogin(const QString& from, const QString& account)
    {
        const auto device =
            Open(from,
                 Login(ServiceRole::Tracking) +
                     Wire::Encode({{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{account, "pw"}}}),
                 ServiceRole::Tracking);
        Wire::Reader reader;
        Next(*device, reader);
        return Next(*device, reader).value_or(QJsonObject());
    }

    // A device of the GPS account "van", logged in to the tracking service of a server started with `settings`.
    const TGPSMethodsClient& Device(const std::map<QString, QString>& settings)
    {
        SetGpsAccount("van", "pw");
        Start(settings);
        deviceConnection = ConnectToService(ServiceRole::Tracking, "127.0.0.1");
        device.emplace(*deviceConnection);
        device->Authenticate("van", "pw");
        return *device;
    }

    std::optional<ApplicationServer> server;
    std::unique_ptr<RemoteConnection> deviceConnection;
    std::optional<TGPSMethodsClient> device;

    // Fills the room from 60 addresses that prove no one, then calls as the locks login showing each proof in turn.
    void ExpectOnlyTheProofServedWhenFull(const QString& provesNoOne, const QString& proves);
};

// The four bytes of length that begin a message.
QByteArray Header(qsizetype length)
{
    QByteArray header(4, 0);
    qToBigEndian(quint32(length), header.data());
    return header;
}

// A message padded with blanks to `length` bytes.
QByteArray Padded(const QJsonObject& message, qsizetype length)
{
    QByteArray text = QJsonDocument(message).toJson(QJsonDocument::Compact);
    text.insert(text.size() - 1, QByteArray(length - text.size(), ' '));
    return Header(text.size()) + text;
}

// A connection whose computer takes little of what comes to it into its own buffers while the test reads nothing, as
// a program that has stopped; over TLS when `tls`.
std::unique_ptr<QTcpSocket> Stalled(const QString& from, const QByteArray& bytes, int port, bool tls = false)
{
    auto socket = std::make_unique<QSslSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    EXPECT_TRUE(socket->bind(QHostAddress(from)));
    // Set before the connection, so that the computer keeps telling the server when it has room again.
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 << 10);
    if (tls) {
        socket->connectToHostEncrypted("127.0.0.1", quint16(port));
        EXPECT_TRUE(socket->waitForEncrypted(PatienceMs(5000)));
    } else {
        socket->connectToHost("127.0.0.1", quint16(port));
        EXPECT_TRUE(socket->waitForConnected());
    }
    socket->write(bytes);
    socket->flush();
    return socket;
}

// A setting the server cannot work with stops its start with the reason, rather than leave a server that serves no one:
// below 6 MB of room not one program over TLS fits beside its report session.
TEST_F(ServerLimits, ASettingItCannotWorkWithStopsTheStartWithItsReason)
{
    for (const auto& [key, value, reason] :
         {std::tuple{"MaxMemoryMB", "5", "The setting MaxMemoryMB must be at least 6: 5"},
          std::tuple{"MaxMemoryMB", "0", "The setting MaxMemoryMB must be a positive whole number: 0"},
          std::tuple{"MaxConnections", "many", "The setting MaxConnections must be a positive whole number: many"},
          std::tuple{"ListenBacklog", "0", "The setting ListenBacklog must be a positive whole number: 0"}}) {
        SCOPED_TRACE(key);
        SetServiceSetting(key, value);
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(ProgramFolder() + "tarvo-server", {"--private"});
        ASSERT_TRUE(server.waitForFinished(PatienceMs(30000)));
        EXPECT_NE(server.exitCode(), 0);
        EXPECT_THAT(server.readAll().toStdString(), testing::HasSubstr(reason));
        SetServiceSetting(key, "");
    }
}

// Asked to end, as a service manager asks with SIGTERM, the server ends in order while its connections are live and
// busy: the network thread stops before what it owns goes, and the process ends with status 0.
TEST_F(ServerLimits, AskedToEndTheServerEndsInOrderWhileItsConnectionsAreLive)
{
    const TGPSMethodsClient& gps = Device({});
    const auto holder = OpenRemoteConnection(Address());
    ASSERT_EQ(TMereonEntityMethodsClient(*holder).AddEntity(1, 39, "r", "Ann", 1)["result"], "success");
    const auto channel = ConnectToService(ServiceRole::Channels, "127.0.0.1");
    TDSAdminClient(*channel).RegisterChannel("Tests", "id-of-a-client", "");
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    sockets.push_back(Open("127.0.0.2"));
    sockets.push_back(Open("127.0.0.3", Login() + Padded({{"method", "TMereonEntityMethods.RemoveEntity"},
                                                          {"arguments", QJsonArray{1, 39, "r"}}},
                                                         1 << 20)
                                                      .left(300'000)));
    sockets.push_back(Open("127.0.0.4",
                           Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                        {"arguments", QJsonArray{"van", "pw"}}}),
                           ServiceRole::Tracking));
    for (int position = 0; position < 20; ++position)
        gps.record_location("1", "2", "d", "", "d1", "");

    ASSERT_EQ(::kill(pid_t(server->ProcessId()), SIGTERM), 0);
    EXPECT_EQ(server->EndedWithin(PatienceMs(10'000)), std::optional<QString>("ended with status 0"));
    for (const auto& socket : sockets)
        EXPECT_TRUE(Closed(*socket, PatienceMs(3'000)));
}

// Those that give way to one need go in batches after it (here some fifty, more than a batch): a server asked to end
// just after the need, while they wait to go, ends in order with them, and each of them is closed.
TEST_F(ServerLimits, AskedToEndJustAfterManyGaveWayTheServerEndsInOrder)
{
    SetGpsAccount("van", "pw");
    Start({{"MaxMemoryMB", "16"}});
    const auto device = ProvenDevice("127.0.0.2");
    std::vector<std::unique_ptr<QTcpSocket>> many;
    for (int number = 1; number <= 180; ++number) {
        many.push_back(Open(QString("127.0.1.%1").arg(number), Login(ServiceRole::Tracking), ServiceRole::Tracking));
        ASSERT_EQ(Answer(*many.back()), "result") << number;
    }
    for (const auto& socket : many)
        ASSERT_FALSE(Closed(*socket, 0));
    device->write(Wire::Encode({{"method", "TGPSMethods.Logout"}, {"arguments", QJsonArray{QString(7 << 19, u'x')}}}));
    EXPECT_EQ(Answer(*device), "The remote call has a wrong number of arguments.");
    ASSERT_EQ(::kill(pid_t(server->ProcessId()), SIGTERM), 0);
    EXPECT_EQ(server->EndedWithin(PatienceMs(10'000)), std::optional<QString>("ended with status 0"));
    for (const auto& socket : many)
        EXPECT_TRUE(Closed(*socket, PatienceMs(3'000)));
}

// A flood of newcomers from many addresses, each of which makes an older one give way as it is let in, many within one
// turn of the network thread: those that gave way let their sockets go soon, so that the server's open files stay near
// its places, and never reach the system's bound, at which it could let nobody in.
TEST_F(ServerLimits, AFloodOfNewcomersLeavesFewSocketsOfThoseThatGaveWay)
{
    constexpr int Places = 40;
    Start({{"MaxConnections", QString::number(Places)}});
    const QString files = QString("/proc/%1/fd").arg(server->ProcessId());
    const auto open = [&] { return QDir(files).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(); };
    std::atomic<bool> stop = false;
    std::vector<std::thread> flood;
    for (quint32 from = 10; from < 16; ++from) {
        flood.emplace_back([&, from] {
            std::deque<int> held;  // the latest few stay open on this side, so that the server closes them first
            for (quint32 next = 0; !stop;) {
                const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                if (descriptor < 0)
                    break;
                sockaddr_in local{.sin_family = AF_INET}, to{.sin_family = AF_INET};
                local.sin_addr.s_addr = htonl(127u << 24 | from << 16 | (++next % 60'000 + 2));
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                to.sin_port = htons(quint16(Address().Port));
                ::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local);
                ::connect(descriptor, reinterpret_cast<const sockaddr*>(&to), sizeof to);
                held.push_back(descriptor);
                if (held.size() > 300) {
                    ::close(held.front());
                    held.pop_front();
                }
            }
            for (const int descriptor : held)
                ::close(descriptor);
        });
    }
    qsizetype most = 0;
    QElapsedTimer flooding;
    for (flooding.start(); flooding.elapsed() < 4'000; QThread::msleep(2))
        most = std::max(most, open());
    stop = true;
    for (std::thread& thread : flood)
        thread.join();
    EXPECT_LT(most, 15 * Places);
}

TEST_F(ServerLimits, OneAddressCannotTakeEveryConnection)
{
    Start({{"MaxConnections", "10"},
           {"MaxConnectionsPerAddress", "3"},
           {"MaxConnectionsNotLoggedIn", "8"},
           {"LoginSeconds", "2"}});
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int count = 0; count < 9; ++count)
        idle.push_back(Open("127.0.0.2"));
    // Beyond the limit three are let in on trial, and the oldest of them give way to newer ones as soon as they have
    // been silent for longer than a client that logs in would be, long before the time to log in has passed; meanwhile
    // they count among those that have not logged in, and when those are all taken one of them gives way, not one of
    // the address's own places.
    for (int count = 3; count < 6; ++count)
        EXPECT_TRUE(Closed(*idle[count], 1500)) << count;
    for (const int count : {0, 1, 2, 6, 7, 8})
        EXPECT_FALSE(Closed(*idle[count], 10)) << count;

    const auto other = OpenRemoteConnection(Address());
    EXPECT_TRUE(other->Connected());
    EXPECT_EQ(LogIn("127.0.0.3"), "result");

    // Those that never log in are dropped soon.
    for (auto& socket : idle)
        EXPECT_TRUE(Closed(*socket, PatienceMs(3000)));
    EXPECT_EQ(LogIn("127.0.0.2"), "result");
    EXPECT_EQ(TMereonEntityMethodsClient(*other).RemoveEntity(1, 39, "r")["result"], "success");
}

// An address that holds all the places of those who prove no one, as one router of an office shared with a stranger,
// still lets in a client that proves who it is: beyond its places, a newcomer is let in on trial, one of three of
// which the oldest gives way to a newer one, and stays only once it has proved someone soon after its login.
TEST_F(ServerLimits, AClientThatProvesWhoItIsGetsInFromAnAddressFullOfThoseWhoProveNoOne)
{
    SetGpsAccount("van", "pw");
    Start({{"MaxConnectionsPerAddress", "3"}, {"LoginSeconds", "2"}});
    const auto tracking = Open("127.0.0.3",
                               Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                            {"arguments", QJsonArray{"van", "pw"}}}),
                               ServiceRole::Tracking);
    Wire::Reader reader;
    Next(*tracking, reader);
    const QString proof = Next(*tracking, reader).value_or(QJsonObject())["proof"].toString();
    ASSERT_FALSE(proof.isEmpty());

    std::vector<std::unique_ptr<QTcpSocket>> stranger;
    for (int count = 0; count < 3; ++count) {
        stranger.push_back(Open("127.0.0.2", Login()));
        EXPECT_EQ(Answer(*stranger.back()), "result") << count;
    }
    std::vector<std::unique_ptr<QTcpSocket>> trials;
    for (int count = 0; count < 5; ++count)
        trials.push_back(Open("127.0.0.2"));
    for (const int count : {0, 1})
        EXPECT_TRUE(Closed(*trials[count], 1500)) << count;
    // One that logs in and proves no one is let go once its time is up, and told why.
    const auto unproven = Open("127.0.0.2", Login());
    Wire::Reader unprovenReader;
    EXPECT_EQ(NextAnswer(*unproven, unprovenReader), "result");
    const RemoteAddress locks = Address();
    const QByteArray call =
        Wire::Encode({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}});
    const auto delegate =
        Open("127.0.0.2", Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", proof}}) + call);
    EXPECT_EQ(Answers(*delegate, 2), QStringList({"result", "result"}));

    EXPECT_THAT(NextAnswer(*unproven, unprovenReader).toStdString(), HasSubstr("clients that prove no one"));
    for (const auto& trial : trials)
        EXPECT_TRUE(Closed(*trial, PatienceMs(3000)));
    EXPECT_TRUE(Closed(*unproven, PatienceMs(3000)));
    delegate->write(call);
    EXPECT_EQ(Answer(*delegate), "result");
    for (const auto& socket : stranger)
        EXPECT_FALSE(Closed(*socket, 10));
}

// What someone behind the delegate's own address leaves each of the connections that he opens at.
enum class Left
{
    Connected,           // TCP and nothing more
    Encrypted,           // a TLS handshake and nothing more
    LoggedIn,            // a login that proves no one
    WrongPassword,       // a login with a wrong password of the service account
    WrongToken,          // a login whose proof is a token that the server did not give
    WrongDigest,         // a login whose proof is a wrong digest of a user's password
    WrongDigestOverTls,  // the same after a TLS handshake, as off this computer
};

// Opens connections from `from` to `port` as fast as it can until it is destroyed, each left at `left`; keeps the
// latest few open, and resets the others, so that it uses up none of its address's ports.
class Flood
{
public:
    Flood(const QString& from, int port, Left left, QByteArray login)
        : FThread([this, from, port, left, login = std::move(login)] { Run(from, port, left, login); })
    {
    }
    ~Flood()
    {
        FStop = true;
        FThread.join();
    }
    Q_DISABLE_COPY_MOVE(Flood)

    int Opened() const { return FOpened; }

private:
    void Run(const QString& from, int port, Left left, const QByteArray& login)
    {
        std::deque<std::unique_ptr<QSslSocket>> open;
        while (!FStop) {
            auto socket = std::make_unique<QSslSocket>();
            socket->setProxy(QNetworkProxy::NoProxy);
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            if (!socket->bind(QHostAddress(from)))
                continue;
            if (left == Left::Encrypted || left == Left::WrongDigestOverTls)
                socket->connectToHostEncrypted("127.0.0.1", quint16(port));
            else
                socket->connectToHost("127.0.0.1", quint16(port));
            if (!socket->waitForConnected(1000))
                continue;
            if (left >= Left::LoggedIn) {
                socket->write(login);
                socket->flush();
            }
            ++FOpened;
            open.push_back(std::move(socket));
            if (open.size() > 16) {
                const linger reset{.l_onoff = 1, .l_linger = 0};
                setsockopt(int(open.front()->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                open.pop_front();
            }
            // The handshakes go on beside the next connections.
            QCoreApplication::processEvents();
        }
    }

    std::atomic<bool> FStop = false;
    std::atomic<int> FOpened = 0;
    std::thread FThread;  // last, as it runs on the others
};

// Someone behind the delegate's own address who opens connections as fast as he can, and leaves each at its TCP
// connection, its TLS handshake or a login that proves no one, with a wrong password or a proof that is wrong, only
// makes his own give way to one another: a delegate who logs in with his proof at once gets in, over TLS and plain,
// however few places its address has and however often the other's passwords were wrong, and stays.
TEST_F(ServerLimits, AFloodFromTheDelegatesOwnAddressKeepsNoDelegateWhoProvesHimselfOut)
{
    static const TestCertificate certificate;
    SetServiceSetting("Certificate", certificate.CertificateFile);
    SetServiceSetting("PrivateKey", certificate.KeyFile);
    SetGpsAccount("van", "pw");
    int address = 10;
    for (const int places : {1, 3}) {
        server.reset();
        Start({{"MaxConnectionsPerAddress", QString::number(places)}, {"LoginSeconds", "2"}});
        const auto tracking =
            Open("127.0.0.3",
                 Login(ServiceRole::Tracking) +
                     Wire::Encode({{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{"van", "pw"}}}),
                 ServiceRole::Tracking);
        Wire::Reader reader;
        Next(*tracking, reader);
        const QString proof = Next(*tracking, reader).value_or(QJsonObject())["proof"].toString();
        ASSERT_FALSE(proof.isEmpty());
        const RemoteAddress locks = Address();
        const QByteArray call =
            Wire::Encode({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}});
        const QByteArray proving =
            Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", proof}}) + call;
        struct Delegate
        {
            std::unique_ptr<QSslSocket> Socket;
            Wire::Reader Answers;
            std::string What;
        };
        std::vector<Delegate> stayed;
        // Those who stayed say that they are there as their programs do, or the server lets them go as silent, however
        // long the rows after theirs take on a busy computer.
        QElapsedTimer heard;
        heard.start();
        const auto keepAlive = [&] {
            if (heard.elapsed() < std::chrono::milliseconds(Wire::Heartbeat).count() / 2)
                return;
            for (Delegate& each : stayed) {
                each.Socket->write(Wire::Encode({}));
                each.Socket->flush();
            }
            heard.start();
        };

        QString forged = proof;
        forged[forged.size() / 2] = forged[forged.size() / 2] == u'A' ? u'B' : u'A';
        std::map<Left, QByteArray> logins{
            {Left::LoggedIn, Login()},
            {Left::WrongPassword, Login(ServiceRole::Locks, "guess")},
            {Left::WrongToken, Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", forged}})},
            {Left::WrongDigest,
             Wire::Encode(
                 {{"user", locks.User},
                  {"password", locks.Password},
                  {"proof", QJsonObject{{"company", 1}, {"user", "delegate"}, {"digest", QString(32, u'0')}}}})},
        };
        logins[Left::WrongDigestOverTls] = logins[Left::WrongDigest];
        for (const Left left : {Left::Connected, Left::Encrypted, Left::LoggedIn, Left::WrongPassword, Left::WrongToken,
                                Left::WrongDigest, Left::WrongDigestOverTls}) {
            for (const bool tls : {false, true}) {
                const QString from = QString("127.0.0.%1").arg(address++);
                const std::string what = QString("%1 places, flood left at %2, delegate over %3")
                                             .arg(places)
                                             .arg(int(left))
                                             .arg(tls ? "TLS" : "plain")
                                             .toStdString();
                const Flood flood(from, locks.Port, left, logins.count(left) ? logins.at(left) : QByteArray());
                const QDeadlineTimer floodBegun(PatienceMs(5000));
                while (flood.Opened() < 50 && !floodBegun.hasExpired())
                    QThread::yieldCurrentThread();
                ASSERT_GE(flood.Opened(), 50) << what;

                // The delegate's program tries again as long as it is let go. Of those on trial that have sent
                // nothing, the oldest gives way once twelve of its address wait at once (docs/server.md, Shares): a
                // try whose first bytes go only after the flood has opened eleven since, as when a busy computer keeps
                // the program from running while the flood's thread runs, is let go by the rule, and counted apart.
                constexpr int TrialsAtOnce = 12;
                std::unique_ptr<QSslSocket> delegate;
                Wire::Reader answers;
                int tries = 0, outpaced = 0;
                bool in = false;
                for (const QDeadlineTimer deadline(PatienceMs(20'000)); !in && !deadline.hasExpired(); ++tries) {
                    keepAlive();
                    delegate = std::make_unique<QSslSocket>();
                    delegate->setProxy(QNetworkProxy::NoProxy);
                    delegate->setPeerVerifyMode(QSslSocket::VerifyNone);
                    ASSERT_TRUE(delegate->bind(QHostAddress(from)));
                    answers = {};
                    // The flood opens one connection at a time and counts each once it is open: of those opened after
                    // the delegate's and before its first bytes went, it has counted all but one at most.
                    const int floodBefore = flood.Opened();
                    std::optional<int> floodWhenSpoken;
                    const auto spoken = [&] {
                        if (!floodWhenSpoken)
                            floodWhenSpoken = flood.Opened();
                    };
                    const QMetaObject::Connection watch =
                        tls ? QObject::connect(delegate.get(), &QSslSocket::encryptedBytesWritten, spoken)
                            : QObject::connect(delegate.get(), &QIODevice::bytesWritten, spoken);
                    const auto tried = qScopeGuard([&] {
                        QObject::disconnect(watch);
                        if (!in && floodWhenSpoken.value_or(flood.Opened()) - floodBefore >= TrialsAtOnce - 1 - 1)
                            ++outpaced;
                    });
                    if (tls) {
                        delegate->connectToHostEncrypted("127.0.0.1", quint16(locks.Port));
                        if (!delegate->waitForEncrypted(PatienceMs(5000)))
                            continue;
                    } else {
                        delegate->connectToHost("127.0.0.1", quint16(locks.Port));
                        if (!delegate->waitForConnected(PatienceMs(5000)))
                            continue;
                    }
                    delegate->write(proving);
                    in = NextAnswer(*delegate, answers) == "result" && NextAnswer(*delegate, answers) == "result";
                }
                // Its first try, as a rule: one that is let go during its handshake, at times on a busy computer, gets
                // in at its second. Made-up digests over TLS are told from his proof only once their handshakes are
                // done as his is, and may let him go in his some times more.
                EXPECT_TRUE(in) << what;
                if (left != Left::WrongDigestOverTls || !tls) {
                    EXPECT_LE(tries - outpaced, 2) << what << ", flood of " << flood.Opened() << ", " << tries
                                                   << " tries, of which the flood outpaced " << outpaced;
                }
                stayed.push_back({std::move(delegate), std::move(answers), what});
            }
        }
        // Once they have proved who they are, their trial is over: they stay beyond the time to log in.
        const QDeadlineTimer trialOver(2500);
        while (!trialOver.hasExpired() && stayed.back().Socket->state() == QAbstractSocket::ConnectedState)
            stayed.back().Socket->waitForDisconnected(int(trialOver.remainingTime()));
        for (Delegate& delegate : stayed) {
            delegate.Socket->write(call);
            EXPECT_EQ(NextAnswer(*delegate.Socket, delegate.Answers), "result") << delegate.What;
        }
    }
}

TEST_F(ServerLimits, ConnectionsThatHaveNotLoggedInGiveWayToNewOnes)
{
    Start({{"MaxConnections", "8"},
           {"MaxConnectionsPerAddress", "3"},
           {"MaxConnectionsNotLoggedIn", "4"},
           {"LoginSeconds", "60"}});
    std::vector<std::unique_ptr<QTcpSocket>> idle, held;
    const auto flood = [&] {
        for (const QString from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
            for (int count = 0; count < 3; ++count)
                idle.push_back(Open(from));
        }
    };
    // Those that give way are closed as the new ones come, however long a loaded machine takes for that.
    const auto stillOpen = [&](qsizetype expected) {
        const auto open = [&] {
            return std::ranges::count_if(idle, [](const auto& socket) { return !Closed(*socket, 20); });
        };
        for (const QDeadlineTimer deadline(PatienceMs(300)); open() > expected && !deadline.hasExpired();)
            QThread::msleep(20);
        return open();
    };
    flood();
    EXPECT_EQ(stillOpen(4), 4);

    // Whoever logs in at once gets in, between floods, and keeps the place while his address holds no more than its
    // share of them.
    for (const QString from : {"127.0.0.6", "127.0.0.7"}) {
        held.push_back(Open(from, Login()));
        EXPECT_EQ(Answer(*held.back()), "result") << from.toStdString();
        flood();
    }
    EXPECT_EQ(stillOpen(4), 4);
    for (const auto& socket : held)
        EXPECT_FALSE(Closed(*socket, 10));
    EXPECT_EQ(LogIn("127.0.0.8"), "result");
}

// Of an address where a program has proved who it is, the next connections that it opens keep their places among
// those that have not logged in while many addresses, one connection each, keep coming: they give way only beyond the
// places of one program, and after those of addresses where nobody has proved who he is.
TEST_F(ServerLimits, TheNextConnectionsOfAProvenProgramKeepTheirPlacesWhileManyAddressesWaitToLogIn)
{
    SetGpsAccount("van", "pw");
    Start({{"MaxConnections", "40"},
           {"MaxConnectionsPerAddress", "10"},
           {"MaxConnectionsNotLoggedIn", "4"},
           {"LoginSeconds", "60"}});
    const auto device = ProvenDevice("127.0.0.2");
    // The program's next two connections, whose logins have not come yet, as while their handshakes go on.
    std::vector<std::unique_ptr<QTcpSocket>> program, crowd;
    for (int count = 0; count < 2; ++count) {
        program.push_back(Open("127.0.0.2", {}, ServiceRole::Tracking));
        EXPECT_FALSE(Closed(*program.back(), 100));
    }
    for (int number = 1; number <= 8; ++number)
        crowd.push_back(Open(QString("127.0.1.%1").arg(number), {}, ServiceRole::Tracking));
    // Of the crowd, the oldest give way to the newest: two of them stay beside the program's two.
    const auto crowdOpen = [&] {
        return std::ranges::count_if(crowd, [](const auto& socket) { return !Closed(*socket, 20); });
    };
    for (const QDeadlineTimer deadline(PatienceMs(3000)); crowdOpen() > 2 && !deadline.hasExpired();)
        QThread::msleep(20);
    EXPECT_EQ(crowdOpen(), 2);
    for (const auto& socket : program) {
        EXPECT_FALSE(Closed(*socket, 10));
        socket->write(Login(ServiceRole::Tracking));
        EXPECT_EQ(Answer(*socket), "result");
    }
    EXPECT_FALSE(Closed(*device, 10));
}

// The same when every place of the port is taken by a crowd of many addresses that log in proving no one and keep
// coming, each newcomer young: the program's next connections, whose logins have not come yet, keep their places
// within those of one program, and the crowd's newcomers take the places of one another.
TEST_F(ServerLimits, TheNextConnectionsOfAProvenProgramKeepTheirPlacesWhileACrowdOfManyAddressesTakesEveryPlace)
{
    SetGpsAccount("van", "pw");
    Start({{"MaxConnections", "10"}, {"MaxConnectionsNotLoggedIn", "10"}, {"LoginSeconds", "60"}});
    const auto device = ProvenDevice("127.0.0.2");
    std::vector<std::unique_ptr<QTcpSocket>> program, crowd;
    for (int count = 0; count < 2; ++count) {
        program.push_back(Open("127.0.0.2"));
        EXPECT_FALSE(Closed(*program.back(), 100));
    }
    for (int number = 1; number <= 30; ++number)
        crowd.push_back(Open(QString("127.0.1.%1").arg(number), Login()));
    // Of the crowd, the oldest give way to the newest: eight of them stay beside the program's two.
    const auto crowdOpen = [&] {
        return std::ranges::count_if(crowd, [](const auto& socket) { return !Closed(*socket, 20); });
    };
    for (const QDeadlineTimer deadline(PatienceMs(3000)); crowdOpen() > 8 && !deadline.hasExpired();)
        QThread::msleep(20);
    EXPECT_EQ(crowdOpen(), 8);
    for (const auto& socket : program) {
        EXPECT_FALSE(Closed(*socket, 10));
        socket->write(Login());
        EXPECT_EQ(Answer(*socket), "result");
    }
    EXPECT_FALSE(Closed(*device, 10));
}

// Those places are kept only while another gives way: when every place of the port is held by addresses where proven
// identities are connected, within one program's places each, a proven program's next connection from an address of
// its own still takes the place of one of them.
TEST_F(ServerLimits, WhenOnlyAddressesWhereProvenIdentitiesAreConnectedHoldThePlacesOneOfThemGivesWay)
{
    SetGpsAccount("van", "pw");
    Start({{"MaxConnections", "10"}, {"MaxConnectionsNotLoggedIn", "10"}, {"LoginSeconds", "60"}});
    std::vector<std::unique_ptr<QTcpSocket>> devices, held;
    for (int number = 1; number <= 6; ++number)
        devices.push_back(ProvenDevice(QString("127.0.2.%1").arg(number)));
    for (int number = 1; number <= 5; ++number) {
        for (int count = 0; count < 2; ++count) {
            held.push_back(Open(QString("127.0.2.%1").arg(number), Login()));
            EXPECT_EQ(Answer(*held.back()), "result") << number;
        }
    }
    EXPECT_EQ(LogIn("127.0.2.6"), "result");
    const auto heldOpen = [&] {
        return std::ranges::count_if(held, [](const auto& socket) { return !Closed(*socket, 20); });
    };
    for (const QDeadlineTimer deadline(PatienceMs(3000)); heldOpen() > 9 && !deadline.hasExpired();)
        QThread::msleep(20);
    EXPECT_EQ(heldOpen(), 9);
    for (const auto& device : devices)
        EXPECT_FALSE(Closed(*device, 10));
}

// The same a moment after the program's last proven connection closed, as it closes them all between its rounds and
// opens them again: for the time given to log in its next connections keep their places, and after it, or after one
// that was told to leave, they are judged as any address's. Each case from addresses of its own.
TEST_F(ServerLimits, TheNextConnectionsOfAProgramThatHasJustClosedKeepTheirPlacesOnlyForTheTimeToLogIn)
{
    constexpr int LoginSeconds = 3;
    SetGpsAccount("van", "pw");
    Start({{"MaxConnections", "40"},
           {"MaxConnectionsPerAddress", "10"},
           {"MaxConnectionsNotLoggedIn", "4"},
           {"LoginSeconds", QString::number(LoginSeconds)}});
    int number = 1;
    for (const auto& [name, toldToLeave, waitMs, expected] :
         {std::tuple("just after it closed", false, 0, QStringList({"open", "open"})),
          std::tuple("after it was told to leave", true, 0, QStringList({"closed", "closed"})),
          std::tuple("once the time to log in has passed", false, LoginSeconds * 1000 + 500,
                     QStringList({"closed", "closed"}))}) {
        SCOPED_TRACE(name);
        ++number;
        const QString office = QString("127.0.0.%1").arg(number);
        QElapsedTimer sinceItClosed;
        {
            const auto device =
                Open(office,
                     Login(ServiceRole::Tracking) +
                         Wire::Encode({{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{"van", "pw"}}}),
                     ServiceRole::Tracking);
            ASSERT_EQ(Answers(*device, 2).join(" | "), "result | result");
            if (toldToLeave) {
                device->write(QByteArray(4, '\xff'));
                ASSERT_EQ(Answer(*device), "The message is too long.");
            }
            // Its end is seen by the server before the next ones come: the server closes its side then.
            ::shutdown(int(device->socketDescriptor()), SHUT_WR);
            ASSERT_TRUE(Closed(*device, PatienceMs(5000)));
            sinceItClosed.start();
        }
        while (sinceItClosed.elapsed() < waitMs)
            QThread::msleep(50);
        // The program's next two, then a crowd of eight addresses, one connection each; all before their time to log
        // in. Four stay, as many as the places of those that have not logged in.
        std::vector<std::unique_ptr<QTcpSocket>> program, crowd;
        for (int count = 0; count < 2; ++count)
            program.push_back(Open(office, {}, ServiceRole::Tracking));
        for (int other = 1; other <= 8; ++other)
            crowd.push_back(Open(QString("127.0.%1.%2").arg(number).arg(other), {}, ServiceRole::Tracking));
        const auto open = [](const auto& sockets) {
            return std::ranges::count_if(sockets, [](const auto& socket) { return !Closed(*socket, 20); });
        };
        for (const QDeadlineTimer deadline(1500); open(program) + open(crowd) > 4 && !deadline.hasExpired();)
            QThread::msleep(20);
        QStringList seen;
        for (const auto& socket : program)
            seen << (Closed(*socket, 20) ? "closed" : "open");
        EXPECT_EQ(seen, expected);
        if (waitMs == 0) {
            EXPECT_LT(sinceItClosed.elapsed(), LoginSeconds * 1000) << "too slow to tell";
        }
    }
}

// The places that a connection holds follow it: one that logs in no longer counts among those that have not, and one
// whose client has gone no longer counts among its address's, so that newcomers take those places and none gives way.
TEST_F(ServerLimits, AConnectionLeavesThePlacesThatItHeldAsItLogsInAndAsItCloses)
{
    Start({{"MaxConnections", "20"},
           {"MaxConnectionsPerAddress", "3"},
           {"MaxConnectionsNotLoggedIn", "2"},
           {"LoginSeconds", "2"}});
    std::vector<std::unique_ptr<QTcpSocket>> in, silent;
    for (int count = 0; count < 2; ++count) {
        in.push_back(Open("127.0.0.2", Login()));
        EXPECT_EQ(Answer(*in.back()), "result");
    }
    for (const QString from : {"127.0.0.3", "127.0.0.4"})
        silent.push_back(Open(from));
    for (const auto& socket : silent)
        EXPECT_FALSE(Closed(*socket, 300));
    for (const auto& socket : in)
        EXPECT_FALSE(Closed(*socket, 10));

    // Two of an address's three places are given back by their clients, whom the server lets go.
    std::vector<std::unique_ptr<QTcpSocket>> held, newcomers;
    for (int count = 0; count < 3; ++count) {
        held.push_back(Open("127.0.0.5", Login()));
        EXPECT_EQ(Answer(*held.back()), "result");
    }
    for (int count = 0; count < 2; ++count) {
        ::shutdown(int(held[count]->socketDescriptor()), SHUT_WR);
        EXPECT_TRUE(Closed(*held[count], PatienceMs(5000)));
    }
    // Two newcomers take them; the third is beyond them, on trial, and as it proves no one it is closed once its time
    // to log in has passed.
    for (int count = 0; count < 3; ++count) {
        newcomers.push_back(Open("127.0.0.5", Login()));
        EXPECT_EQ(Answer(*newcomers.back()), "result");
    }
    EXPECT_TRUE(Closed(*newcomers[2], PatienceMs(5000)));
    for (const auto& socket : {held[2].get(), newcomers[0].get(), newcomers[1].get()})
        EXPECT_FALSE(Closed(*socket, 10));
}

TEST_F(ServerLimits, ADelegateWhoLogsInAtOnceGetsInWhileOtherAddressesKeepComingBack)
{
    Start({{"MaxConnections", "40"},
           {"MaxConnectionsPerAddress", "10"},
           {"MaxConnectionsNotLoggedIn", "20"},
           {"LoginSeconds", "60"}});
    // Four addresses that take all the places they may, and come straight back when they are dropped.
    std::atomic<bool> done = false;
    std::atomic<int> opened = 0;
    std::thread flood([&] {
        std::vector<std::unique_ptr<QTcpSocket>> idle(40);
        while (!done) {
            for (std::size_t place = 0; place < idle.size(); ++place) {
                auto& socket = idle[place];
                if (socket && (socket->waitForReadyRead(0), socket->state() == QAbstractSocket::ConnectedState))
                    continue;
                socket = std::make_unique<QTcpSocket>();
                socket->bind(QHostAddress(QString("127.0.0.%1").arg(2 + place % 4)));
                socket->connectToHost("127.0.0.1", Address().Port);
                opened += socket->waitForConnected(1000);
            }
        }
    });
    for (int waited = 0; opened < 200 && waited < 10'000; ++waited)
        QThread::msleep(1);
    EXPECT_GE(opened, 200);
    QStringList answers;
    for (int count = 0; count < 20; ++count)
        answers << LogIn("127.0.0.6");
    done = true;
    flood.join();
    EXPECT_EQ(answers.count("result"), 20) << answers.join(" | ").toStdString();
}

// A crowd that reconnects at once comes faster than a busy network thread takes newcomers in: the system keeps the
// newcomers that the server has not taken yet, as many as ListenBacklog says and one more. Beyond that it drops their
// first packets, a proven client's as well, which then tries again only a second or more later. Here the server is
// stopped while they come: how many the system completes for it is what ListenBacklog gives, however long they wait.
// The least value serves too once the server goes on.
TEST_F(ServerLimits, NewcomersThatComeWhileTheServerIsBusyWaitForIt)
{
    constexpr int Newcomers = 300;
    QFile bound("/proc/sys/net/core/somaxconn");
    if (bound.open(QIODevice::ReadOnly) && bound.readAll().trimmed().toInt() < Newcomers)
        GTEST_SKIP() << "the system keeps fewer waiting connections of a port";
    for (const auto& [backlog, kept] : {std::pair{QString(), Newcomers}, std::pair{QString("1"), 2}}) {
        SCOPED_TRACE(backlog.isEmpty() ? "ListenBacklog as it ships" : "ListenBacklog " + backlog.toStdString());
        Start({{"ListenBacklog", backlog}});
        const pid_t process = pid_t(server->ProcessId());
        ASSERT_EQ(::kill(process, SIGSTOP), 0);
        auto resume = qScopeGuard([process] { ::kill(process, SIGCONT); });
        std::vector<pollfd> newcomers;
        auto closeAll = qScopeGuard([&] {
            for (const pollfd& newcomer : newcomers)
                ::close(newcomer.fd);
        });
        for (int count = 0; count < Newcomers; ++count) {
            const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ASSERT_GE(descriptor, 0);
            newcomers.push_back({.fd = descriptor, .events = POLLOUT, .revents = 0});
            sockaddr_in local{.sin_family = AF_INET}, to{.sin_family = AF_INET};
            local.sin_addr.s_addr = htonl(127u << 24 | 20u << 16 | quint32(2 + count));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(quint16(Address().Port));
            ASSERT_EQ(::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
            ::connect(descriptor, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        // A connection is complete as soon as the answer to its first packet comes; one whose first packet was
        // dropped tries again, and is dropped again while the server is stopped.
        const auto connected = [&] {
            ::poll(newcomers.data(), nfds_t(newcomers.size()), 0);
            return std::ranges::count_if(newcomers, [](const pollfd& newcomer) {
                int error = 0;
                socklen_t length = sizeof error;
                return (newcomer.revents & POLLOUT) &&
                       ::getsockopt(newcomer.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            });
        };
        qsizetype completed = connected();
        for (const QDeadlineTimer deadline(PatienceMs(5000)); completed < kept && !deadline.hasExpired();) {
            QThread::msleep(10);
            completed = connected();
        }
        // Of the least queue, the system answers the first packet of a few more that come before the first of them
        // is completed, on a busy machine; it completes none of the rest.
        if (kept == Newcomers)
            EXPECT_EQ(completed, kept);
        else
            EXPECT_THAT(completed, testing::AllOf(testing::Ge(kept), testing::Lt(Newcomers / 10)));
        ::kill(process, SIGCONT);
        resume.dismiss();
        EXPECT_EQ(LogIn("127.0.0.6"), "result");
    }
}

TEST_F(ServerLimits, WrongPasswordsAreSlowedForThatAccountAtThatAddress)
{
    SetGpsAccount("van", "pw");
    Start({{"FreeLoginFailures", "3"}, {"MaxLoginPauseSeconds", "1"}});
    QStringList answers;
    for (int count = 0; count < 10; ++count)
        answers << LogIn("127.0.0.1", ServiceRole::Locks, "guess");
    EXPECT_THAT(LogIn("127.0.0.1").toStdString(), HasSubstr("Too many"));
    EXPECT_EQ(answers.count("The service account or its password is wrong."), 3);
    EXPECT_THAT(answers.last().toStdString(), HasSubstr("Too many wrong passwords"));

    // Made-up names count as one account.
    for (const QString user : {"a", "b", "c", "d"})
        Answer(*Open("127.0.0.4", Wire::Encode({{"user", user}, {"password", "x"}})));
    EXPECT_THAT(Answer(*Open("127.0.0.4", Wire::Encode({{"user", "e"}, {"password", "x"}}))).toStdString(),
                HasSubstr("Too many"));

    EXPECT_EQ(LogIn("127.0.0.2"), "result");
    EXPECT_EQ(LogIn("127.0.0.1", ServiceRole::Utility), "result");
    // The accounts of the tracking devices, too.
    const auto tracking = ConnectToService(ServiceRole::Tracking, "127.0.0.1");
    const TGPSMethodsClient gps(*tracking);
    const QString success = R"({"type":"success"})";
    for (int count = 0; count < 3; ++count)
        EXPECT_NE(gps.Authenticate("van", "guess"), success);
    EXPECT_NE(gps.Authenticate("van", "pw"), success);
    EXPECT_NE(gps.GetSubscriptionDetails("van", "pw"), R"({"data":{"user":"van"},"type":"success"})");

    QThread::msleep(1100);
    EXPECT_EQ(LogIn("127.0.0.1"), "result");
    EXPECT_EQ(gps.GetSubscriptionDetails("van", "pw"), R"({"data":{"user":"van"},"type":"success"})");
    EXPECT_EQ(gps.Authenticate("van", "pw"), success);
    EXPECT_EQ(LogIn("127.0.0.1", ServiceRole::Locks, "guess"), "The service account or its password is wrong.");
}

TEST_F(ServerLimits, WrongPasswordsAreSlowedForTheAccountFromEveryAddress)
{
    Start({{"FreeLoginFailures", "3"}, {"FreeAccountFailures", "5"}, {"MaxLoginPauseSeconds", "1"}});
    EXPECT_EQ(LogIn("127.0.0.9"), "result");
    QStringList answers;
    for (int count = 1; count <= 12; ++count)
        answers << LogIn(QString("127.0.1.%1").arg(count), ServiceRole::Locks, "guess");
    EXPECT_EQ(answers.count("The service account or its password is wrong."), 5);
    EXPECT_THAT(answers.last().toStdString(), HasSubstr("Too many wrong passwords"));

    // Even the right password waits at a new address, but not where the account has logged in before.
    EXPECT_THAT(LogIn("127.0.1.50").toStdString(), HasSubstr("Too many wrong passwords"));
    EXPECT_EQ(LogIn("127.0.0.9"), "result");
    EXPECT_EQ(LogIn("127.0.1.50", ServiceRole::Utility), "result");
    QThread::msleep(1100);
    EXPECT_EQ(LogIn("127.0.1.50"), "result");
}

// A login from another address that shows a token, of a service account or of the GPS account "van" (which follows the
// tracking account's own): whether it got in, and the token that it was given.
std::pair<bool, QString> LogInShowing(bool gps, const QString& from, const QString& password, const QString& token)
{
    const RemoteAddress service = ServiceAddress(gps ? ServiceRole::Tracking : ServiceRole::Locks, "127.0.0.1");
    QJsonObject login{{"user", service.User}, {"password", gps ? service.Password : password}};
    QJsonObject authenticate{{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{"van", password}}};
    (gps ? authenticate : login)["token"] = token;
    auto socket = std::make_unique<QTcpSocket>();
    EXPECT_TRUE(socket->bind(QHostAddress(from)));
    socket->connectToHost("127.0.0.1", service.Port);
    EXPECT_TRUE(socket->waitForConnected());
    socket->write(Wire::Encode(login) + (gps ? Wire::Encode(authenticate) : QByteArray()));
    Wire::Reader reader;
    QList<QJsonObject> answers;
    while (answers.size() < (gps ? 2 : 1) &&
           (socket->waitForReadyRead(PatienceMs(10'000)) || socket->bytesAvailable())) {
        reader.Append(socket->readAll());
        while (const auto message = reader.Next())
            answers << *message;
    }
    if (answers.isEmpty())
        return {};
    const QJsonObject& last = answers.last();
    const bool in = gps ? QJsonDocument::fromJson(last["result"].toString().toUtf8())["type"].toString() == u"success"
                        : last.contains("result");
    return {in, last["token"].toString()};
}

// A device that has logged in once is known again by the token that it keeps, from any address and after a restart,
// while others guess the password from everywhere. How a new device and forged tokens fare: LoginThrottleTest.
TEST_F(ServerLimits, ADeviceThatHasLoggedInGetsInWhileOthersGuessTheAccountsPassword)
{
    SetGpsAccount("van", "pw");
    Start({{"FreeLoginFailures", "3"}, {"FreeAccountFailures", "5"}, {"MaxLoginPauseSeconds", "60"}});
    // The program keeps the service account's token sealed in its settings.
    ASSERT_TRUE(ConnectToService(ServiceRole::Locks, "127.0.0.1")->Connected());
    const QString sealed = ServiceSetting("LocksToken@127.0.0.1");
    const QString serviceToken = UnprotectSecret(sealed).value_or("");
    ASSERT_FALSE(serviceToken.isEmpty());
    EXPECT_FALSE(sealed.contains(serviceToken));
    const auto [gpsIn, gpsToken] = LogInShowing(true, "127.0.0.1", "pw", {});
    ASSERT_TRUE(gpsIn);
    ASSERT_FALSE(gpsToken.isEmpty());
    EXPECT_NE(gpsToken, serviceToken);

    server.emplace();
    for (const bool gps : {false, true}) {
        SCOPED_TRACE(gps ? "GPS account" : "service account");
        const QString right = gps ? "pw" : Address().Password;
        const QString token = gps ? gpsToken : serviceToken;
        for (int count = 1; count <= 12; ++count)
            EXPECT_FALSE(LogInShowing(gps, QString("127.0.1.%1").arg(count), "guess", {}).first);
        for (const QString from : {"127.0.2.2", "127.0.2.3", "127.0.0.1"})
            EXPECT_EQ(LogInShowing(gps, from, right, token), std::pair(true, token)) << from.toStdString();
    }
    // The agent map's page, which the program opens with the token in its address.
    QTcpSocket page;
    ASSERT_TRUE(page.bind(QHostAddress("127.0.2.4")));
    page.connectToHost("127.0.0.1", quint16(AgentMapPort()));
    ASSERT_TRUE(page.waitForConnected());
    page.write("GET /$/start?op=agentmode&user=van&pwd=pw&token=" + QUrl::toPercentEncoding(gpsToken) +
               " HTTP/1.1\r\n\r\n");
    QByteArray response;
    while (page.waitForReadyRead(PatienceMs(10'000)))
        response += page.readAll();
    EXPECT_TRUE(response.startsWith("HTTP/1.1 200 OK")) << response.left(40).toStdString();
    EXPECT_TRUE(ConnectToService(ServiceRole::Locks, "127.0.0.1")->Connected());
    EXPECT_EQ(ServiceSetting("LocksToken@127.0.0.1"), sealed);
}

// Passwords typed into the settings need no key file, so a server whose key file is damaged, or cannot be made, serves
// as before: it gives no tokens and takes a device's token for none.
TEST_F(ServerLimits, AServerWithoutItsKeyFileLogsInWithoutTokens)
{
    const QString keyFile = GetProgramDataDir("keys") + "secret.key";
    ReplaceFile(keyFile, "damaged");
    const auto fresh = qScopeGuard([&] { QFile::remove(keyFile); });
    for (const char* role : {"Channels", "Locks", "Utility", "FileExchange", "Reports", "Tracking"})
        SetServiceSetting(QString(role) + "Password", "typed in " + QString(role));
    Start();
    const auto [in, token] = LogInShowing(false, "127.0.0.1", Address().Password, {});
    EXPECT_TRUE(in);
    EXPECT_TRUE(token.isEmpty());
    EXPECT_EQ(LogInShowing(false, "127.0.2.2", Address().Password, QString(64, 'A')), std::pair(true, QString()));
    const auto connection = ConnectToService(ServiceRole::Locks, "127.0.0.1");
    EXPECT_TRUE(connection->Connected());
    EXPECT_TRUE(connection->Token().isEmpty());
}

TEST_F(ServerLimits, ALockIsReleasedOnlyByItsConnectionAndEachHoldsFew)
{
    Start({{"MaxLocksPerConnection", "3"}});
    auto ann = OpenRemoteConnection(Address());
    const auto bob = OpenRemoteConnection(Address());
    const TMereonEntityMethodsClient mine(*ann), theirs(*bob);
    const auto result = [](const QJsonValue& reply) { return reply["result"].toString(); };

    EXPECT_EQ(result(mine.AddEntity(1, 39, "r1", "Ann", 7)), "success");
    theirs.RemoveEntityByMereonExtraData(1, "Ann");
    theirs.RemoveEntity(1, 39, "r1");
    theirs.RemoveEntityByObjectId(1, 39, 7);
    EXPECT_EQ(theirs.AddEntity(1, 39, "r1", "Bob", 7), QJsonObject({{"result", "locked"}, {"value", "Ann"}}));

    EXPECT_EQ(result(mine.AddEntity(1, 39, "r2", "Ann", 7)), "success");
    EXPECT_EQ(result(mine.AddEntity(1, 34, "r1", "Ann", 8)), "success");
    EXPECT_EQ(result(mine.AddEntity(1, 39, "r2", "Ann", 7)), "success");
    EXPECT_THAT([&] { mine.AddEntity(1, 39, "r4", "Ann", 7); }, ThrowsMessage<ERemoteError>(HasSubstr("at most 3")));
    EXPECT_EQ(result(theirs.AddEntity(2, 39, "r1", "Bob", 7)), "success");

    mine.RemoveEntityByMereonExtraData(2, "Ann");
    EXPECT_EQ(result(theirs.AddEntity(1, 39, "r1", "Bob", 7)), "locked");
    mine.RemoveEntityByMereonExtraData(1, "Ann");
    EXPECT_EQ(result(theirs.AddEntity(1, 39, "r1", "Bob", 7)), "success");
    EXPECT_EQ(result(mine.AddEntity(1, 39, "r4", "Ann", 7)), "success");

    ann.reset();
    for (int tries = 0; result(theirs.AddEntity(1, 39, "r4", "Bob", 7)) != "success"; ++tries) {
        ASSERT_LT(tries, 1000);
        QThread::msleep(10);
    }
}

TEST_F(ServerLimits, AClientIdStaysWithTheConnectionThatRegisteredIt)
{
    Start();
    auto first = ConnectToService(ServiceRole::Channels, "127.0.0.1");
    const auto second = ConnectToService(ServiceRole::Channels, "127.0.0.1");
    const auto refused = [&] {
        EXPECT_THAT([&] { TDSAdminClient(*second).RegisterChannel("Tests", "id-1", "c"); },
                    ThrowsMessage<ERemoteError>(HasSubstr("belongs to another connection")));
    };
    TDSAdminClient(*first).RegisterChannel("Tests", "id-1", "c");
    TDSAdminClient(*first).RegisterChannel("Other", "id-1", "c");
    refused();
    first.reset();
    refused();
    TDSAdminClient(*second).RegisterChannel("Tests", "id-2", "c");
    TDSAdminClient(*second).RegisterChannel("Tests", "id-3", "c");
    EXPECT_THAT(
        [&] {
            TDSAdminClient(*ConnectToService(ServiceRole::Channels, "127.0.0.1")).RegisterChannel("Tests", "id-2", "c");
        },
        ThrowsMessage<ERemoteError>(HasSubstr("belongs to another connection")));
    EXPECT_TRUE(TDSAdminClient(*ConnectToService(ServiceRole::Channels, "127.0.0.1"))
                    .NotifyObject("id-1", "c", QJsonObject{{"to", "the gone"}})
                    .isNull());
}

TEST_F(ServerLimits, AMessageMayTakeOnlyItsRoom)
{
    Start({{"MaxMessageMB", "1"}});
    const auto connection = OpenRemoteConnection(Address());
    EXPECT_EQ(TMereonEntityMethodsClient(*connection).RemoveEntity(1, 39, QString(900'000, u'x'))["result"], "success");

    const auto tooLong = Open("127.0.0.1", Login() + Header(2 << 20) + QByteArray(1000, '{'));
    EXPECT_TRUE(Closed(*tooLong, PatienceMs(10'000)));
    EXPECT_THAT(tooLong->readAll().toStdString(), HasSubstr("The message is too long."));
    EXPECT_EQ(Answer(*Open("127.0.0.1", QByteArray("\0\0\20\1", 4))), "The message is too long.");
}

// Of the server's process, in bytes: what it holds now ("VmRSS"), or the most since the last ResetPeak ("VmHWM").
qint64 Resident(qint64 process, const char* key = "VmRSS")
{
    QFile status(QString("/proc/%1/status").arg(process));
    EXPECT_TRUE(status.open(QIODevice::ReadOnly));
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    ADD_FAILURE() << "no " << key;
    return 0;
}

void ResetPeak(qint64 process)
{
    QFile file(QString("/proc/%1/clear_refs").arg(process));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("5");
}

// That the server's process has grown by less than `bound` bytes since it was `before`, in Resident's `key`. Under a
// sanitizer the bound is left out, and the test says so.
void ExpectGrownLessThan([[maybe_unused]] qint64 process, const char* key, [[maybe_unused]] qint64 before, qint64 bound)
{
#ifdef MEMORY_UNMEASURED
    std::cout << "The memory bound of " << (bound >> 20) << " MB (" << key << ") is left out under a sanitizer."
              << std::endl;
#else
    EXPECT_LT(Resident(process, key) - before, bound) << key;
#endif
}

// Waits until the server's process has grown by less than `bound` bytes since it was `before`, in Resident's `key`,
// as it has once it has given back to the system what its ended connections held: however long a loaded machine
// takes for that. Under a sanitizer the bound is left out, and the test says so.
void ExpectShrinksBelow([[maybe_unused]] qint64 process, const char* key, [[maybe_unused]] qint64 before, qint64 bound)
{
#ifdef MEMORY_UNMEASURED
    std::cout << "The memory bound of " << (bound >> 20) << " MB (" << key << ") is left out under a sanitizer."
              << std::endl;
#else
    qint64 grown = 0;
    for (const QDeadlineTimer deadline(30'000);
         (grown = Resident(process, key) - before) >= bound && !deadline.hasExpired();)
        QThread::msleep(20);
    EXPECT_LT(grown, bound) << key;
#endif
}

// Sends all that the socket holds, unless the server hangs up first.
void Flush(QTcpSocket& socket)
{
    while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState)
        socket.waitForBytesWritten(1000);
}

void ServerLimits::ExpectOnlyTheProofServedWhenFull(const QString& provesNoOne, const QString& proves)
{
    std::vector<std::unique_ptr<QTcpSocket>> many;
    for (int number = 1; number <= 60; ++number) {
        many.push_back(Open(QString("127.0.1.%1").arg(number), Login() + Header(8 << 20) + QByteArray(300 << 10, ' ')));
        Flush(*many.back());
    }
    const RemoteAddress locks = Address();
    const QByteArray call =
        Padded({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}}, 1 << 20);
    // The one that proves no one first: the other's call makes room, which would then be free.
    for (const auto& [shown, answer] :
         {std::pair(provesNoOne, "The server has no room for the call now: try again later."),
          std::pair(proves, "result")}) {
        const auto client = Open(
            "127.0.0.3", Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", shown}}) + call);
        Flush(*client);
        EXPECT_EQ(Answers(*client, 2).join(" | "), QString("result | ") + answer) << shown.toStdString();
    }
}

// The system's queues of a connection of loopback, as /proc/net/tcp gives them for the end at `local` whose other end
// is `remote`: what waits to be sent, and what waits to be read.
std::optional<std::pair<qint64, qint64>> Queues(const QHostAddress& local, quint16 localPort,
                                                const QHostAddress& remote, quint16 remotePort)
{
    const auto end = [](const QHostAddress& address, quint16 port) {
        return QString("%1:%2")
            .arg(qbswap(address.toIPv4Address()), 8, 16, QChar('0'))
            .arg(port, 4, 16, QChar('0'))
            .toUpper();
    };
    const QString from = end(local, localPort), to = end(remote, remotePort);
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).simplified().split(' ');
        if (fields.size() > 4 && fields[1] == from && fields[2] == to) {
            const QStringList queues = fields[4].split(':');
            return std::pair(queues.value(0).toLongLong(nullptr, 16), queues.value(1).toLongLong(nullptr, 16));
        }
    }
    return std::nullopt;
}

// Sends all that the socket holds and waits until the server has taken it from the system's buffers, so that what the
// server holds of a message in part is all that was sent of it; a busy server may not have read it yet when it answers
// what came before.
void Taken(QTcpSocket& socket)
{
    Flush(socket);
    for (const QDeadlineTimer deadline(PatienceMs(10'000)); !deadline.hasExpired(); QThread::msleep(5)) {
        const auto sent = Queues(socket.localAddress(), socket.localPort(), socket.peerAddress(), socket.peerPort());
        const auto read = Queues(socket.peerAddress(), socket.peerPort(), socket.localAddress(), socket.localPort());
        if (sent && read && sent->first == 0 && read->second == 0)
            return;
    }
    ADD_FAILURE() << "The server did not take what was sent in time";
}

// Hangs up after all that the socket holds, and waits until the server has ended the connection in turn: the server
// ends it on its network thread as it sees the hang-up, with all that goes with it, before it reads any other.
void HangUp(QTcpSocket& socket)
{
    Flush(socket);
    ASSERT_EQ(shutdown(int(socket.socketDescriptor()), SHUT_WR), 0);
    EXPECT_TRUE(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(50'000))
        << "the server did not end a connection that had hung up";
}

// Hangs up all that are still open, and waits until the server has ended each of them.
void HangUpAll(const std::vector<std::unique_ptr<QTcpSocket>>& sockets)
{
    for (const auto& socket : sockets) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            shutdown(int(socket->socketDescriptor()), SHUT_WR);
    }
    for (const auto& socket : sockets)
        EXPECT_TRUE(socket->state() == QAbstractSocket::UnconnectedState || socket->waitForDisconnected(50'000))
            << "the server did not end a connection that had hung up";
}

TEST_F(ServerLimits, WhatConnectionsHoldIsBoundedAndGivenBack)
{
    Start({{"MaxIdLength", "100"}, {"MaxMessageMB", "4"}, {"MaxConnectionMB", "6"}, {"MaxMemoryMB", "24"}});
    const auto locks = OpenRemoteConnection(Address());
    const TMereonEntityMethodsClient mine(*locks);
    const QString longest(100, u'x'), tooLong(101, u'x');
    EXPECT_EQ(mine.AddEntity(1, 39, longest, longest, 7)["result"], "success");
    const auto channels = ConnectToService(ServiceRole::Channels, "127.0.0.1");
    TDSAdminClient(*channels).RegisterChannel(longest, longest, longest);
    const std::vector<std::function<void()>> refused = {
        [&] { mine.AddEntity(1, 39, tooLong, "Ann", 7); },
        [&] { mine.AddEntity(1, 39, "r1", tooLong, 7); },
        [&] { TDSAdminClient(*channels).RegisterChannel(tooLong, "id-1", "c"); },
        [&] { TDSAdminClient(*channels).RegisterChannel("Tests", tooLong, "c"); },
        [&] { TDSAdminClient(*channels).RegisterChannel("Tests", "id-1", tooLong); },
    };
    for (const auto& call : refused)
        EXPECT_THAT(call, ThrowsMessage<ERemoteError>(HasSubstr("at most 100 characters")));

    const qint64 process = server->ProcessId();
    const qint64 before = Resident(process);
    ResetPeak(process);
    // Messages sent in part, each within the bound of its connection; together five times the bound of all.
    std::vector<std::unique_ptr<QTcpSocket>> halves;
    for (int count = 0; count < 30; ++count) {
        halves.push_back(Open("127.0.0.2", Login() + Header(4 << 20) + QByteArray(3'900'000, ' ')));
        Flush(*halves.back());
    }
    const auto open = [&] {
        return std::ranges::count_if(halves, [](const auto& socket) { return !Closed(*socket, 0); });
    };
    const auto settle = [&] {
        for (const QDeadlineTimer deadline(PatienceMs(10'000)); open() > 6 && !deadline.hasExpired();)
            QThread::msleep(10);
    };
    // Until the server has read what they sent, any of them may hold less than the long call below while it comes in,
    // and that call would then be the one holding the most.
    settle();
    // The largest give way to whoever needs the room.
    EXPECT_EQ(mine.RemoveEntity(1, 39, QString(1'500'000, u'x'))["result"], "success");
    EXPECT_EQ(mine.AddEntity(1, 39, "r2", "Ann", 7)["result"], "success");
    settle();
    EXPECT_LE(open(), 6);
    ExpectGrownLessThan(process, "VmHWM", before, 40 << 20);

    // What they held goes back to the system when they end.
    HangUpAll(halves);
    halves.clear();
    ExpectShrinksBelow(process, "VmRSS", before, 8 << 20);
    EXPECT_EQ(mine.AddEntity(1, 39, "r3", "Ann", 7)["result"], "success");
}

TEST_F(ServerLimits, LocksChannelsAndUnreadEventsOfManyConnectionsStayWithinTheirRoom)
{
    Start({{"MaxIdLength", "20000"}, {"MaxConnectionMB", "3"}, {"MaxMemoryMB", "12"}});
    const qint64 process = server->ProcessId();
    const qint64 before = Resident(process), ownBefore = Resident(process, "RssAnon");
    ResetPeak(process);

    // Locks with the longest ids: each connection holds what its room takes, and all of them only the room of all.
    std::vector<std::unique_ptr<RemoteConnection>> holders;
    int granted = 0;
    for (int number = 0; number < 8; ++number) {
        holders.push_back(OpenRemoteConnection(Address()));
        try {
            const TMereonEntityMethodsClient client(*holders.back());
            for (int count = 0; count < 60; ++count) {
                const QString id = QString("%1.%2.").arg(number).arg(count).leftJustified(20'000, u'x');
                EXPECT_EQ(client.AddEntity(1, 39, id, QString(20'000, u'h'), 7)["result"], "success");
                ++granted;
            }
            ADD_FAILURE() << "connection " << number << " took all its locks";
        } catch (const ERemoteError&) {
            // It is refused the next lock, or closed for the others, or not let in: all are of one address.
        }
    }
    EXPECT_LT(granted, 8 * 60);
    ExpectGrownLessThan(process, "VmHWM", before, 32 << 20);

    // Receivers on a channel with the longest name that read none of the events broadcast to them.
    std::vector<std::unique_ptr<QTcpSocket>> deaf;
    const QString channel(20'000, u'c');
    for (int number = 0; number < 6; ++number) {
        const QByteArray registration = Registration(QString::number(number).leftJustified(20'000, u'i'), channel);
        deaf.push_back(Open("127.0.0.2", Login(ServiceRole::Channels) + registration, ServiceRole::Channels));
        EXPECT_EQ(Answers(*deaf.back(), 2), QStringList({"result", "result"})) << number;
    }
    auto sender = ConnectToService(ServiceRole::Channels, "127.0.0.1");
    try {
        for (int count = 0; count < 40; ++count)
            TDSAdminClient(*sender).BroadcastObjectToChannel(channel, QString(400'000, u'm'));
    } catch (const ERemoteError&) {
        // The sender too may be closed for the room of all.
    }
    // The room of all, and what the messages take on their way in and out. Those that find no room are left out
    // (AReceiverThatReadsMissesWhatFindsNoRoomAndOneThatReadsNoMoreIsClosed).
    ExpectGrownLessThan(process, "VmHWM", before, 40 << 20);

    // What they held goes back to the system when they end, and the server serves on. Some 1 MB stays on a quiet
    // computer and up to 3 MB on a busy one; without the return, tens of megabytes stay.
    HangUpAll(deaf);
    holders.clear();
    deaf.clear();
    sender.reset();
    ExpectShrinksBelow(process, "RssAnon", ownBefore, 8 << 20);
    EXPECT_EQ(LogIn("127.0.0.3"), "result");
}

TEST_F(ServerLimits, ABroadcastMayMakeOthersHoldOnlyWhatItsSenderMay)
{
    Start({{"MaxMessageMB", "4"}, {"MaxConnectionMB", "6"}, {"MaxMemoryMB", "12"}});
    // Receivers that read all that comes to them.
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    for (int number = 0; number < 20; ++number) {
        const QByteArray registration = Registration(QString("id-%1").arg(number));
        readers.push_back(Open("127.0.0.2", Login(ServiceRole::Channels) + registration, ServiceRole::Channels));
        EXPECT_EQ(Answers(*readers.back(), 2), QStringList({"result", "result"})) << number;
    }
    // The start of each event's text that has come to each reader, until one of `last`.
    const auto events = [&](QChar last) {
        std::vector<QStringList> texts(readers.size());
        for (std::size_t number = 0; number < readers.size(); ++number) {
            Wire::Reader reader;
            QTcpSocket& socket = *readers[number];
            while (!texts[number].contains(QString(10, last)) &&
                   (socket.waitForReadyRead(PatienceMs(2000)) || socket.bytesAvailable() > 0)) {
                reader.Append(socket.readAll());
                while (const auto message = reader.Next(Wire::LongestMessage)) {
                    if (message->contains("event"))
                        texts[number] << (*message)["event"]["message"].toString().left(10);
                }
            }
        }
        return texts;
    };
    const auto sender = ConnectToService(ServiceRole::Channels, "127.0.0.1");
    EXPECT_THAT([&] { TDSAdminClient(*sender).BroadcastObjectToChannel("Tests", QString(3'000'000, u'a')); },
                ThrowsMessage<ERemoteError>(HasSubstr("too long for 20 receivers")));
    TDSAdminClient(*sender).BroadcastObjectToChannel("Tests", QString(250'000, u'b'));
    for (const QStringList& texts : events(u'b'))
        EXPECT_EQ(texts, QStringList{QString(10, u'b')});
    for (const auto& socket : readers)
        EXPECT_FALSE(Closed(*socket, 10));
}

TEST_F(ServerLimits, TheRoomOfAMessageGoesBackAsItIsTaken)
{
    Start({{"MaxMessageMB", "4"}, {"MaxConnectionMB", "6"}, {"MaxMemoryMB", "24"}});
    const qint64 process = server->ProcessId();
    const qint64 before = Resident(process);
    // Calls of nearly the longest message, each with the first bytes of the next: five times the room of all.
    const QByteArray call =
        Padded({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}}, 4'000'000);
    std::vector<std::unique_ptr<QTcpSocket>> callers;
    std::vector<QElapsedTimer> begun;
    for (int count = 0; count < 30; ++count) {
        callers.push_back(Open("127.0.0.2", Login() + call + Header(1000) + "{"));
        begun.emplace_back().start();
        Flush(*callers.back());
        EXPECT_EQ(Answers(*callers.back(), 2), QStringList({"result", "result"})) << count;
    }
    ExpectGrownLessThan(process, "VmRSS", before, 24 << 20);
    // None is closed for what it held. A slow machine may have taken so long over them that the next message of the
    // first has outlived the time in which it must keep coming: that is the rule, not room.
    for (size_t number = 0; number < callers.size(); ++number) {
        if (begun[number].elapsed() < 9'000) {
            EXPECT_FALSE(Closed(*callers[number], 10)) << number;
        }
    }
}

TEST_F(ServerLimits, AReceiverThatReadsIsNotClosedForWhatOthersHold)
{
    Start({{"MaxMessageMB", "4"}, {"MaxConnectionMB", "16"}, {"MaxMemoryMB", "24"}});
    std::vector<std::unique_ptr<QTcpSocket>> receivers;
    for (int number = 0; number < 3; ++number)
        receivers.push_back(Listen(QString("id-%1").arg(number)));
    // Messages sent in part take 17 MB of the room of all; then comes one whose copies would take 9 MB more.
    std::vector<std::unique_ptr<QTcpSocket>> halves;
    for (int count = 0; count < 8; ++count) {
        halves.push_back(Open("127.0.0.3", Login() + Header(2'100'001) + QByteArray(2'100'000, ' ')));
        Flush(*halves.back());
    }
    const auto sender = ConnectToService(ServiceRole::Channels, "127.0.0.1");
    const bool all = TDSAdminClient(*sender).BroadcastObjectToChannel("Tests", QString(3'000'000, u'a'));
    qint64 missed = 0;
    for (const auto& socket : receivers) {
        Wire::Reader reader;
        const auto [heard, left] = Hear(*socket, 1, reader);
        EXPECT_EQ(heard + left, 1);
        missed += left;
        EXPECT_FALSE(Closed(*socket, 10));
    }
    EXPECT_EQ(all, missed == 0);
}

TEST_F(ServerLimits, AReceiverThatReadsMissesWhatFindsNoRoomAndOneThatReadsNoMoreIsClosed)
{
    Start({{"MaxMessageMB", "4"}, {"MaxConnectionMB", "8"}, {"MaxMemoryMB", "64"}});
    constexpr int Broadcasts = 24;
    // Reads a little at a time, on a thread of its own, until it has heard of every message.
    std::atomic<bool> registered = false;
    int heard = 0;
    qint64 missed = 0;
    bool stayed = false;
    std::thread reading([&] {
        const auto socket = Listen("reader");
        socket->setReadBufferSize(64 << 10);
        registered = true;
        Wire::Reader reader;
        for (const QDeadlineTimer deadline(60'000); heard + missed < Broadcasts && !deadline.hasExpired();
             QThread::msleep(5)) {
            if (!socket->waitForReadyRead(PatienceMs(10'000)) && socket->bytesAvailable() == 0)
                break;
            reader.Append(socket->read(64 << 10));
            while (const auto message = reader.Next(Wire::LongestMessage)) {
                heard += (*message)["event"]["message"].isString();
                missed += (*message)["event"]["missed"].toInteger();
            }
        }
        stayed = socket->state() == QAbstractSocket::ConnectedState;
    });
    // Reads nothing, and takes little into the computer's own buffers.
    const auto deaf = Listen("deaf");
    deaf->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 << 10);
    while (!registered)
        QThread::msleep(1);

    const auto sender = ConnectToService(ServiceRole::Channels, "127.0.0.1");
    int told = 0;
    try {
        for (int count = 0; count < Broadcasts; ++count)
            told += !TDSAdminClient(*sender).BroadcastObjectToChannel("Tests", QString(2'500'000, u'a'));
    } catch (const ERemoteError& error) {
        ADD_FAILURE() << error.Message().toStdString();
    }
    reading.join();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(heard + missed, Broadcasts);
    EXPECT_GE(told, missed);
    EXPECT_GT(told, 0);
    const auto listed = [&] { return TBC_CallBack::ChannelClients("127.0.0.1", "Tests"); };
    for (const QDeadlineTimer deadline(30'000); listed().contains("deaf") && !deadline.hasExpired();)
        QThread::msleep(10);
    EXPECT_FALSE(listed().contains("deaf"));
}

// What the server's peak resident size may pass MaxMemoryMB by, whatever its clients do (docs/server.md, Limits): the
// program itself, and what each of its threads works with beyond what it counts as it runs its one call at a time. What
// its connections cost of themselves is counted.
[[maybe_unused]] qint64 PeakBeyondTheRoomOfAll(qint64 longestMessage, [[maybe_unused]] int connections)
{
    return (64 << 20) + 8 * longestMessage;
}

// That the server's peak resident size since it started stays within `memoryMB` and what it may pass that by.
void ExpectPeakWithin([[maybe_unused]] qint64 process, qint64 memoryMB, [[maybe_unused]] int connections,
                      [[maybe_unused]] qint64 longestMessage = 16 << 20)
{
#ifdef MEMORY_UNMEASURED
    std::cout << "The peak of " << memoryMB << " MB and what it may pass that by is left out under a sanitizer."
              << std::endl;
#else
    const qint64 peak = Resident(process, "VmHWM");
    EXPECT_LT(peak, (memoryMB << 20) + PeakBeyondTheRoomOfAll(longestMessage, connections)) << (peak >> 20) << " MB";
#endif
}

TEST_F(ServerLimits, OthersMessagesThatWaitGiveWayToThoseWhoRead)
{
    SetGpsAccount("van", "pw");
    Start({{"MaxMessageMB", "4"}, {"MaxConnectionMB", "12"}, {"MaxMemoryMB", "24"}});
    // Receivers that take (next to) nothing, as a slow one does, though not so long that it is closed: others'
    // messages for them fill the room of all.
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int number = 0; number < 3; ++number) {
        slow.push_back(Stalled("127.0.0.2", Login(ServiceRole::Channels) + Registration(QString("slow-%1").arg(number)),
                               Address(ServiceRole::Channels).Port));
        EXPECT_EQ(Answers(*slow.back(), 2), QStringList({"result", "result"}));
    }
    const auto sender = ConnectToService(ServiceRole::Channels, "127.0.0.1");
    const TDSAdminClient channel(*sender);
    int sent = 0;
    while (sent < 40 && channel.BroadcastObjectToChannel("Tests", QString(1'000'000, u'a')))
        ++sent;
    EXPECT_LT(sent, 40) << "the room of all never filled";
    // Nor is a call of the main thread, whose answer is its caller's own.
    const auto tracking = ConnectToService(ServiceRole::Tracking, "127.0.0.1");
    const TGPSMethodsClient gps(*tracking);
    gps.Authenticate("van", "pw");
    EXPECT_EQ(gps.getsalesmanlist(), R"({"data":[],"type":"success"})");

    // One that reads gets what is sent to it, and a connection's own message is not refused for them.
    const auto reader =
        Open("127.0.0.2", Login(ServiceRole::Channels) + Registration("reader", "Other"), ServiceRole::Channels);
    Wire::Reader heard;
    ASSERT_EQ(NextAnswer(*reader, heard), "result");
    ASSERT_EQ(NextAnswer(*reader, heard), "result");
    for (int count = 0; count < 4; ++count)
        EXPECT_TRUE(channel.BroadcastObjectToChannel("Other", QString(1'000'000, u'b'))) << count;
    EXPECT_EQ(Hear(*reader, 4, heard), std::make_pair(4, qint64(0)));
    const auto locks = OpenRemoteConnection(Address());
    EXPECT_EQ(TMereonEntityMethodsClient(*locks).RemoveEntity(1, 39, QString(1'500'000, u'x'))["result"], "success");

    // The slow ones stay, and learn what they missed.
    for (const auto& socket : slow)
        EXPECT_FALSE(Closed(*socket, 10));
    Wire::Reader first;
    const auto [got, missed] = Hear(*slow[0], sent + 1, first);
    EXPECT_GT(missed, 0);
    EXPECT_EQ(got + missed, sent + 1);
    ExpectPeakWithin(server->ProcessId(), 24, 8, 4 << 20);
}

TEST_F(ServerLimits, AFloodOfRegistrationsKeepsOutOnlyWhoFloodsAndGivesNoClientIdToAnother)
{
    Start();
    TDSAdminClient(*ConnectToService(ServiceRole::Channels, "127.0.0.1")).RegisterChannel("Tests", "id-1", "c");
    for (const QDeadlineTimer deadline(30'000);
         TBC_CallBack::ChannelClients("127.0.0.1", "Tests").contains("id-1") && !deadline.hasExpired();)
        QThread::msleep(10);

    // Connections of one computer that each give up ids of their own, at once: more than it may within the hour.
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    std::vector<Wire::Reader> readers(10);
    QStringList held(10);
    for (std::size_t number = 0; number < readers.size(); ++number) {
        flood.push_back(Open("127.0.0.2", Login(ServiceRole::Channels), ServiceRole::Channels));
        ASSERT_EQ(NextAnswer(*flood.back(), readers[number]), "result");
    }
    QStringList refused;
    for (int round = 0; round < 600; ++round) {
        for (std::size_t number = 0; number < flood.size(); ++number) {
            flood[number]->write(Registration(QString("flood-%1-%2").arg(number).arg(round)));
            flood[number]->flush();
        }
        for (std::size_t number = 0; number < flood.size(); ++number) {
            if (const QString answer = NextAnswer(*flood[number], readers[number]); answer != "result")
                refused << answer;
            else
                held[number] = QString("flood-%1-%2").arg(number).arg(round);
        }
    }
    ASSERT_FALSE(refused.isEmpty());
    for (const QString& refusal : std::as_const(refused))
        EXPECT_THAT(refusal.toStdString(), HasSubstr("try again later"));
    const auto late = Open("127.0.0.2", Login(ServiceRole::Channels) + Registration("late"), ServiceRole::Channels);
    EXPECT_THAT(Answers(*late, 2).last().toStdString(), HasSubstr("try again later"));

    // Another computer of the same account registers as ever, though none of the ids given up.
    const auto other = Open("127.0.0.3", Login(ServiceRole::Channels), ServiceRole::Channels);
    Wire::Reader otherReader;
    ASSERT_EQ(NextAnswer(*other, otherReader), "result");
    QStringList answers;
    for (const QString id : {"other-1", "other-2", "flood-0-0", "id-1"}) {
        other->write(Registration(id));
        answers << NextAnswer(*other, otherReader);
    }
    EXPECT_EQ(answers.mid(0, 2), QStringList({"result", "result"}));
    EXPECT_THAT(answers[2].toStdString(), HasSubstr("belongs to another connection"));
    EXPECT_THAT(answers[3].toStdString(), HasSubstr("belongs to another connection"));
    // An id that a connection of the flood holds stays its own.
    ASSERT_FALSE(held[0].isEmpty());
    flood[0]->write(Registration(held[0], "Other"));
    EXPECT_EQ(NextAnswer(*flood[0], readers[0]), "result");
}

// The rest of others' message that has begun to go out to a receiver cannot give way to anyone's need of room: a
// receiver that takes nothing of it is closed (here after MaxStallSeconds), well before it would be as a silent client.
TEST_F(ServerLimits, AReceiverThatTakesNothingOfABegunMessageIsClosed)
{
    Start({{"MaxMessageMB", "8"}, {"MaxConnectionMB", "20"}, {"MaxMemoryMB", "40"}, {"MaxStallSeconds", "3"}});
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (const QString name : {"stalled-0", "stalled-1"}) {
        stalled.push_back(Stalled("127.0.0.2", Login(ServiceRole::Channels) + Registration(name, name),
                                  Address(ServiceRole::Channels).Port));
        EXPECT_EQ(Answers(*stalled.back(), 2), QStringList({"result", "result"}));
    }
    const auto reader = Listen("reader");
    Wire::Reader heard;
    const auto sender = ConnectToService(ServiceRole::Channels, "127.0.0.1");
    const TDSAdminClient channel(*sender);
    // Far more than the computer's own buffers take.
    const QString message(7'000'000, u'a');
    for (const QString to : {"stalled-0", "stalled-1", "Tests"})
        EXPECT_TRUE(channel.BroadcastObjectToChannel(to, message)) << to.toStdString();
    EXPECT_EQ(Hear(*reader, 1, heard), std::make_pair(1, qint64(0)));

    const auto listed = [] {
        return TBC_CallBack::ChannelClients("127.0.0.1", "stalled-0") +
               TBC_CallBack::ChannelClients("127.0.0.1", "stalled-1");
    };
    for (const QDeadlineTimer deadline(40'000); !listed().isEmpty() && !deadline.hasExpired();)
        QThread::msleep(50);
    EXPECT_TRUE(listed().isEmpty()) << listed().join(", ").toStdString();
    EXPECT_TRUE(channel.BroadcastObjectToChannel("Tests", message));
    EXPECT_EQ(Hear(*reader, 1, heard), std::make_pair(1, qint64(0)));
    EXPECT_FALSE(Closed(*reader, 10));
}

// Days that the server did not write itself, long before any day that the test may run on.
void WriteDay(const QString& day, const QList<QJsonObject>& records)
{
    QByteArray lines;
    for (QJsonObject record : records) {
        record["time"] = day + "T10:00:00";
        record["recordetype"] = 1;
        lines += QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    }
    ReplaceFile(QDir(GetProgramDataDir("server/tracking")).filePath(day + ".jsonl"), lines);
}

QJsonObject Sighting(const QString& account, const QString& agent, const QString& device, qsizetype notes = 0)
{
    return {{"account", account}, {"agentguide", agent}, {"deviceguide", device}, {"notes", QString(notes, u'n')}};
}

TEST_F(ServerLimits, TheTrackingLogDropsItsOldestDaysAndListsTheLatestOfEach)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    WriteDay("2000-01-01", {Sighting("van", "a", "d1", 400'000)});
    WriteDay("2000-01-02", {Sighting("van", "b", "d1", 400'000), Sighting("lorry", "x", "d9")});
    WriteDay("2000-01-03", {Sighting("van", "c", "d2"), Sighting("van", "b", "d2")});
    SetGpsAccount("van", "pw");
    Start({{"TrackingLogMB", "1"}});

    const auto listed = [](const QString& reply, const char* key) {
        QStringList items;
        for (const QJsonValue record : QJsonDocument::fromJson(reply.toUtf8())["data"].toArray()) {
            // The server writes its records on the day it runs.
            const QString day = record["time"].toString().left(10);
            items << record[key].toString() + ':' + (day.startsWith("2000-") ? day : "new");
        }
        return items;
    };
    auto connection = ConnectToService(ServiceRole::Tracking, "127.0.0.1");
    auto client = std::make_unique<TGPSMethodsClient>(*connection);
    client->Authenticate("van", "pw");
    EXPECT_EQ(listed(client->getsalesmanlist(), "agentguide"),
              QStringList({"a:2000-01-01", "b:2000-01-03", "c:2000-01-03"}));
    EXPECT_EQ(listed(client->getdeviceslist(), "deviceguide"), QStringList({"d1:2000-01-02", "d2:2000-01-03"}));

    const QString success = R"({"type":"success"})", refused = R"({"type":"error"})";
    EXPECT_EQ(client->record_location("1", "2", "d", "", "d1", ""), success);
    EXPECT_EQ(listed(client->getsalesmanlist(), "agentguide").size(), 4);
    // Visits of long notes, each within the longest record, and together more than the oldest day leaves room for.
    for (int count = 0; count < 20; ++count)
        EXPECT_EQ(client->record_visit("1", "2", "d", "", "d1", "", "c1", "", 1, 5, QString(15'000, u'v')), success);
    EXPECT_EQ(client->record_visit("1", "2", "d", "", "d1", "", "c1", "", 1, 5, QString(17'000, u'v')), refused);

    const QStringList agents = listed(client->getsalesmanlist(), "agentguide");
    const QStringList devices = listed(client->getdeviceslist(), "deviceguide");
    EXPECT_EQ(agents, QStringList({"b:2000-01-03", "c:2000-01-03", "d:new"}));
    EXPECT_EQ(devices, QStringList({"d1:new", "d2:2000-01-03"}));
    EXPECT_EQ(listed(client->getsalelocations(2000, 1, 1, 2999, 1, 1, "d", 0), "agentguide").size(), 21);
    EXPECT_TRUE(listed(client->getsalelocations(2000, 1, 1, 2999, 1, 1, "a", 0), "agentguide").isEmpty());
    EXPECT_EQ(listed(client->getsalelocations(2000, 1, 1, 2000, 1, 2, "b", 0), "agentguide").size(), 1);

    qint64 size = 0;
    for (const QString account : {"van", "lorry"}) {
        for (const QFileInfo& file : QDir(GetProgramDataDir("server/tracking/" + account)).entryInfoList(QDir::Files))
            size += file.size();
    }
    EXPECT_GT(size, 300'000);
    EXPECT_LE(size, 1 << 20);

    // What the lists remember is what the files hold.
    client.reset();
    connection.reset();
    server.reset();
    server.emplace();
    connection = ConnectToService(ServiceRole::Tracking, "127.0.0.1");
    client = std::make_unique<TGPSMethodsClient>(*connection);
    client->Authenticate("van", "pw");
    EXPECT_EQ(listed(client->getsalesmanlist(), "agentguide"), agents);
    EXPECT_EQ(listed(client->getdeviceslist(), "deviceguide"), devices);

    // A record that would take today's file past the account's share of the log is refused: with "lorry" that is half
    // of it. The days before stay.
    int taken = 0;
    while (taken < 100 &&
           client->record_visit("1", "2", "d", "", "d1", "", "c1", "", 1, 5, QString(15'000, u'v')) == success)
        ++taken;
    EXPECT_GT(taken, 10);
    EXPECT_LT(taken, 100);
    const QFileInfo today =
        QDir(GetProgramDataDir("server/tracking/van")).entryInfoList(QDir::Files, QDir::Name).last();
    EXPECT_LE(today.size(), 512 << 10);
    EXPECT_GT(today.size(), (512 - 16) << 10);
    size = 0;
    for (const QString account : {"van", "lorry"}) {
        for (const QFileInfo& file : QDir(GetProgramDataDir("server/tracking/" + account)).entryInfoList(QDir::Files))
            size += file.size();
    }
    EXPECT_LE(size, 1 << 20);
    EXPECT_EQ(listed(client->getsalelocations(2000, 1, 1, 2000, 1, 2, "b", 0), "agentguide").size(), 1);
    EXPECT_EQ(listed(client->getsalesmanlist(), "agentguide").last(), "d:new");
}

// A call as a client that has logged in sends it, whose arguments are nested arrays of about `bytes`: `[[0],[0],...]`
// takes some fifty times its length once read.
QByteArray NestedArrays(const QString& method, qsizetype bytes)
{
    QByteArray arguments = "[";
    arguments.reserve(bytes + 4);
    while (arguments.size() < bytes)
        arguments += "[0],";
    arguments.back() = ']';
    const QByteArray text = R"({"method":")" + method.toUtf8() + R"(","arguments":)" + arguments + "}";
    return Header(text.size()) + text;
}

TEST_F(ServerLimits, ACallThatWouldTakeMoreThanItsRoomOnceReadIsRefusedUnread)
{
    Start();  // the bounds as they ship
    const qint64 process = server->ProcessId();
    const qint64 before = Resident(process);
    ResetPeak(process);
    // Calls of nested arrays from clients that have logged in, on a service that answers on the main thread: three at
    // once, and then one connection at a time that hangs up after sending.
    const QByteArray call = NestedArrays("TGPSMethods.getsalesmanlist", 15'000'000);
    std::vector<std::unique_ptr<QTcpSocket>> callers;
    for (int count = 0; count < 3; ++count)
        callers.push_back(Open("127.0.0.2", Login(ServiceRole::Tracking) + call, ServiceRole::Tracking));
    for (const auto& socket : callers)
        EXPECT_EQ(Answers(*socket, 2), QStringList({"result", "The call is too large for the server to hold."}));
    for (int count = 0; count < 3; ++count) {
        const auto socket = Open("127.0.0.3", Login(ServiceRole::Tracking) + call, ServiceRole::Tracking);
        Flush(*socket);
        socket->disconnectFromHost();
    }
    // One that fits is read, and answered.
    callers[0]->write(NestedArrays("TGPSMethods.getsalesmanlist", 200'000));
    EXPECT_EQ(Answer(*callers[0]), "The remote call has a wrong number of arguments.");
    ExpectGrownLessThan(process, "VmHWM", before, 128 << 20);

    HangUpAll(callers);
    callers.clear();
    ExpectShrinksBelow(process, "VmRSS", before, 16 << 20);
    EXPECT_EQ(LogIn("127.0.0.4"), "result");
}

// A day of the tracking log alone, of `count` agents with a device each, whose records have notes of `notes`
// characters.
void WriteAgents(int count, qsizetype notes)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    QList<QJsonObject> records;
    for (int number = 0; number < count; ++number)
        records << Sighting("van", QString("agent-%1").arg(number), QString("device-%1").arg(number), notes);
    WriteDay("2000-01-01", records);
}

// A day of `count` records of one device, all positions: a history of visits reads each of them, and keeps none.
void WriteLongDay(const QString& day, int count)
{
    QJsonObject record = Sighting("van", "a", "d1");
    record["time"] = day + "T10:00:00";
    record["recordetype"] = 1;
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    QFile file(QDir(GetProgramDataDir("server/tracking")).filePath(day + ".jsonl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray lines = line.repeated(10'000);
    for (int written = 0; written < count; written += 10'000)
        ASSERT_EQ(file.write(lines), lines.size());
}

// A file that takes nothing more until it is let, as a disk that stalls: made as today's day of `account`, and of the
// next day for a test that runs over midnight. The main thread that writes a record there waits until it is read.
class StalledDay
{
public:
    explicit StalledDay(const QString& account)
    {
        const QDir days(GetProgramDataDir("server/tracking/" + account));
        for (const QDate day : {QDate::currentDate(), QDate::currentDate().addDays(1)}) {
            const QByteArray path = QFile::encodeName(days.filePath(day.toString(Qt::ISODate) + ".jsonl"));
            // Only a pipe is filled: a day that is a file already would take all that the disk holds.
            const bool made = mkfifo(path.constData(), 0600) == 0;
            EXPECT_TRUE(made) << path.toStdString() << " exists";
            if (!made)
                continue;
            // Held open for both reading and writing, it never waits; filled, it takes nothing more.
            FPipes.push_back(open(path.constData(), O_RDWR | O_NONBLOCK));
            const QByteArray fill(4096, 'x');
            const int capacity = fcntl(FPipes.back(), F_GETPIPE_SZ);
            for (qint64 filled = 0;
                 filled <= std::max(capacity, 0) && write(FPipes.back(), fill.constData(), fill.size()) > 0;
                 filled += fill.size()) {
            }
        }
    }
    ~StalledDay()
    {
        Let();
        for (const int pipe : FPipes)
            close(pipe);
    }
    Q_DISABLE_COPY_MOVE(StalledDay)

    // Takes all that it holds, so that a write that waits goes on.
    void Let()
    {
        char taken[4096];
        for (const int pipe : FPipes) {
            while (read(pipe, taken, sizeof taken) > 0) {
            }
        }
    }

private:
    std::vector<int> FPipes;
};

// Whether the main thread of the server `process` waits to write to a pipe, as the system tells it, within the patience
// of a test.
bool MainThreadWaitsOnAPipe(qint64 process)
{
    const QByteArray wchan = QString("/proc/%1/wchan").arg(process).toLocal8Bit();
    QByteArray channel;
    for (const QDeadlineTimer deadline(PatienceMs(10'000)); !deadline.hasExpired(); QThread::msleep(5)) {
        char text[64] = {};
        const int file = ::open(wchan.constData(), O_RDONLY | O_CLOEXEC);
        const ssize_t read = file >= 0 ? ::read(file, text, sizeof text - 1) : -1;
        if (file >= 0)
            ::close(file);
        channel = QByteArray(text, int(std::max<ssize_t>(read, 0)));
        if (channel.endsWith("pipe_write"))
            return true;
    }
    std::cerr << "the main thread waits on " << channel.toStdString() << '\n';
    return false;
}

TEST_F(ServerLimits, CallsThatWaitForTheMainThreadAreBoundedAndEndWithTheirConnection)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    SetGpsAccount("van", "pw");
    Start({{"MaxWaitingCalls", "3"}, {"MaxMemoryMB", "64"}});
    const auto tracking = [](const QString& from, const QByteArray& call) {
        auto socket = Open(from, Login(ServiceRole::Tracking), ServiceRole::Tracking);
        EXPECT_EQ(Answer(*socket), "result");
        socket->write(call);
        Flush(*socket);
        return socket;
    };
    // A position whose day's file stalls keeps the main thread busy; no reading of the server's own is long enough
    // for that, as each lets the others' calls in between.
    const auto busy = tracking("127.0.0.2", {});
    busy->write(Wire::Encode({{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{"van", "pw"}}}));
    EXPECT_EQ(Answer(*busy), "result");
    std::optional<StalledDay> stalled(std::in_place, "van");
    busy->write(Wire::Encode(
        {{"method", "TGPSMethods.record_location"}, {"arguments", QJsonArray{"1", "2", "a", "Ann", "d1", "Van"}}}));
    Flush(*busy);

    // Calls that take some 14 MB each once read, as many as may wait, from connections that hang up after sending:
    // they go with their connections, and so does their room.
    const QByteArray heavy = NestedArrays("TGPSMethods.Logout", 180'000);
    for (int count = 0; count < 3; ++count)
        HangUp(*tracking("127.0.0.3", heavy));
    // As many again wait, and another is refused at once.
    std::vector<std::unique_ptr<QTcpSocket>> waiting;
    for (int count = 0; count < 3; ++count)
        waiting.push_back(tracking("127.0.0.4", heavy));
    const auto refused =
        tracking("127.0.0.4", Wire::Encode({{"method", "TGPSMethods.Logout"}, {"arguments", QJsonArray()}}));
    EXPECT_EQ(Answer(*refused), "The server is busy: try the call again in a moment.");
    EXPECT_FALSE(busy->waitForReadyRead(0));

    stalled.reset();
    EXPECT_EQ(Answer(*busy), "result");
    for (const auto& socket : waiting)
        EXPECT_EQ(Answer(*socket), "The remote call has a wrong number of arguments.");
    refused->write(Wire::Encode({{"method", "TGPSMethods.Logout"}, {"arguments", QJsonArray()}}));
    EXPECT_EQ(Answer(*refused), "result");
}

// Asked to end while a list of the latest records is read a slice at a time on the main thread, the server ends in
// order: the main thread reads the slice that was due once more after the network thread has ended the ports, and the
// list's answer, found there, goes to none of them.
TEST_F(ServerLimits, AskedToEndWhileAListIsReadTheServerEndsInOrder)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    // Two slices: the first read as the list is asked, the last after the server has been asked to end.
    WriteDay("2000-01-01", QList<QJsonObject>(3, Sighting("van", "a", "d1", 1'000'000)));
    SetGpsAccount("van", "pw");
    SetGpsAccount("lorry", "pw");
    Start({{"MaxWaitingCalls", "1"}});
    const auto busy = ProvenDevice("127.0.0.2", "lorry");
    const auto reader = ProvenDevice("127.0.0.3", "van");
    const auto probe = ProvenDevice("127.0.0.4", "van");
    // The main thread waits on a record of lorry's, while the list waits for it, as the only call that may.
    std::optional<StalledDay> stalled(std::in_place, "lorry");
    busy->write(Wire::Encode(
        {{"method", "TGPSMethods.record_location"}, {"arguments", QJsonArray{"1", "2", "x", "Xan", "d9", "Lorry"}}}));
    Flush(*busy);
    const QDeadlineTimer deadline(PatienceMs(10'000));
    ASSERT_TRUE(MainThreadWaitsOnAPipe(server->ProcessId()));
    reader->write(Wire::Encode({{"method", "TGPSMethods.getdeviceslist"}, {"arguments", QJsonArray()}}));
    Flush(*reader);
    for (QString answer; answer != "The server is busy: try the call again in a moment.";) {
        probe->write(Wire::Encode({{"method", "TGPSMethods.getdeviceslist"}, {"arguments", QJsonArray()}}));
        answer = Answer(*probe);
        ASSERT_FALSE(deadline.hasExpired()) << answer.toStdString();
    }

    // It is asked to end before the main thread goes on, and sees it only after the first slice.
    ASSERT_EQ(::kill(pid_t(server->ProcessId()), SIGTERM), 0);
    stalled.reset();
    EXPECT_EQ(server->EndedWithin(PatienceMs(10'000)), std::optional<QString>("ended with status 0"));
}

// The reply of a history as the tracking service's client reads it, and how long its answer was on the wire.
struct History
{
    QJsonObject Reply;
    qsizetype Answer = 0;
};

TEST_F(ServerLimits, AHistoryStopsAtTheLongestMessageAndSaysItWasCut)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    // Together longer than the longest answer that the wire carries, one day of plain notes and one of quotation marks,
    // which take four bytes each on the wire.
    WriteDay("2000-01-01", QList<QJsonObject>(70, Sighting("van", "a", "d1", 1'000'000)));
    QJsonObject quoted = Sighting("van", "a", "d1");
    quoted["notes"] = QString(400'000, u'"');
    WriteDay("2000-01-02", QList<QJsonObject>(40, quoted));
    SetGpsAccount("van", "pw");
    Start({{"MaxMessageMB", "4"}});
    const qint64 process = server->ProcessId();
    const qint64 before = Resident(process);
    ResetPeak(process);

    const auto connection = ConnectToService(ServiceRole::Tracking, "127.0.0.1");
    const TGPSMethodsClient client(*connection);
    client.Authenticate("van", "pw");
    const auto history = [&](int day, int type) {
        const QString reply = client.getdevicelocations(2000, 1, day, 2000, 1, day, "d1", type);
        return History{QJsonDocument::fromJson(reply.toUtf8()).object(), Wire::Encode({{"result", reply}}).size()};
    };
    struct Case
    {
        int Day, Records;
    };
    for (const auto [day, records] : {Case{1, 4}, Case{2, 2}}) {
        SCOPED_TRACE(day);
        const auto [reply, answer] = history(day, 0);
        EXPECT_EQ(reply["type"], "success");
        EXPECT_EQ(reply["cut"], true);
        EXPECT_EQ(reply["data"].toArray().size(), records);
        EXPECT_THAT(reply["message"].toString().toStdString(),
                    HasSubstr(QString("holds the first %1.").arg(records).toStdString()));
        // Within the longest message, and cut only where one more would not be.
        const QByteArray one = QJsonDocument(reply["data"][0].toObject()).toJson(QJsonDocument::Compact);
        EXPECT_LE(answer, 4 << 20);
        EXPECT_GT(answer + one.size() + one.count('"') + one.count('\\'), 4 << 20);
    }
    // What fits is answered as ever.
    const auto none = client.getdevicelocations(2000, 1, 1, 2000, 1, 2, "d1", 2);
    EXPECT_EQ(none, R"({"data":[],"type":"success"})");
    ExpectGrownLessThan(process, "VmHWM", before, 64 << 20);
}

// A call of `method` with `arguments` and, last, a value of nested arrays of about `bytes`, which takes some fifty
// times its length once read: the whole message.
QByteArray WithNestedArrays(const QString& method, const QJsonArray& arguments, qsizetype bytes)
{
    QByteArray nested = "[";
    nested.reserve(bytes + 4);
    while (nested.size() < bytes)
        nested += "[0],";
    nested.back() = ']';
    QByteArray first = QJsonDocument(arguments).toJson(QJsonDocument::Compact);
    first.chop(1);
    const QByteArray text = R"({"method":")" + method.toUtf8() + R"(","arguments":)" + first +
                            (arguments.isEmpty() ? "" : ",") + nested + "]}";
    return Header(text.size()) + text;
}

// Answers of notifications that the receivers send at once: each is read, and goes to its notifier, before the next.
TEST_F(ServerLimits, AnswersOfNotificationsAreHeldWithinTheRoomOfAll)
{
    Start({{"MaxMemoryMB", "64"}});
    const qint64 process = server->ProcessId();
    constexpr int Count = 20;
    std::vector<std::unique_ptr<QTcpSocket>> receivers, notifiers;
    for (int number = 0; number < Count; ++number) {
        receivers.push_back(Listen(QString("receiver-%1").arg(number)));
        notifiers.push_back(Open("127.0.0.3",
                                 Login(ServiceRole::Channels) +
                                     Wire::Encode({{"method", "DSAdmin.NotifyObject"},
                                                   {"arguments", QJsonArray{QString("receiver-%1").arg(number), "c",
                                                                            QJsonObject{{"number", number}}}}}),
                                 ServiceRole::Channels));
    }
    std::vector<Wire::Reader> heard(Count);
    std::vector<QByteArray> answers;
    for (int number = 0; number < Count; ++number) {
        const auto event = Next(*receivers[number], heard[number]);
        ASSERT_TRUE(event.has_value()) << number;
        const qint64 ticket = (*event)["event"]["ticket"].toInteger();
        ASSERT_GT(ticket, 0) << number;
        answers.push_back(WithNestedArrays("DSAdmin.AnswerNotification", QJsonArray{ticket}, 500'000));
        // All but the last byte, and then the last bytes of all at once.
        receivers[number]->write(answers.back().chopped(1));
        Flush(*receivers[number]);
    }
    for (int number = 0; number < Count; ++number) {
        receivers[number]->write(answers[number].right(1));
        receivers[number]->flush();
    }
    for (int number = 0; number < Count; ++number) {
        Wire::Reader reader;
        EXPECT_EQ(NextAnswer(*notifiers[number], reader), "result") << number;
        EXPECT_EQ(NextAnswer(*receivers[number], heard[number]), "result") << number;
    }
    ExpectPeakWithin(process, 64, 2 * Count);
}

// Readers that all ask for a list of some 14 MB at once and read none of it yet: each answer finds its room once it is
// known, by the rule of docs/server.md. One whose answer waits unread holds the most, and gives way to a later one
// that needs room; an asker that holds the most itself is refused. So each is answered, refused "no room", or closed
// with its answer unread, while a client that reads its answers is never closed and the room of all is kept.
TEST_F(ServerLimits, AnswersOfTheMainThreadAreHeldWithinTheRoomOfAll)
{
    WriteAgents(1200, 12'000);
    SetGpsAccount("van", "pw");
    Start({{"MaxMemoryMB", "64"}});
    const qint64 process = server->ProcessId();
    const QByteArray authenticate =
        Wire::Encode({{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{"van", "pw"}}});
    const auto steady = Open("127.0.0.1", Login());
    EXPECT_EQ(Answer(*steady), "result");
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    for (int number = 0; number < 40; ++number) {
        readers.push_back(Open("127.0.0.2", Login(ServiceRole::Tracking) + authenticate, ServiceRole::Tracking));
        EXPECT_EQ(Answers(*readers.back(), 2), QStringList({"result", "result"}));
    }
    // All at once.
    for (const auto& socket : readers) {
        socket->write(Wire::Encode({{"method", "TGPSMethods.getsalesmanlist"}, {"arguments", QJsonArray()}}));
        socket->flush();
    }
    steady->write(
        Wire::Encode({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}}));
    EXPECT_EQ(Answer(*steady), "result");
    int answered = 0, refused = 0, closed = 0;
    for (const auto& socket : readers) {
        const QString answer = Answer(*socket);
        answered += answer == "result";
        refused += answer.contains("no room");
        closed += answer.isEmpty() && Closed(*socket, PatienceMs(1000));
        // Reading them all may take longer than a silent client is kept on a busy machine: it shows that it lives.
        steady->write(Wire::Encode({}));
        steady->flush();
    }
    EXPECT_EQ(answered + refused + closed, 40) << answered << ' ' << refused << ' ' << closed;
    EXPECT_GT(answered, 0);
    steady->write(
        Wire::Encode({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}}));
    EXPECT_EQ(Answer(*steady), "result");
    ExpectPeakWithin(process, 64, 40);
}

TEST_F(ServerLimits, WhatTheTrackingServerRemembersIsHeldWithinTheRoomOfAll)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    const TGPSMethodsClient& client = Device({{"MaxMemoryMB", "64"}});
    const qint64 process = server->ProcessId();
    EXPECT_EQ(client.getsalesmanlist(), R"({"data":[],"type":"success"})");
    // A visit of a few hundred bytes, and ones of long notes under new agents and devices.
    const QString success = R"({"type":"success"})", refused = R"({"type":"error"})";
    EXPECT_EQ(client.record_visit("1", "2", "a", "Ann", "d", "Van", "c1", "Shop", 0, 5, QString(200, u'n')), success);
    EXPECT_EQ(client.record_visit("1", "2", "a", "Ann", "d", "Van", "c1", "Shop", 0, 5, QString(8000, u'ن')), success);
    for (int number = 0; number < 40; ++number) {
        const QString id = QString::number(number);
        EXPECT_EQ(client.record_visit("1", "2", id, "", id, "", "c1", "", 0, 5, QString(2'000'000, u'n')), refused);
    }
    const QJsonArray agents = QJsonDocument::fromJson(client.getsalesmanlist().toUtf8())["data"].toArray();
    ASSERT_EQ(agents.size(), 1);
    EXPECT_EQ(agents[0]["notes"].toString(), QString(8000, u'ن'));
    ExpectPeakWithin(process, 64, 1);
}

TEST_F(ServerLimits, WhatTheTrackingServerRemembersOfItsFilesIsCounted)
{
    WriteAgents(200'000, 0);
    const TGPSMethodsClient& client = Device({{"MaxMemoryMB", "64"}});
    const qint64 process = server->ProcessId();
    EXPECT_THAT([&] { client.getsalesmanlist(); }, ThrowsMessage<ERemoteError>(HasSubstr("no room")));
    ExpectPeakWithin(process, 64, 1);
}

// With the room of all below a connection's own, and again with part of it kept for the tracking lists, a call that
// does not fit in what is left closes nobody to make room.
TEST_F(ServerLimits, ACallThatCanNeverFitClosesNobody)
{
    // The latest records of 900 agents and devices, which the lists keep once asked for: some 28 MB.
    WriteAgents(900, 15'000);
    const TGPSMethodsClient& client = Device({{"MaxMemoryMB", "64"}});
    const qint64 process = server->ProcessId();
    const QByteArray upload =
        Padded({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}}, 5'000'000);
    // Calls reckoned at some 94 MB, and at some 45 MB once the lists keep theirs.
    for (const auto& [listed, arrays] : {std::pair(false, 1'070'000), std::pair(true, 510'000)}) {
        if (listed) {
            EXPECT_EQ(QJsonDocument::fromJson(client.getsalesmanlist().toUtf8())["type"], "success");
        }
        std::vector<std::unique_ptr<QTcpSocket>> uploads;
        for (int count = 0; count < 3; ++count) {
            uploads.push_back(Open("127.0.0.2", Login() + upload.chopped(1000)));
            Taken(*uploads.back());
            EXPECT_EQ(Answer(*uploads.back()), "result");
        }
        // What the lists keep counts in their account's share, and may give way another time: it is no room now.
        const auto caller = Open("127.0.0.3", Login() + NestedArrays("TMereonEntityMethods.RemoveEntity", arrays));
        EXPECT_EQ(Answers(*caller, 2).join(" | ").toStdString(),
                  listed ? "result | The server has no room for the call now: try again later."
                         : "result | The call is too large for the server to hold.")
            << arrays;
        for (const auto& socket : uploads) {
            socket->write(upload.right(1000));
            EXPECT_EQ(Answer(*socket), "result") << arrays;
        }
        HangUpAll(uploads);
    }
    EXPECT_EQ(QJsonDocument::fromJson(client.getsalesmanlist().toUtf8())["type"], "success");
    ExpectPeakWithin(process, 64, 5);
}

// The latest records that the tracking lists keep of an account count in its share of the room of all, as its
// connections do: a call of the account that they leave no room for within its share is refused, and closes no
// connection of another that holds less.
TEST_F(ServerLimits, TheLatestRecordsOfAnAccountCountInItsShare)
{
    // Some 7 MB to remember, by agent and by device.
    WriteAgents(230, 15'000);
    SetGpsAccount("other", "pw");
    const TGPSMethodsClient& client = Device({{"MaxMemoryMB", "16"}});
    EXPECT_EQ(QJsonDocument::fromJson(client.getsalesmanlist().toUtf8())["type"], "success");
    const QByteArray upload =
        Padded({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}}, 6'500'000);
    // The holder has proved who it is, as another account: a proven need beyond its share takes only from those who
    // prove no one, and from the proven beyond theirs.
    const auto holder =
        Open("127.0.0.2",
             Login(ServiceRole::Tracking) +
                 Wire::Encode({{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{"other", "pw"}}}) +
                 upload.chopped(1000),
             ServiceRole::Tracking);
    Taken(*holder);
    EXPECT_EQ(Answers(*holder, 2).join(" | "), "result | result");
    // Some 3 MB once read, beside what the account keeps: more than its share. Where the server has let the records
    // go a moment before, to read them again, the call finds room and is answered as one of wrong arguments, which
    // changes nothing: it is tried again until they are back.
    const QByteArray login = Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                          {"arguments", QJsonArray{"van", "pw"}}});
    const QByteArray call =
        Wire::Encode({{"method", "TGPSMethods.Logout"}, {"arguments", QJsonArray{QString(1'500'000, u'x')}}});
    QString answers;
    for (const QDeadlineTimer deadline(PatienceMs(10'000));;) {
        // A call at a time: the next is sent once the one before is answered. It comes from the device's own
        // computer, and is the same device: two would have two devices' shares.
        const auto caller = Open("127.0.0.1", login, ServiceRole::Tracking);
        answers = Answers(*caller, 2).join(" | ");
        caller->write(call);
        caller->flush();
        answers += " | " + Answer(*caller);
        if (!answers.endsWith("The remote call has a wrong number of arguments.") || deadline.hasExpired())
            break;
    }
    EXPECT_EQ(answers.toStdString(), "result | result | The server has no room for the call now: try again later.");
    holder->write(upload.right(1000));
    EXPECT_EQ(Answer(*holder).toStdString(), "The service account may not call TMereonEntityMethods.RemoveEntity.");
    EXPECT_EQ(QJsonDocument::fromJson(client.getdeviceslist().toUtf8())["type"], "success");
}

// The first list of an account within its share finds the room of the records that it reads as its calls do: another
// that holds more than its share gives way for them, rather than the list being refused for as long as it holds.
TEST_F(ServerLimits, TheFirstListOfAnAccountWithinItsShareMakesRoomForItsRecords)
{
    // Some 3 MB to remember, by agent and by device, and a list of some 1.5 MB.
    WriteAgents(100, 15'000);
    const TGPSMethodsClient& client = Device({{"MaxMemoryMB", "16"}});
    const QByteArray upload =
        Padded({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}}, 6'500'000);
    std::vector<std::unique_ptr<QTcpSocket>> holders;
    for (int holder = 0; holder < 2; ++holder) {
        holders.push_back(Open("127.0.0.2", Login() + upload.chopped(1000)));
        Taken(*holders.back());
        EXPECT_EQ(Answer(*holders.back()), "result");
    }
    EXPECT_EQ(QJsonDocument::fromJson(client.getsalesmanlist().toUtf8())["type"], "success");
    EXPECT_EQ(QJsonDocument::fromJson(client.getdeviceslist().toUtf8())["type"], "success");
    // One holder gave way, and was told so.
    QStringList answers;
    for (const auto& holder : holders) {
        holder->write(upload.right(1000));
        answers << Answer(*holder);
    }
    EXPECT_EQ(answers.count("result"), 1) << answers.join(" | ").toStdString();
    EXPECT_TRUE(answers.join(" | ").contains("try again later")) << answers.join(" | ").toStdString();
}

// Many connections of a login that every installed program carries, from a few addresses, that log in and hold all the
// places, or all the room of all: they prove no one but their address, and a newcomer of another address, whose share
// that leaves, gets in, whatever they hold. Those that give way are told why.
TEST_F(ServerLimits, HoldersOfACommonLoginFromFewAddressesKeepNoNewcomerOut)
{
    struct Case
    {
        const char* Name;
        std::map<QString, QString> Settings;
        int EachAddress;
    };
    const Case cases[] = {
        {"places", {{"MaxConnections", "40"}, {"MaxConnectionsPerAddress", "10"}}, 10},
        {"memory", {{"MaxMemoryMB", "16"}, {"MaxConnectionsPerAddress", "100"}}, 60},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        Start(test.Settings);
        std::vector<std::unique_ptr<QTcpSocket>> holders;
        for (const QString from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
            for (int count = 0; count < test.EachAddress; ++count) {
                holders.push_back(Open(from, Login(ServiceRole::Channels), ServiceRole::Channels));
                Wire::Reader reader;
                // With the room of all full, the last of them may not get in.
                NextAnswer(*holders.back(), reader);
            }
        }
        std::vector<std::unique_ptr<QTcpSocket>> delegate;
        QStringList answers;
        for (int count = 0; count < 5; ++count) {
            delegate.push_back(Open("127.0.0.6", Login()));
            answers << Answer(*delegate.back());
        }
        EXPECT_EQ(answers, QStringList(5, "result"));
        for (const auto& socket : delegate)
            EXPECT_FALSE(Closed(*socket, 10));
        const auto told = std::ranges::count_if(holders, [](const auto& socket) {
            return Closed(*socket, 10) &&
                   socket->readAll().contains("The server closed this connection to make room for other clients");
        });
        EXPECT_GT(told, 0);
        server.reset();
    }
}

// One address holds the room of all with connections that have logged in: a call of its own that finds no room is
// refused with the message as it comes, and its sender stays and is served after.
TEST_F(ServerLimits, ACallThatFindsNoRoomIsRefusedAndItsSenderStays)
{
    Start({{"MaxMemoryMB", "16"}, {"MaxConnectionsPerAddress", "400"}});
    const auto sender = Open("127.0.0.2", Login());
    Wire::Reader reader;
    ASSERT_EQ(NextAnswer(*sender, reader), "result");
    // More than the room of all holds: the last are not let in.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int count = 0; count < 250; ++count)
        idle.push_back(Open("127.0.0.2", Login()));
    EXPECT_TRUE(Closed(*idle.back(), PatienceMs(2000)));
    sender->write(
        Padded({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}}, 2'000'000));
    Flush(*sender);
    EXPECT_EQ(NextAnswer(*sender, reader), "The server has no room for the call now: try again later.");
    sender->write(
        Wire::Encode({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}}));
    EXPECT_EQ(NextAnswer(*sender, reader), "result");
    EXPECT_FALSE(Closed(*sender, 10));
}

// The main thread takes the calls that wait for it by identity in turn: one address that fills its queue while the
// main thread is busy gives its latest call to a device, whose call is then answered, not refused.
TEST_F(ServerLimits, OneAddressThatFillsTheMainThreadsQueueKeepsNoDeviceOut)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    SetGpsAccount("van", "pw");
    SetGpsAccount("lorry", "pw");
    Start({{"MaxWaitingCalls", "4"}});
    const auto authenticate = [](const QString& account) {
        return Wire::Encode({{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{account, "pw"}}});
    };
    const QByteArray position = Wire::Encode(
        {{"method", "TGPSMethods.record_location"}, {"arguments", QJsonArray{"1", "2", "a", "Ann", "d1", "Van"}}});
    const auto device = Open("127.0.0.5", Login(ServiceRole::Tracking) + authenticate("van"), ServiceRole::Tracking);
    EXPECT_EQ(Answers(*device, 2), QStringList({"result", "result"}));
    // Another account's position whose day's file stalls keeps the main thread busy.
    const auto busy = Open("127.0.0.2", Login(ServiceRole::Tracking) + authenticate("lorry"), ServiceRole::Tracking);
    EXPECT_EQ(Answers(*busy, 2), QStringList({"result", "result"}));
    std::optional<StalledDay> stalled(std::in_place, "lorry");
    busy->write(position);
    Flush(*busy);
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    std::vector<Wire::Reader> readers(6);
    for (std::size_t count = 0; count < readers.size(); ++count) {
        crowd.push_back(Open("127.0.0.3", Login(ServiceRole::Tracking), ServiceRole::Tracking));
        EXPECT_EQ(NextAnswer(*crowd.back(), readers[count]), "result");
        crowd.back()->write(Wire::Encode({{"method", "TGPSMethods.Logout"}, {"arguments", QJsonArray()}}));
        Flush(*crowd.back());
    }
    // Two are refused at once, and a third once the device's call has taken its place.
    QThread::msleep(50);
    device->write(position);
    Flush(*device);
    QStringList answers;
    std::vector<bool> answered(crowd.size());
    for (const QDeadlineTimer deadline(PatienceMs(10'000)); answers.size() < 3 && !deadline.hasExpired();) {
        for (std::size_t count = 0; count < crowd.size(); ++count) {
            if (!answered[count] && (crowd[count]->bytesAvailable() > 0 || crowd[count]->waitForReadyRead(10))) {
                answered[count] = true;
                answers << NextAnswer(*crowd[count], readers[count]);
            }
        }
    }
    EXPECT_FALSE(busy->waitForReadyRead(0));
    stalled.reset();
    EXPECT_EQ(Answer(*busy), "result");
    EXPECT_EQ(Answer(*device), "result");
    for (std::size_t count = 0; count < crowd.size(); ++count) {
        if (!answered[count])
            answers << NextAnswer(*crowd[count], readers[count]);
    }
    EXPECT_EQ(answers.count("The server is busy: try the call again in a moment."), 3)
        << answers.join(" | ").toStdString();
    EXPECT_EQ(answers.count("result"), 3);
}

// A client in the middle of proving who it is, logged in with the logins that every program carries and its call that
// proves its account waiting while the main thread is busy, keeps its place for as long as the check takes, while a
// crowd of many addresses that log in proving no one takes every other place of the port and keeps coming, the newest
// young and the oldest older than a second: each newcomer takes the place of one of the crowd, and the client is proved
// once its call is answered.
TEST_F(ServerLimits, AClientWhoseProofIsBeingCheckedKeepsItsPlaceWhileACrowdOfManyAddressesKeepsComing)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    SetGpsAccount("van", "pw");
    SetGpsAccount("lorry", "pw");
    Start({{"MaxConnections", "10"}, {"MaxConnectionsNotLoggedIn", "10"}, {"LoginSeconds", "60"}});
    const auto busy = ProvenDevice("127.0.0.2", "lorry");
    std::optional<StalledDay> stalled(std::in_place, "lorry");
    busy->write(Wire::Encode(
        {{"method", "TGPSMethods.record_location"}, {"arguments", QJsonArray{"1", "2", "a", "Ann", "d1", "Lorry"}}}));
    Flush(*busy);
    QElapsedTimer since;
    since.start();
    const auto proving = Open("127.0.0.3",
                              Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                           {"arguments", QJsonArray{"van", "pw"}}}),
                              ServiceRole::Tracking);
    Wire::Reader reader;
    EXPECT_EQ(NextAnswer(*proving, reader), "result");
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    const auto crowdOpen = [&] {
        return std::ranges::count_if(crowd, [](const auto& socket) { return !Closed(*socket, 20); });
    };
    // Two waves of the crowd: the second comes once the client's connection and the first wave are older than a
    // second, as a check that waits that long.
    for (const int wave : {0, 1}) {
        if (wave == 1) {
            while (since.elapsed() < 1200)
                QThread::msleep(20);
        }
        for (int number = 1; number <= 20; ++number)
            crowd.push_back(Open(QString("127.0.%1.%2").arg(wave + 1).arg(number), Login(ServiceRole::Tracking),
                                 ServiceRole::Tracking));
        // Of the crowd, eight stay beside the busy device and the client.
        for (const QDeadlineTimer deadline(PatienceMs(3000)); crowdOpen() > 8 && !deadline.hasExpired();)
            QThread::msleep(20);
        EXPECT_EQ(crowdOpen(), 8);
        EXPECT_FALSE(Closed(*proving, 10)) << wave;
    }
    EXPECT_FALSE(proving->bytesAvailable() > 0 || proving->waitForReadyRead(0))
        << "the check was not long enough to tell";
    stalled.reset();
    EXPECT_EQ(Answer(*busy), "result");
    EXPECT_EQ(NextAnswer(*proving, reader), "result");
    EXPECT_FALSE(Closed(*proving, 10));
}

// Of those who prove no one, one whose call waits gives way after the others, but a holder of edit locks after them
// all: when a crowd of many addresses whose calls wait for the busy main thread takes every other place of the port, a
// newcomer takes the place of one of the crowd, and the idle client that holds a lock keeps its place and its lock.
TEST_F(ServerLimits, AHolderOfALockKeepsItsPlaceBeforeACrowdWhoseCallsWait)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    SetGpsAccount("lorry", "pw");
    Start({{"MaxConnections", "6"}, {"MaxConnectionsNotLoggedIn", "10"}, {"LoginSeconds", "60"}});
    const auto lockOf = [](const QString& holder) {
        return Wire::Encode(
            {{"method", "TMereonEntityMethods.AddEntity"}, {"arguments", QJsonArray{1, 39, "r1", holder, 7}}});
    };
    const auto holder = Open("127.0.0.3", Login() + lockOf("Ann"));
    EXPECT_EQ(Answers(*holder, 2).join(" | "), "result | result");
    const auto busy = ProvenDevice("127.0.0.2", "lorry");
    std::optional<StalledDay> stalled(std::in_place, "lorry");
    busy->write(Wire::Encode(
        {{"method", "TGPSMethods.record_location"}, {"arguments", QJsonArray{"1", "2", "a", "Ann", "d1", "Lorry"}}}));
    Flush(*busy);
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int number = 1; number <= 5; ++number) {
        crowd.push_back(Open(QString("127.0.1.%1").arg(number),
                             Login(ServiceRole::Reports) + Wire::Encode({{"method", "TSession.initialize"},
                                                                         {"arguments", QJsonArray{23, false}}}),
                             ServiceRole::Reports));
        EXPECT_EQ(Answer(*crowd.back()), "result") << number;
    }
    // None of them is young any more.
    QThread::msleep(1200);
    const auto newcomer = Open("127.0.2.1", Login() + lockOf("Bob"));
    Wire::Reader reader;
    EXPECT_EQ(NextAnswer(*newcomer, reader), "result");
    EXPECT_EQ(Next(*newcomer, reader).value_or(QJsonObject())["result"].toObject(),
              QJsonObject({{"result", "locked"}, {"value", "Ann"}}));
    EXPECT_EQ(ClosedOnceAtLeast(crowd, 1), 1);
    EXPECT_FALSE(Closed(*holder, 10));
    stalled.reset();
    EXPECT_EQ(Answer(*busy), "result");
}

// In the main thread's queue a fleet weighs as its devices, as it does in the room of all: of four places, three
// devices of one account, each showing its token from an address of its own, keep three against another account's
// many calls from one device, in whichever order they come.
TEST_F(ServerLimits, AFleetKeepsItsWeightsShareOfTheMainThreadsQueue)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    for (const char* account : {"van", "bus", "lorry"})
        SetGpsAccount(account, "pw");
    Start({{"MaxWaitingCalls", "4"}});
    const auto logIn = [](const QString& from, const QString& account, const QString& token = {}) {
        QJsonObject call{{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{account, "pw"}}};
        if (!token.isEmpty())
            call["token"] = token;
        auto socket = Open(from, Login(ServiceRole::Tracking) + Wire::Encode(call), ServiceRole::Tracking);
        EXPECT_EQ(Answers(*socket, 2), QStringList({"result", "result"}));
        return socket;
    };
    std::vector<std::unique_ptr<QTcpSocket>> fleet, single;
    for (int number = 5; number <= 7; ++number) {
        const QString from = QString("127.0.0.%1").arg(number);
        fleet.push_back(logIn(from, "van", GpsLogin(from, "van")["token"].toString()));
    }
    for (int count = 0; count < 4; ++count)
        single.push_back(logIn("127.0.0.8", "bus"));
    // Another account's position whose day's file stalls keeps the main thread busy.
    const auto busy = logIn("127.0.0.2", "lorry");
    std::optional<StalledDay> stalled(std::in_place, "lorry");
    busy->write(Wire::Encode(
        {{"method", "TGPSMethods.record_location"}, {"arguments", QJsonArray{"1", "2", "a", "Ann", "d1", "Van"}}}));
    Flush(*busy);
    // The calls follow once the main thread waits in its write of that day.
    QFile syscall(QString("/proc/%1/syscall").arg(server->ProcessId()));
    bool writing = false;
    for (const QDeadlineTimer deadline(PatienceMs(10'000)); !writing && !deadline.hasExpired();) {
        ASSERT_TRUE(syscall.open(QIODevice::ReadOnly));
        writing = syscall.readAll().startsWith("1 ");
        syscall.close();
        if (!writing)
            QThread::msleep(5);
    }
    ASSERT_TRUE(writing);
    const QByteArray call = Wire::Encode({{"method", "TGPSMethods.Logout"}, {"arguments", QJsonArray()}});
    for (const auto& socket : single) {
        socket->write(call);
        Flush(*socket);
    }
    for (const auto& socket : fleet) {
        socket->write(call);
        Flush(*socket);
    }
    // The single account's calls beyond its share of one are refused while the main thread is busy.
    QStringList refused;
    std::vector<bool> answered(single.size());
    for (const QDeadlineTimer deadline(PatienceMs(10'000)); refused.size() < 3 && !deadline.hasExpired();) {
        for (std::size_t count = 0; count < single.size(); ++count) {
            if (!answered[count] && (single[count]->bytesAvailable() > 0 || single[count]->waitForReadyRead(10))) {
                answered[count] = true;
                refused << Answer(*single[count]);
            }
        }
    }
    EXPECT_EQ(refused.count("The server is busy: try the call again in a moment."), 3)
        << refused.join(" | ").toStdString();
    EXPECT_FALSE(busy->waitForReadyRead(0));
    stalled.reset();
    EXPECT_EQ(Answer(*busy), "result");
    for (const auto& socket : fleet)
        EXPECT_EQ(Answer(*socket), "result");
    for (std::size_t count = 0; count < single.size(); ++count) {
        if (!answered[count]) {
            EXPECT_EQ(Answer(*single[count]), "result");
        }
    }
}

// A long history, and the first list of an account, which reads all its days, are read a slice at a time: a device of
// another account that sends its position and asks its own first list meanwhile is answered before them.
TEST_F(ServerLimits, ALongReadingLetsOthersCallsInBetween)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    WriteLongDay("2000-01-01", BusyDay / 4);
    SetGpsAccount("van", "pw");
    SetGpsAccount("lorry", "pw");
    Start();
    const auto call = [](const char* method, const QJsonArray& arguments = {}) {
        return Wire::Encode({{"method", method}, {"arguments", arguments}});
    };
    for (const auto& [name, reading] :
         {std::pair("history", call("TGPSMethods.getdevicelocations", {2000, 1, 1, 2999, 1, 1, "d1", 2})),
          std::pair("first list", call("TGPSMethods.getdeviceslist"))}) {
        SCOPED_TRACE(name);
        // Logged in before, so that only its calls race the whole reading, however slow the machine.
        const auto reader = ProvenDevice("127.0.0.2", "van");
        const auto other = ProvenDevice("127.0.0.3", "lorry");
        reader->write(reading);
        reader->flush();
        QThread::msleep(20);
        other->write(call("TGPSMethods.record_location", {"1", "2", "a", "Ann", "d2", "Lorry"}));
        EXPECT_EQ(Answer(*other), "result");
        other->write(call("TGPSMethods.getdeviceslist"));
        EXPECT_EQ(Answer(*other), "result");
        EXPECT_FALSE(reader->waitForReadyRead(0)) << "the reading was not long enough to tell";
        Wire::Reader answer;
        EXPECT_EQ(Next(*reader, answer, 50'000).value_or(QJsonObject()).keys(), QStringList({"result"}));
    }
}

// Many connections of one address that send long calls back to back, each parsed and refused, take the network
// thread's reading in turn with others: a delegate's lock call waits for a message or two of theirs, not for one of
// each. The wait is measured in the flood's own messages, which the server takes as fast as the machine lets it.
TEST_F(ServerLimits, LongCallsOfOneAddressDelayNoDelegate)
{
    constexpr int Senders = 60;
    Start({{"MaxConnectionsPerAddress", "200"}});
    // An array of a megabyte, which the method does not take.
    QByteArray arguments = "[";
    while (arguments.size() < 1'000'000)
        arguments += "0,";
    arguments.back() = ']';
    const QByteArray text = R"({"method":"TMereonEntityMethods.RemoveEntity","arguments":)" + arguments + "}";
    const QByteArray call = Header(text.size()) + text;
    std::atomic<bool> done = false;
    std::atomic<int> refused = 0;
    std::thread flood([&] {
        std::vector<std::unique_ptr<QTcpSocket>> senders;
        std::vector<Wire::Reader> answers(Senders);
        for (int count = 0; count < Senders; ++count)
            senders.push_back(Open("127.0.0.2", Login()));
        while (!done) {
            for (int count = 0; count < Senders; ++count) {
                QTcpSocket& socket = *senders[count];
                if (socket.bytesToWrite() < 2 * call.size())
                    socket.write(call);
                socket.waitForBytesWritten(0);
                socket.waitForReadyRead(0);
                answers[count].Append(socket.readAll());
                while (answers[count].Whole()) {
                    answers[count].Skip();
                    ++refused;
                }
            }
        }
    });
    // Until the senders have logged in and as many of their calls have been refused: the flood then keeps the server
    // busy.
    for (const QDeadlineTimer deadline(PatienceMs(30'000)); refused < 2 * Senders && !deadline.hasExpired();)
        QThread::msleep(10);
    const auto locks = OpenRemoteConnection(Address());
    std::vector<double> took;
    const int refusedBefore = refused;
    QElapsedTimer all;
    all.start();
    // Enough calls, over enough of the flood, that its pace is known.
    for (const QDeadlineTimer deadline(PatienceMs(60'000));
         took.size() < 20 || (refused - refusedBefore < 2 * Senders && !deadline.hasExpired());) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(TMereonEntityMethodsClient(*locks).RemoveEntity(1, 39, "r")["result"], "success");
        took.push_back(clock.elapsed());
    }
    const double messagesPerMs = double(refused - refusedBefore) / std::max<qint64>(all.elapsed(), 1);
    done = true;
    flood.join();
    std::ranges::sort(took);
    const double waited = took[took.size() / 2] * messagesPerMs;
    std::cout << took.size() << " lock calls took " << took[took.size() / 2] << " ms at the median, " << took.back()
              << " ms at most, while " << messagesPerMs * 1000
              << " of the flood's calls were refused a second: the time of " << waited << " of them" << std::endl;
    ASSERT_GE(refused - refusedBefore, 2 * Senders) << "the flood did not keep the server busy";
    // Some 60 of them when each connection's messages were taken as they came.
    EXPECT_LT(waited, 12);
}

// Clients that prove no one from many addresses, each address within its share, leave a client that proved who it is
// its place and its room: here a device that proved its GPS account, whose call of 1 MB passes what an address's share
// would be among them all; and a newcomer takes the place of the oldest of them.
TEST_F(ServerLimits, ManyAddressesThatProveNoOneCloseAndRefuseNoProvenClient)
{
    struct Case
    {
        const char* Name;
        std::map<QString, QString> Settings;
        QByteArray Held;  // what each of the many sends after its login
    };
    const Case cases[] = {
        {"places", {{"MaxConnections", "20"}}, {}},
        {"memory", {{"MaxMemoryMB", "16"}}, Header(8 << 20) + QByteArray(300 << 10, ' ')},
    };
    SetGpsAccount("van", "pw");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        Start(test.Settings);
        const auto device = ProvenDevice("127.0.0.2");
        std::vector<std::unique_ptr<QTcpSocket>> many;
        for (int number = 1; number <= 60; ++number) {
            many.push_back(Open(QString("127.0.1.%1").arg(number), Login(ServiceRole::Tracking) + test.Held,
                                ServiceRole::Tracking));
            Flush(*many.back());
        }
        device->write(
            Wire::Encode({{"method", "TGPSMethods.Logout"}, {"arguments", QJsonArray{QString(1 << 20, u'x')}}}));
        EXPECT_EQ(Answer(*device), "The remote call has a wrong number of arguments.");
        EXPECT_EQ(Answer(*Open("127.0.0.9", Login(ServiceRole::Tracking), ServiceRole::Tracking)), "result");
        EXPECT_FALSE(Closed(*device, 10));
        server.reset();
    }
}

// A GPS account's proof proves it only while its password is the one that it was given by: once the password has
// changed, the proof given before proves nobody, and one given by the new password proves the account.
TEST_F(ServerLimits, AGpsProofProvesItsAccountNoMoreOnceItsPasswordHasChanged)
{
    SetGpsAccount("van", "pw");
    Start({{"MaxMemoryMB", "16"}});
    const auto proofBy = [](const QString& password) {
        const auto device =
            Open("127.0.0.2",
                 Login(ServiceRole::Tracking) +
                     Wire::Encode({{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{"van", password}}}),
                 ServiceRole::Tracking);
        Wire::Reader reader;
        Next(*device, reader);
        return Next(*device, reader).value_or(QJsonObject())["proof"].toString();
    };
    const QString before = proofBy("pw");
    ASSERT_FALSE(before.isEmpty());
    SetGpsAccount("van", "new");
    const QString after = proofBy("new");
    ASSERT_FALSE(after.isEmpty());

    ExpectOnlyTheProofServedWhenFull(before, after);
}

// A GPS account's devices weigh in its share as no more than the addresses that they come from: its password's holder,
// who may log in as often as he likes and so hold as many proofs as he likes, weighs as one from one address. His
// connections of one address, each showing a proof of its own, give way to another account's call that is within its
// share of two.
TEST_F(ServerLimits, AFleetWeighsNoMoreThanTheAddressesOfItsDevicesHoweverManyProofsItsHolderShows)
{
    SetGpsAccount("van", "pw");
    SetGpsAccount("bus", "pw");
    Start({{"MaxMemoryMB", "16"}});
    const auto proofs = [](const QString& from, const QString& account, int count) {
        const auto device = Open(from, Login(ServiceRole::Tracking), ServiceRole::Tracking);
        Wire::Reader reader;
        Next(*device, reader);
        QStringList given;
        for (int number = 0; number < count; ++number) {
            device->write(
                Wire::Encode({{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{account, "pw"}}}));
            given << Next(*device, reader).value_or(QJsonObject())["proof"].toString();
        }
        return given;
    };
    const QStringList van = proofs("127.0.0.2", "van", 20);
    ASSERT_EQ(van.size(), 20);
    ASSERT_EQ(QSet<QString>(van.begin(), van.end()).size(), 20);
    const RemoteAddress locks = Address();
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (const QString& proof : van) {
        held.push_back(
            Open("127.0.0.2", Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", proof}}) +
                                  Header(8 << 20) + QByteArray(600 << 10, ' ')));
        Flush(*held.back());
    }
    const QString bus = proofs("127.0.0.3", "bus", 1).value(0);
    ASSERT_FALSE(bus.isEmpty());
    const auto client = Open(
        "127.0.0.3",
        Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", bus}}) +
            Padded({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}}, 4 << 20));
    Flush(*client);
    EXPECT_EQ(Answers(*client, 2).join(" | "), QString("result | result"));
}

// A GPS account's fleet weighs as its devices, each proved by the token that the server gave it for the account, and as
// no more than the addresses that they come from. Whoever holds its password and comes from 40 addresses with a handful
// of tokens weighs that handful, and as one with tokens that another account's logins gave: another account beside him,
// whose call needs more than its floor, is served as his connections give way. A fleet of 40 devices on 40 addresses
// keeps its weight, and the other has its floor.
TEST_F(ServerLimits, AFleetWeighsAsItsDevicesNotAsTheAddressesThatItsPasswordsHolderComesFrom)
{
    SetGpsAccount("van", "pw");
    SetGpsAccount("bus", "pw");
    SetGpsAccount("lorry", "pw");
    constexpr int Addresses = 40;
    const struct
    {
        int Tokens;
        const char* GivenBy;  // the account whose logins gave the tokens
        const char* Answered;
    } cases[] = {{3, "van", "result"},
                 {Addresses, "lorry", "result"},
                 {Addresses, "van", "The server has no room for the call now: try again later."}};
    for (const auto& each : cases) {
        server.reset();
        Start({{"MaxMemoryMB", "64"}});
        QStringList tokens;
        QString van;
        {
            const auto device = Open("127.0.0.2", Login(ServiceRole::Tracking), ServiceRole::Tracking);
            Wire::Reader reader;
            Next(*device, reader);
            for (int number = 0; number < each.Tokens; ++number) {
                device->write(Wire::Encode(
                    {{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{each.GivenBy, "pw"}}}));
                tokens << Next(*device, reader).value_or(QJsonObject())["token"].toString();
            }
        }
        van = GpsLogin("127.0.0.2", "van")["proof"].toString();
        ASSERT_EQ(QSet<QString>(tokens.begin(), tokens.end()).size(), each.Tokens);
        ASSERT_FALSE(van.isEmpty());
        const RemoteAddress locks = Address();
        const auto shown = [&](const QString& proof) {
            return Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", proof}});
        };
        // From each address a device showing one of the tokens, and a connection of the account's proof that holds
        // most of its share of the room in a message begun.
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int number = 0; number < Addresses; ++number) {
            const QString from = QString("127.0.1.%1").arg(1 + number);
            held.push_back(Open(from,
                                Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                             {"arguments", QJsonArray{"van", "pw"}},
                                                                             {"token", tokens[number % each.Tokens]}}),
                                ServiceRole::Tracking));
            ASSERT_EQ(Answers(*held.back(), 2), QStringList({"result", "result"})) << number;
            held.push_back(Open(from, shown(van) + Header(8 << 20) + QByteArray(1400 << 10, ' ')));
            Flush(*held.back());
        }
        const QString bus = GpsLogin("127.0.0.3", "bus")["proof"].toString();
        ASSERT_FALSE(bus.isEmpty());
        const auto client = Open("127.0.0.3", shown(bus) + Padded({{"method", "TMereonEntityMethods.RemoveEntity"},
                                                                   {"arguments", QJsonArray{1, 39, "r"}}},
                                                                  8 << 20));
        Flush(*client);
        EXPECT_EQ(Answers(*client, 2).join(" | ").toStdString(), std::string("result | ") + each.Answered)
            << each.Tokens << " of " << each.GivenBy;
    }
}

// Of an address where a proven account is connected, as an office behind one router, what a stranger there who proves
// no one holds counts in that account's share: when another account's message then needs room beyond it, the stranger's
// connections give way before any of the account's own, large as they are.
TEST_F(ServerLimits, WhatAStrangerBehindTheSameAddressHoldsGivesWayBeforeTheProvenAccountThere)
{
    SetGpsAccount("van", "pw");
    SetGpsAccount("bus", "pw");
    Start({{"MaxMemoryMB", "16"}});
    const auto proofOf = [](const QString& from, const QString& account) {
        return GpsLogin(from, account)["proof"].toString();
    };
    const RemoteAddress locks = Address();
    const auto shown = [&](const QString& proof) {
        return Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", proof}});
    };
    const QString van = proofOf("127.0.0.2", "van");
    const QString bus = proofOf("127.0.0.3", "bus");
    ASSERT_FALSE(van.isEmpty());
    ASSERT_FALSE(bus.isEmpty());
    // More than half the room, with what the stranger holds beside it; and another account's call that needs a little
    // of what they hold together.
    const auto own = Open("127.0.0.2", shown(van) + Header(12 << 20) + QByteArray(11 << 20, ' '));
    Flush(*own);
    std::vector<std::unique_ptr<QTcpSocket>> stranger;
    for (int number = 0; number < 15; ++number) {
        stranger.push_back(Open("127.0.0.2", Login()));
        ASSERT_EQ(Answer(*stranger.back()), "result") << number;
    }
    const auto other = Open("127.0.0.3", shown(bus) + Padded({{"method", "TMereonEntityMethods.RemoveEntity"},
                                                              {"arguments", QJsonArray{1, 39, "r"}}},
                                                             2 << 20));
    EXPECT_EQ(Answers(*other, 2).join(" | "), "result | result");
    EXPECT_GT(ClosedOnceAtLeast(stranger, 1), 0);
    EXPECT_FALSE(Closed(*own, 0));
}

// Behind the address of a proven account that is the only proven identity there, as its office's router, those who
// prove no one give way to its need, but after those of other addresses that hold as much: they may be its office's
// next programs, not yet proven. The account's call needs the room of some 35 of a crowd of one login an address; a
// login of its own address has begun a message as each of the crowd has, which would give way first of all. (Had the
// crowd begun none, the office would be the one address beyond its share as soon as the room falls short by a few
// bytes, and gives way then as any other would.)
TEST_F(ServerLimits, ThoseBehindAProvenAskersOwnAddressGiveWayToItAfterThoseOfOtherAddresses)
{
    SetGpsAccount("van", "pw");
    Start({{"MaxMemoryMB", "8"}});
    const QString van = GpsLogin("127.0.0.2", "van")["proof"].toString();
    ASSERT_FALSE(van.isEmpty());
    const RemoteAddress locks = Address();
    const QByteArray shown = Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", van}});
    const QByteArray begun = Header(1 << 20) + QByteArray(10 << 10, ' ');
    const auto office = Open("127.0.0.2", Login());
    ASSERT_EQ(Answer(*office), "result");
    office->write(begun);
    Flush(*office);
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int number = 0; number < 90; ++number) {
        crowd.push_back(Open(QString("127.0.1.%1").arg(1 + number), Login()));
        ASSERT_EQ(Answer(*crowd.back()), "result") << number;
        crowd.back()->write(begun);
        Flush(*crowd.back());
    }
    const auto own =
        Open("127.0.0.2",
             shown + Padded({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}},
                            3 << 20));
    Flush(*own);
    EXPECT_EQ(Answers(*own, 2).join(" | "), "result | result");
    EXPECT_GT(ClosedOnceAtLeast(crowd, 11), 10);
    EXPECT_FALSE(Closed(*office, 0));
}

// Of a crowd that proves no one and speaks plain, to a proven asker only the addresses that hold more than their
// shares give way, however little the others hold: each of the addresses of one login has begun a message (which gives
// way first of those beyond their shares), and the addresses of six idle logins each are those beyond theirs.
TEST_F(ServerLimits, OfAPlainCrowdOnlyAddressesBeyondTheirSharesGiveWayToAProvenAsker)
{
    SetGpsAccount("van", "pw");
    Start({{"MaxMemoryMB", "8"}});
    const auto device = ProvenDevice("127.0.0.2");
    std::vector<std::unique_ptr<QTcpSocket>> singles, several;
    for (int number = 0; number < 40; ++number) {
        singles.push_back(Open(QString("127.0.1.%1").arg(1 + number), Login()));
        ASSERT_EQ(Answer(*singles.back()), "result") << number;
        singles.back()->write(Header(1 << 20) + QByteArray(10 << 10, ' '));
        Flush(*singles.back());
    }
    for (int number = 0; number < 48; ++number) {
        several.push_back(Open(QString("127.0.2.%1").arg(1 + number % 8), Login()));
        ASSERT_EQ(Answer(*several.back()), "result") << number;
    }
    device->write(Wire::Encode({{"method", "TGPSMethods.Logout"}, {"arguments", QJsonArray{QString(1 << 20, u'x')}}}));
    EXPECT_EQ(Answer(*device), "The remote call has a wrong number of arguments.");
    // Had any of the singles given way, it would have been before those of several.
    EXPECT_GT(ClosedOnceAtLeast(several, 1), 0);
    EXPECT_EQ(ClosedOnceAtLeast(singles, 0), 0);
}

// A holder of an edit lock gives way after every connection that holds none. Beside a crowd that has not logged in
// yet, one connection on each of its addresses, a holder that has begun a message (whose address so holds a little more
// than each of theirs) stays while newcomers fill the room of all: each needs the room of one connection, which one of
// the crowd gives back, and all of them are beyond their shares as their addresses are more than the room holds at the
// floor of each.
TEST_F(ServerLimits, ALockHolderGivesWayAfterEveryConnectionThatHoldsNone)
{
    // The crowd has the whole test to log in in.
    Start({{"MaxMemoryMB", "6"}, {"LoginSeconds", "60"}});
    const auto holder = Open("127.0.0.2", Login() + Wire::Encode({{"method", "TMereonEntityMethods.AddEntity"},
                                                                  {"arguments", QJsonArray{1, 39, "r", "Ann", 1}}}));
    ASSERT_EQ(Answers(*holder, 2).join(" | "), "result | result");
    holder->write(Padded({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}}, 2000)
                      .left(1000));
    Flush(*holder);

    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    const auto firstClosed = [&]() -> QTcpSocket* {
        if (Closed(*holder, 0))
            return holder.get();
        const auto closed = std::ranges::find_if(crowd, [](const auto& socket) { return Closed(*socket, 0); });
        return closed == crowd.end() ? nullptr : closed->get();
    };
    QTcpSocket* closed = nullptr;
    const QDeadlineTimer deadline(PatienceMs(30'000));
    while (!(closed = firstClosed()) && crowd.size() < 300 && !deadline.hasExpired()) {
        const auto number = int(crowd.size());
        crowd.push_back(Open(QString("127.0.%1.%2").arg(1 + number / 200).arg(1 + number % 200)));
    }
    ASSERT_NE(closed, nullptr) << crowd.size() << " of the crowd, and none gave way";
    EXPECT_NE(closed, holder.get()) << "after " << crowd.size() << " of the crowd";
    EXPECT_THAT(closed->readAll().toStdString(),
                HasSubstr("The server closed this connection to make room for other clients"));
    // Had the holder given way to any of them, it would have been told so, and closed, before that one of the crowd.
    EXPECT_FALSE(Closed(*holder, 0));
    EXPECT_EQ(holder->bytesAvailable(), 0);
}

// A proof that the server gave with a right login of a GPS account, shown at a later login on any port, makes that
// connection the account's from its login on; the same proof changed by a letter proves no one.
TEST_F(ServerLimits, AProofShownAtTheLoginProvesItsAccountFromTheLoginOn)
{
    SetGpsAccount("van", "pw");
    Start({{"MaxMemoryMB", "16"}});
    const auto device = Open("127.0.0.2",
                             Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                          {"arguments", QJsonArray{"van", "pw"}}}),
                             ServiceRole::Tracking);
    Wire::Reader reader;
    Next(*device, reader);
    const QString proof = Next(*device, reader).value_or(QJsonObject())["proof"].toString();
    ASSERT_FALSE(proof.isEmpty());
    QString forged = proof;
    forged[forged.size() - 3] = forged[forged.size() - 3] == u'A' ? u'B' : u'A';

    ExpectOnlyTheProofServedWhenFull(forged, proof);
}

// A connection over TLS from an address of 2001:db8:0:1::/64 or 2001:db8:0:2::/64 to the server at 2001:db8:0:1::1,
// which is sent `bytes` once it speaks TLS.
std::unique_ptr<QSslSocket> OpenOverIPv6(const QString& from, const QByteArray& bytes, quint16 port)
{
    auto socket = std::make_unique<QSslSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    EXPECT_TRUE(socket->bind(QHostAddress(from)));
    socket->connectToHostEncrypted(ServerOnIPv6, port);
    if (socket->waitForEncrypted(PatienceMs(5000)))
        socket->write(bytes);
    return socket;
}

// An IPv6 host is given a /64 of its own, and may take any address of it: its connections count as those of one
// address. Run in a network namespace of its own; skipped where the computer does not allow one.
TEST_F(ServerLimits, AnIPv6HostCountsAsOneAddressWhicheverAddressOfIts64ItTakes)
{
    if (!InNetworkNamespace())
        return;
    StartOnIPv6({{"MaxConnectionsPerAddress", "3"}, {"LoginSeconds", "2"}});
    std::vector<std::unique_ptr<QSslSocket>> host;
    std::vector<Wire::Reader> readers(6);
    QStringList answers;
    for (int number = 1; number <= 6; ++number) {
        host.push_back(OpenOverIPv6(QString("2001:db8:0:1:%1::7").arg(number), Login(), quint16(Address().Port)));
        answers << NextAnswer(*host.back(), readers[number - 1]);
    }
    // Those beyond the places of one address are let in on trial, and go as they prove no one.
    EXPECT_EQ(answers, QStringList(6, "result"));
    for (int number = 3; number < 6; ++number)
        EXPECT_THAT(NextAnswer(*host[number], readers[number]).toStdString(), HasSubstr("prove no one")) << number;
    const auto another = OpenOverIPv6("2001:db8:0:2::7", Login(), quint16(Address().Port));
    Wire::Reader reader;
    EXPECT_EQ(NextAnswer(*another, reader), "result");
    for (int number = 0; number < 3; ++number)
        EXPECT_EQ(host[number]->state(), QAbstractSocket::ConnectedState) << number;
}

// Wrong passwords from many addresses of one IPv6 /64 are one host's, as in the shares: that host waits whichever
// address of it tries next, while the right password from another host gets in at once. Run in a network namespace of
// its own; skipped where the computer does not allow one.
TEST_F(ServerLimits, AnIPv6HostThatGuessesIsSlowedAsOneAddressAndKeepsNoOtherHostOut)
{
    if (!InNetworkNamespace())
        return;
    StartOnIPv6({});
    const quint16 port = quint16(Address().Port);
    for (int number = 1; number <= 25; ++number) {
        const auto guess =
            OpenOverIPv6(QString("2001:db8:0:1:%1::7").arg(number), Login(ServiceRole::Locks, "guessed"), port);
        Wire::Reader reader;
        EXPECT_FALSE(NextAnswer(*guess, reader).isEmpty()) << number;
    }
    Wire::Reader again, other;
    EXPECT_THAT(NextAnswer(*OpenOverIPv6("2001:db8:0:1:99::7", Login(), port), again).toStdString(),
                HasSubstr("Too many wrong passwords"));
    EXPECT_EQ(NextAnswer(*OpenOverIPv6("2001:db8:0:2::7", Login(), port), other), "result");
}

// Of the connections of an address, only those who prove no one count towards MaxConnectionsPerAddress: an office
// whose delegates have proved who they are, behind one IPv6 /64, keeps all of theirs beside the limit of those who
// prove no one, which still holds.
TEST_F(ServerLimits, ProvenConnectionsOfOneIPv6HostCountInTheirAccountsShareNotTheAddress)
{
    if (!InNetworkNamespace())
        return;
    SetGpsAccount("van", "pw");
    StartOnIPv6({{"MaxConnectionsPerAddress", "3"}, {"LoginSeconds", "2"}});
    const auto device =
        OpenOverIPv6("2001:db8:0:2::7",
                     Login(ServiceRole::Tracking) +
                         Wire::Encode({{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{"van", "pw"}}}),
                     quint16(Address(ServiceRole::Tracking).Port));
    Wire::Reader reader;
    Next(*device, reader);
    const QString proof = Next(*device, reader).value_or(QJsonObject())["proof"].toString();
    ASSERT_FALSE(proof.isEmpty());

    const RemoteAddress locks = Address();
    const QByteArray proven = Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", proof}});
    std::vector<std::unique_ptr<QSslSocket>> office;
    std::vector<Wire::Reader> readers(8);
    QStringList answers;
    for (const auto& [number, login] : {std::pair(1, proven),
                                        {2, proven},
                                        {3, proven},
                                        {4, proven},
                                        {5, Login()},
                                        {6, Login()},
                                        {7, Login()},
                                        {8, Login()}}) {
        office.push_back(OpenOverIPv6(QString("2001:db8:0:1:%1::7").arg(number), login, quint16(locks.Port)));
        answers << NextAnswer(*office.back(), readers[number - 1]);
    }
    // The last, beyond the places of those who prove no one, was let in on trial and goes as it proves no one.
    EXPECT_EQ(answers, QStringList(8, "result"));
    EXPECT_THAT(NextAnswer(*office[7], readers[7]).toStdString(), HasSubstr("prove no one"));
    for (int number = 0; number < 7; ++number)
        EXPECT_EQ(office[number]->state(), QAbstractSocket::ConnectedState) << number;
}

// An office behind one router over TLS, beside a crowd from more addresses than the room of all holds at one
// connection's cost each: while a device of the office is connected, its next program's connections, which prove no one
// until their logins are read and cost TLS meanwhile, are let in and served, counted in the device's share; and a login
// that shows a token given before, whose check waits, is counted in the share of whom it names. Run in a network
// namespace of its own; skipped where the computer does not allow one.
TEST_F(ServerLimits, AnOfficeBehindOneAddressOverTlsGetsItsProgramsInBesideACrowdFromManyAddresses)
{
    if (!InNetworkNamespace())
        return;
    SetGpsAccount("van", "pw");
    StartOnIPv6({{"MaxMemoryMB", "16"}});
    const quint16 locks = quint16(Address().Port);
    const auto device =
        OpenOverIPv6("2001:db8:0:1::7",
                     Login(ServiceRole::Tracking) +
                         Wire::Encode({{"method", "TGPSMethods.Authenticate"}, {"arguments", QJsonArray{"van", "pw"}}}),
                     quint16(Address(ServiceRole::Tracking).Port));
    Wire::Reader deviceReader;
    Next(*device, deviceReader);
    const QString proof = Next(*device, deviceReader).value_or(QJsonObject())["proof"].toString();
    ASSERT_FALSE(proof.isEmpty());

    std::vector<std::unique_ptr<QSslSocket>> crowd;
    for (int number = 1; number <= 60; ++number) {
        crowd.push_back(OpenOverIPv6(QString("2001:db8:1:%1::7").arg(number, 0, 16), Login(), locks));
        Flush(*crowd.back());
    }
    const RemoteAddress account = Address();
    const QByteArray shown = Wire::Encode({{"user", account.User}, {"password", account.Password}, {"proof", proof}});
    // Of the last, the first connection's login comes in two parts, the second once the others are open: meanwhile it
    // holds a few bytes more than a connection over TLS costs. Before the third, the crowd fills the room again.
    for (const auto& [name, login, inParts] :
         {std::tuple("proving no one", Login(), false), std::tuple("showing a token", shown, false),
          std::tuple("proving no one, a login in two parts", Login(), true)}) {
        SCOPED_TRACE(name);
        std::vector<std::unique_ptr<QSslSocket>> program;
        std::vector<Wire::Reader> readers(3);
        QStringList answers;
        const qsizetype part = inParts ? login.size() / 2 : login.size();
        for (int number = 0; number < 3; ++number) {
            for (int more = 1; inParts && number == 2 && more <= 4; ++more) {
                crowd.push_back(OpenOverIPv6(QString("2001:db8:2:%1::7").arg(more, 0, 16), Login(), locks));
                Flush(*crowd.back());
            }
            program.push_back(OpenOverIPv6("2001:db8:0:1::8", number == 0 ? login.left(part) : login, locks));
            Flush(*program.back());
        }
        program.front()->write(login.mid(part));
        for (int number = 0; number < 3; ++number)
            answers << NextAnswer(*program[number], readers[number]);
        EXPECT_EQ(answers, QStringList(3, "result"));
        // Each is served still.
        for (int number = 0; number < 3; ++number) {
            program[number]->write(
                Wire::Encode({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}}));
            EXPECT_EQ(NextAnswer(*program[number], readers[number]), "result") << number;
        }
    }
    EXPECT_EQ(device->state(), QAbstractSocket::ConnectedState);
}

// The same office a moment after its device has closed its last connection, as a program does between its rounds: its
// next program's connections, opened at once beside the crowd before the time given to log in has passed, are judged as
// while the device was connected, and are let in and served; once that time has passed, they are judged as any
// address's. Run in a network namespace of its own; skipped where the computer does not allow one.
TEST_F(ServerLimits, AnOfficeWhoseDeviceHasJustReconnectedGetsItsNextProgramInBesideACrowd)
{
    if (!InNetworkNamespace())
        return;
    constexpr int LoginSeconds = 6;
    SetGpsAccount("van", "pw");
    StartOnIPv6({{"MaxMemoryMB", "16"}, {"LoginSeconds", QString::number(LoginSeconds)}});
    const quint16 locks = quint16(Address().Port);
    std::vector<std::unique_ptr<QSslSocket>> crowd;
    int round = 0;
    for (const auto& [name, waitMs, allServed] :
         {std::tuple("just after", 0, true),
          std::tuple("once the time to log in has passed", LoginSeconds * 1000 + 500, false)}) {
        SCOPED_TRACE(name);
        QElapsedTimer sinceItClosed;
        {
            const auto device =
                OpenOverIPv6("2001:db8:0:1::7",
                             Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                          {"arguments", QJsonArray{"van", "pw"}}}),
                             quint16(Address(ServiceRole::Tracking).Port));
            Wire::Reader deviceReader;
            Next(*device, deviceReader);
            ASSERT_FALSE(Next(*device, deviceReader).value_or(QJsonObject())["proof"].toString().isEmpty());
            // Its end is seen by the server before the next ones come: the server closes its side then.
            device->flush();
            ::shutdown(int(device->socketDescriptor()), SHUT_WR);
            ASSERT_TRUE(Closed(*device, PatienceMs(5000)));
            sinceItClosed.start();
        }
        while (sinceItClosed.elapsed() < waitMs)
            QThread::msleep(50);
        // The crowd fills the room again, from addresses of its own each time.
        ++round;
        for (int number = 1; number <= 60; ++number) {
            crowd.push_back(OpenOverIPv6(QString("2001:db8:%1:%2::7").arg(round).arg(number, 0, 16), Login(), locks));
            Flush(*crowd.back());
        }
        std::vector<std::unique_ptr<QSslSocket>> program;
        std::vector<Wire::Reader> readers(3);
        for (int number = 0; number < 3; ++number) {
            program.push_back(OpenOverIPv6("2001:db8:0:1::8", Login(), locks));
            Flush(*program.back());
        }
        QStringList answers;
        for (int number = 0; number < 3; ++number)
            answers << NextAnswer(*program[number], readers[number]);
        if (allServed) {
            EXPECT_EQ(answers, QStringList(3, "result"));
            EXPECT_LT(sinceItClosed.elapsed(), LoginSeconds * 1000) << "too slow to tell";
        } else {
            EXPECT_LT(answers.count("result"), 3) << answers.join(" | ").toStdString();
        }
    }
}

// Idle logins that every installed program carries over TLS, from `addresses` addresses of 2001:db8:1::/48 in turn
// from `first`, each opened as soon as the one before has done its handshake, until it is destroyed; it keeps its
// latest `held` open and resets the others, as clients that come back as soon as they are let go.
class CrowdOverIPv6
{
public:
    CrowdOverIPv6(quint16 port, QByteArray login, int first, int addresses, std::size_t held)
        : FThread([=, this, login = std::move(login)] { Run(port, login, first, addresses, held); })
    {
    }
    ~CrowdOverIPv6()
    {
        FStop = true;
        FThread.join();
    }
    Q_DISABLE_COPY_MOVE(CrowdOverIPv6)

    int Opened() const { return FOpened; }

private:
    void Run(quint16 port, const QByteArray& login, int first, int addresses, std::size_t held)
    {
        std::deque<std::unique_ptr<QSslSocket>> open;
        for (int number = 0; !FStop; ++number) {
            auto socket = std::make_unique<QSslSocket>();
            socket->setProxy(QNetworkProxy::NoProxy);
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            if (!socket->bind(QHostAddress(QString("2001:db8:1:%1::7").arg(first + number % addresses, 0, 16))))
                continue;
            socket->connectToHostEncrypted(ServerOnIPv6, port);
            if (!socket->waitForEncrypted(1000))
                continue;
            socket->write(login);
            socket->flush();
            ++FOpened;
            open.push_back(std::move(socket));
            if (open.size() > held) {
                const linger reset{.l_onoff = 1, .l_linger = 0};
                setsockopt(int(open.front()->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                open.pop_front();
            }
            QCoreApplication::processEvents();
        }
    }

    std::atomic<bool> FStop = false;
    std::atomic<int> FOpened = 0;
    std::thread FThread;  // last, as it runs on the others
};

// A new program from an address where nothing is proven yet, over TLS, beside a crowd from 800 addresses that keep
// coming back with the logins that every program carries, more than the room or the places hold: on a slow
// link, whose handshake begins a second and a half after its connection, it has the time given to log in to show its
// proof before it gives way to the crowd's newcomers, and stays once it has. (It was closed in its handshake 7 times of
// 10, as soon as it was a second old, so that six tries all got in less than once in a thousand runs; in the defaults'
// room, where the places fill first, 0 of 6 after that.) Run in a network namespace of its own; skipped where the
// computer does not allow one.
TEST_F(ServerLimits, ANewProgramFromAnAddressWhereNothingIsProvenGetsInOverTlsBesideACrowdThatKeepsComingBack)
{
    if (!InNetworkNamespace())
        return;
    SetGpsAccount("van", "pw");
    // A small room, which holds fewer than the places; the defaults' room, which holds more.
    for (const char* room : {"64", "256"}) {
        SCOPED_TRACE(room);
        StartOnIPv6({{"MaxMemoryMB", room}});
        const quint16 locks = quint16(Address().Port);
        const auto device =
            OpenOverIPv6("2001:db8:0:1::7",
                         Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                      {"arguments", QJsonArray{"van", "pw"}}}),
                         quint16(Address(ServiceRole::Tracking).Port));
        Wire::Reader deviceReader;
        Next(*device, deviceReader);
        const QString proof = Next(*device, deviceReader).value_or(QJsonObject())["proof"].toString();
        ASSERT_FALSE(proof.isEmpty());

        std::vector<std::unique_ptr<CrowdOverIPv6>> crowds;
        for (int number = 0; number < 8; ++number)
            crowds.push_back(std::make_unique<CrowdOverIPv6>(locks, Login(), 1 + 100 * number, 100, 100));
        const auto opened = [&] {
            int count = 0;
            for (const auto& crowd : crowds)
                count += crowd->Opened();
            return count;
        };
        const QDeadlineTimer crowded(PatienceMs(20'000));
        while (opened() < 500 && !crowded.hasExpired())
            QThread::msleep(10);
        ASSERT_GE(opened(), 500);

        const RemoteAddress account = Address();
        const QByteArray proving =
            Wire::Encode({{"user", account.User}, {"password", account.Password}, {"proof", proof}}) +
            Wire::Encode({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}});
        QStringList outcomes;
        for (int attempt = 1; attempt <= 6; ++attempt) {
            const int before = opened();
            QSslSocket program;
            program.setProxy(QNetworkProxy::NoProxy);
            program.setPeerVerifyMode(QSslSocket::VerifyNone);
            ASSERT_TRUE(program.bind(QHostAddress(QString("2001:db8:2:%1::1").arg(attempt, 0, 16))));
            program.connectToHost(ServerOnIPv6, locks);
            ASSERT_TRUE(program.waitForConnected(PatienceMs(5000)));
            // A slow link: its handshake comes well after its connection, and its login after that.
            QThread::msleep(1500);
            program.startClientEncryption();
            QString login, call;
            if (program.waitForEncrypted(PatienceMs(5000))) {
                program.write(proving);
                Wire::Reader answers;
                login = NextAnswer(program, answers);
                call = login == "result" ? NextAnswer(program, answers) : QString();
            }
            outcomes << QString("%1 (crowd %2)")
                            .arg(login == "result" && call == "result" ? "in" : "out: " + login + " " + call)
                            .arg(opened() - before);
        }
        std::cout << outcomes.join(", ").toStdString() << std::endl;
        EXPECT_EQ(outcomes.filter("in").size(), 6) << outcomes.join(", ").toStdString();
    }
}

}  // namespace

// A client that logs in as soon as it is connected, over TLS and plain, while the server is kept from running (stopped
// here, as a starved computer keeps it) for longer than the time given to log in: its login came in time, and waits
// only for the server to read it. Once the server runs again it is let in, and nobody closes it for a silence that was
// the server's own.
// Whether no socket of this computer on the port, as /proc/net/tcp lists them (its state and its queues the fourth and
// fifth fields), is as told.
static bool NoSocketOfPort(int port, const std::function<bool(const QList<QByteArray>& fields)>& told)
{
    const QByteArray own = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 5 && fields[1].endsWith(own) && told(fields))
                return false;
        }
    }
    return true;
}

// Whether the server has taken in every connection that the system completed for its port: none waits in the queue of
// its listening socket (/proc/net/tcp, the receive queue of a socket that listens).
static bool AllTakenIn(int port)
{
    return NoSocketOfPort(port, [](const QList<QByteArray>& fields) {
        return fields[3] == "0A" && fields[4].split(':').value(1).toLongLong(nullptr, 16) > 0;
    });
}

// Connects the client from the address given, over TLS or plain, and waits until the server has taken it in.
static void ConnectTakenIn(QSslSocket& client, int port, const QString& from, bool tls)
{
    client.setProxy(QNetworkProxy::NoProxy);
    client.setPeerVerifyMode(QSslSocket::VerifyNone);
    ASSERT_TRUE(client.bind(QHostAddress(from)));
    if (tls) {
        // Once its handshake is done, the server has taken the connection in and counts its time to log in.
        client.connectToHostEncrypted("127.0.0.1", quint16(port));
        ASSERT_TRUE(client.waitForEncrypted(PatienceMs(5000)));
        return;
    }
    client.connectToHost("127.0.0.1", quint16(port));
    ASSERT_TRUE(client.waitForConnected(PatienceMs(5000)));
    for (const QDeadlineTimer deadline(PatienceMs(5000)); !AllTakenIn(port);) {
        ASSERT_FALSE(deadline.hasExpired()) << "the server did not take the connection in";
        QThread::msleep(10);
    }
}

TEST_F(ServerLimits, ALoginThatCameInTimeWhileTheServerCouldNotRunIsTakenIn)
{
    static const TestCertificate certificate;
    SetServiceSetting("Certificate", certificate.CertificateFile);
    SetServiceSetting("PrivateKey", certificate.KeyFile);
    Start({{"LoginSeconds", "1"}});
    const RemoteAddress locks = Address();
    const qint64 process = server->ProcessId();
    for (const bool tls : {true, false}) {
        SCOPED_TRACE(tls ? "over TLS" : "plain");
        QSslSocket client;
        ASSERT_NO_FATAL_FAILURE(ConnectTakenIn(client, locks.Port, "127.0.0.2", tls));
        StopProcess(process);
        auto resume = qScopeGuard([process] { ContinueProcess(process); });
        client.write(Login());
        ASSERT_TRUE(client.waitForBytesWritten(PatienceMs(5000)));
        const QDeadlineTimer stopped(1500);
        while (!stopped.hasExpired())
            QThread::msleep(int(stopped.remainingTime()));
        resume.dismiss();
        ContinueProcess(process);
        EXPECT_EQ(Answer(client), "result");
        const QByteArray call =
            Wire::Encode({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}});
        client.write(call);
        EXPECT_EQ(Answer(client), "result");
    }
}

// Whether no connection to the port is open on the server's side any longer, nor waits for the server to close it.
static bool NoneConnected(int port)
{
    return NoSocketOfPort(port, [](const QList<QByteArray>& fields) { return fields[3] == "01" || fields[3] == "08"; });
}

// The same at the least that the server takes: one connection in all and from each address, one not logged in, a
// second for all that it times, the least memory. And over a restart of the server: one killed while it was stopped
// with a login waiting for it there, whose client learns that its connection is gone, and the server started again,
// which lets that client in at once, and again one whose login waited while the server was stopped.
TEST_F(ServerLimits, ALoginThatCameInTimeWhileTheServerCouldNotRunIsTakenInAtTheLeastSettingsAndOverARestart)
{
    static const TestCertificate certificate;
    SetServiceSetting("Certificate", certificate.CertificateFile);
    SetServiceSetting("PrivateKey", certificate.KeyFile);
    Start({{"MaxConnections", "1"},
           {"MaxConnectionsPerAddress", "1"},
           {"MaxConnectionsNotLoggedIn", "1"},
           {"LoginSeconds", "1"},
           {"MaxStallSeconds", "1"},
           {"ProofSeconds", "1"},
           {"MaxWaitingCalls", "1"},
           {"MaxLocksPerConnection", "1"},
           {"MaxMessageMB", "1"},
           {"MaxMemoryMB", "6"},
           {"ListenBacklog", "1"}});
    const QByteArray call =
        Wire::Encode({{"method", "TMereonEntityMethods.RemoveEntity"}, {"arguments", QJsonArray{1, 39, "r"}}});
    int address = 20;
    const auto Leave = [](QSslSocket& client) {
        client.disconnectFromHost();
        if (client.state() != QAbstractSocket::UnconnectedState) {
            EXPECT_TRUE(client.waitForDisconnected(PatienceMs(5000)));
        }
    };
    // A client from an address of its own, once the server holds no other, taken in by the server.
    const auto connected = [&](QSslSocket& client, bool tls) {
        // A server started again may listen elsewhere.
        const RemoteAddress locks = Address();
        for (const QDeadlineTimer deadline(PatienceMs(5000)); !NoneConnected(locks.Port);) {
            ASSERT_FALSE(deadline.hasExpired()) << "the server keeps the connection before";
            QThread::msleep(10);
        }
        ASSERT_NO_FATAL_FAILURE(ConnectTakenIn(client, locks.Port, QString("127.0.0.%1").arg(address++), tls));
    };
    const auto stoppedAsItLogsIn = [&](QSslSocket& client, const std::function<void()>& meanwhile) {
        const qint64 process = server->ProcessId();
        StopProcess(process);
        auto resume = qScopeGuard([process] { ContinueProcess(process); });
        client.write(Login());
        ASSERT_TRUE(client.waitForBytesWritten(PatienceMs(5000)));
        const QDeadlineTimer stopped(1500);
        while (!stopped.hasExpired())
            QThread::msleep(int(stopped.remainingTime()));
        if (meanwhile)
            meanwhile();
        resume.dismiss();
        if (server->ProcessId() == process)
            ContinueProcess(process);
    };
    const auto servedAfterAStop = [&](bool tls) {
        QSslSocket client;
        ASSERT_NO_FATAL_FAILURE(connected(client, tls));
        ASSERT_NO_FATAL_FAILURE(stoppedAsItLogsIn(client, {}));
        EXPECT_EQ(Answer(client), "result");
        client.write(call);
        EXPECT_EQ(Answer(client), "result");
        Leave(client);
    };
    for (const bool tls : {true, false}) {
        SCOPED_TRACE(tls ? "over TLS" : "plain");
        servedAfterAStop(tls);

        QSslSocket waiting;
        ASSERT_NO_FATAL_FAILURE(connected(waiting, tls));
        ASSERT_NO_FATAL_FAILURE(stoppedAsItLogsIn(waiting, [&] {
            server->Stop();
            server->Start({});
        }));
        EXPECT_EQ(Answer(waiting), "");
        EXPECT_NE(waiting.state(), QAbstractSocket::ConnectedState);
        QSslSocket again;
        ASSERT_NO_FATAL_FAILURE(connected(again, tls));
        again.write(Login() + call);
        EXPECT_EQ(Answers(again, 2), QStringList({"result", "result"}));
        Leave(again);
        servedAfterAStop(tls);
    }
}

// Programs logged in over TLS and plain, each holding a lock, whose heartbeats come while the server is kept from
// running (stopped here, as a starved computer keeps it) for longer than a client that has logged in may be silent:
// what they sent waits unread. Once the server runs again, each keeps its connection and its lock, is told nothing, and
// its next call is answered; another who asks for the lock is told who holds it.
TEST_F(ServerLimits, ProgramsWhoseHeartbeatsWaitedUnreadWhileTheServerCouldNotRunKeepTheirConnectionsAndLocks)
{
    static const TestCertificate certificate;
    SetServiceSetting("Certificate", certificate.CertificateFile);
    SetServiceSetting("PrivateKey", certificate.KeyFile);
    Start();
    const RemoteAddress locks = Address();
    // The answer, or why there was none.
    const auto lock = [](RemoteConnection& program, const QString& record) {
        try {
            return program
                .Call("TMereonEntityMethods.AddEntity", {1, 39, record, "Ann " + record, 7},
                      RemoteWait(std::chrono::milliseconds(5000)))
                .toObject()
                .value("result")
                .toString();
        } catch (const ERemoteError& error) {
            return error.Message();
        }
    };
    std::vector<std::pair<QString, std::unique_ptr<RemoteConnection>>> programs;
    std::atomic<int> told = 0;
    for (const bool tls : {true, false}) {
        RemoteAddress address = locks;
        address.EncryptOnLoopback = tls;
        address.TrustedCertificates = certificate.CertificateFile;
        const QString record = tls ? "over TLS" : "plain";
        programs.emplace_back(record, OpenRemoteConnection(address));
        programs.back().second->OnEvent([&told](const QJsonValue&) { ++told; });
        ASSERT_EQ(lock(*programs.back().second, record), "success") << record.toStdString();
    }

    const qint64 process = server->ProcessId();
    StopProcess(process);
    auto resume = qScopeGuard([process] { ContinueProcess(process); });
    // Past the silence of three heartbeats that the server allows a client that has logged in.
    const QDeadlineTimer stopped(3 * Wire::Heartbeat + std::chrono::seconds(5));
    while (!stopped.hasExpired())
        QThread::msleep(int(stopped.remainingTime()));
    EXPECT_FALSE(NoSocketOfPort(locks.Port, [](const QList<QByteArray>& fields) {
        return fields[3] == "01" && fields[4].split(':').value(1).toLongLong(nullptr, 16) > 0;
    })) << "no heartbeat waits unread";
    resume.dismiss();
    ContinueProcess(process);

    for (const auto& [record, program] : programs) {
        SCOPED_TRACE(record.toStdString());
        EXPECT_EQ(lock(*program, record), "success");
        EXPECT_TRUE(program->Connected()) << program->Failure().toStdString();
        const auto other =
            Open("127.0.0.2", Login() + Wire::Encode({{"method", "TMereonEntityMethods.AddEntity"},
                                                      {"arguments", QJsonArray{1, 39, record, "Bo", 7}}}));
        Wire::Reader reader;
        ASSERT_TRUE(Next(*other, reader));
        const auto answer = Next(*other, reader);
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["result"]["result"].toString(), "locked");
        EXPECT_EQ((*answer)["result"]["value"].toString(), "Ann " + record);
    }
    EXPECT_EQ(told, 0);
}

// Whether the server has sent `socket` something that it has not read yet, within `withinMs`: it is looked at, and left
// unread.
bool SomethingCame(QTcpSocket& socket, int withinMs)
{
    pollfd watched{int(socket.socketDescriptor()), POLLIN, 0};
    return ::poll(&watched, 1, withinMs) > 0 && (watched.revents & POLLIN);
}

// Whether the tracking log holds a record that names `agent`.
bool Kept(const QString& account, const QString& agent)
{
    const QDir days(GetProgramDataDir("server/tracking/" + account));
    for (const QString& day : days.entryList({"*.jsonl"}, QDir::Files)) {
        QFile file(days.filePath(day));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(agent.toUtf8()))
            return true;
    }
    return false;
}

// Of a GPS account's connections that hold more than its share of the places, one gives way to another account's
// device once its visit has been answered, though more waits behind that answer: its client stops reading once it has
// heard it, with a history still coming (written), or never reads it, behind a history that it takes nothing of, and
// only keeps sending signs of life (stalled, at the least settings); plain and over TLS. Every visit is kept.
TEST_F(ServerLimits, ADeviceWhoseVisitWasAnsweredGivesWayThoughMoreWaitsBehindTheAnswer)
{
    const std::map<QString, QString> least{{"MaxConnections", "4"},       {"MaxConnectionsNotLoggedIn", "1"},
                                           {"LoginSeconds", "1"},         {"ProofSeconds", "1"},
                                           {"MaxMemoryMB", "6"},          {"MaxWaitingCalls", "1"},
                                           {"MaxReportConnections", "1"}, {"MaxStallSeconds", "1"}};
    static const TestCertificate certificate;
    SetServiceSetting("Certificate", certificate.CertificateFile);
    SetServiceSetting("PrivateKey", certificate.KeyFile);
    for (const char* account : {"van", "lorry", "truck"})
        SetGpsAccount(account, "pw");
    const QByteArray history = Wire::Encode(
        {{"method", "TGPSMethods.getsalelocations"}, {"arguments", QJsonArray{2000, 1, 1, 2999, 1, 1, "a", 0}}});
    const auto agent = [](int number) { return QString("agent-%1").arg(number); };
    for (const auto& [reads, tls] : {std::pair(true, false), {false, false}, {true, true}, {false, true}}) {
        SCOPED_TRACE(std::string(reads ? "reads up to the answer" : "reads nothing") + (tls ? " over TLS" : ""));
        server.reset();
        QDir(GetProgramDataDir("server")).removeRecursively();
        WriteDay("2000-01-01", {Sighting("van", "a", "d1", 600'000)});
        // One who reads is given the default time to stall, and the other defaults.
        std::map<QString, QString> settings = least;
        if (reads) {
            for (auto& [key, value] : settings)
                value = key == "MaxConnections" ? "4" : "";
        }
        Start(settings);
        // Another account's device, whose call the main thread answers after the visit that came before it.
        const auto lorry = ProvenDevice("127.0.0.8", "lorry");
        std::vector<std::unique_ptr<QTcpSocket>> vans;
        for (int number = 0; number < 3; ++number) {
            auto device = Stalled(QString("127.0.0.%1").arg(2 + number),
                                  Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                               {"arguments", QJsonArray{"van", "pw"}}}),
                                  Address(ServiceRole::Tracking).Port, tls);
            ASSERT_EQ(Answers(*device, 2).join(" | "), "result | result");
            // The history's answer has begun to come, and its call has been answered, before the visit is made.
            device->write(history);
            Flush(*device);
            ASSERT_TRUE(SomethingCame(*device, PatienceMs(10'000)));
            device->write(Wire::Encode(
                {{"method", "TGPSMethods.record_visit"},
                 {"arguments", QJsonArray{"1", "2", agent(number), "", "device", "", "c", "", 0, 5, ""}}}));
            Flush(*device);
            // Kept: its call has left the queue, where the next device's login may wait.
            for (const QDeadlineTimer deadline(PatienceMs(10'000)); !Kept("van", agent(number));)
                ASSERT_FALSE(deadline.hasExpired());
            if (reads) {
                // Once the visit has been answered, another history waits behind its answer. The main thread answers
                // one call at a time: a call of lorry's made after the visit was kept is answered after it, and so is
                // the second made after the history came, whose one slice is its call.
                const auto probe = [&] {
                    lorry->write(Wire::Encode({{"method", "TGPSMethods.getdeviceslist"}, {"arguments", QJsonArray()}}));
                    return Answer(*lorry);
                };
                ASSERT_EQ(probe(), "result");
                device->write(history);
                Flush(*device);
                ASSERT_EQ(probe(), "result");
                ASSERT_EQ(probe(), "result");
                Wire::Reader reader;
                ASSERT_EQ(NextAnswer(*device, reader), "result");
                ASSERT_EQ(NextAnswer(*device, reader), "result") << "the visit";
            }
            vans.push_back(std::move(device));
        }
        QString told;
        bool in = false;
        for (const QDeadlineTimer deadline(PatienceMs(10'000)); !in && !deadline.hasExpired();) {
            for (QTcpSocket* connected : {vans[0].get(), vans[1].get(), vans[2].get(), lorry.get()}) {
                if (connected->state() == QAbstractSocket::ConnectedState) {
                    connected->write(Wire::Encode({}));  // a sign of life
                    connected->flush();
                }
            }
            const auto truck =
                Open("127.0.0.9",
                     Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                  {"arguments", QJsonArray{"truck", "pw"}}}),
                     ServiceRole::Tracking);
            told = Answers(*truck, 2).join(" | ");
            in = told == "result | result";
        }
        EXPECT_TRUE(in) << told.toStdString();
        EXPECT_EQ(ClosedOnceAtLeast(vans, 1), 1);
        for (int number = 0; number < 3; ++number)
            EXPECT_TRUE(Kept("van", agent(number))) << number;
    }
}

// A device that breaks the rules of the wire while its visit runs hears the visit's answer before the reason of its
// dismissal, as the visit was kept; one whose visit still waits for the main thread takes it with it, and the visit is
// not kept: neither is told that a call failed that was done.
TEST_F(ServerLimits, ADeviceDismissedWhileItsVisitRunsOrWaitsIsToldWhatWasKept)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    for (const char* account : {"van", "lorry", "truck", "cart"})
        SetGpsAccount(account, "pw");
    Start();
    const auto visit = [](const QString& agent) {
        return Wire::Encode({{"method", "TGPSMethods.record_visit"},
                             {"arguments", QJsonArray{"1", "2", agent, "", "device", "", "c", "", 0, 5, ""}}});
    };
    const QString broken = "The previous call has not been answered yet.";
    const auto lorry = ProvenDevice("127.0.0.2", "lorry");
    const auto truck = ProvenDevice("127.0.0.4", "truck");
    // The day that stalls takes what the visit writes into a pipe: the one that runs is kept as far as the server
    // knows, and the one that waits is looked for in its day.
    for (const bool runs : {false, true}) {
        SCOPED_TRACE(runs ? "runs" : "waits");
        const QString agent = runs ? "agent-runs" : "agent-waits";
        const QString account = runs ? "cart" : "van";
        const auto van = ProvenDevice("127.0.0.3", account);
        std::optional<StalledDay> stalled(std::in_place, runs ? account : "lorry");
        if (!runs) {
            lorry->write(Wire::Encode({{"method", "TGPSMethods.record_location"},
                                       {"arguments", QJsonArray{"1", "2", "x", "Xan", "d9", "Lorry"}}}));
            Flush(*lorry);
        }
        if (runs) {
            van->write(visit(agent));
            Flush(*van);
        }
        ASSERT_TRUE(MainThreadWaitsOnAPipe(server->ProcessId()));
        // While its visit runs, a message longer than any; while it waits, a second call sent with it.
        van->write(runs ? Header(200 << 20) : visit(agent) + visit(agent + "-again"));
        Flush(*van);
        if (!runs) {
            // The reason comes at once; then the main thread goes on.
            Wire::Reader reader;
            EXPECT_EQ(NextAnswer(*van, reader), broken);
        }
        stalled.reset();
        if (!runs) {
            EXPECT_EQ(Answer(*lorry), "result");
            // The main thread has taken what waited before another account's two calls.
            for (int probe = 0; probe < 2; ++probe) {
                truck->write(Wire::Encode({{"method", "TGPSMethods.getdeviceslist"}, {"arguments", QJsonArray()}}));
                EXPECT_EQ(Answer(*truck), "result");
            }
            EXPECT_FALSE(Kept("van", agent));
            EXPECT_FALSE(Kept("van", agent + "-again"));
        } else {
            EXPECT_EQ(Answers(*van, 2), QStringList({"result", "The message is too long."}));
        }
        EXPECT_TRUE(Closed(*van, PatienceMs(10'000)));
    }
}

// A device that breaks the rules of the wire while its position is being written hears that the position was recorded
// before the reason of its dismissal, and the position is kept.
TEST_F(ServerLimits, ADeviceDismissedWhileItsPositionIsWrittenHearsItWasRecorded)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    SetGpsAccount("van", "pw");
    Start();
    const auto van = ProvenDevice("127.0.0.3");
    std::optional<StalledDay> stalled(std::in_place, "van");
    van->write(Wire::Encode(
        {{"method", "TGPSMethods.record_location"}, {"arguments", QJsonArray{"1", "2", "a", "Ann", "d1", "Van"}}}));
    Flush(*van);
    ASSERT_TRUE(MainThreadWaitsOnAPipe(server->ProcessId()));
    // A second call before the first was answered.
    van->write(Wire::Encode({{"method", "TGPSMethods.getdeviceslist"}, {"arguments", QJsonArray()}}));
    Flush(*van);
    EXPECT_FALSE(SomethingCame(*van, PatienceMs(500))) << "the reason came before the position's answer";
    stalled.reset();
    EXPECT_EQ(Answers(*van, 2), QStringList({"result", "The previous call has not been answered yet."}));
    EXPECT_TRUE(Closed(*van, PatienceMs(10'000)));
}

// A device over TLS that gives way to another account's device is told why inside TLS, as one that speaks plain is.
TEST_F(ServerLimits, ADeviceThatGivesWayOverTlsIsToldWhy)
{
    static const TestCertificate certificate;
    SetServiceSetting("Certificate", certificate.CertificateFile);
    SetServiceSetting("PrivateKey", certificate.KeyFile);
    SetGpsAccount("van", "pw");
    SetGpsAccount("truck", "pw");
    Start({{"MaxConnections", "3"}});
    const auto device = [](const QString& from, const QString& account, bool tls) {
        auto socket = Stalled(from,
                              Login(ServiceRole::Tracking) + Wire::Encode({{"method", "TGPSMethods.Authenticate"},
                                                                           {"arguments", QJsonArray{account, "pw"}}}),
                              Address(ServiceRole::Tracking).Port, tls);
        EXPECT_EQ(Answers(*socket, 2).join(" | "), "result | result") << from.toStdString();
        return socket;
    };
    std::vector<std::unique_ptr<QTcpSocket>> vans;
    for (int number = 0; number < 3; ++number)
        vans.push_back(device(QString("127.0.0.%1").arg(2 + number), "van", true));
    const auto truck = device("127.0.0.9", "truck", false);
    ASSERT_EQ(ClosedOnceAtLeast(vans, 1), 1);
    for (const auto& van : vans) {
        if (van->state() != QAbstractSocket::UnconnectedState)
            continue;
        Wire::Reader reader;
        reader.Append(van->readAll());
        const auto told = reader.Next(Wire::LongestMessage);
        ASSERT_TRUE(told);
        EXPECT_EQ((*told)["error"].toString(),
                  "The server closed this connection to make room for other clients: try again later.");
    }
}
