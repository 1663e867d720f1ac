// The transport over TCP. The socket lives on a thread of its own, so that a caller's time-out also covers the look-up
// of the host, and events and a closing are noticed between calls.
#include "platform/remote/Wire.h"

#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

class TcpConnection final : public RemoteConnection
{
public:
    explicit TcpConnection(const RemoteAddress& address) : FAddress(address)
    {
        FSocket->moveToThread(&FThread);
        QObject::connect(&FThread, &QThread::finished, FSocket, &QObject::deleteLater);
        FThread.start();
        try {
            Exchange([this] { Open(); }, RemoteOpenTimeout);
        } catch (const ERemoteError&) {
            // Failure() has the reason.
        }
    }

    ~TcpConnection() override
    {
        FThread.quit();
        FThread.wait();
    }

    bool Connected() const override { return Failure().isEmpty(); }

    QString Failure() const override
    {
        const std::lock_guard lock(FState);
        return FFailure;
    }

    QJsonValue Call(const QString& method, const QJsonArray& arguments, std::chrono::milliseconds timeout) override
    {
        QJsonObject call{{"method", method}, {"arguments", arguments}};
        {
            const std::lock_guard lock(FState);
            if (!FShownToken.isEmpty())
                call["token"] = std::exchange(FShownToken, {});
        }
        const QByteArray request = Wire::Encode(call);
        return Exchange([this, request] { FSocket->write(request); }, timeout);
    }

    QString Token() const override
    {
        const std::lock_guard lock(FState);
        return FToken;
    }

    void ShowToken(const QString& token) override
    {
        const std::lock_guard lock(FState);
        FShownToken = token;
    }

    void OnEvent(std::function<void(const QJsonValue&)> handler) override
    {
        QMetaObject::invokeMethod(FSocket, [this, handler] { FOnEvent = handler; });
    }

private:
    QJsonValue Exchange(const std::function<void()>& send, std::chrono::milliseconds timeout)
    {
        const std::lock_guard oneCall(FCalling);
        std::unique_lock lock(FState);
        FAnswer.reset();
        FAwaited = true;
        if (FFailure.isEmpty())
            QMetaObject::invokeMethod(FSocket, send);
        FChanged.wait_for(lock, RemoteWait(timeout), [this] { return FAnswer || !FFailure.isEmpty(); });
        FAwaited = false;
        const std::optional<QJsonObject> answer = std::exchange(FAnswer, {});
        FToken = answer ? answer->value("token").toString() : QString();
        lock.unlock();

        if (!answer) {
            // A late answer would be taken for that of the next call.
            Close("The server does not answer.");
            throw EServerUnreachable(Failure());
        }
        if (answer->contains("error"))
            throw ERemoteError(answer->value("error").toString());
        return answer->value("result");
    }

    void Close(const QString& reason)
    {
        const std::lock_guard lock(FState);
        if (!FFailure.isEmpty())
            return;
        FFailure = QString("%1:%2: %3").arg(FAddress.Host, QString::number(FAddress.Port), reason);
        FChanged.notify_all();
        QMetaObject::invokeMethod(
            FSocket, [this] { FSocket->abort(); }, Qt::QueuedConnection);
    }

    // From here on: the socket's thread.
    void Open()
    {
        QObject::connect(FSocket, &QSslSocket::connected, FSocket, [this] { EncryptOrLogIn(); });
        QObject::connect(FSocket, &QSslSocket::encrypted, FSocket, [this] { LogIn(); });
        QObject::connect(FSocket, &QSslSocket::readyRead, FSocket, [this] { Receive(); });
        QObject::connect(FSocket, &QSslSocket::errorOccurred, FSocket, [this] { Close(FSocket->errorString()); });
        FSocket->setProxy(QNetworkProxy::NoProxy);
        FSocket->connectToHost(FAddress.Host, quint16(FAddress.Port));
    }

    void EncryptOrLogIn()
    {
        if (FSocket->peerAddress().isLoopback() && !FAddress.EncryptOnLoopback)
            return LogIn();
        // The system's authorities are the default configuration's, which the library looks up in the system's folder
        // of them as a chain needs one. A file added by its path keeps that; a list of certificates set or added would
        // end it, and each connection would read and parse all of the system's authorities (some 300) again. A file
        // that gives no certificate is a setting gone wrong, and is said so rather than met as a stranger's server.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!FAddress.TrustedCertificates.isEmpty() && !tls.addCaCertificates(FAddress.TrustedCertificates))
            return Close(QString("The certificate file %1 cannot be read or holds no certificate.")
                             .arg(FAddress.TrustedCertificates));
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        FSocket->setSslConfiguration(tls);
        FSocket->setPeerVerifyName(FAddress.Host);
        FSocket->startClientEncryption();
    }

