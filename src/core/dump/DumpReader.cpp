#include "core/dump/DumpReader.h"

#include "core/QorvanConnection.h"
#include "core/sql/ScriptSplitter.h"
#include "platform/Files.h"

#include <QStringDecoder>

namespace {

constexpr qint64 PieceSize = 1 << 20;

bool AddsRows(std::string_view statement)
{
    const auto startsWith = [&](std::string_view word) {
        return statement.size() > word.size() && qstrnicmp(statement.data(), word.data(), word.size()) == 0;
    };
    return startsWith("insert") || startsWith("replace");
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

void DumpReader::Replay(QIODevice& stream)
{
    stream.seek(0);
    const bool isUtf16 = stream.peek(2) == "\xFF\xFE" || stream.peek(2) == "\xFE\xFF";
    if (stream.peek(3) == "\xEF\xBB\xBF")
        FDone += stream.skip(3);

    QStringDecoder utf16(QStringDecoder::Utf16);
    ScriptSplitter splitter;
    do {
        QByteArray piece = ReadExactly(stream, std::min(PieceSize, stream.bytesAvailable()));
        const qint64 size = piece.size();
        if (isUtf16)
            piece = QString(utf16(piece)).toUtf8();
        splitter.Feed({piece.constData(), std::size_t(piece.size())});
        if (stream.atEnd())
            splitter.Finish();

        // Progress is counted by statement, since a small dump of many tables is one piece.
        qint64 counted = 0;
        while (const auto statement = splitter.Next()) {
            Run(*statement);
            const qint64 share = std::min(qint64(statement->size()), size - counted);
            counted += share;
            Advance(share);
        }
        Advance(size - counted);
    } while (!stream.atEnd());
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
