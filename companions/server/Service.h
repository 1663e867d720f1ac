// How a file of this folder adds remote methods to the server:
//
//     bool AddLog(Call& call, const QString& text, int type) { ... }
//     const Service Log(ServiceRole::Utility, {{"TMiscfunctions.AddLog", AddLog}});
//
// Only the role's account may call them. The arguments are checked against the function's own, and whatever it raises
// reaches the client as an error.
#pragma once

#include "core/ServiceSettings.h"
#include "platform/remote/Wire.h"

#include <QHostAddress>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <typeindex>

using ConnectionState = std::map<std::type_index, std::shared_ptr<void>>;

// An address as the shares count it: a host is given an IPv6 /64 of its own, and may take any address of it, so the
// /64 is one.
QString AddressShare(const QHostAddress& address);
using Sender = std::function<void(const QJsonValue&)>;
// Sends a connection an event made with Wire::Encode, which many may share. False when the connection has no room for
// it now: it is told later how many it missed. Nothing is sent once the connection has gone.
using EventSender = std::function<bool(const QByteArray& encodedEvent)>;
// Makes room for `bytes` more of the caller's connection in the room of all, by the rule of MaxMemoryMB with the caller
// as the one that asks (Connection::Fit): false, with nobody closed for it, when the caller would itself be the one to
// give way, or has gone. Any thread may call it.
using RoomMaker = std::function<bool(qint64 bytes)>;

// The bytes of the server's memory that one connection holds, within its own bound and that of all connections
// together (MaxConnectionMB, MaxMemoryMB). Whatever it still holds is given back when it goes. Its counts may change on
// any thread.
class Allowance
{
public:
    // Of what a need of room is. The brief calls of devices (a position, a visit, a login) and their answers keep a
    // room of their own, which nothing else may take: holders of long messages cannot keep them out.
    enum class Tier
    {
        Any,
        Brief,
    };

    Allowance() = default;
    Q_DISABLE_COPY_MOVE(Allowance)
    ~Allowance()
    {
        Change(-FHeld);
        AllPending -= FPending;
    }

    // Raises, taking nothing, when this connection would then hold more than it may. When all connections hold more
    // than they may, the one that holds the most is closed after the call.
    void Take(qint64 bytes);
    void Give(qint64 bytes) { Change(-bytes); }
    // Whatever the bounds: for what has already come in or is sent; the caller makes room after.
    void Change(qint64 bytes)
    {
        const std::lock_guard lock(FClassLock);
        FHeld += bytes;
        All += bytes;
        if (FProven)
            AllProven += bytes;
    }

    qint64 Held() const { return FHeld; }
    static qint64 AllHeld() { return All; }
    // Of all, what those that proved who they are hold, and what the server keeps for them.
    static qint64 ProvenHeld() { return AllProven; }
    // Of MaxMemoryMB, what the brief calls keep.
    static qint64 Reserve();
    // By how much the room of all would be passed if `bytes` more of `tier` were held: zero or less when they fit.
    static qint64 Beyond(qint64 bytes, Tier tier = Tier::Any);
    // Of what it holds, what others' messages that wait for it take: they give way when the room of all is needed.
    // The network thread tells it; any thread may ask for the sum of all.
    void GivesWay(qint64 bytes) { AllGivingWay += bytes - FGivesWay.exchange(bytes); }
    static qint64 AllThatGivesWay() { return AllGivingWay; }
    // Whom the connection has shown itself to be beyond its address: a user who proved his own password, or a GPS
    // account, and of an account's fleet the device, which counts as one in the account's share: the token that the
    // server gave it for that account, which it showed at the account's login; none when it showed none. Empty while it
    // proves no one; it then shares what those who prove no one may hold, by its address (docs/server.md, Shares).
    void Identify(const QString& who, const QString& device = {})
    {
        const std::lock_guard lock(FWhoLock);
        FWho = who;
        FDevice = who.isEmpty() ? QString() : device;
        ++FIdentified;
        const std::lock_guard counting(FClassLock);
        if (FProven != !who.isEmpty()) {
            FProven = !who.isEmpty();
            AllProven += FProven ? FHeld.load() : -FHeld.load();
        }
    }
    QString Who() const
    {
        const std::lock_guard lock(FWhoLock);
        return FWho;
    }
    QString Device() const
    {
        const std::lock_guard lock(FWhoLock);
        return FDevice;
    }
    bool Proven() const { return FProven; }
    // Whom the proof shown at its login names, whether or not its check has found that it proves him: empty when it
    // showed none. A lock cut off while its connection proved no one is taken again only by whom its proof named.
    void Claim(const QString& who)
    {
        const std::lock_guard lock(FWhoLock);
        FClaimed = who;
    }
    QString Claimed() const
    {
        const std::lock_guard lock(FWhoLock);
        return FClaimed;
    }
    // Goes up each time it is told whom the connection is: what was read of it before may be kept until then.
    int Identified() const { return FIdentified; }
    // The edit locks that it holds: such a connection gives way last, and its locks end visibly when it does.
    void HoldsLocks(qsizetype count) { FLocks = count; }
    qsizetype Locks() const { return FLocks; }
    // Set when the connection is closed for another's need of room, before what it holds ends.
    void CutOff() { FCutOff = true; }
    bool WasCutOff() const { return FCutOff; }

