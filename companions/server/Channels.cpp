// Callback channels: messages relayed between the programs that are connected at the moment.
#include "Service.h"

#include <QJsonDocument>
#include <QTimer>

namespace {

// Shorter than the sender's own patience, so that a busy receiver does not cost the sender its connection.
constexpr auto TimeToAnswer = RemoteCallTimeout * 2 / 3;

struct Receiver;
QList<const Receiver*> Receivers;

struct Receiver
{
    ~Receiver() { Receivers.removeOne(this); }

    QString Channel;
    QString ClientId;
    QString CallbackId;
    Sender Send;
};

struct Notification
{
    const Receiver* To = nullptr;
    Sender Answer;
};

QHash<qint64, Notification> Unanswered;
qint64 LastTicket = 0;

void RegisterChannel(Call& call, const QString& channel, const QString& clientId, const QString& callbackId)
{
    Receiver& receiver = call.State<Receiver>();
    receiver.Channel = channel;
    receiver.ClientId = clientId;
    receiver.CallbackId = callbackId;
    receiver.Send = call.SendEvent;
    if (!Receivers.contains(&receiver))
        Receivers << &receiver;
}

bool Broadcast(Call&, const QString& channel, const QJsonValue& message)
{
    for (const Receiver* receiver : Receivers) {
        if (receiver->Channel == channel && !receiver->CallbackId.isEmpty())
            receiver->Send(QJsonObject{{"message", message}});
    }
    return true;
}

void Settle(qint64 ticket, const QJsonValue& answer)
{
    if (Unanswered.contains(ticket))
        Unanswered.take(ticket).Answer(answer);
}

void Notify(Call& call, const QString& clientId, const QString& callbackId, const QJsonValue& message)
{
    for (const Receiver* receiver : Receivers) {
        if (receiver->ClientId != clientId || receiver->CallbackId != callbackId || callbackId.isEmpty())
            continue;
        const qint64 ticket = ++LastTicket;
        Unanswered[ticket] = {receiver, call.AnswerLater()};
        QTimer::singleShot(TimeToAnswer, [ticket] { Settle(ticket, {}); });
        return receiver->Send(QJsonObject{{"message", message}, {"ticket", ticket}});
    }
}

void AnswerNotification(Call& call, qint64 ticket, const QJsonValue& answer)
{
    if (Unanswered.value(ticket).To == &call.State<Receiver>())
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
