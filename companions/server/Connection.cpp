#include "Connection.h"

#include "Limits.h"

#include <QCoreApplication>
#include <QTimer>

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
// Of what the computer's buffers hold for a connection, what its cost leaves room for: it is counted above the 55 KB
// plain, and 200 to 331 KB over TLS, that one was measured to take. So a short answer on its way weighs nothing.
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

bool Connection::Fit(qint64 bytes, const Connection* asker, Allowance::Tier tier)
{
    // As with all that connections hold of their own: then the one that holds the most gives way, so that a few cannot
    // take the room of all others, while it holds more than the asker. What is left when none holds anything is no
    // connection's own, and goes by itself. A message that has come in part does nothing for anyone yet: its holders
    // give way first. One that has not logged in may take the place of no connection that has, but of those.
    const bool newcomer = asker && !asker->LoggedIn();
    const auto order = [](const Connection* connection) {
        return std::pair(connection->HoldsMessageInPart(), connection->Weight());
    };
    while (!MakeRoom(bytes, tier)) {
        const qint64 least = asker ? asker->Weight() : 0;
        Connection* most = nullptr;
        for (Connection* connection : std::as_const(Opened)) {
            const bool mayGiveWay = connection != asker && connection->Weight() > least &&
                                    (!newcomer || !connection->LoggedIn() || connection->HoldsMessageInPart());
            if (mayGiveWay && (!most || order(most) < order(connection)))
                most = connection;
        }
        if (!most)
            return false;
        most->Close();
    }
    return true;
}

// Connections that have not logged in hold only some of the places: when those are full, or all places are, the
// oldest of an address that has most of them gives way to the new one, so that a client that logs in at once gets in.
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
    qsizetype open = ofPort.size();
    while (!waiting.isEmpty() && (waiting.size() >= Limits().ConnectionsNotLoggedIn || open >= Limits().Connections)) {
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
        waiting.erase(oldest);
        --open;
    }
    return open < Limits().Connections && Fit(0, newcomer);
}
