#include "Listener.h"

#include "Peer.h"

#include <QCryptographicHash>

namespace {

// Below the usual limit of open files.
constexpr int MostConnections = 400;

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

void Listener::incomingConnection(qintptr descriptor)
{
    auto* peer = new Peer(*this);
    if (!peer->setSocketDescriptor(descriptor) || children().size() > MostConnections)
        delete peer;
}
