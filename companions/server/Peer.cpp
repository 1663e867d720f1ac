#include "Peer.h"

#include "DeviceTokens.h"
#include "Listener.h"

#include "core/GpsAccounts.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimerEvent>

#include <sys/socket.h>

#include <deque>
#include <mutex>

namespace {

constexpr std::chrono::seconds LongestSilence = 3 * Wire::Heartbeat;
// A connection whose room others' messages find full, and that takes none of what waits for it for this long, reads no
// more. When it is the room of all that is full, it is given as long as Limits().LongestReceiverStall.
constexpr std::chrono::seconds LongestStall{1};
// What is read from the network at a time, so that a message's room is all that a client can take; and what is handed
// to it at a time.
constexpr qint64 ReadChunk = 256 << 10;
constexpr char TlsHandshake = 0x16;  // no message's length begins with it
// A connection that held more than this gives the free memory back to the system when it ends.
constexpr qint64 MuchMemory = 256 << 10;

constexpr char NoRoom[] = "The server has no room for the call now: try again later.";
constexpr char Busy[] = "The server is busy: try the call again in a moment.";
constexpr char GaveWay[] = "The server closed this connection to make room for other clients: try again later.";
constexpr char TurnedAway[] = "The server has no room for another connection now: try again later.";
constexpr char TooLargeAnswer[] = "The answer is too large for the server to send: ask for less.";
constexpr char NotProven[] =
    "The server has as many connections from this address of clients that prove no one as it lets in: try again later.";
// Calls of at most this length find their room in that of the brief tier (Allowance::Tier), and so do the answers of
// brief calls (ServiceMethod::IsBrief), which may take this.
constexpr qsizetype ShortCall = 64 << 10;
constexpr qint64 BriefAnswer = 16 << 10;
// A message that has begun must keep coming, as slowly as a weak mobile link still brings it: in each stretch of this
// long, at least MessageFloor bytes more or its rest; it is closed otherwise.
constexpr std::chrono::seconds MessageTime{10};
constexpr qint64 MessageFloor = 80 << 10;
// After the reason of its closing, what a client still sends is read and dropped for this long, so that its computer
// does not throw the reason away with a reset before it has been read.
constexpr std::chrono::seconds Lingering{2};
// How soon one whose words wait for the server, when its time is up, is judged again.
constexpr std::chrono::milliseconds CatchingUp{100};

// A sign of life is known as one before any room is looked for, so that it is never refused nor answered.
bool IsHeartbeat(QByteArrayView text)
{
    return text.trimmed() == "{}";
}

// Whom a token names while it is checked, so that what its connection holds counts in his share meanwhile: nobody
// when it is a user's that proved nobody the last time that his database was read. It is read again all the same, as
// his password may have come back, but a token of a changed password takes no room of his while it waits for that.
QString NamedWhileChecked(const QString& token)
{
    const QString who = ProofNames(token);
    return who.startsWith(u"user ") && ProvedNobodyWhenLastRead(token) ? QString() : who;
}

// A message as it goes out; an answer that cannot be encoded goes as the error that says why, an event not at all.
QByteArray Encoded(const QJsonObject& message)
{
    try {
        return Wire::Encode(message);
    } catch (const ERemoteError& error) {
        return message.contains("event") ? QByteArray() : Wire::Encode({{"error", error.Message()}});
    }
}

// Tells a connection that this many messages of others were not sent to it, for want of room.
QByteArray Missed(qint64 count)
{
    return Wire::Encode({{"event", QJsonObject{{"missed", count}}}});
}

// A task that turns the event loop, as a report may, is not interrupted by the next.
void RunOnMainThread(std::function<void()> task);

// Calls that wait for the main thread, a queue for each identity (Connection::Identity): the main thread takes the
// oldest call of each identity in turn, so that many connections of one do not keep another's waiting; those who prove
// no one take their turn as one party, each address of them in turn within it. The network thread adds them and drops
// those of a connection that has ended, with what they hold. When as many wait as may, the places are shared as the
// room of all is (Connection::Fit), a fleet weighing as the devices whose calls wait: an identity within its share
// takes the place of the latest call of one beyond its own, of those who prove no one first, the one with most first.
class WaitingCalls
{
public:
    struct Waiting
    {
        const Peer* From = nullptr;
        std::function<void()> Call;
        // Answers the call that gives way, on the network thread.
        std::function<void()> Refuse;
        // Of a proven connection, the device that weighs as one in its account's share (Connection::Device), and the
        // address that it comes from, taken when the call was made, on the network thread.
        QString Device;
        QString Address;
        // Of a brief call, counted as the main thread takes it (Peer::FBriefTaken).
        std::shared_ptr<std::atomic<qint64>> Taken;
    };

    // False, taking nothing, when as many wait as may and the caller's identity has its share of them. A call that
    // goes on from a step of its own (Call::Later), and the check of a proof shown at a login, take no place of
    // another's.
    bool Add(const QString& who, Waiting call, bool goesOn = false)
    {
        Waiting evicted;  // answered after the lock, as it may close connections, and given back after it
        {
            const std::lock_guard lock(FLock);
            if (!goesOn && FCount >= std::size_t(Limits().WaitingCalls)) {
                const auto most = GivingWay(who, call);
                if (most == FQueues.end())
                    return false;
                evicted = std::move(most->second.back());
                most->second.pop_back();
                --FCount;
                if (most->second.empty())
                    Forget(most);
            }
            auto& queue = FQueues[who];
            if (queue.empty())
                Enter(who);
            queue.push_back(std::move(call));
            ++FCount;
        }
        if (evicted.Refuse)
            evicted.Refuse();
        RunOnMainThread([this] {
            if (const auto call = Take())
                call();
        });
        return true;
    }

    // Drops the calls of `from` that wait, unless its brief call has been taken to run: false then, and nothing
    // dropped. A call is taken under the same lock, so none of those dropped can be taken meanwhile.
    bool DropUnlessTaken(const Peer* from, const std::atomic<qint64>& taken, qint64 written)
    {
        std::vector<Waiting> dropped;  // what they hold is given back after the lock
        const std::lock_guard lock(FLock);
        if (taken > written)
            return false;
        Drop(from, dropped);
        return true;
    }

