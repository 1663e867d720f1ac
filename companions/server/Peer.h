// One client's connection: its encryption, its login and its calls. It deletes itself when the client has gone, has
// fallen silent or has broken the rules of the wire.
#pragma once

#include "Service.h"

#include <QSslSocket>
#include <QTimer>

class Listener;

class Peer : public QSslSocket
{
public:
    explicit Peer(Listener& listener);
    ~Peer() override;

private:
    void Receive();
    void ChooseEncryption();
    void LogIn(const QJsonObject& message);
    void Dispatch(const QJsonObject& message);
    std::function<void(const QJsonObject&)> Outbox();
    void Send(const QJsonObject& message);
    void Dismiss(const QString& reason);

    Listener& FListener;
    Wire::Reader FReader;
    QTimer FSilence;
    bool FEncryptionChosen = false;
    bool FAnswerDue = false;
    QList<ServiceRole> FRoles;
    std::shared_ptr<ConnectionState> FNetworkState = std::make_shared<ConnectionState>();
    std::shared_ptr<ConnectionState> FMainState = std::make_shared<ConnectionState>();
};
