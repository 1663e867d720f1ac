// The three container formats, each compressed and then enciphered: HC7 script files, DM8 files (header lines and one
// data stream: templates, languages, layouts) and QP1/BF5 backups. docs/file-formats.md has their layouts.
//
// A reader answers nothing for a missing file or one of another kind, and raises for one that is damaged.
#pragma once

#include "platform/CodePage.h"

#include <QFile>

#include <optional>

// The key of every container: TARVO_CONTAINER_KEY, else the one that the product family ships with.
QByteArray ContainerKey();

// Adds a repeating key to the bytes. It hides a file from a casual look and is no protection for a secret.
class TQorvanCipher
{
public:
    static QByteArray EncodeString(const QByteArray& key, QByteArray value);
    static QByteArray DecodeString(const QByteArray& key, QByteArray value);

    // In place, from the stream's position to its end.
    static void EncodeStream(const QByteArray& key, QIODevice& stream);
    static void DecodeStream(const QByteArray& key, QIODevice& stream);

    static void EncodeFile(const QByteArray& key, const QString& fileName);
    static void DecodeFile(const QByteArray& key, const QString& fileName);

    // Each line on its own, as ANSI text.
    static QStringList EncodeList(const QByteArray& key, QStringList lines);
    static QStringList DecodeList(const QByteArray& key, QStringList lines);

    QByteArray Decoded() const { return DecodeString(Key, Encoded); }
    void SetDecoded(const QByteArray& value) { Encoded = EncodeString(Key, value); }

    QByteArray Encoded;
    QByteArray Key;
};

struct HC7Header
{
    QString Name;
    int Version = 0;
};

struct HC7Script
{
    QString Text;
    int Version = 0;
};

std::optional<HC7Header> ReadHC7Header(const QString& fileName);

// Only a file of exactly that header name, and of a version above `minVersion`, is read.
std::optional<HC7Script> LoadHC7File(const QString& fileName, const QString& headerName, int minVersion);

void SaveHC7File(const QString& fileName, const HC7Header& header, const QString& script);

struct DM8Content
{
    QStringList Lines;
    QByteArray Data;
};

// The data is taken from its first byte. A file is replaced only once it is complete.
void SaveDM8Stream(QIODevice& data, QIODevice& target, const QStringList& lines,
                   TextEncoding encoding = TextEncoding::Ansi);
void SaveDM8File(QIODevice& data, const QString& fileName, const QStringList& lines,
                 TextEncoding encoding = TextEncoding::Ansi);
void SaveDM8File(const QString& fileName, const DM8Content& content, TextEncoding encoding = TextEncoding::Ansi);

// These give the lines and fill `data`, which starts empty; nothing also when the data is not of the stated size.
// Streams are read from their first byte and left there. `unmarked` is the encoding of lines without a byte-order mark.
std::optional<QStringList> LoadDM8Stream(QIODevice& source, QIODevice& data,
                                         TextEncoding unmarked = TextEncoding::Ansi);
std::optional<QStringList> LoadDM8File(QIODevice& data, const QString& fileName,
                                       TextEncoding unmarked = TextEncoding::Ansi);
std::optional<DM8Content> LoadDM8File(const QString& fileName, TextEncoding unmarked = TextEncoding::Ansi);
std::optional<QStringList> LoadDM8Strings(QIODevice& source);

// A parameter list and any number of named streams. A new file is complete only after CloseFile.
class TQorvanBackupFile
{
public:
    struct TStreamItem
    {
        QString StreamName;
        qint64 FromPos = 0;
        qint64 ToPos = 0;
        qint64 UnpackedSize = 0;

        qint64 Size() const { return ToPos - FromPos; }
    };

    explicit TQorvanBackupFile(QString fileName);

    void NewFile();
    void AddStream(QIODevice& stream, const QString& streamName = {});
    void CloseFile();

    bool LoadFile();

    // Every stream comes out with the byte-order mark of the first, once that has been extracted.
    void LoadStream(qsizetype streamIndex, QIODevice& outStream);

    const QList<TStreamItem>& StreamItems() const { return FStreamItems; }

    QString FileName;
    QStringList Params;

private:
    void Open(QIODevice::OpenMode mode);
    bool ReadHeaderAndIndex();
    void WriteIndex();

    QFile FFile;
    QList<TStreamItem> FStreamItems;
    QByteArray FFirstMark;
};
