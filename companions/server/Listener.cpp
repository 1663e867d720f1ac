#include "Listener.h"

#include "Peer.h"

#include <QCryptographicHash>
#include <QSemaphore>
#include <QThread>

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
    // The task's copy lets the caller go on once it has run, or as it is dropped unrun with the port's events.
    struct Release
    {
        std::shared_ptr<QSemaphore> Done = std::make_shared<QSemaphore>();
        ~Release() { Done->release(); }
    };
    std::shared_ptr<QSemaphore> done;
    const auto ran = std::make_shared<bool>(false);
    {
        const auto release = std::make_shared<Release>();
        done = release->Done;
        if (!Post([task, ran, release] {
                task();
                *ran = true;
            }))
            return false;
    }
    done->acquire();
    return *ran;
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
    if (!peer->setSocketDescriptor(descriptor) ||
        !Connection::Admit(peer, Tls.has_value() && !peer->peerAddress().isLoopback()))
        delete peer;
    else
        peer->LimitSending();
}
