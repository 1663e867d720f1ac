// One port of the server, with the accounts that may log in on it.
#pragma once

#include "Limits.h"
#include "Service.h"

#include "core/ServiceSettings.h"

#include <QJsonObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <optional>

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

protected:
    void incomingConnection(qintptr descriptor) override;
};
