#include "platform/Files.h"

#include "platform/Exception.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>

namespace {

[[noreturn]] void Fail(const QString& action, const QIODevice& stream, const QString& reason, int systemError = 0)
{
    const auto* file = qobject_cast<const QFileDevice*>(&stream);
    const QString name = file ? '"' + file->fileName() + '"' : QString("the stream");
    throw EFileError(QString("Cannot %1 %2: %3").arg(action, name, reason), file ? file->fileName() : QString(), reason,
                     systemError);
}

// A file's write that the system refused names the system's reason ("No space left on device"), where the device
// itself may know only "Unknown error": Qt passes a write that the system cut short, and a flush at the end, without
// it. `systemError` is errno, cleared before the call that failed.
[[noreturn]] void FailToWrite(const QIODevice& stream, int systemError)
{
    const bool named = systemError != 0 && qobject_cast<const QFileDevice*>(&stream);
    Fail("write", stream, named ? qt_error_string(systemError) : stream.errorString(), named ? systemError : 0);
}

}  // namespace

bool EFileError::IsOutOfRoom() const
{
    return SystemError == ENOSPC || SystemError == EDQUOT || SystemError == EFBIG;
}

void OpenFile(QFileDevice& file, QIODevice::OpenMode mode)
{
    errno = 0;
    if (!file.open(mode))
        Fail("open", file, file.errorString(), errno);
}

void CommitFile(QSaveFile& file)
{
    errno = 0;
    if (!file.commit())
        FailToWrite(file, errno);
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
    // A write that the system cuts short is answered with what it took; the next one meets the reason.
    while (!bytes.isEmpty()) {
        errno = 0;
        const qint64 written = target.write(bytes.data(), bytes.size());
        if (written <= 0)
            FailToWrite(target, errno);
        bytes = bytes.sliced(written);
    }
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
