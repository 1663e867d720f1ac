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
    const auto outcome = Throttle.LogIn(account, from, message["token"].toString(), [&] {
        login.Roles = RolesOf(user, message["password"].toString());
        return !login.Roles.isEmpty();
    });
    if (const auto wait = std::chrono::ceil<std::chrono::seconds>(outcome.Wait); wait.count() > 0)
        throw ERemoteError(QString("Too many wrong passwords: try again in %1 seconds.").arg(wait.count()));
    if (!outcome.Right)
        throw ERemoteError("The service account or its password is wrong.");
    login.Account = user;
    login.Token = outcome.Token;
    return login;
}

// Connections that have not logged in hold only some of the places: when those are full, or all places are, the
// oldest of an address that has most of them gives way to the new one, so that a client that logs in at once gets in.
void Listener::incomingConnection(qintptr descriptor)
{
    auto* peer = new Peer(*this);
    if (!peer->setSocketDescriptor(descriptor)) {
        delete peer;
        return;
    }
    QList<Peer*> peers = findChildren<Peer*>(Qt::FindDirectChildrenOnly);
    peers.removeIf([&](const Peer* other) { return !other->Open() || other == peer; });
    const auto fromThere = std::ranges::count_if(
        peers, [&](const Peer* other) { return other->peerAddress().isEqual(peer->peerAddress()); });
    if (fromThere >= Limits().ConnectionsPerAddress) {
        delete peer;
        return;
    }

    // Oldest first.
    QList<Peer*> waiting = peers;
    waiting.removeIf([](const Peer* other) { return other->LoggedIn(); });
    QHash<QString, int> waitingAt;
    for (const Peer* other : std::as_const(waiting))
        ++waitingAt[other->peerAddress().toString()];
    qsizetype open = peers.size();
    while (!waiting.isEmpty() && (waiting.size() >= Limits().ConnectionsNotLoggedIn || open >= Limits().Connections)) {
        const int most = std::ranges::max(waitingAt);
        const auto oldest = std::ranges::find_if(
            waiting, [&](const Peer* other) { return waitingAt.value(other->peerAddress().toString()) == most; });
        --waitingAt[(*oldest)->peerAddress().toString()];
        (*oldest)->Close();
        waiting.erase(oldest);
        --open;
    }
    if (open >= Limits().Connections)
        delete peer;
}
