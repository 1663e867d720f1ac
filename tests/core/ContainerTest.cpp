#include "core/QorvanStream.h"

#include "platform/Exception.h"
#include "support/core/ScratchFiles.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

// Made outside this code: zlib of the named bytes, plus the repeating key.
const QByteArray ScriptBlock =
    Hex("c5fda1c036b49a8fc7c2e8dda23e1009746b76367a6c");            // "select 'نص';" in code page 1256, CR LF
const QByteArray LinesBlock = Hex("c5fdc1564eb52f4678726c6a4d53");  // "a" CR LF "b" CR LF
const QByteArray DataBlock = Hex("c5fdd9d2cd6d4d617d726d");         // 00 01 02
const QByteArray MarkedBlock = Hex("c5fdf131e4ea52617d596b4d");     // EF BB BF "x"

QByteArray Int64(qint64 value)
{
    QByteArray bytes;
    for (int shift = 0; shift < 64; shift += 8)
        bytes += char(value >> shift);
    return bytes;
}

QByteArray Script(const char* nameLength = "02000000")
{
    return Hex("480043003700") + Hex(nameLength) + Hex("53005000") + Hex("07010000") + ScriptBlock;
}

QByteArray DataFile(qint64 linesLength = LinesBlock.size(), qint64 dataSize = 3)
{
    return Hex("44004d003800") + Int64(linesLength) + LinesBlock + Int64(dataSize) + Int64(DataBlock.size()) +
           DataBlock;
}

QByteArray Backup(const QByteArray& index = "One=28,40,4\r\nStream2=40,51,3\r\n", qint64 indexLength = -1)
{
    return Hex("510050003100") + Int64(LinesBlock.size()) + LinesBlock + MarkedBlock + DataBlock +
           TQorvanCipher::EncodeString("Mavrik", index) + Int64(indexLength < 0 ? index.size() : indexLength).left(4) +
           Hex("420046003500");
}

struct Memory : QBuffer
{
    explicit Memory(const QByteArray& content = {})
    {
        setData(content);
        open(ReadWrite);
    }
};

QByteArray Extract(TQorvanBackupFile& backup, int index)
{
    Memory stream;
    backup.LoadStream(index, stream);
    return stream.readAll();
}

// Whether the content reads to its end, as any of the three kinds.
bool IsAccepted(const QByteArray& content)
{
    const QString file = ScratchFile("sample", content);
    try {
        TQorvanBackupFile backup(file);
        if (!backup.LoadFile())
            return LoadHC7File(file, "SP", 0) || LoadDM8File(file);
        for (int index = 0; index < backup.StreamItems().size(); ++index)
            Extract(backup, index);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

TEST(Cipher, AddsTheRepeatingKeyFromThePosition)
{
    EXPECT_EQ(TQorvanCipher::EncodeString(Hex("0102"), Hex("00ff10")), Hex("010111"));
    EXPECT_EQ(TQorvanCipher::DecodeString(Hex("0102"), Hex("010111")), Hex("00ff10"));
    EXPECT_EQ(TQorvanCipher::EncodeString({}, "same"), "same");

    const QByteArray longerThanOnePiece(600'000, 'x');
    Memory stream("-" + longerThanOnePiece);
    stream.seek(1);
    TQorvanCipher::EncodeStream("key", stream);
    EXPECT_TRUE(stream.atEnd());
    EXPECT_TRUE(stream.data() == "-" + TQorvanCipher::EncodeString("key", longerThanOnePiece));
}

TEST(ScriptFile, HasItsLayoutAndIsReadOnlyByNameAndNewerVersion)
{
    const QString file = ScratchFile("script", Script());
    EXPECT_EQ(ReadHC7Header(file).value().Name, "SP");
    const HC7Script script = LoadHC7File(file, "SP", 262).value();
    EXPECT_EQ(script.Version, 263);
    EXPECT_EQ(script.Text, "select 'نص';\r\n");
    EXPECT_FALSE(LoadHC7File(file, "SP", 263));
    EXPECT_FALSE(LoadHC7File(file, "sp", 0));
    EXPECT_FALSE(LoadHC7File(ScratchPath("missing"), "SP", 0));

    SaveHC7File(file, {"SP", 263}, "select 'نص';");
    EXPECT_EQ(ReadWholeFile(file), Script());
}

TEST(DataFile, HasItsLayoutAndIgnoresWhatFollows)
{
    const QString file = ScratchFile("data", DataFile() + "more");
    const DM8Content content = LoadDM8File(file).value();
    EXPECT_EQ(content.Lines, QStringList({"a", "b"}));
    EXPECT_EQ(content.Data, Hex("000102"));

    SaveDM8File(file, content);
    EXPECT_EQ(ReadWholeFile(file), DataFile());
}

TEST(DataFile, CarriesEmptyAndLargeDataAndAnyCharacter)
{
    QByteArray noise(2'000'000, '\0');
    QRandomGenerator(1).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const QStringList lines{"İşğ", "", "عربي"};
    for (const QByteArray& bytes : {QByteArray(), noise, QByteArray(3'000'000, 'x')}) {
        Memory data(bytes), container, copy;
        SaveDM8Stream(data, container, lines);
        EXPECT_EQ(LoadDM8Strings(container), lines);
        EXPECT_EQ(LoadDM8Stream(container, copy), lines);
        EXPECT_TRUE(copy.readAll() == bytes);
        EXPECT_EQ(container.pos(), 0);
    }
}

TEST(BackupFile, HasItsLayoutAndRepeatsTheFirstMark)
{
    TQorvanBackupFile backup(ScratchFile("backup", Backup()));
    ASSERT_TRUE(backup.LoadFile());
    EXPECT_EQ(backup.Params, QStringList({"a", "b"}));
    EXPECT_EQ(Extract(backup, 1), Hex("000102"));
    EXPECT_EQ(Extract(backup, 0), Hex("efbbbf78"));
    EXPECT_EQ(Extract(backup, 1), Hex("efbbbf000102"));
    EXPECT_THROW(Extract(backup, 2), Exception);

    Memory first(Hex("efbbbf78")), second(Hex("000102"));
    backup.NewFile();
    backup.AddStream(first, "One");
    backup.AddStream(second);
    backup.CloseFile();
    backup.CloseFile();
    EXPECT_EQ(ReadWholeFile(backup.FileName), Backup());
}

TEST(Containers, RefuseEveryCutAndEveryLie)
{
    for (const QByteArray& whole : {Script(), DataFile(), Backup()}) {
        ASSERT_TRUE(IsAccepted(whole));
        for (qsizetype size = 0; size < whole.size(); ++size)
            EXPECT_FALSE(IsAccepted(whole.left(size))) << whole.left(size).toHex().constData();
    }
    const qint64 huge = std::numeric_limits<qint64>::max();
    for (const QByteArray& lie :
         {Script("ffffff7f"), Script("ffffffff"), Script().replace(20, 1, "?"), DataFile(huge), DataFile(-1),
          DataFile(14, 2), DataFile(14, huge), DataFile(14, -1), Backup("One=28,40,4", 0x7fffffff),
          Backup("One=28,40,4", 0xffffffff), Backup("One=28,9000,4"), Backup("One=40,28,4"), Backup("One=28,40,3"),
          Backup("One=28,40,900000000000"), Backup("One")})
        EXPECT_FALSE(IsAccepted(lie)) << lie.toHex().constData();
}

}  // namespace
