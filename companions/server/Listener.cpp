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

void Listener::incomingConnection(qintptr descriptor)
{
    auto* peer = new Peer(*this);
    if (!peer->setSocketDescriptor(descriptor)) {
        delete peer;
        return;
    }
    const QList<Peer*> peers = findChildren<Peer*>(Qt::FindDirectChildrenOnly);
    const auto fromThere = std::ranges::count_if(
        peers, [&](const Peer* other) { return other->peerAddress().isEqual(peer->peerAddress()); });
    if (peers.size() > Limits().Connections || fromThere > Limits().ConnectionsPerAddress)
        delete peer;
}
