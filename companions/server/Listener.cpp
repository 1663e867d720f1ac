#include "Listener.h"

#include "Peer.h"

#include <QCryptographicHash>
#include <QThread>

#include <condition_variable>

namespace {

// Comparing digests tells nothing, by its duration, of how much of a password was right.
QByteArray Digest(const QString& password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
}

}  // namespace

bool PortLink::OnItsThread()
{
    const std::lock_guard lock(FLock);
    return FPort && QThread::currentThread() == FPort->thread();
}

bool PortLink::Post(std::function<void()> task)
{
    // Held while the task is handed over, so that the port cannot go meanwhile.
    const std::lock_guard lock(FLock);
    if (!FPort)
        return false;
    return QMetaObject::invokeMethod(FPort, std::move(task), Qt::QueuedConnection);
}

bool PortLink::Run(const std::function<void()>& task)
{
    // The caller waits on the C library's lock, not on one of Qt's: ThreadSanitizer sees the one and none of the
    // others, and would take all that the task wrote for the caller as a race.
    struct Outcome
    {
        std::mutex Lock;
        std::condition_variable Told;
        bool Over = false, Ran = false;
    };
    // The task's copy tells the caller as it goes, once it has run or as it is dropped unrun with the port's events.
    struct Teller
    {
        explicit Teller(std::shared_ptr<Outcome> of) : Of(std::move(of)) {}
        Q_DISABLE_COPY_MOVE(Teller)
        void Ran() const
        {
            const std::lock_guard lock(Of->Lock);
            Of->Ran = true;
        }
        ~Teller()
        {
            {
                const std::lock_guard lock(Of->Lock);
                Of->Over = true;
            }
            Of->Told.notify_one();
        }
        const std::shared_ptr<Outcome> Of;
    };
    const auto outcome = std::make_shared<Outcome>();
    {
        const auto teller = std::make_shared<Teller>(outcome);
        if (!Post([task, teller] {
                task();
                teller->Ran();
            }))
            return false;
    }
    std::unique_lock lock(outcome->Lock);
    outcome->Told.wait(lock, [&] { return outcome->Over; });
    return outcome->Ran;
}

void PortLink::Ends()
{
    const std::lock_guard lock(FLock);
    FPort = nullptr;
}

Listener::~Listener()
{
    Link->Ends();
    Connection::EndAll(this);
}

QList<ServiceRole> Listener::RolesOf(const QString& user, const QString& password) const
{
    QList<ServiceRole> roles;
    for (const auto& [role, account] : Accounts.asKeyValueRange()) {
        if (!password.isEmpty() && user == account.User && Digest(password) == Digest(account.Password))
            roles << role;
    }
    return roles;
}

bool Listener::IsAccount(const QString& user) const
{
    return std::ranges::any_of(Accounts, [&](const RemoteAddress& account) { return account.User == user; });
}

Listener::Login Listener::LogIn(const QJsonObject& message, const QHostAddress& from)
{
    const QString user = message["user"].toString();
    // Names that are no account count as one, so that inventing names neither resets the count nor fills memory.
    const QString account = IsAccount(user) ? user : QString();
    Login login;
    // A proof that the server gave is checked only later, but only whom it names has it: his login is counted apart.
    const auto outcome = Throttle.LogIn(
        account, from, message["token"].toString(),
        [&] {
            login.Roles = RolesOf(user, message["password"].toString());
            return !login.Roles.isEmpty();
        },
        ProofNames(message["proof"].toString()));
    ThrottleKept.Resize(Throttle.Bytes());
    if (const auto wait = std::chrono::ceil<std::chrono::seconds>(outcome.Wait); wait.count() > 0)
        throw ERemoteError(QString("Too many wrong passwords: try again in %1 seconds.").arg(wait.count()));
    if (!outcome.Right)
        throw ERemoteError("The service account or its password is wrong.");
    login.Account = user;
    login.Token = outcome.Token;
    return login;
}

void Listener::incomingConnection(qintptr descriptor)
{
    auto* peer = new Peer(*this);
    if (!peer->setSocketDescriptor(descriptor)) {
        delete peer;
    } else if (!Connection::Admit(peer, Tls.has_value() && !peer->peerAddress().isLoopback())) {
        peer->TurnAway();
        delete peer;
    } else {
        peer->LimitSending();
    }
}
