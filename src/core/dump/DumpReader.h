// Replays dump text on a connection, whose session settings are as before once the reader is gone.
#pragma once

#include "core/dump/Dump.h"

#include <string_view>

class DumpReader
{
public:
    // `totalSize` is that of all the streams that will be replayed.
    DumpReader(Tconnection& connection, qint64 totalSize, TDumpProgress onProgress);
    ~DumpReader();
    Q_DISABLE_COPY_MOVE(DumpReader)

    void Replay(QIODevice& stream);
    // Reads a stream through as Replay would, without running it: raises EDatabaseError where it cannot be read.
    static void Check(QIODevice& stream);

private:
    void Run(std::string_view statement);
    void Advance(qint64 bytes);

    Tconnection& FConnection;
    qint64 FTotalSize;
    TDumpProgress FOnProgress;
    qint64 FDone = 0;
    int FPercent = -1;
    bool FKeepingZeroKeys = false;
};
