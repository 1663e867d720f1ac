// One client's connection: its encryption, its login and its calls. It deletes itself when the client has gone, has
// fallen silent, reads no more or has broken the rules of the wire, and when it would hold more memory than it may.
#pragma once

#include "Service.h"

#include <QSslSocket>
#include <QTimer>

#include <deque>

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
    struct Waiting
    {
        QByteArray Bytes;
        bool Relayed = false;  // sent by another connection's call
    };

    void Receive();
    void ChooseEncryption();
    void LogIn(const QJsonObject& message);
    void Dispatch(const QJsonObject& message, const std::shared_ptr<Room>& room);
    // Answers a call with an error, unread.
    void Refuse(const QString& reason);
    // Why a call that takes `bytes` once read finds no room, in this connection's own or in that of all; empty when it
    // fits. Others' messages that wait give way to it first.
    QString NoRoomFor(qint64 bytes);
    // Others' messages that wait and have not begun give way, the longest backlog first, until `bytes` more fit in the
    // room of all. Whether they do.
    static bool MakeRoom(qint64 bytes);
    std::function<void(const QJsonObject&)> Outbox();
    EventSender Relay();
    void Send(const QJsonObject& message);
    // An answer, or an event of its own, encoded.
    void Send(const QByteArray& bytes, bool isAnswer);
    // What another connection's call sends it: false, and it is told later how many it missed, when there is no room
    // for it, within its own room or that of all connections.
    bool Deliver(const QByteArray& bytes);
    // Whether the first that waits is a message of another's that has begun to go out.
    bool Begun() const;
    // Of others' messages that wait, those not yet begun: what can give way to a need of room elsewhere.
    qint64 Sheddable() const;
    // Leaves out the latest of those until `bytes` are given back or none is left, and tells it later that it missed
    // them. What it gave back.
    qint64 Shed(qint64 bytes);
    void Queue(const QByteArray& bytes, bool relayed);
    // Hands what waits to the network a piece at a time, so that it waits here, counted, and not in the socket.
    void Feed();
    void Written(qint64 bytes);
    void Dismiss(const QString& reason);
    // Counts what has come in part and what waits to be sent.
    void Count();
    // Counts, and closes connections that hold more than they may; false when this one was closed for it.
    bool Recount();
    // What it holds for itself: all but what waits to be sent to it of what others sent.
    qint64 Own() const { return FMemory->Held() - FRelayed; }

    Listener& FListener;
    Wire::Reader FReader;
    QTimer FSilence;
    // Runs from a message of another that found no room while others were waiting to be sent, and runs again for as
    // long as it takes some of what waits without catching up: a connection that takes none of it within one run
    // reads no more.
    QTimer FStall;
    // Runs while a message of another's has begun to go out to it, from the last time it took some: a connection that
    // takes nothing of it meanwhile is closed, so that it does not hold the rest's room for ever.
    QTimer FTakesNothing;
    bool FEncryptionChosen = false;
    bool FAnswerDue = false;
    bool FClosed = false;
    QList<ServiceRole> FRoles;
    QString FAccount;
    std::shared_ptr<Allowance> FMemory = std::make_shared<Allowance>();
    qint64 FBuffered = 0;  // of FMemory: what has come in part, and what waits to be sent
    qint64 FMostHeld = 0;
    std::deque<Waiting> FWaiting;
    qsizetype FFed = 0;   // of the first of FWaiting
    qint64 FQueued = 0;   // of FWaiting, not yet handed to the network
    qint64 FRelayed = 0;  // of FQueued, what others sent
    qint64 FMissed = 0;   // messages of others that found no room, since it was last told
    qint64 FWritten = 0;  // bytes handed to the network since it opened
    qint64 FWrittenAtStall = 0;
    qint64 FWrittenWatched = 0;
    std::shared_ptr<ConnectionState> FNetworkState = std::make_shared<ConnectionState>();
    std::shared_ptr<ConnectionState> FMainState = std::make_shared<ConnectionState>();
};