    // Gives back all that it holds but its rooms, which go back as they go: for a connection that has ended.
    void GiveBack();
    // Once GiveBack has been called.
    bool Ended() const { return FEnded; }
    // What GiveBack would give back, at once or as its calls and session end.
    qint64 Releasable() const { return FHeld; }

    // What the server keeps of its own, for no connection: it counts in the room of all, and no connection that
    // closes gives it back.
    static const std::shared_ptr<Allowance>& Server();
    // What it keeps for an identity beyond its connections, as a GPS account's latest records: it counts in the room
    // of all and in that identity's share. When the identity holds more than its share and another's need takes it,
    // it gives way before any connection: `giveWay` is called on the network thread, and what its rooms hold counts
    // as free until they give it back. Made at its first use, and kept.
    static std::shared_ptr<Allowance> KeptFor(const QString& who, std::function<void()> giveWay);
    static std::vector<std::shared_ptr<Allowance>> AllKept();
    // Of what is kept so, what has not given way.
    qint64 Unreleased() const
    {
        const std::lock_guard lock(FRoomsLock);
        return FInRooms - FPending;
    }
    // Gives way: what its rooms hold counts as free from now on, until they give it back.
    void Release();

private:
    friend class Room;

    std::atomic<qint64> FHeld = 0;
    static inline std::atomic<qint64> All = 0;
    static inline std::atomic<qint64> AllBrief = 0;  // of All, in rooms of the brief tier
    std::atomic<qint64> FGivesWay = 0;
    mutable std::mutex FWhoLock;
    QString FWho;
    QString FClaimed;
    QString FDevice;
    // Keeps FHeld and the class that it counts in together.
    std::mutex FClassLock;
    std::atomic<bool> FProven = false;
    std::atomic<int> FIdentified = 0;
    static inline std::atomic<qint64> AllProven = 0;
    std::atomic<qsizetype> FLocks = 0;
    std::atomic<bool> FCutOff = false;
    std::atomic<bool> FEnded = false;
    static inline std::atomic<qint64> AllGivingWay = 0;
    mutable std::mutex FRoomsLock;
    qint64 FInRooms = 0;             // of FHeld
    std::function<void()> FGiveWay;  // of what is kept for an identity
    // Of FInRooms once it has ended, what has not gone back yet: it goes as soon as the calls and the session that it
    // was kept for end, and counts as free meanwhile.
    qint64 FPending = 0;
    static inline std::atomic<qint64> AllPending = 0;
};

// What an edit lock of a connection that was closed for others' need still takes until it ends, its holder's name
// apart: a digest of its record and its entries.
constexpr qint64 CutOffLockBytes = 128;

// What the server keeps between reading a message and writing the last byte of what it causes, in the allowance that
// it is kept for: a call's arguments once read until it has been answered or dropped, an answer or event on its way to
// the network thread, a record remembered. It travels with what it counts, and is given back when that goes, on
// whichever thread, even after the connection has ended. It is taken whatever the bounds: whoever makes one has made
// room first.
class Room
{
public:
    Room() = default;
    Room(std::shared_ptr<Allowance> memory, qint64 bytes, Allowance::Tier tier = Allowance::Tier::Any);
    Room(Room&& other) noexcept
        : FMemory(std::move(other.FMemory)), FBytes(std::exchange(other.FBytes, 0)), FTier(other.FTier)
    {
    }
    Room& operator=(Room&& other) noexcept;
    Q_DISABLE_COPY(Room)
    ~Room() { Resize(0); }

    qint64 Bytes() const { return FBytes; }
    // Whatever the bounds, as it was taken.
    void Resize(qint64 bytes);
    // Leaves what it counts to its allowance, for the connection to count from now on as its own: the room of all
    // never counts it twice, nor misses it. What it counted.
    qint64 HandOver();

private:
    std::shared_ptr<Allowance> FMemory;
    qint64 FBytes = 0;
    Allowance::Tier FTier = Allowance::Tier::Any;
};

class Call
{
public:
    Call(ConnectionState& state, const QString& account, const QHostAddress& from, std::shared_ptr<Allowance> memory,
         EventSender sendEvent, Sender sendResult, Sender sendError, RoomMaker makeRoom)
        : Account(account), From(from), Memory(std::move(memory)), SendEvent(std::move(sendEvent)),
          MakeRoom(std::move(makeRoom)), FState(state), FSendResult(std::move(sendResult)),
          FSendError(std::move(sendError))
    {
    }