    void Drop(const Peer* from)
    {
        std::vector<Waiting> dropped;
        const std::lock_guard lock(FLock);
        Drop(from, dropped);
    }

private:
    using Queues = std::map<QString, std::deque<Waiting>>;

    // Under the lock.
    void Drop(const Peer* from, std::vector<Waiting>& dropped)
    {
        for (auto queue = FQueues.begin(); queue != FQueues.end();) {
            auto& calls = queue->second;
            for (auto call = calls.begin(); call != calls.end();) {
                if (call->From != from) {
                    ++call;
                    continue;
                }
                dropped.push_back(std::move(*call));
                call = calls.erase(call);
                --FCount;
            }
            if (calls.empty())
                queue = Forget(queue);
            else
                ++queue;
        }
    }

    // The queue whose latest call gives way to `call` of `who`; none when `who` would pass its share. The shares are
    // the room's (Connection::FairShare): a fleet weighs as the devices of its calls that wait, and no more than the
    // addresses that those come from.
    Queues::iterator GivingWay(const QString& who, const Waiting& call)
    {
        std::vector<std::pair<qint64, qint64>> parties;
        std::vector<qint64> addresses;
        std::map<QString, qint64> weights;
        qint64 unproven = 0;
        const auto count = [&](const QString& of, const std::deque<Waiting>* calls) {
            const qint64 waiting = (calls ? qint64(calls->size()) : 0) + (of == who);
            if (Connection::IsProven(of)) {
                QSet<QString> devices, addresses;
                const auto countDevice = [&](const Waiting& waiting) {
                    if (!waiting.Device.isEmpty()) {
                        devices.insert(waiting.Device);
                        addresses.insert(waiting.Address);
                    }
                };
                if (calls)
                    std::ranges::for_each(*calls, countDevice);
                if (of == who)
                    countDevice(call);
                const qint64 weight = std::max<qint64>(std::min(devices.size(), addresses.size()), 1);
                weights[of] = weight;
                parties.emplace_back(waiting, weight);
            } else {
                addresses.push_back(waiting);
                unproven += waiting;
            }
        };
        for (const auto& [of, calls] : FQueues)
            count(of, &calls);
        if (!FQueues.contains(who))
            count(who, nullptr);
        if (!addresses.empty())
            parties.emplace_back(unproven, 1);
        const qint64 party = Connection::FairShare(std::move(parties), Limits().WaitingCalls);
        const qint64 address = Connection::FairShare(std::move(addresses), std::min(unproven, party));
        const auto share = [&](const QString& of) {
            if (!Connection::IsProven(of))
                return address;
            return Connection::Share(party, weights[of]);
        };
        const auto own = FQueues.find(who);
        if (qint64(own == FQueues.end() ? 0 : own->second.size()) + 1 > share(who))
            return FQueues.end();
        auto most = FQueues.end();
        const auto order = [](const Queues::value_type& queue) {
            return std::pair(!Connection::IsProven(queue.first), queue.second.size());
        };
        for (auto queue = FQueues.begin(); queue != FQueues.end(); ++queue) {
            if (queue->first != who && qint64(queue->second.size()) > share(queue->first) &&
                (most == FQueues.end() || order(*most) < order(*queue)))
                most = queue;
        }
        return most;
    }

    // Those who prove no one take their turns as one party: its place in FTurns is an empty name.
    void Enter(const QString& who)
    {
        if (Connection::IsProven(who)) {
            FTurns.push_back(who);
        } else {
            if (FUnprovenTurns.empty())
                FTurns.push_back({});
            FUnprovenTurns.push_back(who);
        }
    }

    Queues::iterator Forget(Queues::iterator queue)
    {
        if (Connection::IsProven(queue->first)) {
            std::erase(FTurns, queue->first);
        } else {
            std::erase(FUnprovenTurns, queue->first);
            if (FUnprovenTurns.empty())
                std::erase(FTurns, QString());
        }
        return FQueues.erase(queue);
    }

    std::function<void()> Take()
    {
        const std::lock_guard lock(FLock);
        if (FTurns.empty())
            return {};
        const QString party = FTurns.front();
        FTurns.pop_front();
        std::deque<QString>& turns = party.isEmpty() ? FUnprovenTurns : FTurns;
        const QString who = party.isEmpty() ? FUnprovenTurns.front() : party;
        if (party.isEmpty())
            FUnprovenTurns.pop_front();
        const auto queue = FQueues.find(who);
        Waiting& first = queue->second.front();
        if (first.Taken)
            ++*first.Taken;
        auto call = std::move(first.Call);
        queue->second.pop_front();
        --FCount;
        if (queue->second.empty())
            FQueues.erase(queue);
        else
            turns.push_back(who);
        if (party.isEmpty() && !FUnprovenTurns.empty())
            FTurns.push_back({});
        return call;
    }

    std::mutex FLock;
    Queues FQueues;
    // The identities that have calls waiting, the next to be served first; of those who prove no one, the addresses.
    std::deque<QString> FTurns, FUnprovenTurns;
    std::size_t FCount = 0;
};

WaitingCalls& MainThreadCalls()
{
    static WaitingCalls calls;
    return calls;
}

// The tasks wait in one queue, and the main thread is woken once for all that come before it takes them: each wake is
// a write to it, which for some hundreds that close at once cost the network thread as much as the rest of their
// ending. The main thread takes those that wait when it wakes, in the order that they came, and wakes itself again for
// any that came meanwhile, so that other events come between.
class MainThreadTasks
{
public:
    static void Add(std::function<void()> task)
    {
        static MainThreadTasks tasks;
        {
            const std::lock_guard lock(tasks.FLock);
            tasks.FWaiting.push_back(std::move(task));
            if (std::exchange(tasks.FWoken, true))
                return;
        }
        QMetaObject::invokeMethod(qApp, [] { tasks.Run(); });
    }

private:
    void Run()
    {
        // A task that turns the event loop finds the others run after it.
        if (std::exchange(FRunning, true))
            return;
        std::deque<std::function<void()>> batch;
        {
            const std::lock_guard lock(FLock);
            batch.swap(FWaiting);
        }
        for (; !batch.empty(); batch.pop_front())
            batch.front()();
        FRunning = false;
        const std::lock_guard lock(FLock);
        if (FWaiting.empty())
            FWoken = false;
        else
            QMetaObject::invokeMethod(
                qApp, [this] { Run(); }, Qt::QueuedConnection);
    }

