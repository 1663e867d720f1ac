#include "Peer.h"

#include "Listener.h"

#include <QCoreApplication>
#include <QPointer>

#include <deque>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr std::chrono::seconds LongestSilence = 3 * Wire::Heartbeat;
// What is read from the network at a time, so that a message's room is all that a client can take.
constexpr qint64 ReadChunk = 256 << 10;
constexpr char TlsHandshake = 0x16;  // no message's length begins with it
// A connection that held more than this gives the free memory back to the system when it ends.
constexpr qint64 MuchMemory = 256 << 10;

// The connections of every port that are open; only the network thread touches it.
QList<Peer*> OpenPeers;

// Hands the free memory back to the system a little later, once the connections that have just ended have freed all
// they held on either thread; after a flood of them, at most ten times a second. Main thread only.
void GiveBackMemory()
{
#ifdef __GLIBC__
    static bool again = false;
    static QTimer* const later = [] {
        auto* timer = new QTimer(qApp);
        timer->setSingleShot(true);
        timer->setInterval(100);
        QObject::connect(timer, &QTimer::timeout, [timer] {
            malloc_trim(0);
            if (std::exchange(again, false))
                timer->start();
        });
        return timer;
    }();
    if (later->isActive())
        again = true;
    else
        later->start();
#endif
}

// A task that turns the event loop, as a report may, is not interrupted by the next.
void RunOnMainThread(std::function<void()> task)
{
    QMetaObject::invokeMethod(qApp, [task = std::move(task)]() mutable {
        static std::deque<std::function<void()>> tasks;
        tasks.push_back(std::move(task));
        if (tasks.size() > 1)
            return;
        for (; !tasks.empty(); tasks.pop_front())
            tasks.front()();
    });
}

void Answer(const ServiceMethod& method, const QJsonArray& arguments, const QString& token, ConnectionState& state,
            const QHostAddress& from, const std::shared_ptr<Allowance>& memory,
            const std::function<void(const QJsonObject&)>& send)
{
    const auto sender = [&send](const char* key) -> Sender {
        return [send, key](const QJsonValue& value) { send({{key, value.isUndefined() ? QJsonValue() : value}}); };
    };
    try {
        Call call(state, from, memory, sender("event"), sender("result"));
        call.ShownToken = token;
        const QJsonValue result = method.Run(call, arguments);
        if (call.AnswersLater())
            return;
        QJsonObject answer{{"result", result.isUndefined() ? QJsonValue() : result}};
        if (!call.GivenToken.isEmpty())
            answer["token"] = call.GivenToken;
        send(answer);
    } catch (const std::exception& error) {
        sender("error")(QString::fromUtf8(error.what()));
    }
}

}  // namespace

Peer::Peer(Listener& listener) : QSslSocket(&listener), FListener(listener)
{
    connect(this, &QSslSocket::readyRead, this, &Peer::Receive);
    connect(this, &QSslSocket::disconnected, this, &Peer::Close);
    connect(this, &QSslSocket::bytesWritten, this, &Peer::Recount);
    connect(this, &QSslSocket::encryptedBytesWritten, this, &Peer::Recount);
    FSilence.callOnTimeout(this, &Peer::Close);
    FSilence.start(Limits().TimeToLogIn);
    setReadBufferSize(ReadChunk);
    OpenPeers << this;
}

Peer::~Peer()
{
    disconnect(this, nullptr, this, nullptr);
    Close();
    RunOnMainThread([state = FMainState, much = FMostHeld > MuchMemory] {
        state->clear();
        if (much)
            GiveBackMemory();
    });
}

void Peer::Close()
{
    if (std::exchange(FClosed, true))
        return;
    OpenPeers.removeOne(this);
    abort();
    FReader = {};
    FNetworkState->clear();
    FMemory->Give(FMemory->Held());
    FBuffered = 0;
    deleteLater();
}

