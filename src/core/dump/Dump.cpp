#include "core/dump/Dump.h"

#include "core/QorvanStream.h"
#include "core/dump/DumpReader.h"
#include "core/dump/DumpWriter.h"
#include "platform/Files.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <filesystem>

namespace {

void WriteObjects(const Tdump& dump, DumpWriter& writer, const std::function<void(const SchemaObject&)>& before = {})
{
    const QList<SchemaObject> objects = writer.List(dump.Objects, dump.TableNames);
    const int count = int(objects.size());
    for (int number = 1; const SchemaObject& object : objects) {
        if (before)
            before(object);
        writer.Write(object, dump.Objects);
        if (dump.OnBackUpProgress)
            dump.OnBackUpProgress(object.Name, number, count, number * 100 / count);
        ++number;
    }
}

void WriteStreams(const Tdump& dump, const Tconnection& connection, TQorvanBackupFile& container)
{
    QByteArray text;
    const auto addStream = [&](const QString& name) {
        QBuffer stream(&text);
        stream.open(QIODevice::ReadOnly);
        container.AddStream(stream, name);
        text.resize(0);
    };
    bool atTriggers = false;
    DumpWriter writer(connection, [&](QByteArrayView statements) {
        text.append(statements);
        if (!atTriggers && text.size() >= dump.StreamSize)
            addStream("Dump Stream");
    });
    const auto endMainPart = [&] {
        if (!std::exchange(atTriggers, true))
            addStream("Last Dump Stream");
    };

    WriteObjects(dump, writer, [&](const SchemaObject& next) {
        if (next.Type == SchemaObject::Kind::Trigger)
            endMainPart();
    });
    endMainPart();
    if (dump.Objects.Triggers)
        addStream("Triggers");
}

}  // namespace

void Tdump::BackupToStream(QIODevice& stream)
{
    DumpWriter writer(FConnection, [&](QByteArrayView statements) { WriteAll(stream, statements); });
    WriteObjects(*this, writer);
}

void Tdump::RestoreFromStream(QIODevice& stream)
{
    DumpReader(FConnection, stream.size(), OnRestorProgress).Replay(stream);
}

void Tdump::BackUpToFile(const QString& fileName, const QStringList& params)
{
    // An earlier backup of that name stays until the new one is whole.
    QTemporaryFile unfinished(fileName);
    OpenFile(unfinished, QIODevice::ReadWrite);
    TQorvanBackupFile container(unfinished.fileName());
    container.Params = params;
    container.NewFile();
    WriteStreams(*this, FConnection, container);
    container.CloseFile();

    std::error_code error;
    std::filesystem::rename(unfinished.fileName().toStdString(), fileName.toStdString(), error);
    if (error)
        throw Exception(QString("Cannot write \"%1\": %2").arg(fileName, error.message().c_str()));
}

RestoreResult Tdump::RestorFromFile(const QString& fileName, const TOnScriptParamsCheck& checkParams)
{
    TQorvanBackupFile container(fileName);
    if (!container.LoadFile())
        return RestoreResult::NotABackup;
    if (checkParams && !checkParams(container.Params))
        return RestoreResult::ParamsRefused;

    QTemporaryFile text;
    OpenFile(text, QIODevice::ReadWrite | QIODevice::Unbuffered);
    const auto forEachStream = [&](const std::function<void()>& use) {
        for (qsizetype index = 0; index < container.StreamItems().size(); ++index) {
            text.resize(0);
            container.LoadStream(index, text);
            use();
        }
    };

    // Unpacking and reading everything once shows a damaged stream, or one that cannot be read whole, before the first
    // statement runs.
    qint64 totalSize = 0;
    forEachStream([&] {
        totalSize += text.size();
        DumpReader::Check(text);
    });
    DumpReader reader(FConnection, totalSize, OnRestorProgress);
    forEachStream([&] { reader.Replay(text); });
    return RestoreResult::Restored;
}