    std::mutex FLock;
    std::deque<std::function<void()>> FWaiting;
    bool FWoken = false;    // a run is on its way to the main thread
    bool FRunning = false;  // main thread only
};

void RunOnMainThread(std::function<void()> task)
{
    MainThreadTasks::Add(std::move(task));
}

void Answer(const ServiceMethod& method, const QJsonArray& arguments, const QString& token, const QString& device,
            ConnectionState& state, const QString& account, const QHostAddress& from,
            const std::shared_ptr<Allowance>& memory, const std::function<void(const QJsonObject&)>& send,
            const EventSender& relay, const RoomMaker& makeRoom,
            const std::function<void(std::function<void()>)>& later,
            const std::function<bool(std::function<void()>)>& untilProved = {})
{
    const auto sender = [&send](const char* key) -> Sender {
        return [send, key](const QJsonValue& value) { send({{key, value.isUndefined() ? QJsonValue() : value}}); };
    };
    try {
        Call call(state, account, from, memory, relay, sender("result"), sender("error"), makeRoom);
        call.ShownToken = token;
        call.Device = device;
        call.Later = later;
        if (untilProved) {
            call.KeptUntilProved = [&] {
                return untilProved([&method, arguments, token, device, state = &state, account, from, memory, send,
                                    relay, makeRoom, later] {
                    Answer(method, arguments, token, device, *state, account, from, memory, send, relay, makeRoom,
                           later);
                });
            };
        }
        const QJsonValue result = method.Run(call, arguments);
        if (call.AnswersLater() || call.RunsAgain())
            return;
        QJsonObject answer{{"result", result.isUndefined() ? QJsonValue() : result}};
        if (!call.GivenToken.isEmpty())
            answer["token"] = call.GivenToken;
        if (!call.GivenProof.isEmpty())
            answer["proof"] = call.GivenProof;
        send(answer);
    } catch (const std::exception& error) {
        sender("error")(QString::fromUtf8(error.what()));
    }
}

}  // namespace

Peer::Peer(Listener& listener) : Connection(&listener), FListener(listener)
{
    // Connected first, so that Written counts with it: by the time TLS's bytes are written, what it made of the latest
    // brief answer handed to it is in the socket's buffer, or written.
    connect(this, &QSslSocket::encryptedBytesWritten, this, [this](qint64 bytes) {
        FEncryptedWritten += bytes;
        if (FBriefEncryptedEnds < 0 && FBriefEnds >= 0 && FHanded - bytesToWrite() >= FBriefEnds)
            FBriefEncryptedEnds = FEncryptedWritten + encryptedBytesToWrite();
    });
    OnSocket([this] { Receive(); }, [this] { Close(); }, [this](qint64 bytes) { Written(bytes); });
    FSilence.start(Limits().TimeToLogIn);
    setReadBufferSize(ReadChunk);
    Note();
}

void Peer::Silent()
{
    // One let in on trial has had its time to prove who it is.
    if (!FDismissed && LoggedIn() && OnTrial())
        return Dismiss(NotProven);
    // Of one that has logged in, the silence counts from the last that came, which left the timer as it was.
    if (FHeard.isValid() && !FDismissed) {
        if (const std::chrono::milliseconds heard(FHeard.elapsed()); heard < LongestSilence) {
            FOverdue.invalidate();
            return FSilence.start(LongestSilence - heard);
        }
    }
    // What its client sent in time and the server has not read yet, nor taken its turn for, as while the computer kept
    // the server from running, was no silence of the client: it is judged again once the server has caught up, for as
    // long as a silent client is given at most.
    if (!FDismissed && WaitsForTheServer()) {
        if (!FOverdue.isValid())
            FOverdue.start();
        if (FOverdue.elapsed() < std::chrono::milliseconds(LongestSilence).count())
            return FSilence.start(CatchingUp);
    }
    Close();
}

bool Peer::WaitsForTheServer()
{
    return state() == ConnectedState &&
           (FWaitsItsTurn || bytesAvailable() > 0 || encryptedBytesAvailable() > 0 || Unread() > 0);
}

void Peer::Stalled()
{
    if (FQueued + bytesToWrite() + encryptedBytesToWrite() == 0)
        return;  // it has caught up
    if (FWritten == FWrittenAtStall)
        return Close();
    // What it took may have been the last that the computer's buffers had room for: it is watched until it has
    // caught up, and not only for the first stretch after it missed a message.
    FWrittenAtStall = FWritten;
    FStall.start();
}

void Peer::TookNothing()
{
    if (FWritten == FWrittenWatched && Begun())
        Close();
}

void Peer::MessageOverdue()
{
    if (FReceived - std::exchange(FReceivedWhenDue, FReceived) < MessageFloor)
        return Dismiss("The message did not come whole in time.");
    FMessageDue.start();
}

void Peer::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (FSilence.Fires(id))
        Silent();
    else if (FStall.Fires(id))
        Stalled();
    else if (FTakesNothing.Fires(id))
        TookNothing();
    else if (FMessageDue.Fires(id))
        MessageOverdue();
    else if (FBriefStall.Fires(id))
        BriefAnswerStalled();
    else
        Connection::timerEvent(event);
}

std::chrono::milliseconds ConnectionTimer::remainingTimeAsDuration() const
{
    if (!FTimer.isActive())
        return std::chrono::milliseconds(-1);
    return std::chrono::milliseconds(QAbstractEventDispatcher::instance()->remainingTime(FTimer.timerId()));
}

Peer::~Peer()
{
    Close();
    // A socket that still speaks TLS (which Close lets go only just after) closes as the rest of it goes, and says so
    // to this part of it, which has gone by then. One closed already says nothing more.
    if (state() != UnconnectedState)
        disconnect(this, nullptr, this, nullptr);
    // What its calls kept on the main thread ends there; one whose calls never ran there, as an idle one's, has nothing
    // there to end, and wakes the main thread for nothing, which for some hundreds that close at once cost the network
    // thread as much as the rest of their ending.
    const bool much = FMostHeld > MuchMemory;
    if (FMainStateShared || much) {
        RunOnMainThread([state = FMainState, much] {
            state->clear();
            if (much)
                Connection::GiveBackMemory();
        });
    }
}

