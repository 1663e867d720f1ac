#include "platform/IniFile.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileLock.h"
#include "platform/Files.h"

#include <QFileInfo>

#include <mutex>

namespace {

constexpr qint64 LargestFile = 16 << 20;

bool SameName(const QString& a, const QString& b)
{
    return IniFile::NameOf(a) == IniFile::NameOf(b);
}

// Keeps a text from starting a line, and so a key or section, of its own.
QString OneLine(QString text)
{
    return text.replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ').remove(QChar(0));
}

// A file of ours is ANSI or marked, but a Linux editor saves UTF-8 without a mark.
QString DecodeSettings(const QByteArray& bytes)
{
    return DecodeText(bytes, bytes.isValidUtf8() ? TextEncoding::Utf8 : TextEncoding::Ansi);
}

}  // namespace

IniFile::IniFile(QString fileName) : FFileName(std::move(fileName))
{
    Load();
}

void IniFile::Load()
{
    const QFileInfo file(FFileName);
    if (file.size() > LargestFile)
        throw Exception(QString("\"%1\" is too large for a settings file.").arg(FFileName));
    const QString text = file.exists() ? DecodeSettings(ReadWholeFile(FFileName)) : QString();
    if (text.contains(QChar(0)))
        throw Exception(QString("The settings file \"%1\" is damaged.").arg(FFileName));
    FLines = TextToLines(text);
}

IniFile::Place IniFile::Find(const QString& section, const QString& key) const
{
    Place place;
    for (qsizetype index = 0; index < FLines.size(); ++index) {
        const QString line = FLines[index].trimmed();
        const bool inSection = place.SectionEnd >= 0;
        if (line.startsWith('[')) {
            if (inSection)
                break;
            if (SameName(line.mid(1).section(']', 0, 0), section))
                place.SectionEnd = index + 1;
        } else if (inSection && line.contains('=') && !line.startsWith(';')) {
            place.SectionEnd = index + 1;
            if (place.Key < 0 && SameName(line.section('=', 0, 0), key))
                place.Key = index;
        }
    }
    return place;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const qsizetype line = Find(section, key).Key;
    if (line < 0)
        return defaultValue;
    const QString value = FLines[line].section('=', 1).trimmed();
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    return quoted ? value.mid(1, value.size() - 2) : value;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    bool isNumber = false;
    const int value = ReadString(section, key).toInt(&isNumber);
    return isNumber ? value : defaultValue;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue) != 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return Find(section, key).Key >= 0;
}

void IniFile::Put(const QString& section, const QString& key, const QString& value)
{
    const QString line = key + '=' + (value == value.trimmed() ? value : '"' + value + '"');
    const Place place = Find(section, key);
    if (place.Key >= 0)
        FLines[place.Key] = line;
    else if (place.SectionEnd >= 0)
        FLines.insert(place.SectionEnd, line);
    else
        FLines << '[' + section + ']' << line;
}

void IniFile::WriteStrings(const QString& section, const QList<std::pair<QString, QString>>& keysAndValues)
{
    // Connections keep what they are given from threads of their own, and other programs of the computer write into
    // the same file: a write made meanwhile would be undone. Where the lock cannot be had, the file is written as ever.
    static std::mutex oneAtATime;
    const std::lock_guard lock(oneAtATime);
    const QFileInfo file(FFileName);
    if (file.exists() && !file.permission(QFile::WriteOwner))
        throw Exception(QString("The settings file \"%1\" is read-only.").arg(FFileName));
    FileLock ofPrograms(LockFilePath{FFileName + ".lock"});
    ofPrograms.Lock();

    IniFile changed(FFileName);
    for (const auto& [key, value] : keysAndValues)
        changed.Put(OneLine(section), OneLine(key), OneLine(value));
    const QString text = LinesToText(changed.FLines);
    const QByteArray ansi = EncodeText(text);
    ReplaceFile(FFileName, DecodeSettings(ansi) == text ? ansi : EncodeText(text, TextEncoding::Utf8));
    FLines = changed.FLines;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    WriteStrings(section, {{key, value}});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}
