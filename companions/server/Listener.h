// One port of the server, with the accounts that may log in on it.
#pragma once

#include "Limits.h"
#include "Service.h"

#include "core/ServiceSettings.h"

#include <QJsonObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The way to a port's thread from any thread, which stays safe to use once the port has gone, as when a call on the
// main thread is answered after the network thread has ended its ports: what is handed to it then is dropped.
class PortLink
{
public:
    explicit PortLink(QObject* port) : FPort(port) {}
    Q_DISABLE_COPY_MOVE(PortLink)

    // Whether the caller runs on the port's thread, and the port is there still.
    bool OnItsThread();
    // Runs `task` on the port's thread in a later turn; false, dropping it, when the port has gone.
    bool Post(std::function<void()> task);
    // Runs `task` there and waits until it has run, or has been dropped as the port went: false when it did not run.
    bool Run(const std::function<void()>& task);
    // By the port as it ends, before its connections go: nothing is handed to it from then on.
    void Ends();

private:
    std::mutex FLock;
    QObject* FPort;
};

class Listener : public QTcpServer
{
public:
    // Without `tls` only this computer is served.
    Listener(const std::optional<QSslConfiguration>& tls, QObject* parent) : QTcpServer(parent), Tls(tls) {}
    // Its connections end with it.
    ~Listener() override;
    Q_DISABLE_COPY_MOVE(Listener)

    // The roles that this login opens; none when it is wrong.
    QList<ServiceRole> RolesOf(const QString& user, const QString& password) const;
    bool IsAccount(const QString& user) const;

    struct Login
    {
        QList<ServiceRole> Roles;
        QString Account;
        QString Token;  // for the device to show at its next login
    };
    // The first message of a connection, slowed as Throttle says. Raises, saying why, when it is refused.
    Login LogIn(const QJsonObject& message, const QHostAddress& from);

    LoginThrottle Throttle;
    // What the throttle keeps, in the room of all: addresses that fail grow it.
    Room ThrottleKept{Allowance::Server(), 0};

    const std::optional<QSslConfiguration> Tls;
    QMap<ServiceRole, RemoteAddress> Accounts;
    // For what other threads hand to its connections.
    const std::shared_ptr<PortLink> Link = std::make_shared<PortLink>(this);

protected:
    void incomingConnection(qintptr descriptor) override;
};