void Peer::Close()
{
    if (!Open())
        return;
    FReader = {};
    FWaiting.clear();
    FFed = 0;
    FQueued = FRelayed = 0;
    FMemory->GivesWay(0);
    FStall.stop();
    FTakesNothing.stop();
    FMessageDue.stop();
    FNetworkState->clear();
    MainThreadCalls().Drop(this);
    FBuffered = 0;
    FDiscarding = 0;
    Connection::Close();
}

void Peer::Count(Room* room)
{
    if (!Open())
        return;
    Note();
    if (room)
        FBuffered += room->HandOver();
    FDropsWhatComes = FDiscarding > 0 || FDismissed || !FDismissal.isEmpty();
    // Over TLS, what the socket has taken in from the computer and not decrypted yet waits in a buffer of its own,
    // within ReadChunk as the one that it decrypts into.
    const qint64 buffered = FReader.Held() + bytesAvailable() + encryptedBytesAvailable() + FQueued + bytesToWrite() +
                            encryptedBytesToWrite() + InKernel();
    FMemory->Change(buffered - std::exchange(FBuffered, buffered));
    FMostHeld = std::max(FMostHeld, FMemory->Held());
}

bool Peer::Recount()
{
    Count();
    // One that gives way is closed at once: what it is told on its way out needs no room.
    if (!Open() || FMemory->WasCutOff())
        return false;
    if (Own() > Limits().ConnectionMemory) {
        Close();
        return false;
    }
    if (Fit(0, this))
        return true;
    // Only what it holds of its own is beyond its share: a message that comes is its need, and is refused.
    if (LoggedIn() && FReader.Begun() > 0 && FDiscarding == 0) {
        Discard();
        if (Fit(0, this))
            return true;
    }
    GiveWay();
    return false;
}

void Peer::Discard()
{
    FDiscarding = qsizetype(sizeof(quint32)) + FReader.Begun() - FReader.Size();  // its length comes first
    FReader = {};
    Note();
    Count();
}

void Peer::GiveWay()
{
    // One whose brief call runs, or whose answer has not gone out, stays: the call may have stored what it was asked
    // to, and its client is told so. One whose call still waits takes it with it.
    if (!Open() || !MainThreadCalls().DropUnlessTaken(this, *FBriefTaken, BriefSettled()))
        return;
    FMemory->CutOff();
    // Its client is told why, unless a message is on its way to it in part.
    if (state() == ConnectedState && FFed == 0 && bytesToWrite() + encryptedBytesToWrite() == 0) {
        static const QByteArray reason = Encoded({{"error", GaveWay}});
        const qint64 before = Unsent();
        if (mode() == UnencryptedMode) {
            // It goes as the socket is closed, off this thread, and only to a client that speaks plain: one that begins
            // its TLS handshake would read it as a broken one. Whole messages may be before it in the computer's
            // buffers, as an answer that the client has read and not yet acknowledged: up to a brief answer, they
            // stay, and it goes after them.
            if (before <= BriefAnswer && MayReadPlain()) {
                SayLast(reason);
                FMayLeaveBehind = before;
            }
        } else {
            // This may run within the socket's own sending, which a flush would enter again: Close sends it.
            write(reason);
            // Only the reason may stay behind, to go out after it.
            FMayLeaveBehind = before == 0 ? Unsent() + bytesToWrite() + encryptedBytesToWrite() : 0;
        }
    }
    Close();
}

void Peer::TurnAway()
{
    // Nothing has come from it yet: one that begins a TLS handshake would read the words as a broken one.
    if (Open() && state() == ConnectedState && MayReadPlain()) {
        static const QByteArray reason = Encoded({{"error", TurnedAway}});
        SayLast(reason);
    }
    Close();
}

QString Peer::NoRoomFor(qint64 bytes, Allowance::Tier tier)
{
    // One that would not fit even if every other connection gave way closes none of them: what the server keeps for
    // no connection does not give way.
    if (Own() + bytes > MostOneMayHold())
        return "The call is too large for the server to hold.";
    return Fit(bytes, this, tier) ? QString() : NoRoom;
}

void Peer::WatchMessageInPart(bool begunAnew)
{
    // A message that is refused as it comes must come whole as soon as one that is read.
    if (FDiscarding > 0) {
        if (!FMessageDue.isActive()) {
            FReceivedWhenDue = FReceived;
            FMessageDue.start(MessageTime);
        }
        return;
    }
    const qsizetype length = FReader.Begun();
    if (length < 0 || FRoles.isEmpty()) {
        FMessageDue.stop();
    } else if (begunAnew || !FMessageDue.isActive()) {
        FReceivedWhenDue = FReceived;
        FMessageDue.start(MessageTime);
    }
}

// Whole messages of connections are taken on the network thread one at a time, a message of each identity that has
// any in turn, so that many connections of one that send long calls do not keep another's waiting while theirs are
// read. Each round takes one of every proven identity first; of those that prove no one, it takes at most a part of the
// round's messages and bytes, so that however many addresses they come from they keep a proven one waiting for little.
// Network thread only.
class Turns
{
public:
    void Ask(Peer* peer, const QString& who)
    {
        auto& peers = FWaiting[who];
        if (peers.empty())
            (Connection::IsProven(who) ? FOrder : FUnprovenOrder).push_back(who);
        peers.push_back(peer);
        if (!std::exchange(FScheduled, true))
            QMetaObject::invokeMethod(
                &peer->FListener, [this] { Serve(); }, Qt::QueuedConnection);
    }

private:
    // Of those that prove no one, what a round takes at most.
    static constexpr std::size_t UnprovenMessages = 16;
    static constexpr qint64 UnprovenBytes = 1 << 20;

