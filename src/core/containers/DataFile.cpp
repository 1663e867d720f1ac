#include "core/QorvanStream.h"

#include "core/containers/PackedBlock.h"

#include <QBuffer>
#include <QSaveFile>
#include <QScopeGuard>

using namespace container;

namespace {

constexpr QStringView Tag = u"DM8";

std::optional<QStringList> ReadHeader(QIODevice& source, TextEncoding unmarked)
{
    source.seek(0);
    if (!ReadTag(source, Tag))
        return std::nullopt;
    return ReadLines(source, unmarked);
}

}  // namespace

void SaveDM8Stream(QIODevice& data, QIODevice& target, const QStringList& lines, TextEncoding encoding)
{
    target.seek(0);
    WriteUtf16(target, Tag);
    WriteLines(target, lines, encoding);
    WriteNumber<qint64>(target, data.size());

    // The block's length stands before it, and is filled in once it is known.
    const qint64 lengthPlace = target.pos();
    WriteNumber<qint64>(target, 0);
    const qint64 start = target.pos();
    WriteBlock(target, data);
    const qint64 end = target.pos();
    target.seek(lengthPlace);
    WriteNumber<qint64>(target, end - start);
    target.seek(end);
    data.seek(0);
}

void SaveDM8File(QIODevice& data, const QString& fileName, const QStringList& lines, TextEncoding encoding)
{
    QSaveFile file(fileName);
    OpenFile(file, QIODevice::WriteOnly);
    SaveDM8Stream(data, file, lines, encoding);
    CommitFile(file);
}

void SaveDM8File(const QString& fileName, const DM8Content& content, TextEncoding encoding)
{
    QBuffer data;
    data.setData(content.Data);
    data.open(QIODevice::ReadOnly);
    SaveDM8File(data, fileName, content.Lines, encoding);
}

std::optional<QStringList> LoadDM8Stream(QIODevice& source, QIODevice& data, TextEncoding unmarked)
{
    const auto rewind = qScopeGuard([&] {
        source.seek(0);
        data.seek(0);
    });
    const auto lines = ReadHeader(source, unmarked);
    if (!lines)
        return std::nullopt;
    const auto statedSize = ReadNumber<qint64>(source);
    ReadNumber<qint64>(source);  // the packed length: the compressed data marks its own end
    const qint64 size =
        ReadBlock(source, source.bytesAvailable(), statedSize, [&](QByteArrayView piece) { WriteAll(data, piece); });
    return size == statedSize ? lines : std::nullopt;
}

std::optional<QStringList> LoadDM8File(QIODevice& data, const QString& fileName, TextEncoding unmarked)
{
    QFile file(fileName);
    if (!file.exists())
        return std::nullopt;
    OpenFile(file, QIODevice::ReadOnly);
    return LoadDM8Stream(file, data, unmarked);
}

std::optional<DM8Content> LoadDM8File(const QString& fileName, TextEncoding unmarked)
{
    QBuffer data;
    data.open(QIODevice::WriteOnly);
    const auto lines = LoadDM8File(data, fileName, unmarked);
    if (!lines)
        return std::nullopt;
    return DM8Content{*lines, data.data()};
}

std::optional<QStringList> LoadDM8Strings(QIODevice& source)
{
    const auto rewind = qScopeGuard([&] { source.seek(0); });
    return ReadHeader(source, TextEncoding::Ansi);
}
