// The remote methods of the callback channels (ServiceRole::Channels).
#pragma once

#include "server/proxies/RemoteProxy.h"

// A message arrives as the event {"message", "ticket"}; one with a ticket waits for an answer. The event {"missed"}
// counts the messages that the server left out because this connection had not read those before.
class TDSAdminClient : public RemoteProxy
{
public:
    explicit TDSAdminClient(RemoteConnection& connection) : RemoteProxy(connection, "DSAdmin") {}

    // The connection listens on the channel until it closes. Without a callback id it is listed, but sent nothing.
    REMOTE_METHOD(void, RegisterChannel, QString channel, QString clientId, QString callbackId);
    // False when a receiver missed it.
    REMOTE_METHOD(bool, BroadcastObjectToChannel, QString channel, QJsonValue message);
    // Gives the receiver's answer; null when there is no such receiver or it does not answer soon.
    REMOTE_METHOD(QJsonValue, NotifyObject, QString clientId, QString callbackId, QJsonValue message);
    REMOTE_METHOD(void, AnswerNotification, qint64 ticket, QJsonValue answer);
};

// ChannelClients gives the JSON text {"items": [{"names": client identifier}]}.
class TCallbackhelperClient : public RemoteProxy
{
public:
    explicit TCallbackhelperClient(RemoteConnection& connection) : RemoteProxy(connection, "TCallbackhelper") {}

    REMOTE_METHOD(void, ChannelBroadcast, QString channel, QString msg, int intvalue, QString ClientID,
                  QString Callbackid);
    REMOTE_METHOD(void, ChannelBroadcastSpecificCallback, QString channel, QString Callback, QString msg);
    REMOTE_METHOD(QString, ChannelNotifyObject, QString channel, QString sendercallbackid, QString callbackid,
                  QString clientid, QString msg);
    REMOTE_METHOD(QString, ChannelClients, QString channel);
};