    // Takes the next message of the first identity of `order`; the bytes that it had come with.
    qint64 TakeOne(std::deque<QString>& order)
    {
        const QString who = order.front();
        order.pop_front();
        auto& peers = FWaiting[who];
        const QPointer<Peer> peer = peers.front();
        peers.pop_front();
        if (peers.empty())
            FWaiting.remove(who);
        else
            order.push_back(who);
        if (!peer)
            return 0;
        const qint64 size = peer->FReader.Size();
        peer->TakeTurn();
        return size;
    }

    // A message of each that waits now; then the event loop reads what has come, and the next round follows.
    void Serve()
    {
        FScheduled = false;
        for (std::size_t round = FOrder.size(); round > 0 && !FOrder.empty(); --round)
            TakeOne(FOrder);
        qint64 bytes = 0;
        for (std::size_t round = std::min(FUnprovenOrder.size(), UnprovenMessages);
             round > 0 && !FUnprovenOrder.empty() && bytes < UnprovenBytes; --round)
            bytes += TakeOne(FUnprovenOrder);
        if ((!FOrder.empty() || !FUnprovenOrder.empty()) && !std::exchange(FScheduled, true)) {
            QObject* context = nullptr;
            for (const auto& peers : std::as_const(FWaiting)) {
                for (const QPointer<Peer>& peer : peers) {
                    if (peer && !context)
                        context = &peer->FListener;
                }
            }
            if (context)
                QMetaObject::invokeMethod(
                    context, [this] { Serve(); }, Qt::QueuedConnection);
            else {
                FScheduled = false;
                FOrder.clear();
                FUnprovenOrder.clear();
                FWaiting.clear();
            }
        }
    }

    QHash<QString, std::deque<QPointer<Peer>>> FWaiting;
    std::deque<QString> FOrder, FUnprovenOrder;
    bool FScheduled = false;
};

static Turns& MessageTurns()
{
    static Turns turns;
    return turns;
}

void Peer::Receive()
{
    // Closed, it may still be sending the reason.
    if (!Open())
        return;
    if (!std::exchange(FEncryptionChosen, true))
        ChooseEncryption();
    if (state() != ConnectedState || (mode() == SslServerMode && !isEncrypted()))
        return;
    if (FDismissed || !FDismissal.isEmpty()) {
        readAll();
        return;
    }
    if (!FRoles.isEmpty())
        FHeard.start();
    // What comes meanwhile waits in the socket's own buffer, which holds at most ReadChunk (over TLS, as much again
    // before it is decrypted), and counts as read.
    if (FWaitsItsTurn) {
        Recount();
        return;
    }

    QByteArray bytes = readAll();
    FReceived += bytes.size();
    bool begunAnew = false;
    try {
        if (FDiscarding > 0) {
            const qsizetype dropped = std::min<qsizetype>(FDiscarding, bytes.size());
            bytes.remove(0, dropped);
            FDiscarding -= dropped;
            if (FDiscarding == 0) {
                begunAnew = true;
                Refuse(NoRoom);
            }
        }
        FReader.Append(bytes);
        Note();
        Count();
        if (Own() > Limits().ConnectionMemory)
            return Close();
        begunAnew = SkipHeartbeats() || begunAnew;
        if (HasWholeMessage())
            WaitTurn();
    } catch (const ERemoteError& error) {
        return Dismiss(error.Message());
    }
    if (Recount())
        WatchMessageInPart(begunAnew);
}

Connection::Proof Peer::ProofDue() const
{
    if (FProofDue != Proof::None)
        return FProofDue;
    // A login that has come whole and waits its turn shows a proof or none.
    if (LoggedIn() || !FWaitsItsTurn)
        return Proof::None;
    return FLoginShows;
}

const QString& Peer::NamedByItsProof() const
{
    static const QString none;
    return Proven() || FDismissed ? none : FNamed;
}

void Peer::WaitTurn()
{
    FWaitsItsTurn = true;
    // A login is read for its proof once, as it comes whole.
    if (FRoles.isEmpty()) {
        const auto login = FReader.Whole(Wire::LongestLogin);
        const QJsonObject shown = login ? QJsonDocument::fromJson(login->toByteArray()).object() : QJsonObject();
        FLoginShows = ProofOf(shown);
        FNamed = FLoginShows == Proof::Token ? NamedWhileChecked(shown["proof"].toString()) : QString();
    }
    Note();
    MessageTurns().Ask(this, Identity());
}

bool Peer::HasWholeMessage() const
{
    return FReader.Whole(FRoles.isEmpty() ? Wire::LongestLogin : Limits().LongestMessage).has_value();
}

bool Peer::SkipHeartbeats()
{
    bool skipped = false;
    while (!FRoles.isEmpty()) {
        const auto text = FReader.Whole(Limits().LongestMessage);
        if (!text || !IsHeartbeat(*text))
            break;
        FReader.Skip();
        Note();
        skipped = true;
    }
    if (skipped)
        Count();
    return skipped;
}

void Peer::TakeTurn()
{
    FWaitsItsTurn = false;
    Note();
    if (!Open() || state() != ConnectedState || FDismissed)
        return;
    try {
        const qsizetype limit = FRoles.isEmpty() ? Wire::LongestLogin : Limits().LongestMessage;
        if (const auto text = FReader.Whole(limit)) {
            // Once read, a message may take many times its length: that room is found before it is read, and held
            // until its call has been answered.
            std::shared_ptr<Room> room;
            QString refusal;
            if (!FRoles.isEmpty()) {
                const qint64 size = Wire::ParsedSize(*text);
                const auto tier = text->size() <= ShortCall ? Allowance::Tier::Brief : Allowance::Tier::Any;
                refusal = NoRoomFor(size, tier);
                if (refusal.isEmpty())
                    room = std::make_shared<Room>(FMemory, size, tier);
            }
            if (!refusal.isEmpty()) {
                FReader.Skip();
                Note();
                Count();
                Refuse(refusal);
            } else {
                const auto message = FReader.Next(limit);
                Note();
                Count();  // the room of the message has gone back
                if (FRoles.isEmpty())
                    LogIn(*message);
                else if (!message->isEmpty())
                    Dispatch(*message, room);
            }
        }
        if (!Open())
            return;
        SkipHeartbeats();
        if (HasWholeMessage())
            WaitTurn();
    } catch (const ERemoteError& error) {
        return Dismiss(error.Message());
    }
    if (!Recount())
        return;
    WatchMessageInPart(true);
    // What came while it waited was left in the socket's buffer.
    if (!FWaitsItsTurn && bytesAvailable() > 0)
        Receive();
}

