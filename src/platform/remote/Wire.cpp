#include "platform/remote/Wire.h"

#include <QJsonDocument>
#include <QtEndian>

namespace {

constexpr qsizetype HeaderSize = sizeof(quint32);
constexpr auto TooLong = "The message is too long.";

}  // namespace

QByteArray Wire::Encode(const QJsonObject& message)
{
    const QByteArray text = QJsonDocument(message).toJson(QJsonDocument::Compact);
    if (text.size() > LongestMessage)
        throw ERemoteError(TooLong);
    QByteArray header(HeaderSize, 0);
    qToBigEndian(quint32(text.size()), header.data());
    return header + text;
}

std::optional<QJsonObject> Wire::Reader::Next(qsizetype limit)
{
    if (FBytes.size() < HeaderSize)
        return {};
    const qint64 length = qFromBigEndian<quint32>(FBytes.constData());
    if (length > limit)
        throw ERemoteError(TooLong);
    if (FBytes.size() < HeaderSize + length)
        return {};

    const QJsonDocument document = QJsonDocument::fromJson(FBytes.sliced(HeaderSize, length));
    FBytes.remove(0, HeaderSize + length);
    if (FBytes.isEmpty())
        FBytes.clear();  // gives back the room of a long message
    if (!document.isObject())
        throw ERemoteError("The message cannot be read.");
    return document.object();
}
