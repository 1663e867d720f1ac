// Writes a database as SQL text and replays such text. Both directions stream, so memory does not grow with the data.
// Every failure raises.
#pragma once

#include <QStringList>

#include <functional>

class QIODevice;
class Tconnection;

using TDumpProgress = std::function<void(int percent)>;
using TOnScriptBackupProgress =
    std::function<void(const QString& objectName, int objectNum, int objectCount, int percent)>;
using TOnScriptParamsCheck = std::function<bool(const QStringList& params)>;

struct DumpObjects
{
    bool Tables = true;  // their definitions
    bool Data = true;
    bool Views = true;
    bool Routines = true;
    bool Triggers = true;
};

enum class RestoreResult
{
    Restored,
    NotABackup,
    ParamsRefused,
};

class Tdump
{
public:
    explicit Tdump(Tconnection& connection) : FConnection(connection) {}

    // UTF-8 text of one consistent moment, written at the stream's position. It names no database and no definer.
    void BackupToStream(QIODevice& stream);

    // Replays a whole stream into the connection's database. Text is UTF-8 unless it has a UTF-16 byte-order mark.
    void RestoreFromStream(QIODevice& stream);

    // The same through a backup container, with the triggers in a last stream of their own.
    void BackUpToFile(const QString& fileName, const QStringList& params);
    RestoreResult RestorFromFile(const QString& fileName, const TOnScriptParamsCheck& checkParams = {});

    DumpObjects Objects;
    QStringList TableNames;  // the tables and views to dump, with their triggers; empty for all

    // A container stream is cut at the first end of a statement past this many bytes.
    qint64 StreamSize = 50'000'000;

    TOnScriptBackupProgress OnBackUpProgress;
    TDumpProgress OnRestorProgress;

private:
    Tconnection& FConnection;
};