bool Peer::MayReadPlain()
{
    if (FEncryptionChosen)
        return true;  // it stays plain
    // Of what has come and has not been read, the first byte tells; with nothing yet, a client off this computer
    // speaks TLS where the server does.
    char first = 0;
    if (bytesAvailable() > 0 ? peek(&first, 1) == 1
                             : ::recv(int(socketDescriptor()), &first, 1, MSG_PEEK | MSG_DONTWAIT) == 1)
        return first != TlsHandshake;
    return !FListener.Tls || peerAddress().isLoopback();
}

void Peer::ChooseEncryption()
{
    if (peek(1).startsWith(TlsHandshake) && FListener.Tls) {
        Encrypt(*FListener.Tls);
    } else if (!peerAddress().isLoopback()) {
        Dismiss("The server requires an encrypted connection.");
    } else {
        StaysPlain();
    }
}

void Peer::LogIn(const QJsonObject& message)
{
    const Listener::Login login = FListener.LogIn(message, peerAddress());
    FRoles = login.Roles;
    HasLoggedIn();
    Note();
    FAccount = login.Account;
    FDevice = login.Token;
    FSilence.start(LongestSilence);
    FOverdue.invalidate();
    FHeard.start();
    Send({{"result", true}, {"token", login.Token}});
    Prove(message["proof"]);
    // One on trial proves who it is by its proof, or by a call that proves it, as soon as that is checked.
    if (OnTrial())
        FSilence.start(Limits().TimeToLogIn);
}

void Peer::Prove(const QJsonValue& proof)
{
    FNamed.clear();
    Note();
    UserProofShown shown;
    if (proof.isString()) {
        shown.Token = proof.toString();
        const QString who = ProofNames(shown.Token);
        FMemory->Claim(who);
        // A GPS account's password is at hand: its token proves it at once while it was given by that password. It
        // proves no device of the account's fleet: a device proves itself by its own token at the account's login.
        if (who.startsWith(u"gps ")) {
            const QString password = GpsAccountPassword(who.mid(4));
            if (!password.isEmpty() && ProofHolds(shown.Token, SecretFingerprint(who, password)))
                FMemory->Identify(who);
            return;
        }
        if (!who.startsWith(u"user "))
            return;
        if (const auto holds = ProvesUserNow(shown.Token)) {
            if (*holds)
                FMemory->Identify(who);
            return;
        }
    } else {
        const QJsonObject user = proof.toObject();
        shown.Company = user["company"].toInt();
        shown.UserName = user["user"].toString();
        shown.Digest = user["digest"].toString();
        if (shown.Company <= 0 || shown.UserName.isEmpty() || shown.UserName.size() > Limits().LongestId ||
            shown.Digest.size() > Limits().LongestId)
            return;
        FMemory->Claim(UserIdentity(shown.Company, shown.UserName));
    }
    // The databases are read as a login's are, in the turn of the connection's identity among the logins, or of whom
    // a token that the server gave names, so that digests made up at the same address keep none of his waiting; the
    // check is asked for on the main thread, in the turn of the connection's address.
    const auto check = [link = FListener.Link, peer = QPointer(this), memory = FMemory, shown, from = peerAddress(),
                        turn = shown.Token.isEmpty() ? Identity() : ProofNames(shown.Token)] {
        if (memory->Ended())
            return;
        ProveUser(shown, from, memory, turn, [link, peer](const QString& who, const QString& token) {
            link->Post([peer, who, token] {
                if (!peer || !peer->Open())
                    return;
                peer->FProofDue = Proof::None;
                peer->FNamed.clear();
                peer->Note();
                if (!who.isEmpty()) {
                    peer->FMemory->Identify(who);
                    if (!token.isEmpty())
                        peer->Send({{"event", QJsonObject{{"proof", token}}}});
                }
                for (const auto& again : std::exchange(peer->FAfterProof, {}))
                    again();
            });
        });
    };
    // Each connection asks once, at its login: the check is never refused for the calls that wait.
    FProofDue = shown.Token.isEmpty() ? Proof::Claim : Proof::Token;
    if (FProofDue == Proof::Token)
        FNamed = NamedWhileChecked(shown.Token);
    Note();
    MainThreadCalls().Add(Identity(), {this, check, {}, Device(), Address()}, true);
}

void Peer::Refuse(const QString& reason)
{
    if (std::exchange(FAnswerDue, true))
        throw ERemoteError("The previous call has not been answered yet.");
    Note();
    Send({{"error", reason}});
}

