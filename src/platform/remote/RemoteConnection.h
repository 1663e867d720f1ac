// The transport of remote calls: all that the program knows of the wire (docs/server.md).
#pragma once

#include "platform/Exception.h"

#include <QJsonArray>
#include <chrono>
#include <functional>
#include <memory>

// The server refused a call, or its answer is not of the expected kind.
class ERemoteError : public Exception
{
public:
    using Exception::Exception;
};

// No answer came. The connection is closed, and the call may or may not have been carried out.
class EServerUnreachable : public ERemoteError
{
public:
    using ERemoteError::ERemoteError;
};

constexpr std::chrono::milliseconds RemoteOpenTimeout{2000};
constexpr std::chrono::milliseconds RemoteCallTimeout{3000};

// A wait for a server as long as the environment's TARVO_REMOTE_WAITS says: that many times the wait asked for (a
// whole number up to 100; 1 when unset). The tests set it, so that a loaded machine is not taken for a silent server.
std::chrono::milliseconds RemoteWait(std::chrono::milliseconds wait);

struct RemoteAddress
{
    QString Host = {};
    int Port = 0;
    QString User = {};
    QString Password = {};
    QString TrustedCertificates = {};  // a PEM file, trusted besides the system's authorities
    bool EncryptOnLoopback = false;    // everywhere else the connection is always encrypted
    // Shown at the login: the token that the server gave this device at the account's last login, by which it knows
    // the device wherever it comes from. Empty for none.
    QString Token = {};
    // Shown at the login: whom the client proves to be (docs/server.md, Shares), a token of the server's that proved
    // him before or a user's name and password digest; nothing when null.
    QJsonValue Proof = {};
    // Called, on the connection's thread, with each token that the server gives for the next logins' proof.
    std::function<void(const QString& proofToken)> KeepProof = {};
};

// Any thread may use a connection; calls are made one at a time. Once closed it stays closed: make a new one.
class RemoteConnection
{
public:
    virtual ~RemoteConnection() = default;

    virtual bool Connected() const = 0;
    // Why it did not open, or has closed.
    virtual QString Failure() const = 0;

    // `method` is "Class.Method". Waits for the answer without turning the event loop.
    virtual QJsonValue Call(const QString& method, const QJsonArray& arguments,
                            std::chrono::milliseconds timeout = RemoteCallTimeout) = 0;

    // The token that the server gave with the latest answer, the login's included, for the device to keep and show at
    // its next login of that account; empty when that answer gave none, as a server that gives none does.
    virtual QString Token() const = 0;
    // Shown with the next call only: for a call that logs in an account of its own, such as a GPS account.
    virtual void ShowToken(const QString& token) = 0;

    // For what the server sends unasked. The handler runs on the connection's own thread and must not wait.
    virtual void OnEvent(std::function<void(const QJsonValue&)> handler) = 0;
};

// Never raises: a connection that did not open, or whose account was refused, is not Connected().
std::unique_ptr<RemoteConnection> OpenRemoteConnection(const RemoteAddress& address);