    // What a service remembers of the caller: made at first use, and destroyed when the connection goes.
    template <class T>
    T& State()
    {
        std::shared_ptr<void>& state = FState[typeid(T)];
        if (!state)
            state = std::make_shared<T>();
        return *static_cast<T*>(state.get());
    }

    // The method's own result is then dropped: the caller waits until the function given here is called, once.
    Sender AnswerLater()
    {
        FAnswersLater = true;
        return FSendResult;
    }
    // The same for a call that may fail later: it is answered with the error given to the function, as if raised.
    Sender RefuseLater()
    {
        FAnswersLater = true;
        return FSendError;
    }
    bool AnswersLater() const { return FAnswersLater; }
    // For a method of the network thread that must know whom the caller has proved: true while the proof that his
    // connection showed at its login is being checked. The method's result is then dropped and the call runs again
    // once that has been checked; false when nothing is being checked, or on the main thread.
    bool AgainOnceProved()
    {
        FRunsAgain = KeptUntilProved && KeptUntilProved();
        return FRunsAgain;
    }
    bool RunsAgain() const { return FRunsAgain; }

    // The service account that the caller's connection logged in to, and the caller's address.
    const QString Account;
    const QHostAddress From;
    // What the caller's connection holds: a state that keeps much takes its room here, and gives it back.
    const std::shared_ptr<Allowance> Memory;
    // May be kept; it does nothing once the connection has gone.
    const EventSender SendEvent;
    // For what a state is to take of Memory beyond the room of the call: others give way to it as to the call.
    const RoomMaker MakeRoom;
    // For a method that logs in an account of its own: the token that the caller showed with the call, and one that
    // the answer gives it (DeviceTokens.h).
    QString ShownToken;
    QString GivenToken;
    // The token of the device that the caller's connection logged in as, the one that it showed or the one that its
    // login gave it: empty when the server gives none. No other device can show it.
    QString Device;
    // For a method that proves who the caller is: a token that proves it again at a later login (DeviceTokens.h).
    QString GivenProof;
    // For a long call of the main thread that answers later: runs `step` there after a call of each other identity
    // that waits, so that one call does not keep the others out for long. Nothing runs once the connection has gone.
    std::function<void(std::function<void()> step)> Later;
    // Of the network thread's calls, set by the connection for AgainOnceProved: keeps the call to run again once the
    // proof of its login has been checked, and is true, while that is being checked.
    std::function<bool()> KeptUntilProved;

private:
    bool FRunsAgain = false;
    ConnectionState& FState;
    Sender FSendResult;
    Sender FSendError;
    bool FAnswersLater = false;
};

// Of a method that the main thread answers: a brief call of a device, whose answer takes a few hundred bytes. It
// keeps a room of its own (Allowance::Tier::Brief), found with the call, where another's answer finds its room once it
// is known.
constexpr bool Brief = true;

struct ServiceMethod
{
    template <class Result, class... Arguments>
    ServiceMethod(const char* name, Result (*function)(Call&, Arguments...), bool brief = false)
        : Name(name), IsBrief(brief)
    {
        Run = [function](Call& call, const QJsonArray& values) {
            if (values.size() != qsizetype(sizeof...(Arguments)))
                throw ERemoteError("The remote call has a wrong number of arguments.");
            return Apply(function, call, values, std::index_sequence_for<Arguments...>());
        };
    }

    const char* Name;
    const bool IsBrief;
    std::function<QJsonValue(Call&, const QJsonArray&)> Run;

private:
    template <class Result, class... Arguments, size_t... Index>
    static QJsonValue Apply(Result (*function)(Call&, Arguments...), Call& call,
                            [[maybe_unused]] const QJsonArray& values, std::index_sequence<Index...>)
    {
        const auto run = [&] { return function(call, Wire::Read<std::decay_t<Arguments>>(values[Index])...); };
        if constexpr (std::is_void_v<Result>)
            return run(), QJsonValue();
        else
            return run();
    }
};

// Either way the methods of a service run one at a time, and its states end on the same thread.
enum class ServiceThread
{
    Network,  // for methods that answer at once: while one runs, no client is served
    Main,     // for methods that use a session or the database
};

struct Service
{
    Service(ServiceRole role, std::vector<ServiceMethod> methods, ServiceThread thread = ServiceThread::Network);
    Q_DISABLE_COPY_MOVE(Service)

    // Both null when no service has the method.
    static std::pair<const Service*, const ServiceMethod*> Find(const QString& method);

    const ServiceRole Role;
    const std::vector<ServiceMethod> Methods;
    const ServiceThread Thread;
};

// At the server's end: the logins that wait are dropped, and the one that reads its databases has `within` to finish.
// False when it has not, as when its database does not answer: the process then ends without waiting for it.
bool EndLogins(std::chrono::milliseconds within);