    void LogIn()
    {
        QJsonObject login{{"user", FAddress.User}, {"password", FAddress.Password}};
        if (!FAddress.Token.isEmpty())
            login["token"] = FAddress.Token;
        if (!FAddress.Proof.isNull() && !FAddress.Proof.isUndefined())
            login["proof"] = FAddress.Proof;
        FSocket->write(Wire::Encode(login));
        auto* heartbeat = new QTimer(FSocket);
        heartbeat->callOnTimeout(FSocket, [this] {
            if (Connected())
                FSocket->write(Wire::Encode({}));
        });
        heartbeat->start(Wire::Heartbeat);
    }

    void Receive()
    {
        FReader.Append(FSocket->readAll());
        try {
            while (const auto message = FReader.Next())
                Deliver(*message);
        } catch (const ERemoteError& error) {
            Close(error.Message());
        }
    }

    void Deliver(const QJsonObject& message)
    {
        if (!std::exchange(FLoginAnswered, true) && message.contains("error"))
            throw ERemoteError(message["error"].toString());
        // A proof comes with an answer, or later by itself once the server has checked the one shown.
        const QString proof =
            message.contains("event") ? message["event"]["proof"].toString() : message["proof"].toString();
        if (!proof.isEmpty() && FAddress.KeepProof)
            FAddress.KeepProof(proof);
        if (message.contains("event") && message["event"].toObject().contains("proof"))
            return;
        if (message.contains("result") || message.contains("error")) {
            std::unique_lock lock(FState);
            // An error that no call awaits, or that comes after the answer, is why the server closes the connection:
            // it is the connection's failure, and the answer stands.
            if ((!FAwaited || FAnswer) && message.contains("error")) {
                lock.unlock();
                throw ERemoteError(message["error"].toString());
            }
            FAnswer = message;
            FChanged.notify_all();
        } else if (!message.contains("event")) {
            throw ERemoteError("The message is no answer.");
        } else if (FOnEvent) {
            FOnEvent(message["event"]);
        }
    }

    const RemoteAddress FAddress;
    QThread FThread;
    QSslSocket* const FSocket = new QSslSocket;
    Wire::Reader FReader;
    bool FLoginAnswered = false;
    std::function<void(const QJsonValue&)> FOnEvent;

    std::mutex FCalling;
    mutable std::mutex FState;  // guards the members below
    std::condition_variable FChanged;
    std::optional<QJsonObject> FAnswer;
    bool FAwaited = false;  // a call waits for its answer
    QString FToken;         // given with the latest answer
    QString FShownToken;    // for the next call
    QString FFailure;
};

// A connection that was not even tried.
class ClosedConnection final : public RemoteConnection
{
public:
    explicit ClosedConnection(const QString& reason) : FReason(reason) {}

    bool Connected() const override { return false; }
    QString Failure() const override { return FReason; }
    QJsonValue Call(const QString&, const QJsonArray&, std::chrono::milliseconds) override
    {
        throw EServerUnreachable(FReason);
    }
    void OnEvent(std::function<void(const QJsonValue&)>) override {}
    QString Token() const override { return {}; }
    void ShowToken(const QString&) override {}

private:
    QString FReason;
};

}  // namespace

std::chrono::milliseconds RemoteWait(std::chrono::milliseconds wait)
{
    static const int times = std::clamp(qEnvironmentVariableIntValue("TARVO_REMOTE_WAITS"), 1, 100);
    return wait * times;
}

std::unique_ptr<RemoteConnection> OpenRemoteConnection(const RemoteAddress& address)
{
    if (address.Password.isEmpty())
        return std::make_unique<ClosedConnection>("The service account \"" + address.User + "\" has no password.");
    if (address.Port < 1 || address.Port > 65535 || address.User.size() + address.Password.size() > Wire::LongestLogin)
        return std::make_unique<ClosedConnection>("The server's port or account is not valid.");
    return std::make_unique<TcpConnection>(address);
}
