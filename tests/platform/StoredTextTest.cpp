#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Secrets.h"
#include "support/core/ScratchFiles.h"

#include <QFileInfo>
#include <QSaveFile>

#include <csignal>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

TEST(CodePage, IsArabicUnlessAMarkSaysOtherwise)
{
    for (const char* digits : {"e4d5e9", "efbbbfd986d8b5c3a9", "fffe46063506e900", "feff0646063500e9"})
        EXPECT_EQ(DecodeText(QByteArray::fromHex(digits)), "نصé") << digits;
    EXPECT_EQ(ToAnsi(u"نş"), "\xE4?");
    EXPECT_EQ(EncodeText("ş"), "\xEF\xBB\xBF\xC5\x9F");
    EXPECT_EQ(TextToLines("a\r\nb\n\rc\r\n"), QStringList({"a", "b", "", "c"}));
}

TEST(IniFile, ReadsAndChangesAFileWrittenElsewhere)
{
    const QString path = ScratchFile(
        "a.ini", "; note\r\n[One]\r\n Name = \"\xE4\xD5\" \r\nname=second\r\n;Old=1\r\n\r\n[Two]\r\nP=a\\b,c=d");
    IniFile file(path);
    EXPECT_EQ(file.ReadString("one", "NAME"), "نص");
    EXPECT_EQ(file.ReadString("Two", "P"), "a\\b,c=d");
    EXPECT_EQ(file.ReadString("One", "P", "none"), "none");

    IniFile(path).WriteInteger("Two", "p", 5);
    file.WriteString("One", "Old", " x\n[Two]");
    EXPECT_EQ(ReadWholeFile(path), "; note\r\n[One]\r\n Name = \"\xE4\xD5\" \r\nname=second\r\nOld=\" x [Two]\"\r\n"
                                   ";Old=1\r\n\r\n[Two]\r\np=5\r\n");
}

TEST(IniFile, KeepsEveryCharacterAndRefusesWhatIsNoText)
{
    // The last one's ANSI bytes happen to be valid UTF-8.
    for (const QString text : {"مندوب", "Şirket", "أ©"}) {
        const QString path = ScratchFile("b.ini", "");
        IniFile(path).WriteString("S", "K", text);
        EXPECT_EQ(IniFile(path).ReadString("S", "K"), text);
    }
    EXPECT_EQ(IniFile(ScratchFile("c.ini", "[S]\nK=مندوب")).ReadString("S", "K"), "مندوب");
    EXPECT_THROW(IniFile(ScratchFile("d.ini", QByteArray(9, '\0'))), Exception);
}

TEST(Secrets, OpenOnlyUnalteredAndWithTheOwnersKey)
{
    const QString stored = ProtectSecret("كلمة سر");
    EXPECT_EQ(UnprotectSecret(stored), "كلمة سر");
    EXPECT_NE(ProtectSecret("كلمة سر"), stored);
    EXPECT_FALSE(UnprotectSecret(stored.chopped(4)));
    EXPECT_FALSE(UnprotectSecret("protected:AAAA"));

    const QString keyFile = GetProgramDataDir("keys") + "secret.key";
    for (const QString& path : {keyFile, GetSettingsDir()})
        EXPECT_FALSE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther)) << qPrintable(path);
    QFile::remove(keyFile);
    ProtectSecret("makes another key");
    EXPECT_FALSE(UnprotectSecret(stored));
}

// The key is read once and kept, but a key file written anew in its place, or another one put there, is the key from
// then on: what it sealed opens and its digests are its own, and a damaged one is refused.
TEST(Secrets, TheKeyIsTheOneThatItsFileHoldsNow)
{
    const QByteArray digest = SecretDigest("token");
    const QString stored = ProtectSecret("كلمة سر");
    const QString keyFile = GetProgramDataDir("keys") + "secret.key";
    const QByteArray key = ReadWholeFile(keyFile);
    const auto writeInPlace = [&](const QByteArray& bytes) {
        QFile file(keyFile);
        OpenFile(file, QIODevice::WriteOnly);
        WriteAll(file, bytes);
    };
    EXPECT_EQ(SecretDigest("token"), digest);
    writeInPlace(QByteArray(key.size(), 'k'));
    EXPECT_NE(SecretDigest("token"), digest);
    EXPECT_FALSE(UnprotectSecret(stored));
    writeInPlace("damaged");
    EXPECT_THROW(SecretDigest("token"), Exception);
    EXPECT_THROW(UnprotectSecret(stored), Exception);
    writeInPlace(key);
    EXPECT_EQ(SecretDigest("token"), digest);
    EXPECT_EQ(UnprotectSecret(stored), "كلمة سر");
    ReplaceFile(keyFile, QByteArray(key.size(), 'o'));
    EXPECT_NE(SecretDigest("token"), digest);
    ReplaceFile(keyFile, key);
    EXPECT_EQ(SecretDigest("token"), digest);
    EXPECT_FALSE(QFile::permissions(keyFile) & (QFile::ReadGroup | QFile::ReadOther));
}

}  // namespace

// At the limit of a file's size the system cuts a write short and refuses the rest, as it does on a full disk. The
// failure names the system's reason, whether the whole is written at once, in pieces or unbuffered.
TEST(Files, AWriteThatTheSystemRefusesNamesTheSystemsReason)
{
    const QByteArray content(300'000, 'x');
    const std::pair<const char*, std::function<void(const QString&)>> writers[] = {
        {"whole", [&](const QString& path) { ReplaceFile(path, content); }},
        {"in pieces",
         [&](const QString& path) {
             QSaveFile file(path);
             OpenFile(file, QIODevice::WriteOnly);
             for (qsizetype start = 0; start < content.size(); start += 1000)
                 WriteAll(file, QByteArrayView(content).sliced(start, 1000));
             CommitFile(file);
         }},
        {"unbuffered",
         [&](const QString& path) {
             QFile file(path);
             OpenFile(file, QIODevice::WriteOnly | QIODevice::Unbuffered);
             WriteAll(file, content);
         }},
    };
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const rlimit limited{100'000, unlimited.rlim_max};
    const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    for (const auto& [how, write] : writers) {
        const QString path = ScratchPath(QString("limited %1").arg(how));
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        try {
            write(path);
            ADD_FAILURE() << how << ": no failure";
        } catch (const Exception& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(": File too large")) << how;
            // A caller can tell the user in its own words that there is no room, and which file it was.
            const auto* file = dynamic_cast<const EFileError*>(&error);
            ASSERT_TRUE(file) << how;
            EXPECT_TRUE(file->IsOutOfRoom()) << how;
            EXPECT_EQ(QFileInfo(file->FileName).fileName(), QFileInfo(path).fileName()) << how;
        }
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    }
    std::signal(SIGXFSZ, signalBefore);
}
