// The messages of a remote call: read in pieces of any size, they come out as when read whole, and each message that
// is read comes back the same from its encoding.
#include "FuzzInput.h"

#include "platform/remote/Wire.h"

#include <QJsonDocument>

namespace {

// The messages and whether the reader raised.
std::pair<QList<QJsonObject>, bool> ReadAll(const QByteArray& bytes, qsizetype piece, qsizetype limit)
{
    Wire::Reader reader;
    QList<QJsonObject> messages;
    try {
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            reader.Append(bytes.mid(at, piece));
            while (const auto message = reader.Next(limit))
                messages << *message;
        }
    } catch (const ERemoteError&) {
        return {messages, true};
    }
    return {messages, false};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Taker input(data, size);
    const qsizetype piece = input.Byte() % 16 + 1;
    const qsizetype limit = input.Byte() & 1 ? Wire::LongestLogin : Wire::LongestMessage;
    const QByteArray bytes = input.Rest();

    const auto whole = ReadAll(bytes, std::max<qsizetype>(1, bytes.size()), limit);
    const auto pieces = ReadAll(bytes, piece, limit);
    fuzz::Check(whole == pieces, "pieces are read otherwise than the whole");
    for (const QJsonObject& message : whole.first) {
        for (const QJsonValue& value : message) {
            // The values as a call's arguments are read: each kind raises or gives a value of its own.
            const auto read = [&]<class T>(T) {
                try {
                    Wire::Read<T>(value);
                } catch (const ERemoteError&) {
                }
            };
            read(int());
            read(qint64());
            read(quint16());
            read(bool());
            read(double());
            read(QString());
        }
        Wire::Reader again;
        again.Append(Wire::Encode(message));
        fuzz::Check(again.Next() == message, "a message does not come back from its encoding");
    }
    return 0;
}
