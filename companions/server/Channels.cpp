// Callback channels: messages relayed between the programs that are connected at the moment.
#include "Limits.h"
#include "Service.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QTimer>
#include <QtEndian>

#include <deque>

namespace {

// Shorter than the sender's own patience, so that a busy receiver does not cost the sender its connection.
constexpr auto TimeToAnswer = RemoteCallTimeout * 2 / 3;

// A client id belongs to the connection that registered it first, and is never given to another, even after that
// connection has gone: each client makes a new one for each registration. Of the ids given up only a digest is kept,
// in memory, for at least an hour while there is room and the server runs: a restart forgets them. Each account at each
// address may give up so many within the hour, far more than programs that register a few times for each connection;
// beyond that it takes no new id until the hour has passed: a flood of registrations keeps out the one that floods, and
// no one else. Beyond the most that are kept, which only many addresses together can fill within the hour, the oldest
// are forgotten. They are counted in the room of all as the server's own, and take at most an eighth of it.
constexpr qsizetype IdsGivenUpPerHour = 5'000;
constexpr std::size_t MostRetiredIds = 200'000;
constexpr std::chrono::hours RetiredIdMemory{1};
// What one id given up takes, near enough: its entries in the order and in the set.
constexpr qint64 RetiredIdBytes = 128;

// Half of a digest of the id: short, so that many can be kept.
struct IdDigest
{
    quint64 First = 0, Second = 0;
    bool operator==(const IdDigest&) const = default;
};

size_t qHash(const IdDigest& digest, size_t seed = 0)
{
    return qHashMulti(seed, digest.First, digest.Second);
}

struct RetiredId
{
    IdDigest Digest;
    QString By;  // the account at the address that gave it up, shared with all that it gave up
    std::chrono::steady_clock::time_point Since;
};

std::size_t MostRetired()
{
    return std::min<std::size_t>(MostRetiredIds, Limits().AllMemory / 8 / RetiredIdBytes);
}

struct Receiver;
QList<const Receiver*> Receivers;
QHash<QString, const Receiver*> Holders;
QSet<IdDigest> Retired;
std::deque<RetiredId> RetiredInOrder;
// Of RetiredInOrder, the first are those given up over an hour ago, which no longer count against whoever gave them
// up; of the others, how many each gave up.
std::size_t RetiredOverAnHourAgo = 0;
QHash<QString, qsizetype> GivenUpWithinTheHour;
Room RetiredRoom{Allowance::Server(), 0};
qint64 LastReceiver = 0;

IdDigest DigestOf(const QString& clientId)
{
    const QByteArray digest = QCryptographicHash::hash(clientId.toUtf8(), QCryptographicHash::Sha256);
    return {qFromUnaligned<quint64>(digest.constData()), qFromUnaligned<quint64>(digest.constData() + 8)};
}

bool IsRetired(const QString& clientId)
{
    return Retired.contains(DigestOf(clientId));
}

void Uncount(const QString& by)
{
    if (const auto count = GivenUpWithinTheHour.find(by); count != GivenUpWithinTheHour.end() && --*count <= 0)
        GivenUpWithinTheHour.erase(count);
}

void ForgetOld()
{
    const auto hourAgo = std::chrono::steady_clock::now() - RetiredIdMemory;
    for (; RetiredOverAnHourAgo < RetiredInOrder.size() && RetiredInOrder[RetiredOverAnHourAgo].Since < hourAgo;
         ++RetiredOverAnHourAgo)
        Uncount(RetiredInOrder[RetiredOverAnHourAgo].By);
    while (RetiredInOrder.size() > MostRetired()) {
        if (RetiredOverAnHourAgo > 0)
            --RetiredOverAnHourAgo;
        else
            Uncount(RetiredInOrder.front().By);
        Retired.remove(RetiredInOrder.front().Digest);
        RetiredInOrder.pop_front();
    }
    RetiredRoom.Resize(qint64(RetiredInOrder.size()) * RetiredIdBytes);
}

void Retire(const QString& clientId, const QString& by)
{
    if (clientId.isEmpty())
        return;
    const IdDigest digest = DigestOf(clientId);
    if (Retired.contains(digest))
        return;
    Holders.remove(clientId);
    Retired.insert(digest);
    auto count = GivenUpWithinTheHour.find(by);
    if (count == GivenUpWithinTheHour.end())
        count = GivenUpWithinTheHour.insert(by, 0);
    ++*count;
    RetiredInOrder.push_back({digest, count.key(), std::chrono::steady_clock::now()});
    ForgetOld();
}

// Each id taken is given up once at most, so that an account at an address gives up at most these and the one it
// holds.
bool RoomForNewId(const QString& by)
{
    ForgetOld();
    return GivenUpWithinTheHour.value(by) < IdsGivenUpPerHour;
}

// What a receiver's texts take of the server's memory, near enough.
qint64 BytesOf(const QString& channel, const QString& clientId, const QString& callbackId)
{
    return 2 * (channel.size() + clientId.size() + callbackId.size()) + 200;
}

struct Receiver
{
    ~Receiver()
    {
        Receivers.removeOne(this);
        Retire(ClientId, By);
    }

