// The application server among 10,000 connections from 40 addresses: a short call against the same with none beside
// it; a call whose room makes some hundreds of them give way against the same call when the room is free; the time
// that the server's network thread spends making room for a need that makes some 350 give way at once, beside what the
// same need takes of it when the room is free; and its time for letting a newcomer in when every place is taken,
// beside the same with one place free; and its time for letting a newcomer in when every place of those that have not
// logged in is taken, among 10,000 from many addresses, with a device of a proven account at some of them, against the
// same among few.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "core/GpsAccounts.h"
#include "core/ServiceSettings.h"
#include "platform/remote/Wire.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QTcpSocket>
#include <QtEndian>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int Addresses = 40;
constexpr int EachAddress = 250;
constexpr int Rounds = 200;
// Room for the idle connections (64 KB each) and for little more: a call of this size then needs some 350 of them.
constexpr int MemoryMB = 660;
constexpr qsizetype LongCallLength = 36 << 20;
// A call of empty arrays, short to read but whose room once read is reckoned at some hundred times its length: it is
// looked for at once, when the call has come whole, and makes some 350 connections give way.
constexpr int Arrays = 103'000;
constexpr int Needs = 15;
constexpr int Newcomers = 15;
// Of those that have not logged in: as many from each address, and a device that has proved its account at every
// tenth address.
constexpr int EachWaitingAddress = 10;
constexpr int ProvenEvery = 10;

QByteArray Login(ServiceRole role)
{
    const RemoteAddress account = ServiceAddress(role, "127.0.0.1");
    return Wire::Encode({{"user", account.User}, {"password", account.Password}});
}

QByteArray CallOf(const QString& method, const QJsonArray& arguments)
{
    return Wire::Encode({{"method", method}, {"arguments", arguments}});
}

