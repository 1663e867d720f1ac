// The server serves every client that behaves, whatever others do: what each connection costs is counted, on every
// port and the agent map's, and no holder of memory or of time keeps the others out.
#include "core/GpsAccounts.h"
#include "core/IniOption.h"
#include "core/ServiceSettings.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/remote/Wire.h"
#include "support/ApplicationServer.h"
#include "support/core/MemoryMeasured.h"
#include "support/core/TestCertificate.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSslKey>
#include <QSslSocket>
#include <QThread>
#include <QtEndian>
#include <iostream>
#include <poll.h>
#include <sys/socket.h>

namespace {

constexpr qint64 KB = 1 << 10, MB = 1 << 20;
// As the server counts them (docs/server.md, Limits).
constexpr qint64 PlainCost = 64 * KB, TlsCost = 416 * KB;
// A loaded machine may take long over many handshakes, which come within the time to log in.
const QString LoginSeconds = "60";

// Of the server's process, in bytes: what it holds now ("VmRSS"), or the most since it started ("VmHWM").
qint64 Resident(qint64 process, const char* key = "VmRSS")
{
    QFile status(QString("/proc/%1/status").arg(process));
    EXPECT_TRUE(status.open(QIODevice::ReadOnly));
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').first().toLongLong() * KB;
    }
    ADD_FAILURE() << "no " << key;
    return 0;
}

QByteArray CallOf(const QString& method, const QJsonArray& arguments)
{
    return Wire::Encode({{"method", method}, {"arguments", arguments}});
}

// The first `part` bytes of a call of about `length` bytes, which has begun and does not come whole.
QByteArray InPart(qsizetype length, qsizetype part)
{
    QByteArray header(4, 0);
    qToBigEndian(quint32(length), header.data());
    return header + R"({"method":"TMereonEntityMethods.RemoveEntity","arguments":[1,39,")" + QByteArray(part, 'x');
}

const QByteArray Authenticate = CallOf("TGPSMethods.Authenticate", {"van", "pw"});
const QByteArray Position = CallOf("TGPSMethods.record_location", {"1", "2", "a", "Ann", "d", "Van"});
const QByteArray Visit = CallOf("TGPSMethods.record_visit", {"1", "2", "a", "Ann", "d", "Van", "c", "Shop", 1, 5, "n"});

// That the server's peak resident size since it started passes `memoryMB` by no more than docs/server.md says: the
// program itself and the working memory of its two threads.
void ExpectPeakWithin([[maybe_unused]] qint64 process, [[maybe_unused]] qint64 memoryMB,
                      [[maybe_unused]] qint64 longestMessage = 16 * MB)
{
#ifdef MEMORY_UNMEASURED
    std::cout << "The peak of " << memoryMB << " MB and what it may pass that by is left out under a sanitizer."
              << std::endl;
#else
    const qint64 peak = Resident(process, "VmHWM");
    EXPECT_LT(peak, memoryMB * MB + 64 * MB + 8 * longestMessage) << (peak / MB) << " MB";
#endif
}

// A TCP socket of this computer as the system keeps it (/proc/net/tcp): the bytes that wait in it to be sent and
// taken, and the inode of its file, 0 once no program holds it.
struct SystemSocket
{
    int LocalPort = 0;
    int State = 0;  // 6 is TIME_WAIT, which holds nothing
    qint64 Queued = 0;
    qint64 Unread = 0;  // of what came to it
    qint64 Inode = 0;
};

std::vector<SystemSocket> SystemSockets()
{
    QFile table("/proc/net/tcp");
    EXPECT_TRUE(table.open(QIODevice::ReadOnly));
    std::vector<SystemSocket> sockets;
    for (const QByteArray& line : table.readAll().split('\n').mid(1)) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 10)
            continue;
        sockets.push_back({.LocalPort = fields[1].split(':').value(1).toInt(nullptr, 16),
                           .State = fields[3].toInt(nullptr, 16),
                           .Queued = fields[4].split(':').value(0).toLongLong(nullptr, 16),
                           .Unread = fields[4].split(':').value(1).toLongLong(nullptr, 16),
                           .Inode = fields[9].toLongLong()});
    }
    return sockets;
}

// The inodes of the sockets that a process holds.
QSet<qint64> SocketsOf(qint64 process)
{
    QSet<qint64> inodes;
    static const QRegularExpression socket(R"(socket:\[(\d+)\])");
    for (const QFileInfo& link : QDir(QString("/proc/%1/fd").arg(process)).entryInfoList(QDir::System)) {
        if (const auto found = socket.match(QFile::symLinkTarget(link.filePath())); found.hasMatch())
            inodes << found.captured(1).toLongLong();
    }
    return inodes;
}

class ServerAvailability : public testing::Test
{
protected:
    ServerAvailability()
    {
        QFile::remove(TIni_option().GetInitFilePath());
        TIni_option().SetServer("127.0.0.1");
        SetGpsAccount("van", "pw");
    }

    // Settings of [Services] that the server reads as it starts; with `tls`, it speaks TLS to those who begin so.
    void Start(const std::map<QString, QString>& settings = {}, bool tls = false)
    {
        for (const auto& [key, value] : settings)
            SetServiceSetting(key, value);
        server.emplace();
        if (!tls)
            return;
        certificate.emplace();
        SetServiceSetting("Certificate", certificate->CertificateFile);
        SetServiceSetting("PrivateKey", certificate->KeyFile);
        server->Stop();
        server->Start({});  // with the passwords of the first start
    }

