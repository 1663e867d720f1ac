#include "Connection.h"

#include "Limits.h"

#include "platform/remote/Wire.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtEndian>

#include <numeric>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <atomic>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <mutex>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace {

// Only the network thread touches them. A connection knows its place in Opened, so that it leaves it at once, and
// counts its age by the number that it was given as it opened.
QList<Connection*> Opened;
quint64 LastOpened = 0;

// The names of identities, devices and addresses that the open connections are of, each by a number of its own while
// any of them uses it: a look at every connection finds the tally of each by its number, without hashing its name.
class Names
{
public:
    int Use(const QString& name)
    {
        auto at = FNumbers.constFind(name);
        if (at == FNumbers.cend()) {
            int number = 0;
            if (FFree.empty()) {
                number = int(FNames.size());
                FNames.push_back(name);
                FUses.push_back(0);
            } else {
                number = FFree.back();
                FFree.pop_back();
                FNames[std::size_t(number)] = name;
            }
            at = FNumbers.insert(name, number);
        }
        ++FUses[std::size_t(*at)];
        return *at;
    }
    void Drop(int number)
    {
        if (number < 0 || --FUses[std::size_t(number)] > 0)
            return;
        FNumbers.remove(FNames[std::size_t(number)]);
        FNames[std::size_t(number)] = QString();
        FFree.push_back(number);
    }
    // -1 when no open connection uses it.
    int Find(const QString& name) const { return FNumbers.value(name, -1); }
    // It stays where it is while it is used.
    const QString& operator[](int number) const { return FNames[std::size_t(number)]; }
    int Size() const { return int(FNames.size()); }

private:
    QHash<QString, int> FNumbers;
    std::deque<QString> FNames;
    std::vector<int> FUses;
    std::vector<int> FFree;
};
Names Named;

// What the look of Fit reads of each open connection, kept in the order of Opened, at the same place: a look at
// thousands walks this and the allowances that it points to, and goes to a connection only as it is told who it is.
struct Seen
{
    Connection* Of;
    const Allowance* Memory;
    quint64 Opening;
    qint64 Since;       // when it was let in, as its FSince
    qint64 Relayed;     // Relayed()
    int Identity = -1;  // Identity() and Device() as the allowance had been identified IdentifiedAs, in Named
    int Device = -1;    // none when empty
    int IdentifiedAs = -1;
    int Address = -1;   // AddressIdentity(), once its address is known
    quint16 State = 0;  // Connection::StateOf

    void Forget()
    {
        Named.Drop(Identity);
        Named.Drop(Device);
        Named.Drop(Address);
    }
};
std::vector<Seen> Looks;
// Of Seen::State.
enum : quint16
{
    IsLoggedIn = 1 << 0,
    IsAwaiting = 1 << 1,
    HasMessageInPart = 1 << 2,
    CanProve = 1 << 3,
    ShowsNamed = 1 << 4,
    IsLeaving = 1 << 5,
    ProofShift = 6,  // ProofDue(), two bits
};
Connection::Proof ProofOfState(quint16 state)
{
    return Connection::Proof((state >> ProofShift) & 3);
}
// Whether one who proves no one yet is on the way to a proof: its login shows one that is being checked, or its call
// waits for its turn or answer (a call may prove who it is). Such a one gives way after the others who prove no one.
bool Proving(bool awaits, Connection::Proof due)
{
    return awaits || due != Connection::Proof::None;
}
// Those let in on trial, of every port and address, that have not left it as far as the list knows: few beside all
// that are open, so that keeping their places looks at no list of all.
QList<Connection*> Trials;
// The same by port: a newcomer is let in among those of its own port. Of a port, those of each address (as its share
// counts it), once let in; and those that have not logged in: each leaves that list as it logs in.
QHash<const QObject*, QList<Connection*>> Ports;
// A connection keeps where its address's list is, which stays where it is while the list is there.
struct AddressHash
{
    std::size_t operator()(const std::pair<const QObject*, QString>& key) const { return qHash(key); }
};
std::unordered_map<std::pair<const QObject*, QString>, QList<Connection*>, AddressHash> Addresses;
QHash<const QObject*, QList<Connection*>> NotLoggedInOf;

// Of each address (named as the identity of those there who prove no one), the proven identities whose connections
// from there closed lately, and when the last of each closed: for the time given to log in the address keeps them, so
// that a program that reconnects, whose proven connection and next ones come one after the other, is judged as before
// its gap (Fit). Those older than that go as another closes, at most once in that time all of them.
QHash<QString, QHash<QString, qint64>> Lingering;
qint64 LingeringPruned = 0;

qint64 LingeringSince(const QElapsedTimer& now)
{
    return now.msecsSinceReference() - Limits().TimeToLogIn.count();
}

void Linger(const QString& address, const QString& identity)
{
    QElapsedTimer now;
    now.start();
    if (const qint64 since = LingeringSince(now); LingeringPruned <= since) {
        LingeringPruned = now.msecsSinceReference();
        Lingering.removeIf([since](auto& of) {
            of.value().removeIf([since](const auto& closed) { return closed.value() <= since; });
            return of.value().isEmpty();
        });
    }
    Lingering[address][identity] = now.msecsSinceReference();
}

// Whether a proven identity lingers at the address (named as in Lingering).
bool Lingers(const QString& address)
{
    const auto closings = Lingering.constFind(address);
    if (closings == Lingering.cend())
        return false;
    QElapsedTimer now;
    now.start();
    const qint64 since = LingeringSince(now);
    return std::ranges::any_of(*closings, [since](qint64 closed) { return closed > since; });
}

// Adds `connection` to `list`, its place kept in `place`, or takes it out: the last one takes its place.
void Enter(QList<Connection*>& list, Connection* connection, qsizetype& place)
{
    place = list.size();
    list << connection;
}
template <class Place>
void Take(QList<Connection*>& list, Connection* connection, qsizetype& place, Place placeOf)
{
    if (place < 0)
        return;
    Connection* const last = list.takeLast();
    if (last != connection) {
        list[place] = last;
        placeOf(last) = place;
    }
    place = -1;
}

// What the program keeps open on a port, and a third for a moment (docs/server.md, Limits).
constexpr qint64 PlacesOfAProgram = 3;
// What every address of those who prove no one may hold of the room of all, however many they come from: one
// connection over TLS while a brief call of it is answered (its message, the room that it is read into, its answer),
// so that one client that logs in and calls holds no more than its floor for doing so.
constexpr qint64 AddressFloor = Connection::TlsCost + (64 << 10);
// What those who prove no one hold at an address where a proven identity is connected, counted in its share (Fit): the
// places of one program over TLS, each with its login or a brief call come, so that a login that waits for its turn,
// or a handshake's bytes not read yet, never put its next programs out of that share while they show their proofs.
constexpr qint64 HeldForAProgram = PlacesOfAProgram * AddressFloor;
// What every proven identity may hold of the room of all, however many shares others weigh: the places of two programs
// over TLS (as a delegate's and the one he runs his reports in), a report session and a brief call, so that a user who
// proved his password can always work in full beside an account whose devices come from many addresses. Where the room
// is small, an even part of it instead (LevelsOf).
constexpr qint64 ProvenFloor = 2 * PlacesOfAProgram * Connection::TlsCost + (2 << 20) + (64 << 10);

// What the computer's buffers keep for a client that takes nothing, and of what a client sends that the server does
// not read yet, as while its message waits for its turn: the system doubles each for its own bookkeeping.
constexpr int SendBuffer = 64 << 10;
constexpr int ReceiveBuffer = 64 << 10;
// Of what the computer's buffers hold for a connection, what its cost leaves room for: it is counted above the 54 to
// 62 KB plain, and up to 395 KB over TLS, that one was measured to take after a long call. So a short answer on its
// way weighs nothing.
constexpr qint64 WithinCost = 8 << 10;
// How often a connection counts again what the computer's buffers still hold for it.
constexpr std::chrono::milliseconds KernelWatch{200};

// The sockets of closed connections, which a thread of their own sends their last words and closes, a batch at a time:
// on this computer's own network the system delivers what a socket sends, and its end, within the call that sends it,
// so that closing some hundreds would hold the network thread for tens of milliseconds. A socket waits here as a
// descriptor of its own, which nothing else uses; those still waiting when the server stops are closed as it does.
class Closings
{
public:
    static void Add(int socket, QByteArray lastWords)
    {
        Closings& closings = Instance();
        bool first = false;
        {
            const std::lock_guard lock(closings.FLock);
            first = closings.FWaiting.empty();
            closings.FWaiting.push_back({socket, std::move(lastWords)});
        }
        // The thread is told once: it takes all that wait, many that are closed together in one batch.
        if (first) {
            if (Held > 0)
                Told = true;
            else
                closings.FCome.notify_one();
        }
    }

    // While one is held, the sockets handed over wait for it to end, and the thread is told of them once: as it takes
    // them faster than the network thread closes them, it would otherwise be woken for each, a system call each.
    // Network thread only.
    class Batch
    {
    public:
        Batch() { ++Held; }
        ~Batch()
        {
            if (--Held == 0 && std::exchange(Told, false))
                Instance().FCome.notify_one();
        }
        Q_DISABLE_COPY_MOVE(Batch)
    };

private:
    static Closings& Instance()
    {
        static Closings closings;
        return closings;
    }
    static inline int Held = 0;
    static inline bool Told = false;  // to be told as the batches end