void Peer::Dispatch(const QJsonObject& message, const std::shared_ptr<Room>& room)
{
    if (!message["method"].isString() || !message["arguments"].isArray())
        throw ERemoteError("The message is no call.");
    if (std::exchange(FAnswerDue, true))
        throw ERemoteError("The previous call has not been answered yet.");
    Note();

    const QString name = message["method"].toString();
    const auto [service, method] = Service::Find(name);
    if (!method)
        return Send({{"error", "The method " + name.left(100) + " is not supported by this server."}});
    if (!FRoles.contains(service->Role))
        return Send({{"error", "The service account may not call " + name + '.'}});

    const bool onMain = service->Thread == ServiceThread::Main;
    // A brief call's answer finds its room with the call, in the room of its own that the brief calls keep; another's
    // once it is known, as what it takes is known only then.
    const bool answerHasRoom = onMain && method->IsBrief;
    if (answerHasRoom) {
        if (const QString refusal = NoRoomFor(BriefAnswer, Allowance::Tier::Brief); !refusal.isEmpty())
            return Send({{"error", refusal}});
        *room = Room(FMemory, room->Bytes() + BriefAnswer, Allowance::Tier::Brief);
    }
    // A step of a long call waits its turn behind a call of each other identity, and goes once the connection has.
    const auto later = [from = static_cast<const Peer*>(this), who = Identity(), device = Device(), memory = FMemory,
                        address = Address(), room](std::function<void()> step) {
        if (memory->Ended())
            return;
        MainThreadCalls().Add(who,
                              {from,
                               [memory, room, step = std::move(step)] {
                                   if (!memory->Ended())
                                       step();
                               },
                               {},
                               device,
                               address},
                              true);
    };
    if (!onMain) {
        // A call that must know whom its connection proves waits, once, for the proof of its login to be checked.
        return Answer(*method, message["arguments"].toArray(), message["token"].toString(), FDevice, *FNetworkState,
                      FAccount, peerAddress(), FMemory, Outbox(!answerHasRoom), Relay(), RoomFor(), later,
                      [peer = QPointer(this), room](std::function<void()> again) {
                          if (!peer || peer->FProofDue == Proof::None)
                              return false;
                          // Its room is held until it has been answered.
                          peer->FAfterProof.push_back([room, again = std::move(again)] { again(); });
                          return true;
                      });
    }
    FMainStateShared = true;
    const auto task = [method = method, arguments = message["arguments"].toArray(), token = message["token"].toString(),
                       device = FDevice, state = FMainState, account = FAccount, from = peerAddress(), memory = FMemory,
                       send = Outbox(!answerHasRoom), relay = Relay(), makeRoom = RoomFor(), room, later] {
        Answer(*method, arguments, token, device, *state, account, from, memory, send, relay, makeRoom, later);
    };
    const auto refuse = [peer = QPointer(this)] {
        if (peer)
            peer->Send({{"error", Busy}});
    };
    if (!MainThreadCalls().Add(Identity(),
                               {this, task, refuse, Device(), Address(), answerHasRoom ? FBriefTaken : nullptr}))
        Send({{"error", Busy}});
}

// Usable from any thread, after this connection has gone, and after its port has gone too (PortLink), which drops
// what is handed to it then. On the network thread the message is sent at once; on another it is encoded there, and
// its bytes wait for the network thread in this connection's room.
std::function<void(const QJsonObject&)> Peer::Outbox(bool answerFindsRoom)
{
    return [link = FListener.Link, peer = QPointer(this), memory = FMemory,
            makeRoom = answerFindsRoom ? RoomFor() : RoomMaker()](const QJsonObject& message) {
        if (link->OnItsThread()) {
            if (peer)
                peer->Send(message);
            return;
        }
        const bool isAnswer = !message.contains("event");
        QByteArray bytes = Encoded(message);
        // Others give way to an answer as they do to a call; it is refused when its caller would itself be the one,
        // and told so when no connection could ever hold it.
        if (isAnswer && makeRoom && !makeRoom(bytes.size())) {
            const bool never = bytes.size() + Connection::PlainCost > Connection::MostOneMayHold();
            bytes = Encoded({{"error", never ? TooLargeAnswer : NoRoom}});
        }
        const auto room = std::make_shared<Room>(memory, bytes.size());
        const auto send = [peer, bytes, isAnswer, room] {
            if (peer)
                peer->Send(bytes, isAnswer, room.get());
        };
        link->Post(send);
    };
}

// Usable from any thread, and after this connection or its port has gone. Another thread waits while the network
// thread, which alone closes connections, makes the room; once the port has gone there is none.
RoomMaker Peer::RoomFor()
{
    return [link = FListener.Link, peer = QPointer(this)](qint64 bytes) {
        bool made = false;
        const auto make = [&] { made = peer && peer->Open() && peer->NoRoomFor(bytes).isEmpty(); };
        if (link->OnItsThread())
            make();
        else
            link->Run(make);
        return made;
    };
}

// Usable from any thread, and after this connection or its port has gone. On another thread than the connection's, the
// event is sent later, and it counts as sent; meanwhile it waits in this connection's room.
EventSender Peer::Relay()
{
    return [link = FListener.Link, peer = QPointer(this), memory = FMemory](const QByteArray& bytes) {
        if (link->OnItsThread())
            return !peer || peer->Deliver(bytes);
        const auto room = std::make_shared<Room>(memory, bytes.size());
        const auto take = [peer, bytes, room] {
            if (peer)
                peer->Deliver(bytes, room.get());
        };
        link->Post(take);
        return true;
    };
}

bool Peer::Deliver(const QByteArray& bytes, Room* room)
{
    if (state() != ConnectedState || !Open() || FDismissed)
        return true;  // nothing waits for a connection that has gone
    // What its room held is free for it.
    const qint64 more = bytes.size() - (room ? room->Bytes() : 0);
    const bool full = FMemory->Held() + more > Limits().ConnectionMemory;
    // What closed connections over TLS hold until their sockets go is nobody's need: it goes first.
    if (!full)
        LetTlsSocketsGo(more);
    // Within the room of all, a longer backlog of others' messages waiting elsewhere gives way to this one: no
    // connection that reads slowly keeps those that read from what is sent to them.
    for (qint64 beyond = 0; !full && (beyond = Allowance::Beyond(more)) > 0;) {
        Connection* backlog = *std::ranges::max_element(All(), {}, &Connection::Sheddable);
        if (backlog == this || backlog->Sheddable() <= FRelayed + bytes.size() || backlog->Shed(beyond) == 0)
            break;
    }
    if (full || Allowance::Beyond(more) > 0) {
        ++FMissed;
        Feed();  // tells it at once when nothing else waits
        const std::chrono::milliseconds patience = full ? LongestStall : Limits().LongestReceiverStall;
        if (FQueued + bytesToWrite() + encryptedBytesToWrite() > 0 &&
            (!FStall.isActive() || FStall.remainingTimeAsDuration() > patience)) {
            FWrittenAtStall = FWritten;
            FStall.start(patience);
        }
        return false;
    }
    Queue(bytes, true);
    Count(room);
    return true;
}

bool Peer::Begun() const
{
    return !FWaiting.empty() && FWaiting.front().Relayed && FFed > 0;
}

qint64 Peer::Sheddable() const
{
    return FRelayed - (Begun() ? FWaiting.front().Bytes.size() - FFed : 0);
}