    static int Port(ServiceRole role) { return ServiceAddress(role, "127.0.0.1").Port; }

    static QByteArray Login(ServiceRole role)
    {
        const RemoteAddress account = ServiceAddress(role, "127.0.0.1");
        return Wire::Encode({{"user", account.User}, {"password", account.Password}});
    }

    // Another address of this computer stands for another computer. Over TLS the bytes go once it is encrypted;
    // `mayBeRefused` when its address may hold more than its share of the room, and it is then closed at once.
    std::unique_ptr<QSslSocket> Open(const QString& from, int port, const QByteArray& bytes = {}, bool tls = false,
                                     const std::function<void(QSslSocket&)>& prepare = {}, bool mayBeRefused = false)
    {
        auto socket = std::make_unique<QSslSocket>();
        socket->setProxy(QNetworkProxy::NoProxy);
        EXPECT_TRUE(socket->bind(QHostAddress(from)));
        if (prepare)
            prepare(*socket);
        if (tls) {
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            socket->connectToHostEncrypted("127.0.0.1", quint16(port));
            EXPECT_TRUE(socket->waitForEncrypted(PatienceMs(6'000)) || mayBeRefused)
                << socket->errorString().toStdString();
        } else {
            socket->connectToHost("127.0.0.1", quint16(port));
            EXPECT_TRUE(socket->waitForConnected(PatienceMs(6'000)));
        }
        socket->write(bytes);
        Flush(*socket);
        return socket;
    }

    static void Flush(QSslSocket& socket)
    {
        while (socket.bytesToWrite() + socket.encryptedBytesToWrite() > 0 &&
               socket.state() == QAbstractSocket::ConnectedState)
            socket.waitForBytesWritten(1000);
    }

    // The server's next message; none when it hangs up first, or says nothing for a minute (on a quiet machine).
    static std::optional<QJsonObject> Next(QSslSocket& socket, Wire::Reader& reader)
    {
        for (;;) {
            if (auto message = reader.Next(Wire::LongestMessage))
                return message;
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(PatienceMs(6'000)) &&
                socket.bytesAvailable() == 0)
                return {};
            reader.Append(socket.readAll());
        }
    }

    // The server's next answer: "result" or what the tracking service replied, or the error; empty when it hangs up
    // without one.
    static QString Answer(QSslSocket& socket, Wire::Reader& reader)
    {
        const auto message = Next(socket, reader);
        if (!message)
            return {};
        if (!message->contains("result"))
            return message->value("error").toString();
        const QJsonValue result = message->value("result");
        return result.isString() && result.toString().startsWith('{')
                   ? QJsonDocument::fromJson(result.toString().toUtf8())["type"].toString()
                   : "result";
    }

    // A device of the GPS account "van" that has logged in, from `from`.
    std::unique_ptr<QSslSocket> Device(const QString& from, Wire::Reader& reader)
    {
        auto device = Open(from, Port(ServiceRole::Tracking), Login(ServiceRole::Tracking) + Authenticate);
        EXPECT_EQ(Answer(*device, reader), "result");
        EXPECT_EQ(Answer(*device, reader), "success");
        return device;
    }

    // What a well-behaved client asks while others do their worst: a delegate's locks, a channel's registration, and a
    // device's login, positions and visits. Each is answered as it would be on an idle server.
    void ExpectServed(const QString& from, const QByteArray& first = {})
    {
        Wire::Reader locks, channels, tracking;
        const auto delegate = Open(from, Port(ServiceRole::Locks), Login(ServiceRole::Locks) + first);
        const auto channel = Open(from, Port(ServiceRole::Channels), Login(ServiceRole::Channels) + first);
        EXPECT_EQ(Answer(*delegate, locks), "result");
        EXPECT_EQ(Answer(*channel, channels), "result");
        QStringList answers;
        for (int count = 0; count < 5; ++count) {
            delegate->write(CallOf("TMereonEntityMethods.AddEntity", {1, 39, QString("r%1").arg(count), "Ann", 7}));
            answers << Answer(*delegate, locks);
        }
        channel->write(CallOf("DSAdmin.RegisterChannel", {"Tests", "id-" + from, "c"}));
        answers << Answer(*channel, channels);
        const auto device = Device(from, tracking);
        for (const QByteArray& call : {Position, Visit, Position}) {
            device->write(call);
            answers << Answer(*device, tracking);
        }
        EXPECT_EQ(answers, QStringList({"result", "result", "result", "result", "result", "result", "success",
                                        "success", "success"}));
    }

    // Connections of so many addresses, each registering 4,900 new client ids one after the other, all answered: they
    // give up all but their last, within what each address may give up in the hour. They hang up after.
    void GiveUpIds(int addresses)
    {
        constexpr int Each = 4'900;
        std::vector<std::unique_ptr<QSslSocket>> flood;
        for (int number = 0; number < addresses; ++number) {
            QByteArray calls = Login(ServiceRole::Channels);
            for (int id = 0; id < Each; ++id)
                calls += CallOf("DSAdmin.RegisterChannel", {"Flood", QString("flood-%1-%2").arg(number).arg(id), "c"});
            flood.push_back(Open(QString("127.0.6.%1").arg(1 + number), Port(ServiceRole::Channels), calls));
        }
        // All are read in turn, as clients read their own answers: one left unread while the others are would have its
        // answers pile up in the server, which a loaded machine takes long enough over for its bounds to close it.
        std::vector<Wire::Reader> readers(addresses);
        std::vector<int> answered(addresses, 0);
        std::vector<bool> ended(addresses, false);
        QElapsedTimer sinceHeard, sinceAnswered;
        sinceHeard.start();
        sinceAnswered.start();
        // Until all are answered, or none has been for as long as a client waits for an answer.
        for (bool pending = true; pending && sinceAnswered.elapsed() < PatienceMs(6'000);) {
            pending = false;
            for (int number = 0; number < addresses; ++number) {
                QSslSocket& socket = *flood[number];
                if (ended[number] || answered[number] == Each + 1)
                    continue;
                pending = true;
                if (socket.bytesAvailable() == 0)
                    socket.waitForReadyRead(10);
                readers[number].Append(socket.readAll());
                while (auto message = readers[number].Next(Wire::LongestMessage)) {
                    if (!message->contains("result")) {
                        ended[number] = true;
                        break;
                    }
                    ++answered[number];
                    sinceAnswered.restart();
                }
                if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
                    ended[number] = true;
            }
            // Their answers may take longer to read than a silent client is kept: each shows that it lives.
            if (sinceHeard.elapsed() > 5'000) {
                for (const auto& socket : flood) {
                    socket->write(Wire::Encode({}));
                    socket->flush();
                }
                sinceHeard.restart();
            }
        }
        for (int number = 0; number < addresses; ++number)
            EXPECT_EQ(answered[number], Each + 1) << number;
    }

    std::optional<ApplicationServer> server;
    std::optional<TestCertificate> certificate;
};

// What idle connections that have logged in cost the server, each, after a call of 1 MB that filled the buffers that
// it reads into. Each kind is measured on a server of its own: memory that others gave back would hide some of it.
TEST_F(ServerAvailability, AConnectionCostsNoMoreThanTheServerCountsForIt)
{
    Start({{"LoginSeconds", LoginSeconds}, {"MaxConnectionsPerAddress", "400"}}, true);
    const QByteArray call = CallOf("TMereonEntityMethods.RemoveEntity", {1, 39, QString(1'000'000, u'x')});
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        server->Stop();
        server->Start({});
        const qint64 process = server->ProcessId();
        constexpr int Count = 150;
        const qint64 before = Resident(process);
        std::vector<std::unique_ptr<QSslSocket>> open;
        for (int number = 0; number < Count; ++number) {
            open.push_back(Open(QString("127.0.3.%1").arg(1 + number % 200), Port(ServiceRole::Locks),
                                Login(ServiceRole::Locks) + call, tls));
            Wire::Reader reader;
            EXPECT_EQ(Answer(*open.back(), reader), "result");
            EXPECT_EQ(Answer(*open.back(), reader), "result");
        }
        const qint64 each = (Resident(process) - before) / Count;
        std::cout << (tls ? "TLS" : "plain") << ": " << each / KB << " KB a connection" << std::endl;
#ifndef MEMORY_UNMEASURED
        EXPECT_LT(each, tls ? TlsCost : PlainCost);
#endif
    }
}

// A visitor that takes the library slowly is not cut off for newcomers whose requests have not come whole, one from
// each address: those give way to each other first.
TEST_F(ServerAvailability, AVisitorThatTakesItsAnswerSlowlyGetsItWhole)
{
    Start({{"MaxConnections", "20"}, {"LoginSeconds", "30"}});
    const auto slow =
        Open("127.0.0.2", AgentMapPort(), "GET /leaflet.js HTTP/1.1\r\n\r\n", false, [](QSslSocket& socket) {
            socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 << 10);
            socket.setReadBufferSize(16 << 10);
        });
    std::vector<std::unique_ptr<QSslSocket>> partial;
    QByteArray answer;
    // Some 100 KB a second, and a newcomer each tenth of a second.
    for (int tick = 0; slow->state() == QAbstractSocket::ConnectedState && tick < 2000; ++tick) {
        slow->waitForReadyRead(50);
        answer += slow->read(5 << 10);
        if (tick % 2 == 0)
            partial.push_back(Open(QString("127.0.9.%1").arg(1 + tick / 2 % 200), AgentMapPort(), "GET /leaf"));
    }
    answer += slow->readAll();
    const qsizetype body = answer.indexOf("\r\n\r\n") + 4;
    ASSERT_GT(body, 4);
    EXPECT_EQ(answer.size() - body, QFileInfo("/usr/share/javascript/leaflet/leaflet.js").size());
}

// A browser at an address that may keep one connection open shows the whole page: whatever the page asks this server
// for besides, asked at once as a browser does, is served, and the page has the library's script.
TEST_F(ServerAvailability, TheMapPageIsWholeForABrowserOfOneConnection)
{
    Start({{"MaxConnectionsPerAddress", "1"}});
    const auto answer = [](QSslSocket& socket) {
        QByteArray read;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(PatienceMs(6'000)))
            read += socket.readAll();
        return read + socket.readAll();
    };
    const auto page = Open("127.0.0.2", AgentMapPort(), "GET /$/start?op=agentmode&user=van&pwd=pw HTTP/1.1\r\n\r\n");
    const QByteArray text = answer(*page);
    ASSERT_TRUE(text.startsWith("HTTP/1.1 200 OK")) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("L.map(canvas)"));
    static const QRegularExpression local(R"re((?:src|href)="(/[^"]*)")re");
    std::vector<std::pair<QString, std::unique_ptr<QSslSocket>>> asked;
    for (auto match = local.globalMatch(QString::fromUtf8(text)); match.hasNext();)
        asked.emplace_back(match.next().captured(1), Open("127.0.0.2", AgentMapPort()));
    for (const auto& [resource, socket] : asked) {
        socket->write("GET " + resource.toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n");
        Flush(*socket);
    }
    for (const auto& [resource, socket] : asked)
        EXPECT_TRUE(answer(*socket).startsWith("HTTP/1.1 200 OK")) << resource.toStdString();
    // The library's script, which defines its one name, and its style sheet of the map's panes.
    EXPECT_TRUE(text.contains("window.L"));
    EXPECT_TRUE(text.contains(".leaflet-pane"));
}

// Connections over TLS that each hold some of a message in part, within the room of all as the calls count it, and
// visitors of the agent map with an unfinished request: what each costs of itself is counted too, and a newcomer is
// served.
TEST_F(ServerAvailability, HoldersAndTheMapPageKeepNoNewcomerOut)
{
    Start({{"LoginSeconds", LoginSeconds}, {"MaxMemoryMB", "32"}}, true);
    const qint64 process = server->ProcessId();
    std::vector<std::unique_ptr<QSslSocket>> holders, visitors;
    for (int number = 0; number < 70; ++number) {
        holders.push_back(Open(QString("127.0.4.%1").arg(1 + number % 20), Port(ServiceRole::Locks),
                               Login(ServiceRole::Locks) + InPart(500'000, 400'000), true, {}, true));
    }
    for (int number = 0; number < 150; ++number) {
        auto visitor = std::make_unique<QSslSocket>();
        visitor->setProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(visitor->bind(QHostAddress(QString("127.0.5.%1").arg(1 + number % 100))));
        visitor->connectToHost("127.0.0.1", quint16(AgentMapPort()));
        ASSERT_TRUE(visitor->waitForConnected(PatienceMs(6'000)));
        visitor->write("GET /$/start?op=agentmode&user=van&pwd=pw HTTP/1.1\r\n" + QByteArray(12'000, 'x'));
        Flush(*visitor);
        visitors.push_back(std::move(visitor));
    }
    ExpectServed("127.0.0.9");
    ExpectPeakWithin(process, 32);
}

// Ids given up by many connections of many addresses are counted as the server's own, within their share of the room
// of all: the server serves on, and a heartbeat is never taken for a call.
TEST_F(ServerAvailability, AFloodOfClientIdsFromManyAddressesLeavesTheServerServing)
{
    Start({{"MaxMemoryMB", "16"}});
    const qint64 process = server->ProcessId();
    GiveUpIds(24);
    ExpectServed("127.0.0.9", Wire::Encode({}));
    ExpectPeakWithin(process, 16);
}

// What the server keeps of the most ids given up that it remembers, each, once the connections that gave them up have
// ended.
TEST_F(ServerAvailability, AnIdGivenUpCostsNoMoreThanTheServerCountsForIt)
{
    Start();
    const qint64 process = server->ProcessId();
    const qint64 before = Resident(process);
    GiveUpIds(41);
    qint64 each = 0;
    // However long a loaded machine takes to end the connections and give back what they held.
    for (const QDeadlineTimer deadline(30'000);
         (each = (Resident(process) - before) / 200'000) >= 128 && !deadline.hasExpired();)
        QThread::msleep(50);
    std::cout << each << " bytes an id" << std::endl;
#ifndef MEMORY_UNMEASURED
    EXPECT_LT(each, 128);
#endif
}

// Connections that hold nearly the longest message in part fill the room of all: the brief calls of devices keep a
// room of their own, and new devices log in; a list, whose answer finds its room once it is known, makes the holders
// give way, as they hold more than its caller.
TEST_F(ServerAvailability, DevicesAreServedWhileOthersHoldLongMessagesInPart)
{
    Start({{"MaxMemoryMB", "64"}});
    std::vector<std::unique_ptr<QSslSocket>> holders;
    for (int number = 0; number < 6; ++number)
        holders.push_back(Open(QString("127.0.7.%1").arg(1 + number), Port(ServiceRole::Locks),
                               Login(ServiceRole::Locks) + InPart(16'000'000, 15'000'000)));
    for (const QString from : {"127.0.0.9", "127.0.0.10"}) {
        Wire::Reader reader;
        const auto device = Device(from, reader);
        QStringList answers;
        for (const QByteArray& call : {Position, Visit, Position, CallOf("TGPSMethods.getsalesmanlist", {}),
                                       CallOf("TGPSMethods.getdeviceslist", {})}) {
            device->write(call);
            answers << Answer(*device, reader);
        }
        EXPECT_EQ(answers, QStringList({"success", "success", "success", "success", "success"})) << from.toStdString();
    }
    EXPECT_TRUE(std::ranges::any_of(
        holders, [](const auto& socket) { return socket->state() != QAbstractSocket::UnconnectedState; }));
}

// Connections that have logged in hold locks that fill most of the room of all, each of its address and far more than
// its share: newcomers of many addresses, each within its own share, take their room. The holders give way, are told
// why, and their locks end visibly: another is told who holds the record, even one who names its holder, and the
// holder takes it again from the device that it was granted to, which shows its token.
TEST_F(ServerAvailability, NewcomersWithinTheirShareMakeHoldersBeyondTheirsGiveWay)
{
    Start({{"LoginSeconds", LoginSeconds}, {"MaxMemoryMB", "8"}});
    constexpr int Locks = 100;
    const auto holderOf = [](int number) { return QString("holder-%1-").arg(number).leftJustified(2000, u'a'); };
    std::vector<std::unique_ptr<QSslSocket>> holders;
    std::vector<Wire::Reader> readers(6);
    QStringList tokens;
    for (int number = 0; number < 6; ++number) {
        QByteArray calls = Login(ServiceRole::Locks);
        for (int lock = 0; lock < Locks; ++lock) {
            const QString id = QString("h%1-%2-").arg(number).arg(lock).leftJustified(2000, u'x');
            calls += CallOf("TMereonEntityMethods.AddEntity", {1, 39, id, holderOf(number), 7});
        }
        holders.push_back(Open(QString("127.0.8.%1").arg(1 + number), Port(ServiceRole::Locks), calls));
        tokens << Next(*holders.back(), readers[number]).value_or(QJsonObject())["token"].toString();
        ASSERT_FALSE(tokens.back().isEmpty());
        for (int answer = 0; answer < Locks; ++answer)
            ASSERT_EQ(Answer(*holders.back(), readers[number]), "result") << number << ' ' << answer;
    }
    // Each is let in and answered: one that was refused would hear nothing, or a reason.
    std::vector<std::unique_ptr<QSslSocket>> newcomers;
    for (int number = 0; number < 60; ++number) {
        newcomers.push_back(
            Open(QString("127.0.9.%1").arg(1 + number % 20), Port(ServiceRole::Locks), Login(ServiceRole::Locks)));
        Wire::Reader reader;
        EXPECT_EQ(Answer(*newcomers.back(), reader), "result") << number;
    }

    // They have been closed before the newcomers were let in; their clients learn it as soon as the machine lets them.
    std::vector<int> gone;
    for (const QDeadlineTimer deadline(PatienceMs(6'000)); gone.empty() && !deadline.hasExpired();) {
        for (int number = 0; number < 6; ++number) {
            if (holders[number]->state() == QAbstractSocket::UnconnectedState ||
                holders[number]->waitForDisconnected(10))
                gone.push_back(number);
        }
    }
    ASSERT_FALSE(gone.empty());
    const int cut = gone.front();
    EXPECT_EQ(Answer(*holders[cut], readers[cut]),
              "The server closed this connection to make room for other clients: try again later.");
    const QString record = QString("h%1-0-").arg(cut).leftJustified(2000, u'x');
    // Bob, a stranger who names the holder, and one who shows another holder's token: each asks for the record.
    const RemoteAddress account = ServiceAddress(ServiceRole::Locks, "127.0.0.1");
    const auto asks = [&](const QString& from, const QString& holder, const QString& token) {
        QJsonObject login{{"user", account.User}, {"password", account.Password}};
        if (!token.isEmpty())
            login["token"] = token;
        const auto socket =
            Open(from, Port(ServiceRole::Locks),
                 Wire::Encode(login) + CallOf("TMereonEntityMethods.AddEntity", {1, 39, record, holder, 7}));
        Wire::Reader reader;
        EXPECT_EQ(Answer(*socket, reader), "result");
        return Next(*socket, reader).value_or(QJsonObject())["result"].toObject();
    };
    const QJsonObject locked{{"result", "locked"}, {"value", holderOf(cut)}};
    EXPECT_EQ(asks("127.0.0.2", "Bob", {}), locked);
    EXPECT_EQ(asks("127.0.0.3", holderOf(cut), {}), locked);
    EXPECT_EQ(asks("127.0.0.4", holderOf(cut), tokens[(cut + 1) % 6]), locked);
    EXPECT_EQ(asks("127.0.0.5", holderOf(cut), tokens[cut])["result"], "success");
}

// A holder that gives way to newcomers is told why over TLS as it is in plain: the reason goes out before the
// connection closes.
TEST_F(ServerAvailability, AHolderThatGivesWayIsToldWhyOverTlsToo)
{
    Start({{"LoginSeconds", LoginSeconds}, {"MaxMemoryMB", "8"}}, true);
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        QByteArray calls = Login(ServiceRole::Locks);
        for (int lock = 0; lock < 600; ++lock) {
            const QString id = QString("t%1-%2-").arg(tls).arg(lock).leftJustified(2000, u'x');
            calls += CallOf("TMereonEntityMethods.AddEntity", {1, 39, id, QString(2000, u'h'), 7});
        }
        Wire::Reader reader;
        const auto holder = Open(QString("127.0.10.%1").arg(1 + int(tls)), Port(ServiceRole::Locks), calls, tls);
        for (int answer = 0; answer <= 600; ++answer)
            ASSERT_EQ(Answer(*holder, reader), "result") << answer;
        std::vector<std::unique_ptr<QSslSocket>> newcomers;
        for (int number = 0; number < 60 && holder->state() == QAbstractSocket::ConnectedState; ++number) {
            newcomers.push_back(Open(QString("127.0.11.%1").arg(1 + number + 60 * int(tls)), Port(ServiceRole::Locks),
                                     Login(ServiceRole::Locks), tls, {}, true));
            Wire::Reader welcome;
            Answer(*newcomers.back(), welcome);
            holder->waitForReadyRead(10);
        }
        EXPECT_EQ(Answer(*holder, reader),
                  "The server closed this connection to make room for other clients: try again later.");
    }
}

// A message that has begun must keep coming, as a hardened server bounds the time of a request's body, but only as
// fast as a weak mobile link brings it: 80 KB in each 10 seconds. One that stops, or trickles below that, is closed and
// says why; one that keeps coming above it is read, however long it takes.
TEST_F(ServerAvailability, AMessageMustKeepComingAsAWeakLinkBringsIt)
{
    Start();
    struct Sender
    {
        QString From;
        qint64 BytesPerSecond;
        qint64 Seconds;  // how long it sends
        bool Answered;
        std::unique_ptr<QSslSocket> Socket = nullptr;
        Wire::Reader Reader;
        qint64 Sent = 0;
    };
    // 240 KB: at 16 KB a second it takes 15 seconds.
    const QByteArray call = CallOf("TMereonEntityMethods.RemoveEntity", {1, 39, QString(240'000, u'x')});
    Sender senders[] = {{"127.0.0.2", 16 * KB, 16, true}, {"127.0.0.3", 4 * KB, 12, false}, {"127.0.0.4", 0, 0, false}};
    QElapsedTimer clock;
    clock.start();
    for (Sender& sender : senders) {
        sender.Socket = Open(sender.From, Port(ServiceRole::Locks), Login(ServiceRole::Locks) + call.left(100'000));
        sender.Sent = 100'000;
        EXPECT_EQ(Answer(*sender.Socket, sender.Reader), "result");
    }
    // What a sender has sent follows the clock, so that a busy machine makes it late but not slower. It stops once
    // the server has said something: it has been answered, or told why it is closed.
    for (qint64 elapsed = 0; (elapsed = clock.elapsed()) < 16'000; QThread::msleep(50)) {
        for (Sender& sender : senders) {
            const qint64 due = std::min<qint64>(
                call.size(), 100'000 + sender.BytesPerSecond * std::min(elapsed, sender.Seconds * 1000) / 1000);
            if (due > sender.Sent && sender.Socket->bytesAvailable() == 0 && !sender.Socket->waitForReadyRead(0) &&
                sender.Socket->state() == QAbstractSocket::ConnectedState) {
                sender.Socket->write(call.mid(sender.Sent, due - sender.Sent));
                sender.Socket->flush();
                sender.Sent = due;
            }
        }
    }
    for (Sender& sender : senders) {
        SCOPED_TRACE(sender.BytesPerSecond);
        Flush(*sender.Socket);
        EXPECT_EQ(Answer(*sender.Socket, sender.Reader),
                  sender.Answered ? "result" : "The message did not come whole in time.");
        if (!sender.Answered) {
            EXPECT_TRUE(sender.Socket->state() == QAbstractSocket::UnconnectedState ||
                        sender.Socket->waitForDisconnected(10'000));
        }
    }
    EXPECT_EQ(senders[0].Sent, call.size());
}

// A message longer than the server takes is answered with the reason, which a client that sends it whole before it
// reads still finds: the rest is read and dropped for a moment rather than met with a reset.
TEST_F(ServerAvailability, AMessageTooLongIsAnsweredWithTheReason)
{
    Start({}, true);
    const QByteArray tooLong = InPart(17 << 20, (17 << 20) - 100);
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        const auto socket = Open("127.0.0.2", Port(ServiceRole::Locks), Login(ServiceRole::Locks), tls);
        Wire::Reader reader;
        EXPECT_EQ(Answer(*socket, reader), "result");
        if (tls) {
            socket->write(tooLong);
            Flush(*socket);
        } else {
            // As a client that writes it all before it reads anything.
            const int descriptor = int(socket->socketDescriptor());
            for (qsizetype sent = 0; sent < tooLong.size();) {
                const auto written = send(descriptor, tooLong.constData() + sent, size_t(tooLong.size() - sent),
                                          MSG_NOSIGNAL | MSG_DONTWAIT);
                if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    break;
                sent += std::max<qsizetype>(written, 0);
                pollfd writable{.fd = descriptor, .events = POLLOUT, .revents = 0};
                poll(&writable, 1, 100);
            }
        }
        EXPECT_EQ(Answer(*socket, reader), "The message is too long.");
    }
}

// What the computer's buffers keep for a client that reads nothing is bounded on every port, and goes with the
// connection: receivers of a channel that take none of its messages, and visitors of the agent map that take none of a
// style sheet. No socket is left behind that no program holds.
TEST_F(ServerAvailability, WhatTheComputerKeepsForAClientIsBoundedAndGoesWithIt)
{
    Start({{"LoginSeconds", LoginSeconds}});
    const qint64 process = server->ProcessId();
    const auto deaf = [](QSslSocket& socket) {
        socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 << 10);
    };
    std::vector<std::unique_ptr<QSslSocket>> receivers, visitors;
    for (int number = 0; number < 10; ++number) {
        receivers.push_back(Open("127.0.0.2", Port(ServiceRole::Channels), {}, false, deaf));
        receivers.back()->write(Login(ServiceRole::Channels) +
                                CallOf("DSAdmin.RegisterChannel", {"Deaf", QString("deaf-%1").arg(number), "c"}));
        Flush(*receivers.back());
    }
    for (const auto& receiver : receivers) {
        Wire::Reader reader;
        EXPECT_EQ(Answer(*receiver, reader), "result");
        EXPECT_EQ(Answer(*receiver, reader), "result");
    }
    const auto sender = Open("127.0.0.3", Port(ServiceRole::Channels),
                             Login(ServiceRole::Channels) +
                                 CallOf("DSAdmin.BroadcastObjectToChannel", {"Deaf", QString(2'000'000, u'd')}));
    Wire::Reader heard;
    EXPECT_EQ(Answer(*sender, heard), "result");
    EXPECT_EQ(Answer(*sender, heard), "result");
    for (int number = 0; number < 10; ++number) {
        visitors.push_back(Open("127.0.0.4", AgentMapPort(), "GET /leaflet.css HTTP/1.1\r\n\r\n", false, deaf));
    }

    const auto ofTheServer = [&] {
        const QSet<qint64> held = SocketsOf(process);
        std::vector<SystemSocket> sockets = SystemSockets();
        std::erase_if(sockets, [&](const SystemSocket& socket) { return !held.contains(socket.Inode); });
        return sockets;
    };
    const auto leftBehind = [] {
        return std::ranges::count_if(SystemSockets(), [](const SystemSocket& socket) {
            return socket.Inode == 0 && socket.State != 6 && socket.LocalPort == AgentMapPort();
        });
    };
    // While the server hands the computer what it would take.
    qint64 most = 0, behind = 0;
    for (const QDeadlineTimer deadline(PatienceMs(200)); !deadline.hasExpired(); QThread::msleep(50)) {
        for (const SystemSocket& socket : ofTheServer())
            most = std::max(most, socket.Queued);
        behind = std::max<qint64>(behind, leftBehind());
    }
    std::cout << most / KB << " KB at most in the computer's buffers for one connection" << std::endl;
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 160 << 10);
    EXPECT_EQ(behind, 0);
}

// What the computer's buffers take in for the server of what clients send, while their messages wait for their turn,
// is bounded as what they keep of what is sent to a client that takes nothing.
TEST_F(ServerAvailability, WhatTheComputerTakesInOfWhatAClientSendsIsBounded)
{
    Start();
    const qint64 process = server->ProcessId();
    const QByteArray call = CallOf("TMereonEntityMethods.RemoveEntity", {1, 39, QString(1'000'000, u'r')});
    std::vector<std::unique_ptr<QSslSocket>> senders;
    for (int number = 0; number < 20; ++number) {
        senders.push_back(Open("127.0.0.2", Port(ServiceRole::Locks), Login(ServiceRole::Locks)));
        senders.back()->write(call + call + call);
    }
    qint64 most = 0;
    for (const QDeadlineTimer deadline(PatienceMs(200)); !deadline.hasExpired();) {
        // Each hands the computer what it takes of the calls, reading none of the answers.
        for (const auto& sender : senders)
            sender->waitForBytesWritten(1);
        const QSet<qint64> held = SocketsOf(process);
        for (const SystemSocket& socket : SystemSockets()) {
            if (held.contains(socket.Inode))
                most = std::max(most, socket.Unread);
        }
    }
    std::cout << most / KB << " KB at most taken in for one connection" << std::endl;
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 160 << 10);
}

// The agent map's page is a port of the server as any other: its visitors are within MaxConnections and
// MaxConnectionsPerAddress, a request must come within the time to log in, and what is sent to one who does not read
// waits, bounded, in the server's own room and not in the computer's buffers.
TEST_F(ServerAvailability, TheMapPageIsWithinTheServersBounds)
{
    Start({{"MaxConnections", "20"}, {"MaxConnectionsPerAddress", "3"}, {"LoginSeconds", "3"}});
    const auto visit = [](const QString& from, const QByteArray& request = {}) {
        auto visitor = std::make_unique<QSslSocket>();
        visitor->setProxy(QNetworkProxy::NoProxy);
        EXPECT_TRUE(visitor->bind(QHostAddress(from)));
        // It takes little into the computer's buffers while the test reads nothing, as a program that has stopped.
        visitor->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 << 10);
        visitor->connectToHost("127.0.0.1", quint16(AgentMapPort()));
        EXPECT_TRUE(visitor->waitForConnected(60'000));
        visitor->write(request);
        Flush(*visitor);
        return visitor;
    };
    const auto closed = [](QSslSocket& socket, int withinMs) {
        return socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(withinMs);
    };
    std::vector<std::unique_ptr<QSslSocket>> idle;
    for (int count = 0; count < 4; ++count)
        idle.push_back(visit("127.0.0.2"));
    EXPECT_TRUE(closed(*idle.back(), 1500));
    QElapsedTimer clock;
    clock.start();
    for (int count = 0; count < 3; ++count)
        EXPECT_TRUE(closed(*idle[count], 10'000)) << count;
    EXPECT_LT(clock.elapsed(), 10'000);

    std::vector<std::unique_ptr<QSslSocket>> readers;
    for (int count = 0; count < 10; ++count)
        readers.push_back(visit(QString("127.0.8.%1").arg(1 + count), "GET /leaflet.js HTTP/1.1\r\n\r\n"));
    QThread::msleep(500);
    // What the computer holds for each, on the server's side: its sockets are those of the map's port, open or being
    // closed with what is left to send.
    QProcess sockets;
    // Only the server's own address: another program of this computer may have the same port on another.
    sockets.start("ss", {"-tmnH", QString("( src 127.0.0.1:%1 )").arg(AgentMapPort())});
    ASSERT_TRUE(sockets.waitForFinished());
    const QString listed = QString::fromUtf8(sockets.readAllStandardOutput());
    const QRegularExpression queued(R"(,w(\d+),)");
    int seen = 0;
    for (auto match = queued.globalMatch(listed); match.hasNext(); ++seen)
        EXPECT_LE(match.next().captured(1).toLongLong(), 2 * 64 * KB) << listed.toStdString();
    EXPECT_EQ(seen, 10) << listed.toStdString();
}

void ResetPeak(qint64 process)
{
    QFile file(QString("/proc/%1/clear_refs").arg(process));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("5");
}

// What each of the server's two threads works with beyond what it counts, as one call at a time is read, answered and
// encoded: the main thread as it makes a list of the longest answer, the network thread as it takes the texts of the
// longest call. Their sum is what the peak may pass MaxMemoryMB by, besides the program itself (docs/server.md).
TEST_F(ServerAvailability, WhatTheThreadsWorkWithIsWithinWhatIsSaid)
{
    QDir(GetProgramDataDir("server/tracking")).removeRecursively();
    QByteArray day;
    for (int number = 0; number < 400; ++number)
        day += QJsonDocument(QJsonObject{{"account", "van"},
                                         {"agentguide", QString("agent-%1").arg(number)},
                                         {"deviceguide", QString("device-%1").arg(number)},
                                         {"notes", QString(12'000, u'ن')},
                                         {"recordetype", 1},
                                         {"time", "2000-01-01T10:00:00"}})
                   .toJson(QJsonDocument::Compact) +
               '\n';
    ReplaceFile(QDir(GetProgramDataDir("server/tracking")).filePath("2000-01-01.jsonl"), day);
    Start({{"MaxMessageMB", "4"}, {"MaxMemoryMB", "64"}});
    const qint64 process = server->ProcessId();
    Wire::Reader reader;
    const auto device = Device("127.0.0.2", reader);
    // The lists remember their latest records once asked for; then the longest answer is made.
    device->write(CallOf("TGPSMethods.getdeviceslist", {}));
    ASSERT_EQ(Answer(*device, reader), "success");
    const qint64 before = Resident(process);
    ResetPeak(process);
    device->write(CallOf("TGPSMethods.getsalesmanlist", {}));
    EXPECT_EQ(Answer(*device, reader), "success");
    const qint64 main = Resident(process, "VmHWM") - before;

    const auto delegate = Open("127.0.0.3", Port(ServiceRole::Locks), Login(ServiceRole::Locks));
    Wire::Reader locks;
    ASSERT_EQ(Answer(*delegate, locks), "result");
    const qint64 rest = Resident(process);
    ResetPeak(process);
    delegate->write(CallOf("TMereonEntityMethods.RemoveEntity", {1, 39, QString(2'000'000, u'ن')}));
    EXPECT_EQ(Answer(*delegate, locks), "result");
    const qint64 network = Resident(process, "VmHWM") - rest;
    std::cout << "main thread " << main / KB << " KB, network thread " << network / KB << " KB" << std::endl;
#ifndef MEMORY_UNMEASURED
    // Besides the answer of some 4 MB and the call of as much, which their rooms count.
    EXPECT_LT(main - 4 * MB, 6 * 4 * MB);
    EXPECT_LT(network - 4 * MB, 2 * 4 * MB);
#endif
}

}  // namespace

// What a connection's socket takes in of what its client sends while the call before waits for its turn is counted as
// its own, as what it has read is: hundreds of clients that each send a short call and at once the beginning of a
// long one, faster than their turns come, keep the server within its bound. Over TLS the socket also keeps what it has
// not decrypted yet; as many clients as the room holds at the cost of TLS.
TEST_F(ServerAvailability, WhatASocketTakesInWhileItsCallWaitsForItsTurnIsCounted)
{
    for (const auto& [tls, clients] : {std::pair(false, 900), std::pair(true, 150)}) {
        Start({{"MaxMemoryMB", "64"},
               {"MaxMessageMB", "1"},
               {"MaxConnections", "1000"},
               {"MaxConnectionsPerAddress", "1000"},
               {"MaxConnectionsNotLoggedIn", "1000"},
               {"LoginSeconds", LoginSeconds}},
              tls);
        const qint64 process = server->ProcessId();
        std::vector<std::unique_ptr<QSslSocket>> senders;
        for (int number = 0; number < clients; ++number)
            senders.push_back(Open(QString("127.0.8.%1").arg(1 + number % 200), Port(ServiceRole::Locks),
                                   Login(ServiceRole::Locks), tls));
        const QByteArray sent = CallOf("TMereonEntityMethods.RemoveEntity", {1, 39, "r"}) + InPart(1'000'000, 600'000);
        for (const auto& sender : senders)
            sender->write(sent);
        for (const QDeadlineTimer deadline(3'000); !deadline.hasExpired();) {
            for (const auto& sender : senders)
                sender->waitForBytesWritten(0);
        }
        std::cout << (tls ? "TLS: " : "plain: ") << Resident(process, "VmHWM") / MB << " MB at most" << std::endl;
        ExpectPeakWithin(process, 64, 1 * MB);
    }
}
