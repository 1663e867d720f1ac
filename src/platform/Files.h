// Reading and writing files and streams so that every failure raises, with the file's name and the reason.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "platform/Exception.h"

class QFileDevice;
class QSaveFile;

// What these raise: the message names the file and the reason in the system's words.
class EFileError : public Exception
{
public:
    EFileError(const QString& message, const QString& fileName, const QString& reason, int systemError)
        : Exception(message), FileName(fileName), Reason(reason), SystemError(systemError)
    {
    }

    // Whether the disk, or what the file may take of it, has no room for what was written.
    bool IsOutOfRoom() const;

    QString FileName;  // empty for a stream that is no file
    QString Reason;
    int SystemError;  // errno, 0 when the system named none
};

void OpenFile(QFileDevice& file, QIODevice::OpenMode mode);
void CommitFile(QSaveFile& file);

// Reads exactly `size` bytes. Nothing is allocated for a size that the stream does not hold.
QByteArray ReadExactly(QIODevice& source, qint64 size);
void WriteAll(QIODevice& target, QByteArrayView bytes);

QByteArray ReadWholeFile(const QString& fileName);

// A reader sees the old content or the new, never a part. A file that is replaced keeps its permissions.
void ReplaceFile(const QString& fileName, QByteArrayView content);

// Adds a line, after moving a log that has passed `limit` bytes to "<fileName>.old". This one answers false on failure.
bool AppendToLog(const QString& fileName, const QByteArray& line, qint64 limit);
