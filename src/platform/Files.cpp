#include "platform/Files.h"

#include "platform/Exception.h"

#include <QFile>
#include <QSaveFile>

namespace {

[[noreturn]] void Fail(const QString& action, const QIODevice& stream, const QString& reason)
{
    const auto* file = qobject_cast<const QFileDevice*>(&stream);
    const QString name = file ? '"' + file->fileName() + '"' : QString("the stream");
    throw Exception(QString("Cannot %1 %2: %3").arg(action, name, reason));
}

}  // namespace

void OpenFile(QFileDevice& file, QIODevice::OpenMode mode)
{
    if (!file.open(mode))
        Fail("open", file, file.errorString());
}

void CommitFile(QSaveFile& file)
{
    if (!file.commit())
        Fail("write", file, file.errorString());
}

QByteArray ReadExactly(QIODevice& source, qint64 size)
{
    if (size < 0 || size > source.bytesAvailable())
        Fail("read", source, "it is damaged or cut short");
    QByteArray bytes = source.read(size);
    if (bytes.size() != size)
        Fail("read", source, source.errorString());
    return bytes;
}

void WriteAll(QIODevice& target, QByteArrayView bytes)
{
    if (!bytes.isEmpty() && target.write(bytes.data(), bytes.size()) != bytes.size())
        Fail("write", target, target.errorString());
}

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    OpenFile(file, QIODevice::ReadOnly);
    return ReadExactly(file, file.size());
}

void ReplaceFile(const QString& fileName, QByteArrayView content)
{
    QSaveFile file(fileName);
    OpenFile(file, QIODevice::WriteOnly);
    WriteAll(file, content);
    CommitFile(file);
}

bool AppendToLog(const QString& fileName, const QByteArray& line, qint64 limit)
{
    QFile file(fileName);
    if (file.size() > limit) {
        QFile::remove(fileName + ".old");
        QFile::rename(fileName, fileName + ".old");
    }
    return file.open(QIODevice::Append) && file.write(line + '\n') > line.size() && file.flush();
}
