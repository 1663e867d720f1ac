// One client's connection: its encryption, its login and its calls. It deletes itself when the client has gone, has
// fallen silent or has broken the rules of the wire, and when it would hold more memory than it may.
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

    bool LoggedIn() const { return !FRoles.isEmpty(); }
    // False once it has been closed: it is deleted soon.
    bool Open() const { return !FClosed; }
    // Gives back at once what the connection holds, and deletes it later.
    void Close();

private:
    void Receive();
    void ChooseEncryption();
    void LogIn(const QJsonObject& message);
    void Dispatch(const QJsonObject& message);
    std::function<void(const QJsonObject&)> Outbox();
    void Send(const QJsonObject& message);
    void Dismiss(const QString& reason);
    // Counts what has come in part and what waits to be sent; false when this connection was closed for it.
    bool Recount();

    Listener& FListener;
    Wire::Reader FReader;
    QTimer FSilence;
    bool FEncryptionChosen = false;
    bool FAnswerDue = false;
    bool FClosed = false;
    QList<ServiceRole> FRoles;
    std::shared_ptr<Allowance> FMemory = std::make_shared<Allowance>();
    qint64 FBuffered = 0;  // of FMemory: what has come in part, and what waits to be sent
    qint64 FMostHeld = 0;
    std::shared_ptr<ConnectionState> FNetworkState = std::make_shared<ConnectionState>();
    std::shared_ptr<ConnectionState> FMainState = std::make_shared<ConnectionState>();
};
