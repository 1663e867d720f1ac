#include "core/containers/PackedBlock.h"

#include "core/QorvanStream.h"
#include "platform/Exception.h"

#include <QBuffer>
#include <QScopeGuard>

#include <zlib.h>

namespace container {

namespace {

constexpr qint64 LargestText = 64 << 20;

void Feed(z_stream& zlib, QByteArray& input)
{
    zlib.next_in = reinterpret_cast<Bytef*>(input.data());
    zlib.avail_in = uInt(input.size());
}

// Runs one step of zlib and leaves what it produced in `output`.
int Step(z_stream& zlib, int (*step)(z_streamp, int), int flush, QByteArray& output)
{
    output.resize(PieceSize);
    zlib.next_out = reinterpret_cast<Bytef*>(output.data());
    zlib.avail_out = uInt(output.size());
    const int state = step(&zlib, flush);
    output.chop(zlib.avail_out);
    return state;
}

}  // namespace

void ApplyCipher(QByteArray& bytes, const QByteArray& key, Direction direction, qint64 offset)
{
    if (key.isEmpty())
        return;
    qsizetype place = offset % key.size();
    for (char& byte : bytes) {
        byte = char(byte + int(direction) * key[place]);
        if (++place == key.size())
            place = 0;
    }
}

void RaiseDamaged(const QString& reason)
{
    throw Exception("The file is damaged: " + reason + '.');
}

void WriteUtf16(QIODevice& target, QStringView text)
{
    for (const QChar unit : text)
        WriteNumber<quint16>(target, unit.unicode());
}

QString ReadUtf16(QIODevice& source, qint64 length)
{
    const QByteArray bytes = ReadExactly(source, 2 * length);
    QString text(length, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.constData(), length, text.data());
    return text;
}

bool ReadTag(QIODevice& source, QStringView tag)
{
    return source.bytesAvailable() >= TagSize && ReadUtf16(source, tag.size()) == tag;
}

void WriteBlock(QIODevice& target, QIODevice& raw)
{
    z_stream zlib{};
    if (deflateInit(&zlib, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::bad_alloc();
    const auto release = qScopeGuard([&] { deflateEnd(&zlib); });

    const QByteArray key = ContainerKey();
    QByteArray input;
    QByteArray output;
    qint64 written = 0;
    raw.seek(0);
    for (int state = Z_OK; state != Z_STREAM_END;) {
        if (zlib.avail_in == 0) {
            input = ReadExactly(raw, std::min(PieceSize, raw.bytesAvailable()));
            Feed(zlib, input);
        }
        state = Step(zlib, deflate, raw.bytesAvailable() == 0 ? Z_FINISH : Z_NO_FLUSH, output);
        ApplyCipher(output, key, Direction::Encode, written);
        WriteAll(target, output);
        written += output.size();
    }
}

QByteArray PackBytes(QByteArray raw)
{
    QBuffer source(&raw);
    QBuffer packed;
    source.open(QIODevice::ReadOnly);
    packed.open(QIODevice::WriteOnly);
    WriteBlock(packed, source);
    return packed.data();
}

qint64 ReadBlock(QIODevice& source, qint64 packedSize, qint64 limit, const std::function<void(QByteArrayView)>& take)
{
    if (packedSize < 0 || packedSize > source.bytesAvailable())
        RaiseDamaged("a block does not fit into it");
    z_stream zlib{};
    if (inflateInit(&zlib) != Z_OK)
        throw std::bad_alloc();
    const auto release = qScopeGuard([&] { inflateEnd(&zlib); });

    const QByteArray key = ContainerKey();
    const qint64 start = source.pos();
    QByteArray input;
    QByteArray output;
    qint64 unpacked = 0;
    for (int state = Z_OK; state != Z_STREAM_END;) {
        if (zlib.avail_in == 0) {
            const qint64 offset = source.pos() - start;
            input = ReadExactly(source, std::min(PieceSize, packedSize - offset));
            ApplyCipher(input, key, Direction::Decode, offset);
            Feed(zlib, input);
        }
        state = Step(zlib, inflate, Z_NO_FLUSH, output);
        if (state != Z_OK && state != Z_STREAM_END)
            RaiseDamaged(zlib.msg ? zlib.msg : "a block is cut short");
        unpacked += output.size();
        if (unpacked > limit)
            break;
        take(output);
    }
    source.seek(start + packedSize);
    return unpacked;
}

QString ReadTextBlock(QIODevice& source, qint64 packedSize, TextEncoding unmarked)
{
    QByteArray text;
    if (ReadBlock(source, packedSize, LargestText, [&](QByteArrayView piece) { text.append(piece); }) > LargestText)
        RaiseDamaged("a text in it is far too long");
    return DecodeText(text, unmarked);
}

void WriteLines(QIODevice& target, const QStringList& lines, TextEncoding encoding)
{
    const QByteArray block = PackBytes(EncodeText(LinesToText(lines), encoding));
    WriteNumber<qint64>(target, block.size());
    WriteAll(target, block);
}

QStringList ReadLines(QIODevice& source, TextEncoding unmarked)
{
    const auto packedSize = ReadNumber<qint64>(source);
    return TextToLines(ReadTextBlock(source, packedSize, unmarked));
}

}  // namespace container
