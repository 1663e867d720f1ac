#include "reports/printing/RemoteDesktopPrinting.h"

#include "platform/CodePage.h"

#include <QCoreApplication>

namespace {

constexpr int OrderNameBytes = 20;
constexpr int ReadBytes = 2000;
constexpr int ReadMilliseconds = 1000;
constexpr int MostEmptyReads = 120;

QString AsText(const QJsonValue& value)
{
    if (value.isObject() || value.isArray())
        return QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact);
    return value.toVariant().toString();
}

}  // namespace

TMereon_RDP::TMereon_RDP(std::unique_ptr<VirtualChannel> channel, const QByteArray& channelName)
    : FChannel(std::move(channel)), FChannelName(channelName)
{
}

bool TMereon_RDP::Connect()
{
    return FConnected = FConnected || FChannel->Open(FChannelName);
}

void TMereon_RDP::Disconnect()
{
    FConnected = FConnected && !FChannel->Close();
}

bool TMereon_RDP::InternalSendStream(const QByteArray& orderName, const QByteArray& payload)
{
    const QByteArray name = orderName.left(OrderNameBytes);
    QByteArray frame = char(name.size()) + name.leftJustified(OrderNameBytes, '\0') + payload;
    if (frame.size() % 2)
        frame += '\0';
    return FConnected && FChannel->Write(frame) > 0;
}

QByteArray TMereon_RDP::ReadAnswer()
{
    QByteArray answer;
    for (QByteArray piece; !(piece = FChannel->Read(ReadBytes, ReadMilliseconds)).isEmpty();)
        answer += piece;
    return answer;
}

QByteArray TMereon_RDP::SendAndReciveStreams(const QByteArray& orderName, const QByteArray& payload,
                                             bool waitForResponse)
{
    if (!InternalSendStream(orderName, payload))
        return {};
    QByteArray answer = ReadAnswer();
    for (int read = 1; answer.isEmpty() && waitForResponse && read < MostEmptyReads; ++read) {
        QCoreApplication::processEvents();
        answer = ReadAnswer();
    }
    return answer;
}

QString TMereon_PrintServer::GetPrintersList()
{
    return FromAnsi(SendAndReciveStreams("GetPrintersList", "null string useless", false));
}

bool TMereon_PrintServer::GetRequest(const RemoteRequest& request, RemoteResponse& response, bool waitForResponse)
{
    const QJsonObject json{{"FromApp", request.FromApp},
                           {"ToApp", request.ToApp},
                           {"RequestName", request.RequestName},
                           {"RequestJSON", QJsonDocument::fromJson(request.RequestJSON.toUtf8()).object()}};
    const QString text = QJsonDocument(json).toJson(QJsonDocument::Compact);
    const QByteArray bytes = SendAndReciveStreams("GetRequest", ToAnsi(text), waitForResponse);
    if (bytes.isEmpty())
        return false;

    const QJsonDocument answer = QJsonDocument::fromJson(FromAnsi(bytes).remove(QChar(0)).toUtf8());
    response = {answer.isObject() ? rsSuccess : rsFailed, AsText(answer["ResponseDetailsJSON"]),
                AsText(answer["ResponseJSON"])};
    return answer.isObject() && bytes.size() > 2;
}
