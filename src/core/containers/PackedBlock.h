// What the container formats are made of: tags, little-endian numbers, and blocks that are compressed and enciphered.
// Blocks pass through in pieces, so their size does not matter.
#pragma once

#include "platform/CodePage.h"
#include "platform/Files.h"

#include <QtEndian>

#include <functional>

namespace container {

constexpr qint64 PieceSize = 256 << 10;
constexpr qint64 TagSize = 6;

enum class Direction
{
    Encode = 1,
    Decode = -1,
};

// `offset` is the place of the first byte within the enciphered range.
void ApplyCipher(QByteArray& bytes, const QByteArray& key, Direction direction, qint64 offset = 0);

[[noreturn]] void RaiseDamaged(const QString& reason);

void WriteUtf16(QIODevice& target, QStringView text);
QString ReadUtf16(QIODevice& source, qint64 length);

// False also for a stream too short to hold a tag.
bool ReadTag(QIODevice& source, QStringView tag);

template <class Number>
void WriteNumber(QIODevice& target, Number value)
{
    value = qToLittleEndian(value);
    WriteAll(target, QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
}

template <class Number>
Number ReadNumber(QIODevice& source)
{
    return qFromLittleEndian<Number>(ReadExactly(source, sizeof(Number)).constData());
}

// Packs all of `raw`, from its first byte.
void WriteBlock(QIODevice& target, QIODevice& raw);
QByteArray PackBytes(QByteArray raw);

// Unpacks the next `packedSize` bytes and moves past them. Gives the unpacked size, or stops at once and gives a size
// above `limit` when the block holds more than that.
qint64 ReadBlock(QIODevice& source, qint64 packedSize, qint64 limit, const std::function<void(QByteArrayView)>& take);
QString ReadTextBlock(QIODevice& source, qint64 packedSize, TextEncoding unmarked = TextEncoding::Ansi);

// A block of lines behind its 64-bit length.
void WriteLines(QIODevice& target, const QStringList& lines, TextEncoding encoding = TextEncoding::Ansi);
QStringList ReadLines(QIODevice& source, TextEncoding unmarked = TextEncoding::Ansi);

}  // namespace container
