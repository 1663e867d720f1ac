// Dump and restore of a million rows, against the server's own client programs.
#include "Bench.h"

#include "core/dump/DatabaseFiles.h"
#include "platform/Files.h"
#include "platform/Processes.h"

#include <QTemporaryDir>

namespace {

constexpr int RowCount = 1'000'000;
constexpr int Rounds = 3;
constexpr double MemoryLimit = 150;

void RunClientProgram(const QString& program, const ConnectionSettings& server, const QString& task)
{
    const ProgramResult result =
        ShellExecuteAndWait(program,
                            {"--no-defaults", "--host=" + server.Server, "--port=" + QString::number(server.Port),
                             "--user=" + server.UserName, task, server.Database},
                            {.Environment = {{"MYSQL_PWD", server.Password}}});
    if (!result.Succeeded())
        throw Exception(program + ": " + result.ErrorText);
}

void MeasureDump()
{
    Tconnection source(BenchServer("dump_source"));
    Tconnection target(BenchServer("dump_target"));
    WideTable(source, RowCount);
    const QTemporaryDir folder(QDir(BenchFolder()).filePath("dump"));
    QFile ours(folder.filePath("ours.sql"));
    const QString theirs = folder.filePath("theirs.sql");
    OpenFile(ours, QIODevice::ReadWrite);

    ResetPeakMemory();
    Compare(
        "dump-write",
        [&] {
            ours.resize(0);
            DumpToStream(source, ours);
        },
        [&] { RunClientProgram("mariadb-dump", source.Settings(), "--result-file=" + theirs); }, Rounds);
    Compare(
        "dump-restore", [&] { DumpRestor(target, ours); },
        [&] { RunClientProgram("mariadb", target.Settings(), "--execute=source " + theirs); }, Rounds);

    Tdump(source).BackUpToFile(folder.filePath("backup"), {});
    Tdump(target).RestorFromFile(folder.filePath("backup"));
    PrintMeasure("dump-memory", PeakMemory(), MemoryLimit, "MB");
}

const Benchmark Dump("dump", MeasureDump);

}  // namespace
