// One client's connection: its encryption, its login and its calls. It deletes itself when the client has gone, has
// fallen silent, reads no more or has broken the rules of the wire, and when it would hold more memory than it may.
#pragma once

#include "Connection.h"

#include <QBasicTimer>

#include <atomic>

#include <chrono>
#include <deque>

class Listener;
class Turns;

// A timer of a connection that comes to it as its own timer event: no object of its own, nor a connection of signals,
// each of which closing some hundreds of connections at once would delete with them. It fires once, unless it repeats,
// and a start without an interval takes the last one again.
class ConnectionTimer
{
public:
    explicit ConnectionTimer(QObject* owner, bool repeats = false) : FOwner(owner), FRepeats(repeats) {}

    void start(std::chrono::milliseconds interval)
    {
        FInterval = interval;
        start();
    }
    void start() { FTimer.start(int(FInterval.count()), FOwner); }
    void stop() { FTimer.stop(); }
    bool isActive() const { return FTimer.isActive(); }
    std::chrono::milliseconds remainingTimeAsDuration() const;
    // Whether the owner's timer event `id` is this one's: one that fires once has stopped.
    bool Fires(int id)
    {
        if (id == 0 || id != FTimer.timerId())
            return false;
        if (!FRepeats)
            FTimer.stop();
        return true;
    }

private:
    QObject* const FOwner;
    const bool FRepeats;
    std::chrono::milliseconds FInterval{0};
    QBasicTimer FTimer;
};

class Peer : public Connection
{
public:
    explicit Peer(Listener& listener);
    ~Peer() override;

    bool LoggedIn() const override { return !FRoles.isEmpty(); }
    void Close() override;
    void GiveWay() override;
    // Of a newcomer that finds no place or room: its client is told why as it is closed, where it speaks plain.
    void TurnAway();
    // What it holds for itself: all but what waits to be sent to it of what others sent.
    qint64 Own() const override { return FMemory->Held() - FRelayed; }
    qint64 Sheddable() const override;
    qint64 Shed(qint64 bytes) override;
    bool HoldsMessageInPart() const override { return LoggedIn() && FReader.Begun() >= 0; }
    bool MayProve() const override { return true; }
    bool LoginCame() const override { return LoggedIn() || FWaitsItsTurn; }
    Proof ProofDue() const override;
    const QString& NamedByItsProof() const override;
    bool Leaving() const override { return FDismissed; }
    bool Awaits() const override { return FWaitsItsTurn || FAnswerDue; }
    qint64 Relayed() const override { return FRelayed; }
    bool NamesSomeone() const override { return !FDismissed && !FNamed.isEmpty(); }
    bool Finishing() const override { return *FBriefTaken > BriefSettled(); }

private:
    friend class Turns;

    struct Waiting
    {
        QByteArray Bytes;
        bool Relayed = false;  // sent by another connection's call
        qint64 Brief = 0;      // of a brief call's answer, its number (FBriefAnswered)
    };

    void Receive();
    // Takes the next whole message, in the turn of its identity (Turns in Peer.cpp), and asks for the next turn.
    void TakeTurn();
    // With a whole message: waits for the turn of its identity.
    void WaitTurn();
    bool HasWholeMessage() const;
    // Drops the heartbeats that come first; whether there were any.
    bool SkipHeartbeats();
    // Whether its client, as far as can be told yet, reads what it is told in plain.
    bool MayReadPlain();
    // Whether what its client has sent waits for the server: unread, or read whole and waiting for its turn.
    bool WaitsForTheServer();
    void ChooseEncryption();
    void LogIn(const QJsonObject& message);
    // Of a proof shown at the login (docs/server.md, Shares): a token given before proves at once; a user's name and
    // the digest of his password are checked on the main thread, and the client is sent a token once they prove him.
    void Prove(const QJsonValue& proof);
    void Dispatch(const QJsonObject& message, const std::shared_ptr<Room>& room);
    // Answers a call with an error, unread.
    void Refuse(const QString& reason);
    // Why a call that takes `bytes` once read finds no room, in this connection's own or in that of all; empty when it
    // fits. Others' messages that wait give way to it first.
    QString NoRoomFor(qint64 bytes, Allowance::Tier tier = Allowance::Tier::Any);
    // Closes it unless the message that it has begun keeps coming, as the deadline of its length says.
    void WatchMessageInPart(bool begunAnew);
    // Of a call's answer, which finds its room in that of all once it is known unless `answerFindsRoom` is false.
    std::function<void(const QJsonObject&)> Outbox(bool answerFindsRoom = false);
    RoomMaker RoomFor();
    EventSender Relay();
    void Send(const QJsonObject& message);
    // An answer, or an event of its own, encoded; `room` counted it until now.
    void Send(const QByteArray& bytes, bool isAnswer, Room* room = nullptr);
    // What another connection's call sends it: false, and it is told later how many it missed, when there is no room
    // for it, within its own room or that of all connections.
    bool Deliver(const QByteArray& bytes, Room* room = nullptr);
    // Whether the first that waits is a message of another's that has begun to go out.
    bool Begun() const;
    void Queue(const QByteArray& bytes, bool relayed, qint64 brief = 0);
    // Hands what waits to the network a piece at a time, so that it waits here, counted, and not in the socket.
    void Feed();
    void Written(qint64 bytes);
    // Counts the brief answers written once the latest has left the server for the computer's buffers, though others'
    // messages or other answers wait behind it.
    void NoteBriefWritten();
    // Of its brief calls, those that it may give way after: all written, or all answered once the latest answer has
    // stalled.
    qint64 BriefSettled() const { return FBriefStalled ? FBriefAnswered : FBriefWritten; }
    void Dismiss(const QString& reason);
    // Counts what has come in part and what waits to be sent; what `room` counted of it until now is counted here
    // from now on.
    void Count(Room* room = nullptr);
    // Counts, and closes connections that hold more than they may; false when this one was closed for it. What this
    // one needs that finds no room is refused: a message that has begun is refused as it comes, and dropped unread.
    bool Recount();
    void Discard();
    void Refresh() override { Recount(); }
    // Its timers' events, and what each does.
    void timerEvent(QTimerEvent* event) override;
    void Silent();
    void Stalled();
    void TookNothing();
    void MessageOverdue();
    void BriefAnswerStalled();

