#include "Listener.h"

#include "Peer.h"

#include <QCryptographicHash>

namespace {

// Comparing digests tells nothing, by its duration, of how much of a password was right.
QByteArray Digest(const QString& password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
}

}  // namespace

Listener::~Listener()
{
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