    struct Socket
    {
        int Descriptor;
        QByteArray LastWords;
    };

    Closings() : FThread([this] { Run(); }) {}
    ~Closings()
    {
        {
            const std::lock_guard lock(FLock);
            FStopping = true;
        }
        FCome.notify_one();
        FThread.join();
    }
    Q_DISABLE_COPY_MOVE(Closings)

    void Run()
    {
        // Made by the network thread, it would be named as that one is.
        pthread_setname_np(pthread_self(), "closings");
        for (;;) {
            std::vector<Socket> batch;
            {
                std::unique_lock lock(FLock);
                FCome.wait(lock, [this] { return FStopping || !FWaiting.empty(); });
                if (FWaiting.empty())
                    return;
                batch.swap(FWaiting);
            }
            for (const Socket& socket : batch) {
                if (!socket.LastWords.isEmpty())
                    ::send(socket.Descriptor, socket.LastWords.constData(), std::size_t(socket.LastWords.size()),
                           MSG_DONTWAIT | MSG_NOSIGNAL);
                ::close(socket.Descriptor);
            }
        }
    }

    std::mutex FLock;
    std::condition_variable FCome;
    std::vector<Socket> FWaiting;
    bool FStopping = false;
    std::thread FThread;  // last, as it runs on the others
};

// Of each port, the connections that have closed and whose sockets and objects are still to go: letting a socket go
// and deleting its connection cost some microseconds each, so that some hundreds closed at once for a need would hold
// the network thread for milliseconds. They go a batch at a time in later turns of the thread, with its other work
// between them; meanwhile each has given back all that it held, reads no more and is served no more.
struct Ending
{
    std::deque<Connection*> Waiting;
    bool Scheduled = false;
};
QHash<const QObject*, Ending> Endings;
constexpr std::size_t EndingsAtOnce = 32;
// Beyond this many that wait on a port, a plain one's socket goes as it closes, and only the connection waits: within
// one turn a flood of newcomers, each letting in making an older one give way, would otherwise keep as many sockets
// open as came, far beyond the places, until the system's bound of open files let nobody in.
constexpr std::size_t SocketsWaitingAtMost = 4 * EndingsAtOnce;
// Of every port, the closed connections over TLS that wait to go with their sockets, the oldest first: each keeps its
// descriptor and what TLS takes (TlsCost), counted as the server's own in the room of all until its socket goes. A
// socket of TLS cannot be let go within its own reading or sending, which goes on with its state: beyond this many, or
// when the room of all is needed, the oldest that is not within its own goes at once, and only its connection waits.
std::deque<Connection*> TlsSocketsWaiting;
constexpr std::size_t TlsSocketsWaitingAtMost = 2 * EndingsAtOnce;
// What they hold of the server's own room, read on any thread.
std::atomic<qint64> TlsSocketsHeld = 0;

}  // namespace

// The port is no parent of its connections: a parent's list of children is searched from its start for each child that
// leaves it, which among 10,000 costs as much as all the rest of a closing. The port's lists find them instead.
Connection::Connection(QObject* port) : QSslSocket(nullptr), FOpened(++LastOpened), FPort(port)
{
    FSince.start();
    FMemory->Change(PlainCost);
    FPlace = Opened.size();
    Opened << this;
    Looks.push_back(
        {.Of = this, .Memory = FMemory.get(), .Opening = FOpened, .Since = FSince.msecsSinceReference(), .Relayed = 0});
    Note();
    Enter(Ports[port], this, FPortPlace);
    Enter(NotLoggedInOf[port], this, FNotLoggedInPlace);
}

Connection::~Connection()
{
    Leave();
    if (FWaitsToGo.Bytes() > 0) {
        std::erase(TlsSocketsWaiting, this);
        TlsSocketsHeld -= std::exchange(FWaitsToGo, {}).Bytes();
    }
    // Deleted as soon as it closed, as one refused or as its port ends: its socket goes now.
    if (FEnding) {
        std::deque<Connection*>& waiting = Endings[FPort].Waiting;
        if (const auto at = std::ranges::find(waiting.rbegin(), waiting.rend(), this); at != waiting.rend())
            waiting.erase(std::next(at).base());
        if (mode() == UnencryptedMode)
            HangUp();
    }
}

void Connection::LeaveTrials()
{
    Take(Trials, this, FTrialPlace, [](Connection* other) -> qsizetype& { return other->FTrialPlace; });
}

void Connection::Leave()
{
    LeaveTrials();
    if (FPlace < 0)
        return;
    Looks[std::size_t(FPlace)].Forget();
    if (std::size_t(FPlace) + 1 < Looks.size())
        Looks[std::size_t(FPlace)] = Looks.back();
    Looks.pop_back();
    Take(Opened, this, FPlace, [](Connection* other) -> qsizetype& { return other->FPlace; });
    Take(Ports[FPort], this, FPortPlace, [](Connection* other) -> qsizetype& { return other->FPortPlace; });
    Take(NotLoggedInOf[FPort], this, FNotLoggedInPlace,
         [](Connection* other) -> qsizetype& { return other->FNotLoggedInPlace; });
    if (FAddressPlace >= 0) {
        QList<Connection*>* const ofAddress = std::exchange(FOfAddress, nullptr);
        Take(*ofAddress, this, FAddressPlace, [](Connection* other) -> qsizetype& { return other->FAddressPlace; });
        if (const auto there = ofAddress->isEmpty() ? Addresses.find({FPort, FAddress}) : Addresses.end();
            there != Addresses.end() && &there->second == ofAddress)
            Addresses.erase(there);
    }
}

quint16 Connection::StateOf(const Connection& connection)
{
    return quint16((connection.LoggedIn() ? IsLoggedIn : 0) | (connection.Awaits() ? IsAwaiting : 0) |
                   (connection.HoldsMessageInPart() ? HasMessageInPart : 0) | (connection.MayProve() ? CanProve : 0) |
                   (connection.NamesSomeone() ? ShowsNamed : 0) | (connection.Leaving() ? IsLeaving : 0) |
                   int(connection.ProofDue()) << ProofShift);
}

void Connection::Note()
{
    if (FPlace < 0)
        return;
    Seen& seen = Looks[std::size_t(FPlace)];
    seen.State = StateOf(*this);
    seen.Relayed = Relayed();
}

void Connection::Close()
{
    if (std::exchange(FClosed, true))
        return;
    // One that was told to leave no longer counted as connected there: it lingers no more than it did.
    if (Proven() && !Leaving())
        Linger(AddressIdentity(), Identity());
    Leave();
    // Closed with a reset, what the computer still holds for the client goes at once; otherwise it would stay behind,
    // a socket of no program's, for as long as the client takes nothing.
    if (const qintptr socket = socketDescriptor(); socket >= 0 && Unsent() > FMayLeaveBehind) {
        const linger reset{.l_onoff = 1, .l_linger = 0};
        setsockopt(int(socket), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    if (FKernelWatch)
        FKernelWatch->stop();
    // What its client sends from now on stays in the computer's buffers, which it was counted with, until its socket
    // goes: at most a byte more is read.
    setReadBufferSize(1);
    FMemory->GiveBack();
    // Over TLS this may run within the socket's own sending or reading, which goes on with the socket's TLS state once
    // this returns: the socket is let go only in a later turn, as every closed one's is (Endings), and the reason of
    // its closing is encrypted and handed to the computer then.
    FEnding = true;
    Ending& ending = Endings[FPort];
    if (mode() == UnencryptedMode && ending.Waiting.size() >= SocketsWaitingAtMost)
        HangUp();
    ending.Waiting.push_back(this);
    if (mode() != UnencryptedMode && socketDescriptor() >= 0) {
        // Counted as such before it is held, and after it is given back, so that another thread that reads the two
        // never takes it for what the server keeps.
        TlsSocketsHeld += TlsCost;
        FWaitsToGo = Room(Allowance::Server(), TlsCost);
        TlsSocketsWaiting.push_back(this);
        while (TlsSocketsWaiting.size() > TlsSocketsWaitingAtMost && LetOneTlsSocketGo()) {
        }
    }
    if (!std::exchange(ending.Scheduled, true))
        QMetaObject::invokeMethod(
            const_cast<QObject*>(FPort), [port = FPort] { EndSome(port); }, Qt::QueuedConnection);
}

void Connection::EndSome(const QObject* port)
{
    auto ending = Endings.find(port);
    if (ending == Endings.end())
        return;
    const auto count = std::min(ending->Waiting.size(), EndingsAtOnce);
    std::vector<Connection*> batch(ending->Waiting.begin(), ending->Waiting.begin() + qsizetype(count));
    ending->Waiting.erase(ending->Waiting.begin(), ending->Waiting.begin() + qsizetype(count));
    {
        const Closings::Batch closing;
        for (Connection* const connection : batch)
            connection->End();
    }
    // A turn of the thread's other work, then the next batch.
    ending = Endings.find(port);
    if (ending == Endings.end())
        return;
    if (ending->Waiting.empty())
        Endings.erase(ending);
    else
        QMetaObject::invokeMethod(
            const_cast<QObject*>(port), [port] { EndSome(port); }, Qt::QueuedConnection);
}

void Connection::End()
{
    FEnding = false;
    LetGo();
    delete this;
}

void Connection::LetGo()
{
    if (FWaitsToGo.Bytes() > 0) {
        std::erase(TlsSocketsWaiting, this);
        TlsSocketsHeld -= std::exchange(FWaitsToGo, {}).Bytes();
    }
    if (mode() != UnencryptedMode && FMayLeaveBehind > 0 && bytesToWrite() > 0)
        flush();
    HangUp();
}

bool Connection::LetOneTlsSocketGo()
{
    const auto oldest =
        std::ranges::find_if(TlsSocketsWaiting, [](const Connection* connection) { return connection->FWithin == 0; });
    if (oldest == TlsSocketsWaiting.end())
        return false;
    (*oldest)->LetGo();
    return true;
}

bool Connection::LetTlsSocketsGo(qint64 bytes, Allowance::Tier tier)
{
    while (Allowance::Beyond(bytes, tier) > 0) {
        if (LetOneTlsSocketGo())
            continue;
        // Those left are within their own reading or sending, and go only after it: nobody gives way for what they
        // hold meanwhile.
        if (TlsSocketsWaiting.empty())
            return false;
        Connection* const within = TlsSocketsWaiting.front();
        TlsSocketsWaiting.pop_front();
        TlsSocketsHeld -= std::exchange(within->FWaitsToGo, {}).Bytes();
        // Uncounted, its socket goes as soon as its own has ended, not with its connection's batch, which may be many
        // turns away after a flood of closings.
        within->LetGoAfterItsOwn();
    }
    return true;
}

void Connection::LetGoAfterItsOwn()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FWithin > 0)
                LetGoAfterItsOwn();
            else if (socketDescriptor() >= 0)
                LetGo();
        },
        Qt::QueuedConnection);
}