    // What a look at every connection reads of it (Connection::Fit, Admit) comes first, where the look fetches it ahead
    // of reading it: whether it has logged in, its message in part, what of its own waits, how far it has come
    // towards a proof.
    QList<ServiceRole> FRoles;
    Wire::Reader FReader;
    qint64 FRelayed = 0;  // of FQueued, what others sent
    // Closed for a reason that it has been sent: what comes is dropped until the client has read it.
    bool FDismissed = false;
    // Of one dismissed while its brief call ran: the reason, which follows the call's answer.
    QString FDismissal;
    bool FWaitsItsTurn = false;  // with a whole message, for the turn of its identity
    bool FEncryptionChosen = false;
    bool FAnswerDue = false;
    Proof FProofDue = Proof::None;  // of a proof shown at the login that is being checked
    // Of a login that has come whole, what it shows before it is read; and whom a token that the server gave names,
    // until its check has ended.
    Proof FLoginShows = Proof::None;
    QString FNamed;

    Listener& FListener;
    ConnectionTimer FSilence{this, true};
    QElapsedTimer FOverdue;  // since its time was up while its words waited for the server
    // Since the last that came from a client that has logged in.
    QElapsedTimer FHeard;
    // Runs from a message of another that found no room while others were waiting to be sent, and runs again for as
    // long as it takes some of what waits without catching up: a connection that takes none of it within one run
    // reads no more.
    ConnectionTimer FStall{this};
    // Runs while a message of another's has begun to go out to it, from the last time it took some: a connection that
    // takes nothing of it meanwhile is closed, so that it does not hold the rest's room for ever.
    ConnectionTimer FTakesNothing{this};
    // Runs from the first byte of a message of a client that has logged in until it has come whole.
    ConnectionTimer FMessageDue{this};
    qint64 FReceived = 0;  // bytes read since it opened
    qint64 FReceivedWhenDue = 0;
    // Calls of the network thread that wait for that check (Call::AgainOnceProved).
    std::vector<std::function<void()>> FAfterProof;
    QString FAccount;
    QString FDevice;         // the token of the device that it logged in as: shown at its login, or given there
    qint64 FBuffered = 0;    // of FMemory: what has come in part, and what waits to be sent
    qint64 FDiscarding = 0;  // of a message refused as it came, the bytes still to come
    qint64 FMostHeld = 0;
    std::deque<Waiting> FWaiting;
    qsizetype FFed = 0;   // of the first of FWaiting
    qint64 FQueued = 0;   // of FWaiting, not yet handed to the network
    qint64 FMissed = 0;   // messages of others that found no room, since it was last told
    qint64 FWritten = 0;  // bytes handed to the network since it opened
    qint64 FWrittenAtStall = 0;
    qint64 FWrittenWatched = 0;
    std::shared_ptr<ConnectionState> FNetworkState = std::make_shared<ConnectionState>();
    std::shared_ptr<ConnectionState> FMainState = std::make_shared<ConnectionState>();
    bool FMainStateShared = false;  // with a call that runs on the main thread
    // Its brief calls that the main thread has taken, those answered, and those whose answers have been handed to the
    // computer: until all taken have been written (or their client has stalled) it does not give way.
    std::shared_ptr<std::atomic<qint64>> FBriefTaken = std::make_shared<std::atomic<qint64>>(0);
    qint64 FBriefAnswered = 0;
    qint64 FBriefWritten = 0;
    // Where the latest brief answer ends in what has been handed to the socket, once all of it has been; over TLS, in
    // what TLS made of it, once that is known; -1 until then. A client that takes nothing of what waits before it for
    // `MaxStallSeconds` has stalled, and may give way as if the answer had been written.
    qint64 FHanded = 0;  // bytes handed to the socket since it opened
    qint64 FBriefEnds = -1;
    qint64 FEncryptedWritten = 0;
    qint64 FBriefEncryptedEnds = -1;
    bool FBriefStalled = false;
    ConnectionTimer FBriefStall{this};
};