std::unique_ptr<QTcpSocket> Open(const QString& from, ServiceRole role, const QByteArray& bytes)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(QHostAddress(from));
    socket->connectToHost("127.0.0.1", quint16(ServiceAddress(role, "127.0.0.1").Port));
    if (!socket->waitForConnected(10'000))
        throw Exception("A connection could not be opened: " + socket->errorString());
    socket->write(bytes);
    socket->waitForBytesWritten(10'000);
    return socket;
}

// The next message, of which only whether it is an answer counts.
QJsonObject Next(QTcpSocket& socket, Wire::Reader& reader)
{
    for (;;) {
        if (auto message = reader.Next(Wire::LongestMessage))
            return *message;
        if (!socket.waitForReadyRead(60'000))
            throw Exception("The server did not answer.");
        reader.Append(socket.readAll());
    }
}

// Milliseconds for each short call of a connection of its own.
double ShortCalls()
{
    const auto caller = Open("127.0.0.2", ServiceRole::Locks, Login(ServiceRole::Locks));
    Wire::Reader reader;
    Next(*caller, reader);
    const QByteArray call = CallOf("TMereonEntityMethods.RemoveEntity", {1, 39, "r"});
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < Rounds; ++round) {
        caller->write(call);
        Next(*caller, reader);
    }
    return double(timer.nsecsElapsed()) / 1e6 / Rounds;
}

// Milliseconds for the long call of a device that has proved its account.
double LongCall(QTcpSocket& device, Wire::Reader& reader)
{
    static const QByteArray call = CallOf("TGPSMethods.Logout", {QString(LongCallLength, u'x')});
    QElapsedTimer timer;
    timer.start();
    device.write(call);
    const QJsonObject answer = Next(device, reader);
    if (answer["error"].toString() != "The remote call has a wrong number of arguments.")
        throw Exception("The long call was not let in: " + answer["error"].toString());
    return double(timer.nsecsElapsed()) / 1e6;
}

// The server with these limits, until the object goes.
class Server
{
public:
    explicit Server(int memoryMB)
    {
        SetServiceSetting("MaxMemoryMB", QString::number(memoryMB));
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QCoreApplication::applicationDirPath() + "/tarvo-server", {"--private"});
        if (!FProcess.waitForReadyRead(30'000) || FProcess.readLine() != "The server is ready.\n")
            throw Exception("The application server did not start.");
    }
    ~Server()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    Q_DISABLE_COPY_MOVE(Server)

    qint64 Process() const { return FProcess.processId(); }

private:
    QProcess FProcess;
};

// An idle connection that has logged in, or has sent nothing. It is a bare socket of the system, which this process's
// event loop does not watch: the loop's cost for each socket that it watches would be measured with the server's.
class Idle
{
public:
    explicit Idle(const QString& from, bool logsIn = true) : From(from)
    {
        sockaddr_in local{.sin_family = AF_INET}, server{.sin_family = AF_INET};
        inet_pton(AF_INET, from.toLatin1().constData(), &local.sin_addr);
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        server.sin_port = htons(quint16(ServiceAddress(ServiceRole::Locks, "127.0.0.1").Port));
        const QByteArray login = logsIn ? Login(ServiceRole::Locks) : QByteArray();
        if (FSocket < 0 || bind(FSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
            connect(FSocket, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0 ||
            (logsIn && send(FSocket, login.constData(), std::size_t(login.size()), MSG_NOSIGNAL) != login.size()))
            throw Exception(QString("A connection could not be opened: ") + strerror(errno));
    }
    ~Idle() { close(FSocket); }
    Q_DISABLE_COPY_MOVE(Idle)

    // Waits until the server has answered its login, or closed it.
    void Answered() const
    {
        pollfd answer{.fd = FSocket, .events = POLLIN};
        if (poll(&answer, 1, 60'000) != 1)
            throw Exception("The server did not answer a login.");
    }

    // Whether the server has not closed it: what it was sent is read, and its end is seen.
    bool Open() const
    {
        char bytes[4096];
        for (;;) {
            const ssize_t read = recv(FSocket, bytes, sizeof bytes, MSG_DONTWAIT);
            if (read > 0)
                continue;
            return read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    // Closes it from the client's end: the server sees its end and closes it.
    void HangUp() const { shutdown(FSocket, SHUT_RDWR); }

    const QString From;

private:
    const int FSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
};

// Opens again those that the server has closed; once it has answered them all.
void Reopen(std::deque<std::unique_ptr<Idle>>& many)
{
    std::vector<Idle*> opened;
    for (auto& idle : many) {
        if (!idle->Open()) {
            idle = std::make_unique<Idle>(idle->From);
            opened.push_back(idle.get());
        }
    }
    for (const Idle* idle : opened)
        idle->Answered();
}

std::deque<std::unique_ptr<Idle>> Many()
{
    std::deque<std::unique_ptr<Idle>> many;
    const int count = OncePass() ? 400 : Addresses * EachAddress;
    for (int number = 0; number < count; ++number)
        many.push_back(std::make_unique<Idle>(QString("127.0.%1.1").arg(10 + number % Addresses)));
    // What is measured begins once the server has let them all in.
    for (const auto& idle : many)
        idle->Answered();
    return many;
}

std::unique_ptr<QTcpSocket> Device(Wire::Reader& reader)
{
    auto device = Open("127.0.0.3", ServiceRole::Tracking,
                       Login(ServiceRole::Tracking) + CallOf("TGPSMethods.Authenticate", {"van", "pw"}));
    Next(*device, reader);
    Next(*device, reader);
    return device;
}

// The time that the server's network thread has run, in milliseconds: the system counts it for each thread. A thread
// that it starts is named as it is, and comes after it.
double NetworkThreadTime(qint64 server)
{
    const QString threads = QString("/proc/%1/task").arg(server);
    qint64 network = -1;
    for (const QString& thread : QDir(threads).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(threads + '/' + thread + "/comm");
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "network" &&
            (network < 0 || thread.toLongLong() < network))
            network = thread.toLongLong();
    }
    QFile ran(threads + '/' + QString::number(network) + "/schedstat");
    if (network < 0 || !ran.open(QIODevice::ReadOnly))
        throw Exception("The server's network thread was not found.");
    return ran.readAll().split(' ').first().toDouble() / 1e6;
}

// The network thread's time once it is idle again: it has run for no more than a little of 10 ms.
double Settled(qint64 server)
{
    double ran = NetworkThreadTime(server);
    for (int waited = 0; waited < 1000; ++waited) {
        poll(nullptr, 0, 10);
        const double now = NetworkThreadTime(server);
        if (now < ran + 0.05)
            break;
        ran = now;
    }
    return ran;
}

// A client of its own address that makes short calls one after another on a thread of its own, while the network
// thread does other work: the longest that one of its calls waited for its answer tells how long that work held the
// thread at once.
class Caller
{
public:
    Caller()
    {
        sockaddr_in local{.sin_family = AF_INET}, server{.sin_family = AF_INET};
        inet_pton(AF_INET, "127.0.0.4", &local.sin_addr);
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        server.sin_port = htons(quint16(ServiceAddress(ServiceRole::Locks, "127.0.0.1").Port));
        if (FSocket < 0 || bind(FSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
            connect(FSocket, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0)
            throw Exception(QString("A connection could not be opened: ") + strerror(errno));
        Ask(Login(ServiceRole::Locks));
    }
    ~Caller()
    {
        Stop();
        close(FSocket);
    }
    Q_DISABLE_COPY_MOVE(Caller)

    void Start()
    {
        FLongest = 0;
        FStop = false;
        FThread = std::thread([this] {
            static const QByteArray call = CallOf("TMereonEntityMethods.RemoveEntity", {1, 39, "r"});
            while (!FStop) {
                const auto asked = std::chrono::steady_clock::now();
                Ask(call);
                FLongest = std::max(
                    FLongest,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
            }
        });
    }
    // The longest wait of its calls since it started, in milliseconds.
    double Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        return FLongest;
    }

private:
    // Sends a message and reads the next that comes, whole.
    void Ask(const QByteArray& message) const
    {
        if (send(FSocket, message.constData(), std::size_t(message.size()), MSG_NOSIGNAL) != message.size())
            throw Exception("A short call could not be sent.");
        char length[4];
        Read(length, sizeof length);
        QByteArray rest(qFromBigEndian<quint32>(length), Qt::Uninitialized);
        Read(rest.data(), std::size_t(rest.size()));
    }
    void Read(char* into, std::size_t bytes) const
    {
        for (std::size_t at = 0; at < bytes;) {
            const ssize_t read = recv(FSocket, into + at, bytes - at, 0);
            if (read <= 0)
                throw Exception("The server did not answer a short call.");
            at += std::size_t(read);
        }
    }

    const int FSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::thread FThread;
    std::atomic<bool> FStop = false;
    double FLongest = 0;
};

// The network thread's time for a call of a device that has proved its account, whose room once read makes others
// give way unless it is free; until the device has been answered and the thread is idle again. With a `caller`, its
// short calls instead, from just before the call until some time after its answer, whose longest wait is the figure.
double Need(qint64 server, Caller* caller = nullptr)
{
    Wire::Reader reader;
    const auto device = Device(reader);
    static const QByteArray call = [] {
        QJsonArray arrays;
        for (int count = 0; count < Arrays; ++count)
            arrays.append(QJsonArray());
        return CallOf("TGPSMethods.Logout", arrays);
    }();
    const double before = Settled(server);
    if (caller)
        caller->Start();
    device->write(call);
    const QJsonObject answer = Next(*device, reader);
    if (answer["error"].toString() != "The remote call has a wrong number of arguments.")
        throw Exception("The need was not let in: " + answer["error"].toString());
    device->abort();
    if (!caller)
        return Settled(server) - before;
    // Well after the work that the need left for the thread's later turns.
    poll(nullptr, 0, 100);
    const double longest = caller->Stop();
    Settled(server);
    return longest;
}

// The network thread's time for letting in one from an address of its own, until its login has been answered and the
// thread is idle again; it closes after.
double LetIn(qint64 server)
{
    const double before = Settled(server);
    const Idle newcomer(QString("127.0.%1.1").arg(10 + Addresses));
    newcomer.Answered();
    if (!newcomer.Open())
        throw Exception("The newcomer was not let in.");
    return Settled(server) - before;
}

double Median(std::vector<double> figures)
{
    std::ranges::sort(figures);
    return figures[figures.size() / 2];
}

QString WaitingAddress(int number)
{
    return QString("127.2.%1.%2").arg(number / 200).arg(1 + number % 200);
}

// Every place of those that have not logged in taken by `count` of them, as many from each address, with a device that
// has proved its account at every tenth address: the network thread's time for a newcomer from an address of its own,
// for which one of them gives way, less that of the same newcomer with one place free (the median of each), the
// latter beside it.
std::pair<double, double> LetInAmongWaiting(int count)
{
    SetServiceSetting("MaxConnectionsNotLoggedIn", QString::number(count));
    const Server server(2048);
    std::vector<std::unique_ptr<QTcpSocket>> devices;
    const int addresses = count / EachWaitingAddress;
    for (int address = 0; address < addresses; address += ProvenEvery) {
        Wire::Reader reader;
        devices.push_back(Open(WaitingAddress(address), ServiceRole::Tracking,
                               Login(ServiceRole::Tracking) + CallOf("TGPSMethods.Authenticate", {"van", "pw"})));
        Next(*devices.back(), reader);
        if (const QJsonObject answer = Next(*devices.back(), reader); answer.contains("error"))
            throw Exception("A device did not prove its account: " + answer["error"].toString());
    }
    std::vector<std::unique_ptr<Idle>> waiting;
    for (int number = 0; number < count; ++number)
        waiting.push_back(std::make_unique<Idle>(WaitingAddress(number % addresses), false));
    // Opens again those that have been closed, once the server has let them all go; the server then holds them all.
    const auto full = [&] {
        Settled(server.Process());
        for (auto& idle : waiting) {
            if (!idle->Open())
                idle = std::make_unique<Idle>(idle->From, false);
        }
        Settled(server.Process());
    };
    std::vector<double> differences, free;
    for (int newcomer = 0; newcomer < Newcomers; ++newcomer) {
        full();
        const double lettingIn = LetIn(server.Process());
        Settled(server.Process());
        // One gave way, of an address where nobody has proved who he is.
        std::vector<int> gaveWay;
        for (int number = 0; number < count; ++number) {
            if (!waiting[std::size_t(number)]->Open())
                gaveWay.push_back(number);
        }
        if (gaveWay.size() != 1 || gaveWay.front() % addresses % ProvenEvery == 0)
            throw Exception("Not one that has not logged in gave way, of an address where nobody proved who he is.");
        full();
        waiting[std::size_t(newcomer)]->HangUp();
        Settled(server.Process());
        free.push_back(LetIn(server.Process()));
        differences.push_back(lettingIn - free.back());
    }
    return {Median(differences), Median(free)};
}

const Benchmark Connections("connections", [] {
    UseBenchServer();  // the application server serves only where the database is
    SetGpsAccount("van", "pw");
    SetServiceSetting("MaxConnections", "20000");
    SetServiceSetting("MaxConnectionsPerAddress", QString::number(EachAddress + 10));
    SetServiceSetting("MaxMessageMB", "64");
    {
        // Room for all.
        const Server server(2048);
        ShortCalls();
        const double alone = ShortCalls();
        const auto many = Many();
        PrintMeasure(QString("call among %1").arg(many.size()), ShortCalls(), alone, "ms");
    }
    {
        // Room for the idle connections and little more.
        const Server server(MemoryMB);
        Wire::Reader reader;
        const auto device = Device(reader);
        LongCall(*device, reader);
        const double roomFree = LongCall(*device, reader);
        auto many = Many();
        const auto open = [&] { return std::ranges::count_if(many, [](const auto& idle) { return idle->Open(); }); };
        const qint64 before = open();
        const double makingRoom = LongCall(*device, reader);
        // Those that gave way close their sockets in the network thread's next turns.
        Settled(server.Process());
        const qint64 after = open();
        PrintMeasure(QString("room of %1 closing %2").arg(many.size()).arg(before - after), makingRoom, roomFree, "ms");
        Reopen(many);
        // What making room for a need takes of the network thread, in pairs: the need among all of them, which makes
        // some give way, then the same need among as many, of which the clients have closed as many as gave way and a
        // few more first, so that the room is free. The figure is the median of the pairs' differences, beside the
        // median need with the room free.
        std::vector<double> differences, free;
        qint64 closed = 0;
        // Each pair twice: the network thread's time, then the longest wait of a short call beside the need.
        std::vector<double> longestWaits, longestWaitsFree;
        Caller caller;
        for (int need = 0; need < 2 * Needs; ++need) {
            Caller* const calling = need % 2 == 1 ? &caller : nullptr;
            const qint64 ahead = open();
            const double making = Need(server.Process(), calling);
            const qint64 gaveWay = ahead - open();
            closed = std::max(closed, gaveWay);
            Reopen(many);
            // As many and some more, spread over the addresses.
            const qint64 closing = gaveWay + gaveWay / 8 + Addresses;
            for (qint64 at = 0; at < closing && at < qint64(many.size()); ++at)
                many[std::size_t(at * qint64(many.size()) / closing)]->HangUp();
            Settled(server.Process());
            const qint64 left = open();
            const double withRoom = Need(server.Process(), calling);
            if (open() != left)
                throw Exception("The need with the room free made connections give way.");
            if (calling) {
                longestWaits.push_back(making);
                longestWaitsFree.push_back(withRoom);
            } else {
                free.push_back(withRoom);
                differences.push_back(making - withRoom);
            }
            Reopen(many);
        }
        PrintMeasure(QString("making room among %1 closing %2").arg(before).arg(closed), Median(differences),
                     Median(free), "ms");
        // The network thread held at once: the longest wait of a short call beside making room, against the same
        // beside the need with the room free.
        PrintMeasure(QString("a short call beside it, longest"), Median(longestWaits), Median(longestWaitsFree), "ms");
    }
    // Every place of the port taken: a newcomer from an address of its own, for which one of those that hold more than
    // their share gives way, against the same newcomer with one place free.
    {
        SetServiceSetting("MaxConnections", QString::number(OncePass() ? 400 : Addresses * EachAddress));
        const Server server(2048);
        auto many = Many();
        const auto full = [&] {
            Settled(server.Process());
            Reopen(many);
        };
        std::vector<double> differences, free;
        for (int newcomer = 0; newcomer < Newcomers; ++newcomer) {
            full();
            const double lettingIn = LetIn(server.Process());
            full();
            many[std::size_t(newcomer)]->HangUp();
            Settled(server.Process());
            free.push_back(LetIn(server.Process()));
            differences.push_back(lettingIn - free.back());
        }
        PrintMeasure(QString("letting in among %1 full").arg(many.size()), Median(differences), Median(free), "ms");
    }
    // Every place of those that have not logged in taken, among many and among few.
    SetServiceSetting("MaxConnections", "20000");
    SetServiceSetting("LoginSeconds", "3600");
    const int many = OncePass() ? 400 : Addresses * EachAddress;
    const int few = OncePass() ? 40 : 100;
    const auto [amongMany, freeAmongMany] = LetInAmongWaiting(many);
    const auto [amongFew, freeAmongFew] = LetInAmongWaiting(few);
    SetServiceSetting("MaxConnectionsNotLoggedIn", "");
    SetServiceSetting("LoginSeconds", "");
    PrintMeasure(QString("letting in among %1 not logged in, full").arg(many), amongMany, amongFew, "ms");
    PrintMeasure(QString("with a place free among %1 not logged in").arg(many), freeAmongMany, freeAmongFew, "ms");
});

}  // namespace
