#include "core/QorvanStream.h"

#include "core/containers/PackedBlock.h"
#include "platform/Exception.h"

#include <QRegularExpression>
#include <QScopeGuard>

using namespace container;

namespace {

constexpr QStringView HeaderTag = u"QP1";
constexpr QStringView TrailerTag = u"BF5";
constexpr qint64 TrailerSize = sizeof(qint32) + TagSize;

TQorvanBackupFile::TStreamItem ParseIndexLine(const QString& line)
{
    static const QRegularExpression form(R"(^([^=]*)=(\d{1,18}),(\d{1,18}),(\d{1,18})$)");
    const auto match = form.match(line);
    if (!match.hasMatch())
        RaiseDamaged("its index cannot be read");
    const auto number = [&](int group) { return match.captured(group).toLongLong(); };
    return {match.captured(1), number(2), number(3), number(4)};
}

QByteArray ByteOrderMark(QByteArrayView data)
{
    const qsizetype length = data.startsWith("\xFF\xFE") ? 2 : data.startsWith("\xEF\xBB") ? 3 : 0;
    return data.first(std::min(length, data.size())).toByteArray();
}

}  // namespace

TQorvanBackupFile::TQorvanBackupFile(QString fileName) : FileName(std::move(fileName)) {}

void TQorvanBackupFile::Open(QIODevice::OpenMode mode)
{
    FStreamItems.clear();
    FFirstMark.clear();
    FFile.close();
    FFile.setFileName(FileName);
    // Unbuffered, so that a full disk fails the write that meets it.
    OpenFile(FFile, mode | QIODevice::Unbuffered);
}

void TQorvanBackupFile::NewFile()
{
    Open(QIODevice::WriteOnly | QIODevice::Truncate);
    WriteUtf16(FFile, HeaderTag);
    WriteLines(FFile, Params);
}

void TQorvanBackupFile::AddStream(QIODevice& stream, const QString& streamName)
{
    if (streamName.contains('=') || streamName.contains('\r') || streamName.contains('\n'))
        throw Exception(QString("\"%1\" cannot be the name of a stream.").arg(streamName));
    const QString name = streamName.isEmpty() ? "Stream" + QString::number(FStreamItems.size() + 1) : streamName;
    const qint64 start = FFile.pos();
    WriteBlock(FFile, stream);
    FStreamItems.append({name, start, FFile.pos(), stream.size()});
}

void TQorvanBackupFile::CloseFile()
{
    const auto close = qScopeGuard([this] { FFile.close(); });
    if (FFile.isWritable())
        WriteIndex();
}

void TQorvanBackupFile::WriteIndex()
{
    QStringList lines;
    for (const TStreamItem& item : FStreamItems)
        lines << item.StreamName + QString("=%1,%2,%3").arg(item.FromPos).arg(item.ToPos).arg(item.UnpackedSize);
    const QByteArray index = TQorvanCipher::EncodeString(ContainerKey(), EncodeText(LinesToText(lines)));
    WriteAll(FFile, index);
    WriteNumber(FFile, qint32(index.size()));
    WriteUtf16(FFile, TrailerTag);
}

bool TQorvanBackupFile::LoadFile()
{
    if (!QFile::exists(FileName))
        return false;
    Open(QIODevice::ReadOnly);
    const bool loaded = ReadHeaderAndIndex();
    if (!loaded)
        FFile.close();
    return loaded;
}

bool TQorvanBackupFile::ReadHeaderAndIndex()
{
    if (!ReadTag(FFile, HeaderTag))
        return false;
    Params = ReadLines(FFile);
    const qint64 streamsStart = FFile.pos();

    const qint64 indexEnd = FFile.size() - TrailerSize;
    FFile.seek(indexEnd);
    const auto indexSize = ReadNumber<qint32>(FFile);
    if (!ReadTag(FFile, TrailerTag))
        return false;
    const qint64 streamsEnd = indexEnd - indexSize;
    if (indexSize < 0 || streamsEnd < streamsStart)
        RaiseDamaged("its index does not fit into it");

    FFile.seek(streamsEnd);
    const QByteArray index = TQorvanCipher::DecodeString(ContainerKey(), ReadExactly(FFile, indexSize));
    for (const QString& line : TextToLines(DecodeText(index))) {
        const TStreamItem item = ParseIndexLine(line);
        if (item.FromPos < streamsStart || item.Size() < 0 || item.ToPos > streamsEnd)
            RaiseDamaged("its index points outside it");
        FStreamItems << item;
    }
    return true;
}

void TQorvanBackupFile::LoadStream(qsizetype streamIndex, QIODevice& outStream)
{
    if (streamIndex < 0 || streamIndex >= FStreamItems.size())
        throw Exception(QString("The backup has no stream %1.").arg(streamIndex));
    const TStreamItem& item = FStreamItems[streamIndex];
    FFile.seek(item.FromPos);
    outStream.seek(0);

    bool atStart = true;
    const qint64 size = ReadBlock(FFile, item.Size(), item.UnpackedSize, [&](QByteArrayView piece) {
        if (std::exchange(atStart, false)) {
            const QByteArray ownMark = ByteOrderMark(piece);
            if (streamIndex == 0)
                FFirstMark = ownMark;
            WriteAll(outStream, FFirstMark);
            piece = piece.sliced(ownMark.size());
        }
        WriteAll(outStream, piece);
    });
    if (size != item.UnpackedSize)
        RaiseDamaged("a stream is not of the size that the index states");
    outStream.seek(0);
}