    // Stands for the connection where an address might be taken again by the next one.
    const qint64 Number = ++LastReceiver;
    QString By;  // the account and address of the connection
    QString Channel;
    QString ClientId;
    QString CallbackId;
    EventSender Send;
};

struct Notification
{
    qint64 To = 0;
    Sender Answer;
};

QHash<qint64, Notification> Unanswered;
qint64 LastTicket = 0;

void RegisterChannel(Call& call, const QString& channel, const QString& clientId, const QString& callbackId)
{
    CheckIdLength(channel, "The name of a channel");
    CheckIdLength(clientId, "A client id");
    CheckIdLength(callbackId, "A callback id");
    Receiver& receiver = call.State<Receiver>();
    receiver.By = call.Account + '\n' + call.From.toString();
    if (clientId != receiver.ClientId && (Holders.contains(clientId) || IsRetired(clientId)))
        throw ERemoteError("The client id belongs to another connection.");
    if (clientId != receiver.ClientId && !clientId.isEmpty() && !RoomForNewId(receiver.By))
        throw ERemoteError("So many client ids were given up here within the hour that no new one is taken now: try "
                           "again later.");
    const qint64 before =
        Receivers.contains(&receiver) ? BytesOf(receiver.Channel, receiver.ClientId, receiver.CallbackId) : 0;
    const qint64 after = BytesOf(channel, clientId, callbackId);
    if (after > before)
        call.Memory->Take(after - before);
    else
        call.Memory->Give(before - after);
    if (clientId != receiver.ClientId) {
        Retire(receiver.ClientId, receiver.By);
        if (!clientId.isEmpty())
            Holders.insert(clientId, &receiver);
    }
    receiver.Channel = channel;
    receiver.ClientId = clientId;
    receiver.CallbackId = callbackId;
    receiver.Send = call.SendEvent;
    if (!Receivers.contains(&receiver))
        Receivers << &receiver;
}

// Every receiver counts a copy until it has been sent: the sender answers for the lot within its own room, so that one
// message cannot make the others hold many times what it may hold itself. A receiver that has no room for it misses
// it, and is told so; the sender then learns that not all have it.
bool Broadcast(Call& call, const QString& channel, const QJsonValue& message)
{
    QList<const Receiver*> to = Receivers;
    to.removeIf(
        [&](const Receiver* receiver) { return receiver->Channel != channel || receiver->CallbackId.isEmpty(); });
    if (to.isEmpty())
        return true;
    const QByteArray event = Wire::Encode({{"event", QJsonObject{{"message", message}}}});
    if (call.Memory->Held() + to.size() * event.size() > Limits().ConnectionMemory)
        throw ERemoteError(QString("The message is too long for %1 receivers.").arg(to.size()));
    bool all = true;
    for (const Receiver* receiver : std::as_const(to))
        all = receiver->Send(event) && all;
    return all;
}

void Settle(qint64 ticket, const QJsonValue& answer)
{
    if (Unanswered.contains(ticket))
        Unanswered.take(ticket).Answer(answer);
}

void Notify(Call& call, const QString& clientId, const QString& callbackId, const QJsonValue& message)
{
    const Receiver* receiver = Holders.value(clientId);
    if (!receiver || receiver->CallbackId != callbackId || callbackId.isEmpty())
        return;
    const qint64 ticket = ++LastTicket;
    const QByteArray event = Wire::Encode({{"event", QJsonObject{{"message", message}, {"ticket", ticket}}}});
    if (!receiver->Send(event))
        return;
    Unanswered[ticket] = {receiver->Number, call.AnswerLater()};
    QTimer::singleShot(TimeToAnswer, [ticket] { Settle(ticket, {}); });
}

void AnswerNotification(Call& call, qint64 ticket, const QJsonValue& answer)
{
    if (Unanswered.value(ticket).To == call.State<Receiver>().Number)
        Settle(ticket, answer);
}

QString ChannelClients(Call&, const QString& channel)
{
    QJsonArray items;
    for (const Receiver* receiver : Receivers) {
        if (receiver->Channel == channel)
            items.append(QJsonObject{{"names", receiver->ClientId}});
    }
    return QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
}

const Service ChannelService(ServiceRole::Channels, {{"DSAdmin.RegisterChannel", RegisterChannel},
                                                     {"DSAdmin.BroadcastObjectToChannel", Broadcast},
                                                     {"DSAdmin.NotifyObject", Notify},
                                                     {"DSAdmin.AnswerNotification", AnswerNotification},
                                                     {"TCallbackhelper.ChannelClients", ChannelClients}});

}  // namespace
