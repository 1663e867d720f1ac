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

std::optional<QByteArrayView> Wire::Reader::Whole(qsizetype limit) const
{
    if (FBytes.size() < HeaderSize)
        return {};
    const qint64 length = qFromBigEndian<quint32>(FBytes.constData());
    if (length > limit)
        throw ERemoteError(TooLong);
    if (FBytes.size() < HeaderSize + length)
        return {};
    return QByteArrayView(FBytes.constData() + HeaderSize, length);
}

qsizetype Wire::Reader::Begun() const
{
    if (FBytes.isEmpty())
        return -1;
    if (FBytes.size() < HeaderSize)
        return 0;
    const qint64 length = qFromBigEndian<quint32>(FBytes.constData());
    return FBytes.size() < HeaderSize + length ? qsizetype(length) : -1;
}

void Wire::Reader::Skip()
{
    if (const auto text = Whole())
        Drop(text->size());
}

void Wire::Reader::Drop(qsizetype length)
{
    FBytes.remove(0, HeaderSize + length);
    // Gives back the room of a long message; the rest moves only when it is less than half, so that many short
    // messages in one piece are not moved again for each.
    if (FBytes.isEmpty())
        FBytes.clear();
    else if (FBytes.capacity() > 2 * FBytes.size() + MuchRoom)
        FBytes.squeeze();
}

std::optional<QJsonObject> Wire::Reader::Next(qsizetype limit)
{
    const auto text = Whole(limit);
    if (!text)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(text->data(), text->size()));
    Drop(text->size());
    if (!document.isObject())
        throw ERemoteError("The message cannot be read.");
    return document.object();
}

// Each value, and each name of an object, is an entry of the array or object that holds it, with room for as many again
// as the entries grow and for what they left behind as they grew; an array or object that holds any has a block of its
// own besides; a text takes its bytes and as much as an entry (the room that a long one grows into is never touched,
// and takes no memory of the system). A text that holds an escape is kept in UTF-16 instead: two bytes for each of its
// characters, which are no more than its bytes, and another entry. Counted from above: an empty array or object is
// reckoned as a full one, and each comma and colon as one more entry.
qint64 Wire::ParsedSize(QByteArrayView json)
{
    constexpr qint64 Entry = 48, Block = 256, Text = 48;
    qint64 size = Entry, texts = 0, textBytes = 0;
    qsizetype begun = 0;  // where the text that is being read began
    bool inText = false, escaped = false;
    for (qsizetype at = 0; at < json.size(); ++at) {
        const char next = json[at];
        if (inText) {
            if (next == '\\') {
                escaped = true;
                ++at;  // what it escapes is one character
            } else if (next == '"') {
                inText = false;
                textBytes += escaped ? 2 * (at - begun) + Text : at - begun;
            }
            continue;
        }
        switch (next) {
        case '"':
            inText = true;
            escaped = false;
            begun = at + 1;
            ++texts;
            break;
        case '[':
        case '{':
            size += Block + Entry;
            break;
        case ',':
        case ':':
            size += Entry;
            break;
        default:
            break;
        }
    }
    if (inText)
        textBytes += 2 * (json.size() - begun) + Text;
    return size + texts * Text + textBytes;
}
