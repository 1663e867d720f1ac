#include "core/QorvanStream.h"

#include "core/containers/PackedBlock.h"

using namespace container;

namespace {

void TransformStream(const QByteArray& key, QIODevice& stream, Direction direction)
{
    const qint64 start = stream.pos();
    const qint64 end = stream.size();
    for (qint64 place = start; place < end; place += PieceSize) {
        QByteArray piece = ReadExactly(stream, std::min(PieceSize, end - place));
        ApplyCipher(piece, key, direction, place - start);
        stream.seek(place);
        WriteAll(stream, piece);
    }
}

void TransformFile(const QByteArray& key, const QString& fileName, Direction direction)
{
    QFile file(fileName);
    OpenFile(file, QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered);
    TransformStream(key, file, direction);
}

}  // namespace

QByteArray ContainerKey()
{
    const QByteArray configured = qgetenv("TARVO_CONTAINER_KEY");
    return configured.isEmpty() ? QByteArray("Mavrik") : configured;
}

QByteArray TQorvanCipher::EncodeString(const QByteArray& key, QByteArray value)
{
    ApplyCipher(value, key, Direction::Encode);
    return value;
}

QByteArray TQorvanCipher::DecodeString(const QByteArray& key, QByteArray value)
{
    ApplyCipher(value, key, Direction::Decode);
    return value;
}

void TQorvanCipher::EncodeStream(const QByteArray& key, QIODevice& stream)
{
    TransformStream(key, stream, Direction::Encode);
}

void TQorvanCipher::DecodeStream(const QByteArray& key, QIODevice& stream)
{
    TransformStream(key, stream, Direction::Decode);
}

void TQorvanCipher::EncodeFile(const QByteArray& key, const QString& fileName)
{
    TransformFile(key, fileName, Direction::Encode);
}

void TQorvanCipher::DecodeFile(const QByteArray& key, const QString& fileName)
{
    TransformFile(key, fileName, Direction::Decode);
}

QStringList TQorvanCipher::EncodeList(const QByteArray& key, QStringList lines)
{
    for (QString& line : lines)
        line = FromAnsi(EncodeString(key, ToAnsi(line)));
    return lines;
}

QStringList TQorvanCipher::DecodeList(const QByteArray& key, QStringList lines)
{
    for (QString& line : lines)
        line = FromAnsi(DecodeString(key, ToAnsi(line)));
    return lines;
}