bool Peer::Recount()
{
    if (FClosed)
        return false;
    const qint64 buffered = FReader.Size() + bytesToWrite() + encryptedBytesToWrite();
    FMemory->Change(buffered - std::exchange(FBuffered, buffered));
    FMostHeld = std::max(FMostHeld, FMemory->Held());
    if (FMemory->Held() > Limits().ConnectionMemory) {
        Close();
        return false;
    }
    // The one that holds the most gives way, so that a few cannot take the room of all others.
    while (Allowance::AllHeld() > Limits().AllMemory && !OpenPeers.isEmpty()) {
        Peer* most = *std::ranges::max_element(OpenPeers, {}, [](const Peer* peer) { return peer->FMemory->Held(); });
        most->Close();
    }
    return !FClosed;
}

void Peer::Receive()
{
    if (!std::exchange(FEncryptionChosen, true))
        ChooseEncryption();
    if (state() != ConnectedState || (mode() == SslServerMode && !isEncrypted()))
        return;
    if (!FRoles.isEmpty())
        FSilence.start();

    FReader.Append(readAll());
    if (!Recount())
        return;
    try {
        while (const auto message = FReader.Next(FRoles.isEmpty() ? Wire::LongestLogin : Limits().LongestMessage)) {
            if (FRoles.isEmpty())
                LogIn(*message);
            else if (!message->isEmpty())
                Dispatch(*message);
        }
    } catch (const ERemoteError& error) {
        return Dismiss(error.Message());
    }
    Recount();
}

void Peer::ChooseEncryption()
{
    if (peek(1).startsWith(TlsHandshake) && FListener.Tls) {
        setSslConfiguration(*FListener.Tls);
        startServerEncryption();
    } else if (!peerAddress().isLoopback()) {
        Dismiss("The server requires an encrypted connection.");
    }
}

void Peer::LogIn(const QJsonObject& message)
{
    const Listener::Login login = FListener.LogIn(message, peerAddress());
    FRoles = login.Roles;
    FSilence.start(LongestSilence);
    Send({{"result", true}, {"token", login.Token}});
}

void Peer::Dispatch(const QJsonObject& message)
{
    if (!message["method"].isString() || !message["arguments"].isArray())
        throw ERemoteError("The message is no call.");
    if (std::exchange(FAnswerDue, true))
        throw ERemoteError("The previous call has not been answered yet.");

    const QString name = message["method"].toString();
    const auto [service, method] = Service::Find(name);
    if (!method)
        return Send({{"error", "The method " + name.left(100) + " is not supported by this server."}});
    if (!FRoles.contains(service->Role))
        return Send({{"error", "The service account may not call " + name + '.'}});

    const bool onMain = service->Thread == ServiceThread::Main;
    const auto task = [method = method, arguments = message["arguments"].toArray(), token = message["token"].toString(),
                       state = onMain ? FMainState : FNetworkState, from = peerAddress(), memory = FMemory,
                       send = Outbox()] { Answer(*method, arguments, token, *state, from, memory, send); };
    onMain ? RunOnMainThread(task) : task();
}

// Usable from any thread, and after this connection has gone.
std::function<void(const QJsonObject&)> Peer::Outbox()
{
    return [listener = parent(), peer = QPointer(this)](const QJsonObject& message) {
        const auto send = [peer, message] {
            if (peer)
                peer->Send(message);
        };
        QMetaObject::invokeMethod(listener, send, Qt::QueuedConnection);
    };
}

void Peer::Send(const QJsonObject& message)
{
    const bool isAnswer = !message.contains("event");
    if (isAnswer)
        FAnswerDue = false;
    if (state() != ConnectedState || FClosed)
        return;
    QByteArray bytes;
    try {
        bytes = Wire::Encode(message);
    } catch (const ERemoteError& error) {
        if (!isAnswer)
            return;
        bytes = Wire::Encode({{"error", error.Message()}});
    }
    // A client that does not read is not buffered for without end.
    if (FMemory->Held() + bytes.size() > Limits().ConnectionMemory)
        return Close();
    write(bytes);
    Recount();
}

void Peer::Dismiss(const QString& reason)
{
    Send({{"error", reason}});
    flush();
    Close();
}
