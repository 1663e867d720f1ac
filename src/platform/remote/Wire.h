// What both ends of a connection share: messages on the wire, and the values that they carry.
#pragma once

#include "platform/remote/RemoteConnection.h"

#include <QJsonObject>
#include <optional>

namespace Wire {

constexpr qsizetype LongestMessage = 64 << 20;
constexpr qsizetype LongestLogin = 4 << 10;
// A client sends a sign of life this often; the server drops one that misses several.
constexpr std::chrono::seconds Heartbeat{20};

// Four bytes of length, the highest first, and then that many bytes of JSON. Raises when it is too long.
QByteArray Encode(const QJsonObject& message);

class Reader
{
public:
    void Append(const QByteArray& bytes);
    // Nothing until a whole message has come. Raises for one that is longer than `limit` or is no JSON object. The
    // room of a message that it gives is given back, unless the rest takes most of it.
    std::optional<QJsonObject> Next(qsizetype limit = LongestMessage);
    // The JSON text of the next message once it has come whole, unread; nothing until then. Raises as Next does for
    // one that is longer than `limit`.
    std::optional<QByteArrayView> Whole(qsizetype limit = LongestMessage) const;
    // Drops the next message, which has come whole, unread.
    void Skip();
    // The length of the message that has begun to come and is not whole yet: -1 when none has, 0 until its length has
    // come.
    qsizetype Begun() const;
    // The memory that it holds for what has come and is no whole message yet.
    qsizetype Held() const { return FBytes.capacity(); }
    // The bytes that it holds: of messages that have come whole and not been taken, and of the one begun.
    qsizetype Size() const { return FBytes.size(); }

private:
    void Drop(qsizetype length);

    QByteArray FBytes;
};

// What the JSON text takes in memory once it has been read, reckoned from above without reading it: nested arrays and
// objects take many times their length, a long text its own, or twice when it holds an escape.
qint64 ParsedSize(QByteArrayView json);

// Raises when the value is of another kind.
template <class T>
T Read(const QJsonValue& value)
{
    const auto checked = [](bool rightKind, T result) {
        if (!rightKind)
            throw ERemoteError("A value of the remote call is not of the expected kind.");
        return result;
    };
    if constexpr (std::is_same_v<T, QString>)
        return checked(value.isString(), value.toString());
    else if constexpr (std::is_same_v<T, bool>)
        return checked(value.isBool(), value.toBool());
    else if constexpr (std::is_integral_v<T>)
        return checked(value.toInteger(0) == value.toInteger(1) && std::in_range<T>(value.toInteger()),
                       T(value.toInteger()));
    else if constexpr (std::is_same_v<T, double>)
        return checked(value.isDouble(), value.toDouble());
    else
        return value;
}

}  // namespace Wire
