// What the fuzzers share: the input as a file or a stream, and a check that stops the run with a message.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The name of a file of this process's own, which is removed when the process ends.
inline QString OwnFile(const char* suffix)
{
    struct Made
    {
        QStringList Names;
        ~Made()
        {
            for (const QString& name : Names)
                QFile::remove(name);
        }
    };
    static Made made;
    const QString name =
        QDir::tempPath() + QString("/tarvo-fuzz-%1%2").arg(QCoreApplication::applicationPid()).arg(suffix);
    if (!made.Names.contains(name))
        made.Names << name;
    return name;
}

// The input written to a file of this process's own, for readers that take a file name.
inline QString AsFile(const QByteArray& bytes, const char* suffix = ".bin")
{
    const QString name = OwnFile(suffix);
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return name;
}

// A seed that a fuzzer makes itself, since it is binary or needs the code to write it. It goes into the folder that
// TARVO_FUZZ_SEEDS names, which run.sh sets to the target's corpus.
inline void WriteSeed(const QString& name, const QByteArray& bytes)
{
    const QString folder = qEnvironmentVariable("TARVO_FUZZ_SEEDS");
    if (folder.isEmpty())
        return;
    QFile seed(QDir(folder).filePath(name));
    if (seed.open(QIODevice::WriteOnly))
        seed.write(bytes);
}

inline QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A wrong result: libFuzzer keeps the input that caused it.
inline void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// Takes bytes from the front of the input, for fuzzers that need a few numbers beside the text.
class Taker
{
public:
    Taker(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
    int Byte() { return FSize ? (--FSize, *FData++) : 0; }
    QByteArray Rest() { return Bytes(FData, FSize); }
    // The input up to the next zero byte, or to its end.
    QByteArray Piece()
    {
        size_t n = 0;
        while (n < FSize && FData[n])
            ++n;
        QByteArray piece = Bytes(FData, n);
        const size_t used = std::min(FSize, n + 1);
        FData += used;
        FSize -= used;
        return piece;
    }

private:
    const uint8_t* FData;
    size_t FSize;
};

}  // namespace fuzz