qint64 Connection::MostOneMayHold()
{
    return std::min(Limits().ConnectionMemory,
                    Limits().AllMemory - (Allowance::Server()->Held() - TlsSocketsHeld.load()));
}

qint64 Connection::FreeRoom(Allowance::Tier tier)
{
    // Read apart from the room of all, a socket that is being counted as it closes may be taken for free twice for a
    // moment: the network thread makes room for that as for the rest. The room of all is read first: read after, it
    // would leave out the sockets that went meanwhile and what took their room, and count them free again.
    const qint64 free = Allowance::AllThatGivesWay() - Allowance::Beyond(0, tier);
    return free + TlsSocketsHeld.load();
}

void Connection::SayLast(QByteArray words)
{
    FLastWords = std::move(words);
}

void Connection::HangUp()
{
    // The socket leaves the network thread's loop as the connection lets it go; a descriptor of its own keeps it for
    // the thread that closes it.
    const qintptr socket = socketDescriptor();
    const int kept = socket >= 0 ? fcntl(int(socket), F_DUPFD_CLOEXEC, 0) : -1;
    // With no descriptor to spare, it is closed here.
    if (kept < 0 && socket >= 0 && !FLastWords.isEmpty())
        ::send(int(socket), FLastWords.constData(), std::size_t(FLastWords.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    {
        // It has closed: that its socket closes and how is told to nobody.
        const QSignalBlocker quiet(this);
        abort();
    }
    if (kept >= 0)
        Closings::Add(kept, std::exchange(FLastWords, {}));
}

bool Connection::Encrypt(const QSslConfiguration& tls)
{
    setSslConfiguration(tls);
    if (!std::exchange(FCountedAsTls, true))
        FMemory->Change(TlsCost - PlainCost);
    if (!Fit(0, this)) {
        Close();
        return false;
    }
    startServerEncryption();
    return true;
}

void Connection::StaysPlain()
{
    if (std::exchange(FCountedAsTls, false))
        FMemory->Change(PlainCost - TlsCost);
}

void Connection::LimitSending()
{
    setSocketOption(SendBufferSizeSocketOption, SendBuffer);
    setSocketOption(ReceiveBufferSizeSocketOption, ReceiveBuffer);
}

namespace {

// What the computer's buffers hold for a socket, one way or the other (SIOCOUTQ, SIOCINQ).
qint64 Queued(qintptr socket, unsigned long which)
{
    int bytes = 0;
    if (socket < 0 || ioctl(int(socket), which, &bytes) != 0)
        return 0;
    return std::max(bytes, 0);
}

}  // namespace

qint64 Connection::Unsent() const
{
    return Queued(socketDescriptor(), SIOCOUTQ);
}

qint64 Connection::Unread() const
{
    return Queued(socketDescriptor(), SIOCINQ);
}

qint64 Connection::InKernel(bool untilTaken)
{
    const qint64 unsent = Unsent();
    const qint64 counted = std::max<qint64>(unsent + (FDropsWhatComes ? 0 : Unread()) - WithinCost, 0);
    if (counted == 0 && !(untilTaken && unsent > 0))
        return 0;
    if (!FKernelWatch) {
        FKernelWatch = new QTimer(this);
        FKernelWatch->setSingleShot(true);
        FKernelWatch->setInterval(KernelWatch);
        FKernelWatch->callOnTimeout(this, [this] {
            if (Open())
                Refresh();
        });
    }
    if (!FKernelWatch->isActive())
        FKernelWatch->start();
    return counted;
}

// Hands the free memory back to the system a little later, once the connections that have just ended have freed all
// they held on either thread; after a flood of them, at most ten times a second. Main thread only.
void Connection::GiveBackMemory()
{
#ifdef __GLIBC__
    static bool again = false;
    static QTimer* const later = [] {
        auto* timer = new QTimer(qApp);
        timer->setSingleShot(true);
        timer->setInterval(100);
        QObject::connect(timer, &QTimer::timeout, [timer] {
            malloc_trim(0);
            if (std::exchange(again, false))
                timer->start();
        });
        return timer;
    }();
    if (later->isActive())
        again = true;
    else
        later->start();
#endif
}

const QList<Connection*>& Connection::All()
{
    return Opened;
}

const QList<Connection*>& Connection::OfPort(const QObject* port)
{
    return Ports[port];
}

void Connection::EndAll(const QObject* port)
{
    // Each leaves the lists as it goes. Those that have closed have left them, and go after them.
    for (const QList<Connection*> ofPort = Ports.value(port); Connection* const connection : ofPort)
        delete connection;
    // Those that have closed and wait to go, go now.
    if (const auto ending = Endings.find(port); ending != Endings.end()) {
        const std::deque<Connection*> waiting = std::move(ending->Waiting);
        Endings.erase(ending);
        for (Connection* const connection : waiting)
            connection->End();
    }
    Ports.remove(port);
    NotLoggedInOf.remove(port);
}

const QList<Connection*>& Connection::OfItsAddress()
{
    static const QList<Connection*> none;
    if (FAddressPlace < 0 && !Open()) {
        const auto ofAddress = Addresses.find({FPort, Address()});
        return ofAddress == Addresses.end() ? none : ofAddress->second;
    }
    if (FAddressPlace < 0) {
        FOfAddress = &Addresses[{FPort, Address()}];
        Enter(*FOfAddress, this, FAddressPlace);
    }
    return *FOfAddress;
}

bool Connection::ProvenConnectedThere() const
{
    // As in Fit, one whose last connection there closed within the time given to log in counts as connected still.
    if (Lingers(AddressIdentity()))
        return true;
    for (auto port = Ports.cbegin(); port != Ports.cend(); ++port) {
        if (const auto there = Addresses.find({port.key(), Address()}); there != Addresses.end()) {
            if (std::ranges::any_of(there->second, [](const Connection* other) {
                    return other->Proven() && other->Open() && !other->Leaving();
                }))
                return true;
        }
    }
    return false;
}

void Connection::HasLoggedIn()
{
    if (LoggedIn() && FNotLoggedInPlace >= 0)
        Take(NotLoggedInOf[FPort], this, FNotLoggedInPlace,
             [](Connection* other) -> qsizetype& { return other->FNotLoggedInPlace; });
}

const QList<Connection*>& Connection::NotLoggedIn(const QObject* port)
{
    return NotLoggedInOf[port];
}

bool Connection::MakeRoom(qint64 bytes, Allowance::Tier tier)
{
    // What closed connections over TLS hold until their sockets go is nobody's need: it goes first.
    LetTlsSocketsGo(bytes, tier);
    // Others' messages take only room that is free: those that wait give way first, the longest backlog first.
    for (qint64 beyond = 0; (beyond = Allowance::Beyond(bytes, tier)) > 0;) {
        if (Opened.isEmpty() || Allowance::AllThatGivesWay() <= 0)
            return false;
        Connection* backlog = *std::ranges::max_element(Opened, {}, &Connection::Sheddable);
        if (backlog->Shed(beyond) == 0)
            return false;
    }
    return true;
}

qint64 Connection::FairShare(std::vector<qint64> demands, qint64 room)
{
    std::vector<std::pair<qint64, qint64>> weighted;
    weighted.reserve(demands.size());
    for (const qint64 demand : demands)
        weighted.emplace_back(demand, 1);
    return FairShare(std::move(weighted), room);
}

qint64 Connection::FairShare(std::vector<std::pair<qint64, qint64>> weightedDemands, qint64 room)
{
    // Served in the order of what each needs for a weight of one; the rest is shared by the weights of the others.
    std::ranges::sort(weightedDemands, [](const auto& left, const auto& right) {
        return left.first * right.second < right.first * left.second;
    });
    qint64 weights = 0;
    for (const auto& [demand, weight] : weightedDemands)
        weights += weight;
    for (const auto& [demand, weight] : weightedDemands) {
        const qint64 even = weights > 0 ? room / weights : 0;
        if (demand > even * weight)
            return even;
        room -= demand;
        weights -= weight;
    }
    return std::numeric_limits<qint64>::max();
}

const QString& Connection::Address() const
{
    if (FAddress.isEmpty()) {
        const QHostAddress address = peerAddress();
        FAddress = AddressShare(address);
        bool isIPv4 = false;
        const quint32 ipv4 = address.toIPv4Address(&isIPv4);
        if (isIPv4) {
            FAddressKey = {AddressKind::IPv4, ipv4};
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            // The key of the /64 that AddressShare names.
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            quint64 prefix = 0;
            for (int at = 0; at < 8; ++at)
                prefix = prefix << 8 | bytes.c[at];
            FAddressKey = {AddressKind::IPv6, prefix};
        } else {
            FAddressKey = {AddressKind::Other, 0};
        }
    }
    return FAddress;
}

const QString& Connection::AddressIdentity() const
{
    if (FAddressIdentity.isEmpty()) {
        // Until its address is known, as before it connects, it is named without one, and the name is not kept.
        static const QString none("address ");
        if (Address().isEmpty())
            return none;
        FAddressIdentity = "address " + Address();
    }
    return FAddressIdentity;
}

namespace {

// Of a plain login that has come whole and that the server has not read yet, the proof that it shows; nothing when
// it has not come whole, or is no plain login.
std::optional<Connection::Proof> LoginWaitingShowsProof(int socket)
{
    QByteArray bytes(sizeof(quint32) + Wire::LongestLogin, Qt::Uninitialized);
    const ssize_t peeked = ::recv(socket, bytes.data(), std::size_t(bytes.size()), MSG_PEEK | MSG_DONTWAIT);
    if (peeked < qsizetype(sizeof(quint32)) || bytes[0] == 0x16)  // TLS begins with its handshake
        return std::nullopt;
    const qsizetype length = qFromBigEndian<quint32>(bytes.constData());
    if (length > Wire::LongestLogin || qsizetype(sizeof(quint32)) + length > peeked)
        return std::nullopt;
    return Connection::ProofOf(QJsonDocument::fromJson(bytes.mid(sizeof(quint32), length)).object());
}

// How far a proof shown has come, as a standing: one that proves no one as it stands is as none; a token that the
// server gave comes before a digest, which anyone may make up as often as he likes.
int StandingOf(Connection::Proof proof)
{
    switch (proof) {
    case Connection::Proof::None:
        return 1;
    case Connection::Proof::Claim:
        return 5;
    case Connection::Proof::Token:
        return 6;
    }
    return 1;
}

}  // namespace

const QString& Connection::NamedByItsProof() const
{
    static const QString none;
    return none;
}

// As Peer::Prove takes it: a token that names nobody, and a digest without a company or user, prove no one.
Connection::Proof Connection::ProofOf(const QJsonObject& login)
{
    const QJsonValue proof = login["proof"];
    if (proof.isString())
        return ProofNames(proof.toString()).isEmpty() ? Proof::None : Proof::Token;
    const QJsonObject user = proof.toObject();
    const QString name = user["user"].toString();
    if (user["company"].toInt() <= 0 || name.isEmpty() || name.size() > Limits().LongestId ||
        user["digest"].toString().size() > Limits().LongestId)
        return Proof::None;
    return Proof::Claim;
}

bool Connection::SentNothing() const
{
    tcp_info info{};
    socklen_t length = sizeof info;
    const qintptr socket = socketDescriptor();
    return socket >= 0 && getsockopt(int(socket), IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
           info.tcpi_bytes_received == 0;
}

// A client that proves who it is speaks at once and answers the server at once, and its login, with its proof, comes
// whole soon after: whoever opens connections from its address faster than that, and leaves them at some step, only
// makes his own give way to one another. So of those on trial, those that have sent nothing since they were young give
// way first, then those whose login came without a proof or proved no one (a token that the server did not give proves
// no one as it stands), then those that are young and have sent nothing yet, then those that the server has not
// answered yet, the oldest first of each but of those that are young the newest first, after the others; then those
// whose client has kept the server waiting the longest since its last answer, the newest first of those that have
// not; a login that has come whole with a proof, while it waits or is checked, last, and of those a token that the
// server gave after a digest (of which Lowest lets only the first of an address stand so).
std::tuple<int, qint64, qint64> Connection::Standing() const
{
    const qint64 oldestFirst = qint64(Opening());
    if (LoginCame())
        return {StandingOf(ProofDue()), 0, oldestFirst};
    tcp_info info{};
    socklen_t length = sizeof info;
    const qintptr socket = socketDescriptor();
    if (socket < 0 || getsockopt(int(socket), IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return {3, 0, oldestFirst};
    // A young one may not have had the time to speak yet.
    if (info.tcpi_bytes_received == 0)
        return {Young() ? 2 : 0, 0, oldestFirst};
    if (info.tcpi_bytes_sent == 0) {
        // What has come whole and waits to be read tells as much as what has been read: when none of what came has
        // been read, so that it begins with the login's length.
        if (bytesAvailable() == 0 && mode() == UnencryptedMode && Unread() == qint64(info.tcpi_bytes_received)) {
            if (const auto proof = LoginWaitingShowsProof(int(socket)))
                return {StandingOf(*proof), 0, oldestFirst};
        }
        // Of those that the server keeps waiting, as while it is busy, the young give way after the others, the newest
        // first: a flood behind the address does not push out the one that came before it.
        if (Young())
            return {3, 1, -oldestFirst};
        return {3, 0, oldestFirst};
    }
    // The times are of milliseconds ago: the client has spoken since the server last did, or its words wait here.
    const bool serversTurn =
        Unread() > 0 || bytesAvailable() > 0 || info.tcpi_last_data_recv <= info.tcpi_last_data_sent;
    return {4, serversTurn ? 0 : -qint64(info.tcpi_last_data_sent), -oldestFirst};
}

void Connection::KeepTrialPlaces()
{
    // One that is young and has sent nothing yet has shown nothing: it is judged once it speaks or is no longer young,
    // and meanwhile holds no place of those that have.
    QList<Connection*> trials;
    for (qsizetype at = 0; at < Trials.size();) {
        Connection* const other = Trials[at];
        // Of those that have proved who they are since, the last takes the place.
        if (!other->OnTrial()) {
            other->LeaveTrials();
            continue;
        }
        ++at;
        if (other->Open() && other->FPort == FPort && other->SameAddress(*this) && !other->Leaving() &&
            !(other->Young() && other->SentNothing()))
            trials << other;
    }
    if (trials.size() <= TrialPlaces)
        return;
    for (Connection* const least : Lowest(trials, trials.size() - TrialPlaces))
        least->GiveWay();
}

QList<Connection*> Connection::Lowest(const QList<Connection*>& trials, qsizetype count)
{
    // Each asks the computer's buffers once.
    std::vector<std::pair<std::tuple<int, qint64, qint64>, Connection*>> standings;
    standings.reserve(std::size_t(trials.size()));
    for (Connection* const trial : trials)
        standings.emplace_back(trial->Standing(), trial);
    // Digests are checked one at a time, and anyone may make them up: of those of one address, only the first shown
    // stands as a proof; the others stand as logins without one, after those, the newest first.
    const auto claim = [](const auto& standing) { return std::get<0>(standing.first) == StandingOf(Proof::Claim); };
    if (const auto first = std::ranges::min_element(
            standings, {},
            [&](const auto& standing) { return std::pair(!claim(standing), standing.second->Opening()); });
        first != standings.end() && claim(*first)) {
        for (auto& standing : standings) {
            if (claim(standing) && standing.second != first->second)
                standing.first = {StandingOf(Proof::None), 1, -qint64(standing.second->Opening())};
        }
    }
    const auto end = standings.begin() + std::min<qsizetype>(count, trials.size());
    std::ranges::partial_sort(standings, end, {}, [](const auto& standing) { return standing.first; });
    QList<Connection*> lowest;
    for (auto at = standings.begin(); at != end; ++at)
        lowest << at->second;
    return lowest;
}

[[gnu::always_inline]] inline void Connection::FetchAhead(const QList<Connection*>& connections, qsizetype at)
{
    // What the next ones are read from is scattered in memory: the connections first, then what they point to.
    if (at + 16 < connections.size()) {
        const Connection* ahead = connections[at + 16];
        __builtin_prefetch(&ahead->FMemory);
        __builtin_prefetch(&ahead->FIdentity);
        // What a kind of connection keeps of its own for the look comes just after the connection's part.
        __builtin_prefetch(reinterpret_cast<const char*>(ahead) + sizeof(Connection));
        __builtin_prefetch(reinterpret_cast<const char*>(ahead) + sizeof(Connection) + 64);
    }
    if (at + 8 < connections.size()) {
        const Connection* ahead = connections[at + 8];
        __builtin_prefetch(ahead->FMemory.get());
        __builtin_prefetch(reinterpret_cast<const char*>(ahead->FMemory.get()) + 64);
        __builtin_prefetch(ahead->FIdentity.constData());
    }
}

const QString& Connection::Identity() const
{
    if (const int identified = FMemory->Identified(); identified != FIdentifiedAs) {
        const QString who = FMemory->Who();
        FIdentity = who.isEmpty() ? AddressIdentity() : who;
        FDevice = FMemory->Device();
        FIdentifiedAs = identified;
    }
    return FIdentity;
}

QString Connection::Device() const
{
    Identity();
    return FDevice;
}

bool Connection::IsProven(const QString& identity)
{
    return !identity.startsWith(u"address ");
}

namespace {

// The tiers of those who give way (Fit): the lowest is of those who prove no one charged to a proven identity's share;
// the highest of those who prove no one behind the address of a proven asker who is the only proven identity there.
// Between them, those that hold no lock in LockTiers of their own, and above them those that do in as many.
constexpr int SponsoredTier = 0;
constexpr int LockTiers = 4;
constexpr int AskersAddressTier = 1 + 2 * LockTiers;

// A connection that may give way for a need, with its tier (the lowest gives way first) and what it holds.
struct Member
{
    Member(int tier, qint64 own, Connection* of) : Member(tier, own, of, of->Opening()) {}
    Member(int tier, qint64 own, Connection* of, quint64 opening) : Tier(tier), Own(own), Of(of), Opening(opening) {}

    int Tier;
    qint64 Own;
    Connection* Of;
    // Its connection's Opening(), read as it is counted: the order of giving way is then found without going back to
    // each connection.
    quint64 Opening;
};

// Whether `left` gives way after `right`: the lower tier first, in a tier the largest first, of equal ones the oldest.
// A heap by it has the next to give way on top.
bool GivesWayAfter(const Member& left, const Member& right)
{
    if (left.Tier != right.Tier)
        return left.Tier > right.Tier;
    if (left.Own != right.Own)
        return left.Own < right.Own;
    return left.Opening > right.Opening;
}

// What each identity holds of the connections given, with the weight of its share (the devices of a fleet; one for
// any other), its class, and the connections that may give way for a need.
struct Tally
{
    qint64 Held = 0;
    // Of a fleet, the devices that proved themselves by their tokens, and the addresses that they come from.
    QSet<QString> Devices, DeviceAddresses;
    bool Proven = false;
    std::vector<Member> Members;
    // Of the places of a port: the one of its connections that gives way first (Admit), and its order but for what the
    // identity holds, which is the same for all of them.
    Connection* First = nullptr;
    std::tuple<bool, bool, bool, bool, bool, quint64> FirstsOrder;

    // A device weighs as one while it shows its token; whoever holds the account's password may get as many tokens as
    // he likes, so it weighs no more than the addresses that its devices come from either.
    qint64 Weight() const { return std::max<qint64>(std::min(Devices.size(), DeviceAddresses.size()), 1); }
    void CountDevice(const Connection& connection)
    {
        if (const QString device = connection.Device(); !device.isEmpty()) {
            Devices.insert(device);
            DeviceAddresses.insert(connection.Address());
        }
    }
};

using Tallies = QHash<QString, Tally>;

}  // namespace

qint64 Connection::Share(qint64 level, qint64 weight)
{
    return level > std::numeric_limits<qint64>::max() / weight ? std::numeric_limits<qint64>::max() : level * weight;
}

namespace {

// The levels of fair shares of `room`: among the proven identities and those who prove no one as one party beside them
// (for a weight of one), and among the addresses of that party within its part. The asker's identity needs `needs`
// more.
struct Levels
{
    qint64 Party = 0;
    qint64 Address = 0;
    qint64 Part = 0;   // what the addresses share
    qint64 Floor = 0;  // what each proven identity may hold at least
};

// The level for a weight of one at which each party holds its demand or its share, at least `floor` of it: the
// highest level at which what they hold so keeps within `room`. Without a bound when all fit.
qint64 FloorShare(const std::vector<std::pair<qint64, qint64>>& parties, const std::vector<qint64>& floors, qint64 room)
{
    const auto holds = [&](qint64 level) {
        qint64 held = 0;
        for (std::size_t at = 0; at < parties.size(); ++at) {
            const auto& [demand, weight] = parties[at];
            held += std::min(demand, std::max(floors[at], Connection::Share(level, weight)));
            if (held > room)
                break;
        }
        return held;
    };
    if (holds(std::numeric_limits<qint64>::max()) <= room)
        return std::numeric_limits<qint64>::max();
    qint64 low = 0, high = std::max<qint64>(room, 0) + 1;  // holds(low) within room, holds(high) beyond it
    if (holds(low) > room)
        return 0;
    while (high - low > 1) {
        const qint64 middle = low + (high - low) / 2;
        (holds(middle) <= room ? low : high) = middle;
    }
    return low;
}

Levels LevelsOf(const Tallies& tallies, const QString& asker, qint64 needs, qint64 room, qint64 floor = 0)
{
    std::vector<std::pair<qint64, qint64>> parties;
    std::vector<qint64> floors;
    std::vector<qint64> addresses;
    qint64 unproven = 0;
    bool anyUnproven = false;
    for (const auto& [who, tally] : tallies.asKeyValueRange()) {
        const qint64 demand = tally.Held + (who == asker ? needs : 0);
        // One that holds and asks nothing, as an identity that lingers at an address, lowers nobody's floor.
        if (tally.Proven && demand == 0)
            continue;
        if (tally.Proven) {
            parties.emplace_back(demand, tally.Weight());
            floors.push_back(floor);
        } else {
            addresses.push_back(demand);
            unproven += demand;
            anyUnproven = true;
        }
    }
    if (anyUnproven) {
        parties.emplace_back(unproven, 1);
        floors.push_back(0);
    }
    // A floor is never more than an even part of the room for each proven identity and those who prove no one, so
    // that all floors are held at once.
    Levels levels;
    levels.Floor = parties.empty() ? 0 : std::min(floor, std::max<qint64>(room, 0) / qint64(parties.size()));
    for (qint64& each : floors)
        each = std::min(each, levels.Floor);
    levels.Party =
        levels.Floor > 0 ? FloorShare(parties, floors, room) : Connection::FairShare(std::move(parties), room);
    levels.Part = std::min(unproven, levels.Party);
    levels.Address = Connection::FairShare(std::move(addresses), levels.Part);
    return levels;
}

// What a proven identity may hold of the room of all at these levels: its share, and at least its floor.
qint64 ShareOf(const Levels& levels, const Tally& tally)
{
    return std::max(levels.Floor, Connection::Share(levels.Party, tally.Weight()));
}

// Picks those who give way: of the identities given, in the order of tiers (the lowest first), the identity that holds
// the most first (as it gives way, what it holds goes down and the next that holds the most follows; of those that hold
// as much, the one whose next is the older), of it the largest first, the oldest on a tie; none of an identity once it
// is no longer `beyond` its share. Adds what each frees to `freed`, until it reaches `needed`. Each identity's members
// are a heap, so that picking a few of many costs little more than looking at them once.
template <class BeyondItsShare, class Frees>
void Pick(Tallies& tallies, const std::vector<QString>& identities, const BeyondItsShare& beyond, const Frees& frees,
          qint64 needed, qint64& freed, QList<Connection*>& giving)
{
    constexpr int Tiers = AskersAddressTier + 1;
    std::vector<Tally*> of;
    for (const QString& who : identities) {
        Tally& tally = tallies[who];
        if (tally.Members.empty() || !beyond(tally))
            continue;
        std::ranges::make_heap(tally.Members, GivesWayAfter);
        of.push_back(&tally);
    }
    for (int current = 0; current < Tiers && freed < needed; ++current) {
        std::vector<std::size_t> heap;
        for (std::size_t index = 0; index < of.size(); ++index) {
            if (!of[index]->Members.empty() && of[index]->Members.front().Tier == current)
                heap.push_back(index);
        }
        // Of identities that hold as much, the one whose next is the older first, so that a newer connection is
        // never picked before older ones of addresses that hold as much or more.
        const auto less = [&](std::size_t left, std::size_t right) {
            const auto next = [](const Tally& tally) {
                return tally.Members.empty() ? std::numeric_limits<quint64>::max() : tally.Members.front().Opening;
            };
            const Tally& l = *of[left];
            const Tally& r = *of[right];
            return l.Held != r.Held ? l.Held < r.Held : next(l) > next(r);
        };
        std::ranges::make_heap(heap, less);
        while (freed < needed && !heap.empty()) {
            std::ranges::pop_heap(heap, less);
            const std::size_t index = heap.back();
            heap.pop_back();
            Tally& tally = *of[index];
            std::vector<Member>& members = tally.Members;
            if (members.empty() || members.front().Tier != current || !beyond(tally))
                continue;
            std::ranges::pop_heap(members, GivesWayAfter);
            const Member next = members.back();
            members.pop_back();
            giving << next.Of;
            freed += frees(next.Of);
            tally.Held -= next.Own;
            heap.push_back(index);
            std::ranges::push_heap(heap, less);
        }
    }
}

}  // namespace

// The room of all is shared by fair shares among the identities that proved who they are and those who prove no one
// as one party beside them, whose part their addresses share. Of those that hold more than their shares, those who
// prove no one give way first. However many addresses they come from, they never make a proven identity within its
// share give way. What is left when none holds anything is no connection's own, and goes by itself.
bool Connection::Fit(qint64 bytes, const Connection* asker, Allowance::Tier tier)
{
    // An estimate of what closing gives back leaves out the calls that are running: a second round sees to them.
    for (int round = 0; round < 3; ++round) {
        if (MakeRoom(bytes, tier))
            return true;
        // Of one that has not proved who it is, the party that the token which its login shows names while it is
        // checked (NamedByItsProof) is charged with what it holds while that keeps within his share: the token was
        // given to him alone, and he may hold no more than his share; else it is judged at its address, as before
        // its login showed it. Of a proven asker, none that names him is charged to him, so that an old token of his
        // keeps no call of his out.
        const auto namedBy = [asker](const Connection* connection) -> const QString& {
            static const QString none;
            const QString& named = connection->NamedByItsProof();
            return asker && asker->Proven() && connection != asker && named == asker->Identity() ? none : named;
        };
        QString who = asker ? asker->Identity() : QString();
        const qint64 needed = Allowance::Beyond(bytes, tier);

        // Those that hold no lock before any that does; of each, a message in part first; young ones of those who
        // prove no one late, and of them one that awaits last.
        QElapsedTimer now;
        now.start();
        const qint64 youngSince = now.msecsSinceReference() - YoungFor.count();
        const qint64 loggingInSince = now.msecsSinceReference() - Limits().TimeToLogIn.count();
        // Of those who prove no one, one that came less than a second ago gives way late only until its login has
        // come (without a proof it has shown what it is), and one that may prove who it is at its login so for all the
        // time that it is given to log in, as over TLS on a slow link its handshake alone may take a second or more: a
        // login is short, and a crowd that comes back gains nothing by it, as each of its connections logs in or is
        // closed. One whose login shows a proof that is being checked, or whose call waits for its turn or answer (a
        // call may prove who it is), gives way after all others that hold as few locks: a holder of locks, whose
        // edits they guard, after every connection that holds none.
        const auto tierOf = [youngSince, loggingInSince](const Seen& seen, bool proven) {
            const int locks = LockTiers * int(seen.Memory->Locks() > 0);
            if (!proven) {
                if (Proving(seen.State & IsAwaiting, ProofOfState(seen.State)))
                    return 4 + locks;
                if (!(seen.State & IsLoggedIn) &&
                    (seen.Since > youngSince || (seen.Since > loggingInSince && (seen.State & CanProve))))
                    return 3 + locks;
            }
            return 1 + locks + int(!(seen.State & HasMessageInPart));
        };
        QHash<QString, QSet<QString>> provenAt;  // the proven identities connected now from each address
        std::vector<Member> idle;     // of the asker's address, those that logged in proving no one and hold no lock
        std::vector<Member> pending;  // those who prove no one whose token is being checked
        qint64 demanded = bytes;
        // Each identity's tally is found by its number, and they are kept by name after, in the order found.
        static std::vector<int> tallyOf;
        struct Found
        {
            int Number;
            bool Askers;  // of the asker's identity
            Tally Of;
        };
        std::vector<Found> found;
        // The address identity of one: known once its address is.
        const auto addressOf = [](Seen& seen) -> const QString& {
            if (seen.Address < 0) {
                const QString& address = seen.Of->AddressIdentity();
                if (seen.Of->Address().isEmpty())
                    return address;
                seen.Address = Named.Use(address);
            }
            return Named[seen.Address];
        };
        for (std::size_t at = 0; at < Looks.size(); ++at) {
            Seen& seen = Looks[at];
            if (at + 8 < Looks.size())
                __builtin_prefetch(Looks[at + 8].Memory);
            Connection* const connection = seen.Of;
            Q_ASSERT(seen.State == StateOf(*connection) && seen.Relayed == connection->Relayed());
            // Told who it is since it was last looked at: the connection says whom that makes it.
            if (const int identified = seen.Memory->Identified(); identified != seen.IdentifiedAs) {
                const int identity = Named.Use(connection->Identity());
                const QString device = connection->Device();
                const int deviceNumber = device.isEmpty() ? -1 : Named.Use(device);
                Named.Drop(std::exchange(seen.Identity, identity));
                Named.Drop(std::exchange(seen.Device, deviceNumber));
                seen.IdentifiedAs = identified;
            }
            if (tallyOf.size() < std::size_t(Named.Size()))
                tallyOf.resize(std::size_t(Named.Size()), -1);
            int& place = tallyOf[std::size_t(seen.Identity)];
            if (place < 0) {
                place = int(found.size());
                found.push_back({.Number = seen.Identity, .Askers = Named[seen.Identity] == who, .Of = {}});
            }
            const bool askers = found[std::size_t(place)].Askers;
            Tally& tally = found[std::size_t(place)].Of;
            const qint64 own = seen.Memory->Held() - seen.Relayed;
            tally.Held += own;
            tally.Proven = seen.Memory->Proven();
            demanded += own;
            if (!tally.Proven && (seen.State & ShowsNamed) && !namedBy(connection).isEmpty())
                pending.push_back({0, own, connection, seen.Opening});
            if (tally.Proven) {
                if (seen.Device >= 0) {
                    tally.Devices.insert(Named[seen.Device]);
                    tally.DeviceAddresses.insert(addressOf(seen));
                }
                if (!(seen.State & IsLeaving))
                    provenAt[addressOf(seen)].insert(Named[seen.Identity]);
            }
            if (connection != asker && own > 0 && !askers && !connection->Finishing())
                tally.Members.push_back({tierOf(seen, tally.Proven), own, connection, seen.Opening});
            else if (connection != asker && own > 0 && askers && !tally.Proven && (seen.State & IsLoggedIn) &&
                     ProofOfState(seen.State) == Proof::None && seen.Memory->Locks() == 0 && !connection->Finishing())
                idle.push_back({0, own, connection, seen.Opening});
        }
        Tallies tallies;
        for (Found& each : found) {
            tallyOf[std::size_t(each.Number)] = -1;
            tallies.insert(Named[each.Number], std::move(each.Of));
        }
        const std::vector<std::shared_ptr<Allowance>> kept = Allowance::AllKept();
        for (const auto& memory : kept) {
            if (const qint64 held = memory->Unreleased(); held > 0) {
                Tally& tally = tallies[memory->Who()];
                tally.Held += held;
                tally.Proven = true;
                demanded += held;
            }
        }
        // Of an address, the proven identities whose last connection there closed within the time given to log in
        // count as connected still: only where one who proves no one is connected is that looked at.
        if (!Lingering.isEmpty()) {
            const qint64 lingeringSince = LingeringSince(now);
            for (const auto& [address, closings] : Lingering.asKeyValueRange()) {
                if (!tallies.contains(address))
                    continue;
                for (const auto& [identity, closed] : closings.asKeyValueRange()) {
                    if (closed <= lingeringSince)
                        continue;
                    provenAt[address].insert(identity);
                    tallies[identity].Proven = true;
                }
            }
        }
        // Each charged to whom its token names when it fits there; then it gives way before his own.
        if (!pending.empty()) {
            const Levels before = LevelsOf(tallies, who, bytes, demanded - needed, ProvenFloor);
            for (const Member& charged : pending) {
                Tally& party = tallies[namedBy(charged.Of)];
                const qint64 adds = charged.Own + (charged.Of == asker ? bytes : 0);
                if (party.Held + adds > ShareOf(before, party))
                    continue;
                Tally& ofAddress = tallies[charged.Of->Identity()];
                ofAddress.Held -= charged.Own;
                std::erase_if(ofAddress.Members, [&](const Member& member) { return member.Of == charged.Of; });
                party.Held += charged.Own;
                party.Proven = true;
                if (charged.Of == asker)
                    who = namedBy(asker);
                else if (charged.Own > 0)
                    party.Members.push_back(charged);
            }
        }
        const bool askerProven = asker && (asker->Proven() || IsProven(who));
        if (asker) {
            tallies[who].Proven = askerProven;
            // Its own identity gives way to it only as the rule below says.
            if (IsProven(who))
                tallies[who].Members.clear();
        }
        // The proven identity of an address within whose share what those who prove no one hold there is judged: the
        // one that holds the least for its weight. Never a proven asker: those who prove no one there give way to it,
        // but after all others who prove no one, as they may be its office's next programs that show their proofs.
        const auto sponsorOf = [&](const QString& address) -> Tally* {
            Tally* sponsor = nullptr;
            for (const QString& identity : provenAt.value(address)) {
                const auto tally = tallies.find(identity);
                if (tally != tallies.end() && tally->Proven && !(askerProven && identity == who) &&
                    (!sponsor || tally->Held * sponsor->Weight() < sponsor->Held * tally->Weight()))
                    sponsor = &*tally;
            }
            return sponsor;
        };
        for (auto address = provenAt.cbegin(); address != provenAt.cend(); ++address) {
            const auto tally = tallies.find(address.key());
            if (address.key() == who || tally == tallies.end() || tally->Proven || tally->Held == 0 ||
                tally->Held > HeldForAProgram)
                continue;
            if (Tally* const sponsor = sponsorOf(address.key())) {
                sponsor->Held += std::exchange(tally->Held, 0);
                // Of what its share is charged with, those who prove no one give way before any of its own.
                for (Member& member : tally->Members)
                    member.Tier = SponsoredTier;
                std::ranges::move(tally->Members, std::back_inserter(sponsor->Members));
                tally->Members.clear();
            } else {
                for (Member& member : tally->Members)
                    member.Tier = AskersAddressTier;
            }
        }
        // Of an address where a proven identity is connected now, as an office behind one router, what those who
        // prove no one hold, up to the cost of one program's places, is judged within that identity's share (the one
        // that holds the least for its weight), so that its next program finds room while it shows its proof.
        // Whoever else is behind that address gains only those places.
        const qint64 askerHolds = tallies[who].Held + bytes;
        Tally* sponsor = asker && !askerProven && askerHolds <= HeldForAProgram ? sponsorOf(who) : nullptr;
        Levels levels;
        if (sponsor) {
            Tally& ofAddress = tallies[who];
            const qint64 held = std::exchange(ofAddress.Held, 0);
            sponsor->Held += askerHolds;
            levels = LevelsOf(tallies, who, 0, demanded - needed, ProvenFloor);
            sponsor->Held -= askerHolds;
            ofAddress.Held = held;
            if (sponsor->Held + askerHolds > ShareOf(levels, *sponsor))
                sponsor = nullptr;
        }
        if (!sponsor)
            levels = LevelsOf(tallies, who, bytes, demanded - needed, ProvenFloor);
        // Every address of those who prove no one may hold its floor: while they come from more addresses than their
        // part holds so, one that holds as much as the asker's would gives way to it, and to a proven asker (or one
        // judged within a proven share) one that holds what a connection over TLS costs may, even within its share.
        // A plain connection costs less: an address of a few of them gives way only beyond its share, so that those
        // that hold more than theirs give way before it. First find whom closing makes the room, then close them: or
        // none.
        const auto frees = [](Connection* connection) {
            // All it holds goes back, its calls' and session's as soon as they end; of its locks a digest is kept.
            return connection->FMemory->Releasable() - connection->FMemory->Locks() * CutOffLockBytes;
        };
        const bool raised = levels.Address < AddressFloor;
        const qint64 addressLevel = std::max(levels.Address, AddressFloor);
        const auto beyond = [&](const Tally& tally) {
            if (&tally == sponsor)
                return false;
            if (tally.Proven)
                return tally.Held > ShareOf(levels, tally);
            if (!asker || askerProven || sponsor)
                return tally.Held > levels.Address || (raised && tally.Held >= TlsCost);
            return tally.Held > addressLevel || (raised && tally.Held >= askerHolds);
        };
        // Of an address where a proven identity is connected now, as an office behind one router, one that may yet
        // prove who it is takes the room of those of its address that logged in proving no one, the largest first:
        // the address holds no more for it, and their guesses behind that router never keep its programs out.
        qint64 freed = 0;
        QList<Connection*> giving;
        if (asker && !sponsor) {
            const Tally& own = tallies[who];
            if (const qint64 beyondOwn = askerHolds - (own.Proven ? ShareOf(levels, own) : addressLevel);
                beyondOwn > 0) {
                if (own.Proven || idle.empty() || !provenAt.contains(who))
                    return false;
                std::ranges::sort(idle, [](const Member& left, const Member& right) {
                    return left.Own != right.Own ? left.Own > right.Own : left.Opening < right.Opening;
                });
                qint64 freedOwn = 0;
                for (const Member& member : idle) {
                    if (freedOwn >= beyondOwn)
                        break;
                    giving << member.Of;
                    freedOwn += member.Own;
                    freed += frees(member.Of);
                }
                if (freedOwn < beyondOwn)
                    return false;
            }
        }

        std::vector<QString> unproven, proven;
        for (const auto& [its, tally] : tallies.asKeyValueRange())
            (tally.Proven ? proven : unproven).push_back(its);
        Pick(tallies, unproven, beyond, frees, needed, freed, giving);
        // What the server keeps for a proven identity beyond its share goes before its connections, as it can be had
        // again.
        std::vector<std::shared_ptr<Allowance>> released;
        for (const auto& memory : kept) {
            const QString its = memory->Who();
            if (const qint64 held = memory->Unreleased();
                freed < needed && held > 0 && its != who && beyond(tallies[its])) {
                released.push_back(memory);
                freed += held;
                tallies[its].Held -= held;
            }
        }
        Pick(tallies, proven, beyond, frees, needed, freed, giving);
        if (freed < needed)
            return false;
        for (const auto& memory : released)
            memory->Release();
        const Closings::Batch closing;
        for (Connection* connection : std::as_const(giving))
            connection->GiveWay();
    }
    return MakeRoom(bytes, tier);
}

// Connections that have not logged in hold only some of the places: when those are full, the oldest of an address
// that has most of them gives way to the new one, so that a client that logs in at once gets in; an address where a
// proven identity is connected counts only those beyond the places of one program. When all places are
// taken, they are shared as the room of all is: among the proven identities and those who prove no one as one party,
// whose part their addresses share. A newcomer has proved nothing yet: when its address keeps within its share, one
// that holds more than its own gives way to it, those who prove no one first; of them, holders of locks last, and of
// either one whose login shows a proof that is being checked or whose call waits last, then the young (one that may
// prove who it is and has not logged in yet for all its time to log in), those that have not logged in first, then of
// the identity with most places, the oldest first. Every address of those who prove no one may
// hold the places of one program, so that while they come from more addresses than their part holds so, a newcomer
// takes the place of one of them: of an address where a proven identity is connected, after all others.
bool Connection::Admit(Connection* newcomer, bool mayEncrypt)
{
    // Of an address, only those who prove no one count: one that has proved who it is counts in the share of its
    // user or account, however many share its address.
    // Nor do those that close soon.
    const QList<Connection*>& ofAddress = newcomer->OfItsAddress();
    const auto fromThere = std::ranges::count_if(ofAddress, [&](const Connection* other) {
        return other != newcomer && !other->Proven() && !other->OnTrial() && !other->Leaving();
    });
    if (fromThere >= Limits().ConnectionsPerAddress) {
        // A newcomer has shown nothing yet: one that may prove who it is is let in on trial, so that a client behind
        // the address of others who prove no one, as behind one router, is not kept out before it can show its proof.
        if (!newcomer->MayProve())
            return false;
        QList<Connection*> trials = ofAddress;
        trials.removeIf(
            [&](const Connection* other) { return other == newcomer || !other->OnTrial() || other->Leaving(); });
        // One that has sent nothing since it was young gives way at once. Otherwise which gives way is chosen a
        // moment later (KeepTrialPlaces), once what has come of each has been read, as newcomers may come faster than
        // the network thread reads: of more than TrialsAtOnce, at once.
        if (trials.size() >= TrialPlaces) {
            Connection* const least = Lowest(trials, 1).front();
            if (trials.size() >= TrialsAtOnce || std::get<0>(least->Standing()) == 0) {
                least->GiveWay();
                trials.removeOne(least);
            }
        }
        if (trials.size() >= TrialPlaces) {
            QTimer::singleShot(0, newcomer, [newcomer] { newcomer->KeepTrialPlaces(); });
            QTimer::singleShot(YoungFor, newcomer, [newcomer] { newcomer->KeepTrialPlaces(); });
        }
        newcomer->FOnTrial = true;
        newcomer->FTrialPlace = Trials.size();
        Trials << newcomer;
    }

    // Oldest first. Those that take their answer give way only when none is left whose request has not come whole.
    // The newcomer is one of those that have not logged in. For each that gives way, each of the others is looked at
    // once, and each of their addresses once after: no copy of them is made nor put in order.
    QHash<QString, bool> covered;
    const auto coveredAt = [&](const Connection* other) {
        auto at = covered.find(other->Address());
        if (at == covered.end())
            at = covered.insert(other->Address(), other->ProvenConnectedThere());
        return *at;
    };
    const auto othersWaiting = [newcomer](const QList<Connection*>& notLoggedIn) {
        return notLoggedIn.size() - (newcomer->FNotLoggedInPlace >= 0 ? 1 : 0);
    };
    const QList<Connection*>& waitingNow = NotLoggedIn(newcomer->FPort);
    for (qsizetype beyond = waitingNow.size() - 1 >= Limits().ConnectionsNotLoggedIn
                                ? othersWaiting(waitingNow) - Limits().ConnectionsNotLoggedIn + 1
                                : 0;
         beyond > 0; --beyond) {
        // Those that gave way have left the list, and none has logged in meanwhile: it is not looked over again.
        const QList<Connection*>& notLoggedIn = NotLoggedInOf[newcomer->FPort];
        if (othersWaiting(notLoggedIn) == 0)
            break;
        // Of each address: how many wait there, its oldest and those on trial that are not leaving; and the same of
        // those whose request has not come whole, which alone give way while there are any.
        struct Of
        {
            qsizetype Count = 0;
            Connection* Oldest = nullptr;
            QList<Connection*> OnTrial;
            void Add(Connection* other)
            {
                ++Count;
                if (!Oldest || other->Opening() < Oldest->Opening())
                    Oldest = other;
                if (other->OnTrial() && !other->Leaving())
                    OnTrial << other;
            }
        };
        struct Waiting
        {
            const Connection* One;
            Of All, Unanswered;
            qsizetype Count = 0;
            bool Covered = false;
        };
        std::vector<Waiting> addresses;
        QHash<QString, qsizetype> addressPlaces;
        bool anyUnanswered = false;
        for (qsizetype at = 0; at < notLoggedIn.size(); ++at) {
            Connection* const other = notLoggedIn[at];
            FetchAhead(notLoggedIn, at);
            Q_ASSERT(!other->LoggedIn());
            if (other == newcomer)
                continue;
            auto place = addressPlaces.find(other->Address());
            if (place == addressPlaces.end()) {
                place = addressPlaces.insert(other->Address(), qsizetype(addresses.size()));
                addresses.push_back({.One = other});
            }
            Waiting& address = addresses[std::size_t(*place)];
            address.All.Add(other);
            if (!other->TakesItsAnswer()) {
                address.Unanswered.Add(other);
                anyUnanswered = true;
            }
        }
        const auto ofThose = [anyUnanswered](const Waiting& address) -> const Of& {
            return anyUnanswered ? address.Unanswered : address.All;
        };
        // Of an address where a proven identity is connected now, as an office behind one router, the places of one
        // program are its program's, whose next connections show their proof as they log in: they count beyond those
        // places only, and of addresses that have as many beyond theirs, those where nobody has proved who he is give
        // way first.
        const auto beyondItsPlaces = [](const Waiting& address) {
            return address.Covered ? std::max<qsizetype>(address.Count - PlacesOfAProgram, 0) : address.Count;
        };
        qsizetype most = 0, mostWaiting = 0;
        bool mostUncovered = false;
        for (Waiting& address : addresses) {
            address.Count = ofThose(address).Count;
            if (address.Count == 0)
                continue;
            mostWaiting = std::max(mostWaiting, address.Count);
            address.Covered = coveredAt(address.One);
            if (const auto count = beyondItsPlaces(address);
                std::pair(count, !address.Covered) > std::pair(most, mostUncovered)) {
                most = count;
                mostUncovered = !address.Covered;
            }
        }
        // Only when every address that has any waiting keeps within its program's places does one of them give
        // way, the one that has most.
        const bool withinPlaces = most == 0;
        // Of those addresses, those on trial first, as they are beyond its places: the lowest of them as among
        // themselves; else the oldest.
        Connection* oldest = nullptr;
        QList<Connection*> onTrial;
        for (const Waiting& address : addresses) {
            if (address.Count == 0 ||
                !(withinPlaces ? address.Count == mostWaiting
                               : beyondItsPlaces(address) == most && !address.Covered == mostUncovered))
                continue;
            const Of& those = ofThose(address);
            onTrial << those.OnTrial;
            if (!oldest || those.Oldest->Opening() < oldest->Opening())
                oldest = those.Oldest;
        }
        std::ranges::sort(onTrial, {}, &Connection::Opening);
        (onTrial.isEmpty() ? oldest : Lowest(onTrial, 1).front())->GiveWay();
    }

    // Those that gave way have left the port's list, of which all but the newcomer hold places.
    const QList<Connection*>& ofPort = OfPort(newcomer->FPort);
    if (qsizetype held = ofPort.size() - 1; held >= Limits().Connections) {
        const QString who = newcomer->AddressIdentity();
        QElapsedTimer now;
        now.start();
        const qint64 youngSince = now.msecsSinceReference() - YoungFor.count();
        const qint64 loggingInSince = now.msecsSinceReference() - Limits().TimeToLogIn.count();
        // Which gives way first: of the identities that hold more than their shares, of the one whose first is first.
        // One that has not logged in yet and may prove who it is counts as young for all its time to log in, and of
        // those who prove no one, one whose login shows a proof that is being checked, or whose call waits for its turn
        // or answer (a call may prove who it is), gives way after the others that hold as few locks, as in Fit: however
        // long its check takes, newcomers who show nothing take no place of it meanwhile. A holder of locks, whose
        // edits they guard, gives way after every connection that holds none.
        const auto orderOf = [youngSince, loggingInSince](const Connection* connection) {
            const qint64 since = connection->FSince.msecsSinceReference();
            const bool young =
                since > youngSince || (!connection->LoggedIn() && connection->MayProve() && since > loggingInSince);
            // Read where the look has fetched them ahead.
            const bool proving = !connection->Proven() && Proving(connection->Awaits(), connection->ProofDue());
            return std::tuple(!connection->Proven(), !connection->HoldsLocks(), !proving, !young,
                              !connection->LoggedIn(), ~connection->Opening());
        };
        // Each is looked at once: what its identity holds, and whether it is the first of that identity to give way.
        Tallies places;
        for (qsizetype at = 0; at < ofPort.size(); ++at) {
            Connection* const connection = ofPort[at];
            FetchAhead(ofPort, at);
            if (connection == newcomer)
                continue;
            Tally& tally = places[connection->Identity()];
            ++tally.Held;
            tally.Proven = connection->Proven();
            if (tally.Proven)
                tally.CountDevice(*connection);
            if (connection->Finishing())
                continue;
            if (const auto order = orderOf(connection); !tally.First || tally.FirstsOrder < order) {
                tally.First = connection;
                tally.FirstsOrder = order;
            }
        }
        places[who];  // the newcomer's address, which may hold none yet
        for (bool first = true; held >= Limits().Connections; --held, first = false) {
            const Levels levels = LevelsOf(places, who, 1, Limits().Connections);
            const bool raised = levels.Address < PlacesOfAProgram;
            const qint64 addressLevel = std::max<qint64>(levels.Address, PlacesOfAProgram);
            const qint64 own = places.value(who).Held;
            if (own + 1 > addressLevel)
                return false;
            const auto mayGiveWay = [&](const Tally& tally) {
                if (tally.Proven)
                    return tally.Held > Share(levels.Party, tally.Weight());
                return tally.Held > addressLevel || (raised && tally.Held > 0);
            };
            // Of an address where a proven identity is connected now, the places of one program are its program's,
            // whose next connections show their proof as they log in: within those places they give way after all
            // others who prove no one, as among those that have not logged in, and before any proven identity.
            const auto givesWayEarly = [&](const Tally& tally) {
                return tally.Proven || !raised || tally.Held > addressLevel || !coveredAt(tally.First);
            };
            // The order puts what the identity holds before the age of its connections, so that the first of the
            // identity whose first is first is the first of all. With nothing added to the tallies meanwhile, the one
            // found stays.
            Connection* next = nullptr;
            Tally* nextsTally = nullptr;
            std::tuple<bool, bool, bool, bool, bool, bool, qint64, quint64> nextsOrder;
            const auto consider = [&](Connection* connection, Tally& tally, const auto& order) {
                const auto& [unproven, noLocks, notProving, old, notLoggedIn, opening] = order;
                const auto full = std::tuple(unproven, givesWayEarly(tally), noLocks, notProving, old, notLoggedIn,
                                             tally.Held, opening);
                if (!next || nextsOrder < full) {
                    next = connection;
                    nextsTally = &tally;
                    nextsOrder = full;
                }
            };
            if (first) {
                for (auto tally = places.begin(); tally != places.end(); ++tally) {
                    if (tally->First && tally.key() != who && mayGiveWay(*tally))
                        consider(tally->First, *tally, tally->FirstsOrder);
                }
            } else {
                // Once one has given way, the first of its identity is looked for again among them all: seldom
                // needed, as a newcomer needs one place.
                for (qsizetype at = 0; at < ofPort.size(); ++at) {
                    Connection* const connection = ofPort[at];
                    FetchAhead(ofPort, at);
                    if (connection == newcomer)
                        continue;
                    const QString& its = connection->Identity();
                    const auto tally = places.find(its);
                    if (its == who || tally == places.end() || !mayGiveWay(*tally) || connection->Finishing())
                        continue;
                    consider(connection, *tally, orderOf(connection));
                }
            }
            if (!next)
                return false;
            --nextsTally->Held;
            next->GiveWay();
            // Its brief call was taken to run meanwhile: it holds its place until it has been answered.
            if (next->Open())
                return false;
        }
    }
    if (mayEncrypt && !std::exchange(newcomer->FCountedAsTls, true))
        newcomer->FMemory->Change(TlsCost - PlainCost);
    return Fit(0, newcomer);
}