qint64 Peer::Shed(qint64 bytes)
{
    qint64 shed = 0;
    for (auto next = FWaiting.end(); shed < bytes && next != FWaiting.begin();) {
        --next;
        if (!next->Relayed || (next == FWaiting.begin() && FFed > 0))
            continue;
        shed += next->Bytes.size();
        ++FMissed;
        next = FWaiting.erase(next);
    }
    FQueued -= shed;
    FRelayed -= shed;
    Note();
    Feed();  // tells it at once when nothing else waits
    Count();
    return shed;
}

void Peer::Queue(const QByteArray& bytes, bool relayed, qint64 brief)
{
    // A connection learns how many messages it missed before those that came after them.
    if (relayed && FMissed > 0)
        Queue(Missed(std::exchange(FMissed, 0)), false);
    FWaiting.push_back({bytes, relayed, brief});
    FQueued += bytes.size();
    if (relayed)
        FRelayed += bytes.size();
    Note();
    Feed();
}

void Peer::Feed()
{
    while (state() == ConnectedState && Open() && bytesToWrite() + encryptedBytesToWrite() < ReadChunk) {
        if (FWaiting.empty()) {
            if (FMissed > 0)
                Queue(Missed(std::exchange(FMissed, 0)), false);
            break;
        }
        Waiting& next = FWaiting.front();
        const qsizetype piece = std::min<qsizetype>(ReadChunk, next.Bytes.size() - FFed);
        write(next.Bytes.constData() + FFed, piece);
        FFed += piece;
        FQueued -= piece;
        FHanded += piece;
        if (next.Relayed) {
            FRelayed -= piece;
            Note();
        }
        if (FFed == next.Bytes.size()) {
            if (next.Brief == FBriefAnswered && next.Brief > FBriefWritten)
                FBriefEnds = FHanded;
            FWaiting.pop_front();
            FFed = 0;
        }
    }
    if (Open())
        FMemory->GivesWay(Sheddable());
    // The rest of a message that has begun to go out cannot give way to others' need of room: it is held only while
    // the connection takes some of it.
    if (!Begun() || !Open())
        FTakesNothing.stop();
    else if (!FTakesNothing.isActive() || FWritten != FWrittenWatched) {
        FWrittenWatched = FWritten;
        FTakesNothing.start(Limits().LongestReceiverStall);
    }
}

void Peer::Written(qint64 bytes)
{
    FWritten += bytes;
    NoteBriefWritten();
    // Its client takes what waits before the answer: it has not stalled.
    if (FBriefWritten < FBriefAnswered) {
        FBriefStalled = false;
        FBriefStall.start();
    }
    Feed();
    Recount();
}

void Peer::NoteBriefWritten()
{
    if (FBriefWritten >= FBriefAnswered)
        return;
    // What waits behind the answer does not keep it from having gone: the socket's buffer goes out in order.
    const bool handed = FBriefEnds >= 0 && FHanded - bytesToWrite() >= FBriefEnds;
    const bool written = FQueued + bytesToWrite() + encryptedBytesToWrite() == 0 ||
                         (handed && (mode() == UnencryptedMode ||
                                     (FBriefEncryptedEnds >= 0 && FEncryptedWritten >= FBriefEncryptedEnds)));
    if (!written)
        return;
    FBriefWritten = FBriefAnswered;
    FBriefStall.stop();
}

void Peer::BriefAnswerStalled()
{
    // Its client has taken nothing of what waits before the answer for as long as a receiver is given: it gives way
    // when others need its place or room, as one whose answer has gone would.
    if (FBriefWritten < FBriefAnswered)
        FBriefStalled = true;
}

void Peer::Send(const QJsonObject& message)
{
    Send(Encoded(message), !message.contains("event"));
}

void Peer::Send(const QByteArray& bytes, bool isAnswer, Room* room)
{
    if (isAnswer) {
        FAnswerDue = false;
        Note();
    }
    // One call is answered at a time: an answer while a brief call taken is unanswered is its answer. It has been
    // written once it has been handed to the computer (NoteBriefWritten), or when it goes nowhere.
    const bool brief = isAnswer && *FBriefTaken > FBriefAnswered;
    if (brief) {
        ++FBriefAnswered;
        FBriefEnds = FBriefEncryptedEnds = -1;
        FBriefStalled = false;
    }
    if (state() != ConnectedState || !Open() || FDismissed || bytes.isEmpty()) {
        FBriefWritten = FBriefAnswered;
        return;
    }
    // A client that does not read is not buffered for without end.
    if (Own() - (room ? room->Bytes() : 0) + bytes.size() > Limits().ConnectionMemory) {
        FBriefWritten = FBriefAnswered;
        return Close();
    }
    Queue(bytes, false, brief ? FBriefAnswered : 0);
    NoteBriefWritten();
    if (FBriefWritten < FBriefAnswered && !FBriefStall.isActive())
        FBriefStall.start(Limits().LongestReceiverStall);
    Count(room);
    if (Recount() && brief && !FDismissal.isEmpty()) {
        // One on trial whose call has proved who it is stays.
        const QString reason = std::exchange(FDismissal, {});
        if (reason != NotProven || OnTrial())
            Dismiss(reason);
    }
}

void Peer::Dismiss(const QString& reason)
{
    if (FDismissed || !Open())
        return;
    // Its calls that wait go with it, unread by the main thread. A brief call that runs is answered first and the
    // reason follows, so that what it stored is answered as stored; meanwhile what comes is dropped.
    MainThreadCalls().Drop(this);
    if (*FBriefTaken > FBriefAnswered) {
        if (FDismissal.isEmpty())
            FDismissal = reason;
        FReader = {};
        FMessageDue.stop();
        Note();
        Count();
        return;
    }
    const qint64 before = Unsent() + bytesToWrite() + encryptedBytesToWrite();
    Send({{"error", reason}});
    flush();
    // Only the reason may stay behind: a client that has not taken what came before it takes nothing.
    FMayLeaveBehind = Unsent() + bytesToWrite() + encryptedBytesToWrite() - before;
    if (!Open() || state() != ConnectedState)
        return;
    FDismissed = true;
    FReader = {};
    Note();
    FMessageDue.stop();
    FStall.stop();
    FTakesNothing.stop();
    Count();
    if (mode() == UnencryptedMode && bytesToWrite() == 0)
        ::shutdown(int(socketDescriptor()), SHUT_WR);
    FSilence.start(Lingering);
}
