#include "core/QorvanStream.h"

#include "core/containers/PackedBlock.h"

#include <QSaveFile>

using namespace container;

namespace {

constexpr QStringView Tag = u"HC7";

std::optional<HC7Header> OpenScript(QFile& file)
{
    if (!file.exists())
        return std::nullopt;
    OpenFile(file, QIODevice::ReadOnly);
    if (!ReadTag(file, Tag))
        return std::nullopt;
    const QString name = ReadUtf16(file, ReadNumber<qint32>(file));
    return HC7Header{name, ReadNumber<qint32>(file)};
}

}  // namespace

std::optional<HC7Header> ReadHC7Header(const QString& fileName)
{
    QFile file(fileName);
    const auto header = OpenScript(file);
    return header && !header->Name.isEmpty() ? header : std::nullopt;
}

std::optional<HC7Script> LoadHC7File(const QString& fileName, const QString& headerName, int minVersion)
{
    QFile file(fileName);
    const auto header = OpenScript(file);
    if (!header || header->Name != headerName || header->Version <= minVersion)
        return std::nullopt;
    return HC7Script{ReadTextBlock(file, file.bytesAvailable()), header->Version};
}

void SaveHC7File(const QString& fileName, const HC7Header& header, const QString& script)
{
    QSaveFile file(fileName);
    OpenFile(file, QIODevice::WriteOnly);
    WriteUtf16(file, Tag);
    WriteNumber(file, qint32(header.Name.size()));
    WriteUtf16(file, header.Name);
    WriteNumber<qint32>(file, header.Version);
    WriteAll(file, PackBytes(EncodeText(LinesToText(TextToLines(script)))));
    CommitFile(file);
}
