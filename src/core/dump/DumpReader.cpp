#include "core/dump/DumpReader.h"

#include "core/QorvanConnection.h"
#include "core/sql/ScriptSplitter.h"
#include "platform/Files.h"

#include <QStringDecoder>

#include <functional>

namespace {

constexpr qint64 PieceSize = 1 << 20;

bool AddsRows(std::string_view statement)
{
    const auto startsWith = [&](std::string_view word) {
        return statement.size() > word.size() && qstrnicmp(statement.data(), word.data(), word.size()) == 0;
    };
    return startsWith("insert") || startsWith("replace");
}

// Hands each statement of a dump stream to `onStatement`, after `onRead` has been told the size of the input that the
// coming statements are read from.
void SplitDump(QIODevice& stream, const std::function<void(qint64)>& onRead,
               const std::function<void(std::string_view)>& onStatement)
{
    stream.seek(0);
    const bool isUtf16 = stream.peek(2) == "\xFF\xFE" || stream.peek(2) == "\xFE\xFF";
    if (stream.peek(3) == "\xEF\xBB\xBF")
        onRead(stream.skip(3));

    QStringDecoder utf16(QStringDecoder::Utf16);
    ScriptSplitter splitter;
    do {
        QByteArray piece = ReadExactly(stream, std::min(PieceSize, stream.bytesAvailable()));
        onRead(piece.size());
        if (isUtf16)
            piece = QString(utf16(piece)).toUtf8();
        splitter.Feed({piece.constData(), std::size_t(piece.size())});
        if (stream.atEnd())
            splitter.Finish();
        while (const auto statement = splitter.Next())
            onStatement(*statement);
    } while (!stream.atEnd());
}

}  // namespace

DumpReader::DumpReader(Tconnection& connection, qint64 totalSize, TDumpProgress onProgress)
    : FConnection(connection), FTotalSize(totalSize), FOnProgress(std::move(onProgress))
{
    FConnection.Execute(R"(set @mode_before_restore = @@sql_mode, @checks_before_restore = @@foreign_key_checks,
                               foreign_key_checks = 0)");
}

DumpReader::~DumpReader()
{
    try {
        FConnection.Execute(R"(set sql_mode = coalesce(@mode_before_restore, @@sql_mode),
                                   foreign_key_checks = if(@checks_before_restore = 0, 0, 1))");
    } catch (const Exception&) {
        // The connection is lost, and its next session starts with the usual settings.
    }
}

void DumpReader::Check(QIODevice& stream)
{
    SplitDump(
        stream, [](qint64) {}, [](std::string_view) {});
}

void DumpReader::Replay(QIODevice& stream)
{
    // Progress is counted by statement, since a small dump of many tables is one piece.
    qint64 read = FDone;
    SplitDump(
        stream,
        [&](qint64 bytes) {
            Advance(read - FDone);
            read += bytes;
        },
        [&](std::string_view statement) {
            Run(statement);
            Advance(std::min(qint64(statement.size()), read - FDone));
        });
    Advance(read - FDone);
}

// A key of 0 must stay 0. The mode for that holds only while rows go in: a routine created under it would keep it.
void DumpReader::Run(std::string_view statement)
{
    if (AddsRows(statement) != FKeepingZeroKeys) {
        FKeepingZeroKeys = !FKeepingZeroKeys;
        FConnection.ExecuteTrustedStatement(
            FKeepingZeroKeys
                ? "set @mode_before_rows = @@sql_mode, sql_mode = concat(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO')"
                : "set sql_mode = @mode_before_rows");
    }
    FConnection.ExecuteTrustedStatement(statement);
}

void DumpReader::Advance(qint64 bytes)
{
    FDone += bytes;
    const int percent = FDone >= FTotalSize ? 100 : int(FDone * 100 / FTotalSize);
    if (std::exchange(FPercent, percent) != percent && FOnProgress)
        FOnProgress(percent);
}
