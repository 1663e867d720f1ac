#include "platform/remote/Wire.h"

#include <QJsonDocument>
#include <QtEndian>

namespace {

constexpr qsizetype HeaderSize = sizeof(quint32);
constexpr auto TooLong = "The message is too long.";
// Room of the reader beyond what it holds that is not worth moving the rest for.
constexpr qsizetype MuchRoom = 64 << 10;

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

// A message's room grows as it comes, but not beyond its end.
void Wire::Reader::Append(const QByteArray& bytes)
{
    const qsizetype needed = FBytes.size() + bytes.size();
    if (FBytes.data_ptr().freeSpaceAtEnd() < bytes.size()) {
        qsizetype room = std::max(needed, 2 * FBytes.capacity());
        if (FBytes.size() >= HeaderSize)
            room =
                std::min(room, std::max(needed, HeaderSize + qsizetype(qFromBigEndian<quint32>(FBytes.constData()))));
        FBytes.reserve(room);
    }
    FBytes += bytes;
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

    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(FBytes.constData() + HeaderSize, length));
    FBytes.remove(0, HeaderSize + length);
    // Gives back the room of a long message; the rest moves only when it is less than half, so that many short
    // messages in one piece are not moved again for each.
    if (FBytes.isEmpty())
        FBytes.clear();
    else if (FBytes.capacity() > 2 * FBytes.size() + MuchRoom)
        FBytes.squeeze();
    if (!document.isObject())
        throw ERemoteError("The message cannot be read.");
    return document.object();
}
