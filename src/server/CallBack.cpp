#include "server/CallBack.h"

#include "core/ServiceSettings.h"
#include "platform/ComputerInfo.h"
#include "server/proxies/ChannelProxies.h"
#include "session/BC_Usersession.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/MereonRtti.h"

#include <QJsonDocument>
#include <QPointer>
#include <QUuid>

namespace {

constexpr auto MessageType = "QorvanGlobalTypes.TDataSnapMsg";
constexpr auto MessageFields = std::tuple{
    Field{"Strval", &TDataSnapMsg::Strval},         Field{"Intval", &TDataSnapMsg::Intval},
    Field{"Floatval", &TDataSnapMsg::Floatval},     Field{"ClientId", &TDataSnapMsg::ClientId},
    Field{"CallBackId", &TDataSnapMsg::CallBackId},
};

QJsonObject Marshal(const TDataSnapMsg& message)
{
    return {{"type", MessageType}, {"id", 1}, {"fields", TMereonRtti::WriteMembers(message, MessageFields)}};
}

TDataSnapMsg Unmarshal(const QJsonValue& json)
{
    JsonShape::Expect(json["type"] == MessageType);
    TDataSnapMsg message;
    TMereonRtti::ReadMembers(message, json["fields"], MessageFields);
    return message;
}

QString NewIdentifier()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

}  // namespace

// The receiver: a connection, and the way of its messages to the main thread.
class Tcallback : public QObject
{
public:
    Tcallback(std::unique_ptr<RemoteConnection> connection, const TFuncLoadCallackJson& handler)
        : FHandler(handler), FConnection(std::move(connection))
    {
        FConnection->OnEvent(
            [this](const QJsonValue& event) { QMetaObject::invokeMethod(this, [this, event] { Receive(event); }); });
    }

    RemoteConnection& Connection() const { return *FConnection; }

private:
    // The handler may turn the event loop, and may rebuild or destroy this very receiver.
    void Receive(const QJsonValue& event)
    {
        if (const QJsonValue missed = event["missed"]; missed.isDouble()) {
            qWarning("The server left out %lld channel messages: this program had not yet read those before.",
                     missed.toInteger());
            return;
        }
        FWaiting << event;
        if (FWaiting.size() > 1)
            return;
        const QPointer alive(this);
        while (!FWaiting.isEmpty()) {
            const QJsonValue next = FWaiting.first();
            const QJsonValue answer = Execute(FHandler, next["message"]);
            if (!alive)
                return;
            Answer(next["ticket"].toInteger(), answer);
            FWaiting.removeFirst();
        }
    }

    // An object of another class, and a handler that fails, give no answer.
    static QJsonValue Execute(TFuncLoadCallackJson handler, const QJsonValue& argument)
    {
        try {
            const TDataSnapMsg message = Unmarshal(argument);
            TDataSnapMsg answer;
            answer.Strval = handler(message.Strval, message.Intval, message.ClientId, message.CallBackId);
            return Marshal(answer);
        } catch (const std::exception& error) {
            qWarning("A channel message was not handled: %s", error.what());
            return {};
        }
    }

    void Answer(qint64 ticket, const QJsonValue& answer) const
    {
        try {
            if (ticket != 0)
                TDSAdminClient(*FConnection).AnswerNotification(ticket, answer);
        } catch (const ERemoteError&) {
            // The sender does not wait for long.
        }
    }

    const TFuncLoadCallackJson FHandler;
    QList<QJsonValue> FWaiting;
    std::unique_ptr<RemoteConnection> FConnection;
};

TBC_CallBack::TBC_CallBack(Tu_session& session, bool runAsService, TFuncLoadCallackJson handler)
    : FSession(session), FRunasService(runAsService), FFuncLoadCallackJson(std::move(handler))
{
}

TBC_CallBack::~TBC_CallBack() = default;

void TBC_CallBack::CreateDataSnapReciver(const QString& channel)
{
    DestroyCallback();
    FChannel = channel;
    FDataSnapCallBackid = NewIdentifier();
    FDataSnapClientid = GenerateDataSnapClientid(FSession, FRunasService);
    Fclientcallback =
        std::make_unique<Tcallback>(ConnectToService(ServiceRole::Channels, FSession.Server()), FFuncLoadCallackJson);
    try {
        TDSAdminClient(Fclientcallback->Connection())
            .RegisterChannel(FChannel, FDataSnapClientid, FFuncLoadCallackJson ? FDataSnapCallBackid : QString());
    } catch (const ERemoteError&) {
        // CheckConnection tries again.
    }
}

void TBC_CallBack::CheckConnection()
{
    if (Fclientcallback && !Connected())
        CreateDataSnapReciver(FChannel);
}

void TBC_CallBack::DestroyCallback()
{
    Fclientcallback.reset();
}

bool TBC_CallBack::Connected() const
{
    return Fclientcallback && Fclientcallback->Connection().Connected();
}

void TBC_CallBack::BroadCastMsg(int number, const QString& text, const QString& channel)
{
    CheckConnection();
    if (!Connected())
        return;
    try {
        TDSAdminClient(Fclientcallback->Connection())
            .BroadcastObjectToChannel(channel.isEmpty() ? FChannel : channel, Message(text, number));
    } catch (const ERemoteError&) {
        CreateDataSnapReciver(FChannel);
    }
}

void TBC_CallBack::SendMsg(const QString& clientId, const QString& callBackId, const QString& text, int number)
{
    if (!Fclientcallback || clientId == FDataSnapClientid)
        return;
    const auto connection = ConnectToService(ServiceRole::Channels, FSession.Server());
    const TDSAdminClient server(*connection);
    CheckConnection();
    try {
        server.NotifyObject(clientId, callBackId, Message(text, number));
    } catch (const ERemoteError&) {
        CreateDataSnapReciver(FChannel);
    }
}

QJsonObject TBC_CallBack::Message(const QString& text, int number) const
{
    return Marshal({.Strval = text, .Intval = number, .ClientId = ClientId(), .CallBackId = CallBackId()});
}

QJsonObject TBC_CallBack::ToJson() const
{
    return {{"FChannel", FChannel},
            {"FRunasService", FRunasService},
            {"FDataSnapClientid", FDataSnapClientid},
            {"FDataSnapCallBackid", FDataSnapCallBackid},
            {"FMutsReconnect", Fclientcallback && !Connected()}};
}

QString TBC_CallBack::GenerateDataSnapClientid(const Tu_session& session, bool runAsService)
{
    const QStringList fields{
        NewIdentifier(),    session.ComputerInfo->ComputerName, QString::number(session.company->Comp_Id),
        session.user->Name, runAsService ? "1" : "0",           QString::number(session.HostProgramId())};
    return fields.join(u'#');
}

QString TBC_CallBack::GetCallBackDetInfo(const QString& clientId, int index)
{
    return clientId.split(u'#').value(index);
}

QString TBC_CallBack::GetCallBackDetInfo(const QJsonObject& item, int index)
{
    return GetCallBackDetInfo(item["names"].toString(), index);
}

QStringList TBC_CallBack::ChannelClients(const QString& server, const QString& channel)
{
    try {
        const auto connection = ConnectToService(ServiceRole::Channels, server);
        const QString reply = TCallbackhelperClient(*connection).ChannelClients(channel);
        const QJsonArray items = QJsonDocument::fromJson(reply.toUtf8()).object().value("items").toArray();
        QStringList clients;
        for (const QJsonValue& item : items)
            clients << item["names"].toString();
        return clients;
    } catch (const ERemoteError&) {
        return {};
    }
}
