#include "Connection.h"

#include "Limits.h"

#include <QCoreApplication>
#include <QTimer>

#include <numeric>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// Only the network thread touches it.
QList<Connection*> Opened;

// What the computer's buffers keep for a client that takes nothing: the system doubles it for its own bookkeeping.
constexpr int SendBuffer = 64 << 10;
// Of what the computer's buffers hold for a connection, what its cost leaves room for: it is counted above the 54 to
// 62 KB plain, and up to 395 KB over TLS, that one was measured to take after a long call. So a short answer on its
// way weighs nothing.
constexpr qint64 WithinCost = 8 << 10;
// How often a connection counts again what the computer's buffers still hold for it.
constexpr std::chrono::milliseconds KernelWatch{200};

}  // namespace

Connection::Connection(QObject* parent) : QSslSocket(parent)
{
    FMemory->Change(PlainCost);
    Opened << this;
}

Connection::~Connection()
{
    Opened.removeOne(this);
}

void Connection::Close()
{
    if (std::exchange(FClosed, true))
        return;
    Opened.removeOne(this);
    // Closed with a reset, what the computer still holds for the client goes at once; otherwise it would stay behind,
    // a socket of no program's, for as long as the client takes nothing.
    if (const qintptr socket = socketDescriptor(); socket >= 0 && Unsent() > FMayLeaveBehind) {
        const linger reset{.l_onoff = 1, .l_linger = 0};
        setsockopt(int(socket), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    if (FKernelWatch)
        FKernelWatch->stop();
    // Over TLS the reason of its closing is encrypted and handed to the computer once the socket's own sending is
    // over, which a flush here might run within: it goes just after, before the connection is deleted.
    if (mode() != UnencryptedMode && FMayLeaveBehind > 0 && bytesToWrite() > 0)
        QMetaObject::invokeMethod(
            this,
            [this] {
                flush();
                abort();
            },
            Qt::QueuedConnection);
    else
        abort();
    FMemory->GiveBack();
    deleteLater();
}

bool Connection::Encrypt(const QSslConfiguration& tls)
{
    setSslConfiguration(tls);
    FMemory->Change(TlsCost - PlainCost);
    if (!Fit(0, this)) {
        Close();
        return false;
    }
    startServerEncryption();
    return true;
}

void Connection::LimitSending()
{
    setSocketOption(SendBufferSizeSocketOption, SendBuffer);
}

qint64 Connection::Unsent() const
{
    const qintptr socket = socketDescriptor();
    int unsent = 0;
    if (socket < 0 || ioctl(int(socket), SIOCOUTQ, &unsent) != 0)
        return 0;
    return std::max(unsent, 0);
}

qint64 Connection::InKernel(bool untilTaken)
{
    const qint64 unsent = Unsent();
    const qint64 counted = std::max<qint64>(unsent - WithinCost, 0);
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

bool Connection::MakeRoom(qint64 bytes, Allowance::Tier tier)
{
    // Others' messages take only room that is free: those that wait give way first, the longest backlog first.
    for (qint64 beyond = 0; (beyond = Allowance::Beyond(bytes, tier)) > 0;) {
        if (Opened.isEmpty())
            return false;
        Connection* backlog = *std::ranges::max_element(Opened, {}, &Connection::Sheddable);
        if (backlog->Shed(beyond) == 0)
            return false;
    }
    return true;
}

namespace {

// What each identity holds of the connections given, and the level of a fair share of `room` among them when the
// asker's holds `needs` more (Connection::FairShare). Without a room, it is what they hold and need but `shortBy`: the
// room of all holds more than what connections hold of their own, and keeps some for the brief calls.
struct Shares
{
    Shares(const QList<Connection*>& connections, const QString& asker, const std::function<qint64(Connection*)>& of,
           qint64 needs, std::optional<qint64> room, qint64 shortBy = 0,
           const std::vector<std::shared_ptr<Allowance>>& kept = {})
    {
        for (Connection* connection : connections) {
            const QString& who = Identities.insert(connection, connection->Identity()).value();
            Held[who] += of(connection);
        }
        for (const auto& memory : kept) {
            if (const qint64 bytes = memory->Unreleased(); bytes > 0)
                Held[memory->Who()] += bytes;
        }
        std::vector<qint64> demands;
        for (const auto& [who, held] : Held.asKeyValueRange())
            demands.push_back(held + (who == asker ? needs : 0));
        if (!asker.isEmpty() && !Held.contains(asker)) {
            Held.insert(asker, 0);
            demands.push_back(needs);
        }
        const qint64 demanded = std::accumulate(demands.begin(), demands.end(), qint64(0));
        Level = Connection::FairShare(std::move(demands), room.value_or(demanded - shortBy));
    }

    QHash<const Connection*, QString> Identities;
    QHash<QString, qint64> Held;
    qint64 Level = 0;
};

}  // namespace

qint64 Connection::FairShare(std::vector<qint64> demands, qint64 room)
{
    std::ranges::sort(demands);
    for (std::size_t served = 0; served < demands.size(); ++served) {
        const qint64 even = room / qint64(demands.size() - served);
        if (demands[served] > even)
            return even;
        room -= demands[served];
    }
    return std::numeric_limits<qint64>::max();
}

QString Connection::Identity() const
{
    const QString who = FMemory->Who();
    if (!who.isEmpty())
        return who;
    if (FAddress.isEmpty())
        FAddress = "address " + peerAddress().toString();
    return FAddress;
}

// Fair shares of the room of all: an identity that keeps within its share gets what it needs from those that hold
// more than theirs, and nobody else gives way for it. What is left when none holds anything is no connection's own,
// and goes by itself.
bool Connection::Fit(qint64 bytes, const Connection* asker, Allowance::Tier tier)
{
    // An estimate of what closing gives back leaves out the calls that are running: a second round sees to them.
    for (int round = 0; round < 3; ++round) {
        if (MakeRoom(bytes, tier))
            return true;
        const QString who = asker ? asker->Identity() : QString();
        const qint64 needed = Allowance::Beyond(bytes, tier);
        const std::vector<std::shared_ptr<Allowance>> kept = Allowance::AllKept();
        Shares shares(Opened, who, &Connection::Own, bytes, std::nullopt, needed, kept);
        if (asker && shares.Held[who] + bytes > shares.Level)
            return false;
        // First find whom closing makes the room, then close them: or none. What the server keeps for an identity
        // beyond its share goes first, as it can be had again.
        std::vector<std::shared_ptr<Allowance>> released;
        qint64 freed = 0;
        for (const auto& memory : kept) {
            const QString its = memory->Who();
            if (const qint64 bytes = memory->Unreleased();
                freed < needed && bytes > 0 && (!asker || its != who) && shares.Held[its] > shares.Level) {
                released.push_back(memory);
                freed += bytes;
                shares.Held[its] -= bytes;
            }
        }
        QList<Connection*> giving;
        while (freed < needed) {
            Connection* next = nullptr;
            const auto order = [&](const Connection* connection) {
                return std::tuple(!connection->HoldsLocks(), connection->HoldsMessageInPart(),
                                  shares.Held[shares.Identities[connection]], connection->Own());
            };
            for (Connection* connection : std::as_const(Opened)) {
                const QString& its = shares.Identities[connection];
                const bool mayGiveWay = connection != asker && (!asker || its != who) && connection->Own() > 0 &&
                                        shares.Held[its] > shares.Level && !giving.contains(connection);
                if (mayGiveWay && (!next || order(next) < order(connection)))
                    next = connection;
            }
            if (!next)
                return false;
            giving << next;
            // All it holds goes back, its calls' and session's as soon as they end; of its locks a digest is kept.
            freed += next->FMemory->Releasable() - next->FMemory->Locks() * CutOffLockBytes;
            shares.Held[shares.Identities[next]] -= next->Own();
        }
        for (const auto& memory : released)
            memory->Release();
        for (Connection* connection : std::as_const(giving))
            connection->GiveWay();
    }
    return MakeRoom(bytes, tier);
}

// Connections that have not logged in hold only some of the places: when those are full, the oldest of an address
// that has most of them gives way to the new one, so that a client that logs in at once gets in. When all places are
// taken, an identity that holds more than its share of them gives way to a newcomer whose address keeps within its
// own: those that have not logged in first, holders of locks last.
bool Connection::Admit(Connection* newcomer, QList<Connection*> ofPort)
{
    ofPort.removeIf([&](const Connection* other) { return !other->Open() || other == newcomer; });
    const auto fromThere = std::ranges::count_if(
        ofPort, [&](const Connection* other) { return other->peerAddress().isEqual(newcomer->peerAddress()); });
    if (fromThere >= Limits().ConnectionsPerAddress)
        return false;

    // Oldest first. Those that take their answer give way only when none is left whose request has not come whole.
    QList<Connection*> waiting = ofPort;
    waiting.removeIf([](const Connection* other) { return other->LoggedIn(); });
    while (!waiting.isEmpty() && waiting.size() >= Limits().ConnectionsNotLoggedIn) {
        const bool anyUnanswered =
            std::ranges::any_of(waiting, [](const Connection* other) { return !other->TakesItsAnswer(); });
        const auto mayGiveWay = [&](const Connection* other) { return !anyUnanswered || !other->TakesItsAnswer(); };
        QHash<QString, int> waitingAt;
        for (const Connection* other : std::as_const(waiting)) {
            if (mayGiveWay(other))
                ++waitingAt[other->peerAddress().toString()];
        }
        const int most = std::ranges::max(waitingAt);
        const auto oldest = std::ranges::find_if(waiting, [&](const Connection* other) {
            return mayGiveWay(other) && waitingAt.value(other->peerAddress().toString()) == most;
        });
        (*oldest)->Close();
        ofPort.removeOne(*oldest);
        waiting.erase(oldest);
    }

    const QString who = newcomer->Identity();
    while (ofPort.size() >= Limits().Connections) {
        Shares places(
            ofPort, who, [](Connection*) { return 1; }, 1, Limits().Connections);
        if (places.Held[who] + 1 > places.Level)
            return false;
        Connection* next = nullptr;
        const auto order = [&](const Connection* connection) {
            return std::tuple(!connection->LoggedIn(), !connection->HoldsLocks(),
                              places.Held[places.Identities[connection]]);
        };
        for (Connection* connection : std::as_const(ofPort)) {
            const QString& its = places.Identities[connection];
            if (its != who && places.Held[its] > places.Level && (!next || order(next) < order(connection)))
                next = connection;
        }
        if (!next)
            return false;
        next->GiveWay();
        ofPort.removeOne(next);
    }
    return Fit(0, newcomer);
}
