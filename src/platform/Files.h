// Reading and writing files and streams so that every failure raises, with the file's name and the reason.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFileDevice;
class QSaveFile;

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
