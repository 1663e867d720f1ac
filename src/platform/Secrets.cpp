#include "platform/Secrets.h"

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Folders.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdlib>
#include <iterator>
#include <mutex>
#include <optional>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QLatin1String ProtectedMark("protected:");
constexpr qsizetype NonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype SealSize = crypto_secretbox_MACBYTES;

QString KeyFileName()
{
    return GetProgramDataDir("keys") + "secret.key";
}

// A temporary file is the owner's alone, and renaming it never replaces the key of a process that was faster.
void CreateKeyFile()
{
    QTemporaryFile file(KeyFileName());
    OpenFile(file, QIODevice::ReadWrite);
    WriteAll(file, RandomBytes(crypto_secretbox_KEYBYTES));
    if (file.flush() && fsync(file.handle()) == 0 && file.rename(KeyFileName()))
        file.setAutoRemove(false);
}

// What the system tells of a key file that changes as it is made anew or written again.
struct KeyFileStamp
{
    dev_t Device = 0;
    ino_t Node = 0;
    off_t Size = 0;
    std::pair<time_t, long> Modified, Changed;

    bool operator==(const KeyFileStamp&) const = default;
};

// Of the file's name as the system takes it.
std::optional<KeyFileStamp> StampOf(const QByteArray& fileName)
{
    struct stat status = {};
    if (stat(fileName.constData(), &status) != 0)
        return std::nullopt;
    return KeyFileStamp{status.st_dev,
                        status.st_ino,
                        status.st_size,
                        {status.st_mtim.tv_sec, status.st_mtim.tv_nsec},
                        {status.st_ctim.tv_sec, status.st_ctim.tv_nsec}};
}

// The key as it was last read, kept in memory only, so that a login that is given a token reads no file: read again
// when the key file is another or has changed since, as when it was made anew or copied over. (A file written again in
// place at the same size within one tick of the system's file times would go unseen until it changes again: nothing
// writes the key so, as it is made once.) Any thread may ask for it.
struct KeptKey
{
    std::mutex Lock;
    QString FileName;
    KeyFileStamp Stamp;
    QByteArray Key;

    ~KeptKey() { Forget(); }
    void Forget()
    {
        if (!Key.isEmpty() && Key.isDetached())
            sodium_memzero(Key.data(), std::size_t(Key.size()));
        Key.clear();
    }
};

KeptKey& Kept()
{
    static KeptKey kept;
    return kept;
}

// Made at the first use when `made` and there is none; otherwise nothing without a key file. Raises when it cannot be
// made, or is damaged.
std::optional<QByteArray> ReadKey(bool made)
{
    InitCryptography();
    const QString fileName = KeyFileName();
    KeptKey& kept = Kept();
    const std::lock_guard lock(kept.Lock);
    std::optional<KeyFileStamp> stamp = StampOf(QFile::encodeName(fileName));
    if (!stamp && made) {
        CreateKeyFile();
        stamp = StampOf(QFile::encodeName(fileName));
    }
    if (!stamp)
        return std::nullopt;
    if (!kept.Key.isEmpty() && kept.FileName == fileName && kept.Stamp == *stamp)
        return kept.Key;
    kept.Forget();
    // Stamped before it is read: one changed meanwhile is read again at the next use.
    QByteArray key = ReadWholeFile(fileName);
    if (key.size() != crypto_secretbox_KEYBYTES)
        throw Exception(QString("The key file \"%1\" is damaged.").arg(fileName));
    kept.FileName = fileName;
    kept.Stamp = *stamp;
    kept.Key = key;
    return key;
}

QByteArray Key()
{
    std::optional<QByteArray> key = ReadKey(true);
    if (!key)
        throw Exception(QString("The key file \"%1\" cannot be made.").arg(KeyFileName()));
    return *std::move(key);
}

// The key file's name as the system takes it, found again only when what places the data folder has changed: finding
// it takes several times as long as asking the system of the file.
QByteArray FoundKeyFileName()
{
    static std::mutex lock;
    static constexpr const char* PlacedBy[] = {"TARVO_HOME", "XDG_DATA_HOME", "HOME"};
    static std::string placedBy[std::size(PlacedBy)];
    static QByteArray name;
    const std::lock_guard guard(lock);
    bool same = !name.isEmpty();
    for (std::size_t each = 0; each < std::size(PlacedBy) && same; ++each) {
        const char* value = std::getenv(PlacedBy[each]);
        same = placedBy[each] == (value ? value : "");
    }
    if (!same) {
        const QString folder = GetProgramDataDir("keys");
        if (folder.isEmpty())
            return {};
        name = QFile::encodeName(folder + "secret.key");
        for (std::size_t each = 0; each < std::size(PlacedBy); ++each) {
            const char* value = std::getenv(PlacedBy[each]);
            placedBy[each] = value ? value : "";
        }
    }
    return name;
}

}  // namespace

QString ProtectSecret(const QString& secret)
{
    QByteArray key = Key();
    QByteArray plain = secret.toUtf8();
    QByteArray nonce = RandomBytes(NonceSize);
    QByteArray sealed(plain.size() + SealSize, '\0');
    crypto_secretbox_easy(Bytes(sealed), Bytes(plain), plain.size(), Bytes(nonce), Bytes(key));
    return ProtectedMark + QString::fromLatin1((nonce + sealed).toBase64());
}

std::optional<QString> UnprotectSecret(const QString& stored)
{
    if (!stored.startsWith(ProtectedMark))
        return stored;
    QByteArray box = QByteArray::fromBase64(stored.mid(ProtectedMark.size()).toLatin1());
    if (box.size() < NonceSize + SealSize)
        return std::nullopt;
    const std::optional<QByteArray> read = ReadKey(false);
    if (!read)
        return std::nullopt;
    QByteArray key = *read;
    QByteArray plain(box.size() - NonceSize - SealSize, '\0');
    const uchar* nonce = Bytes(box);
    if (crypto_secretbox_open_easy(Bytes(plain), nonce + NonceSize, box.size() - NonceSize, nonce, Bytes(key)) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

QByteArray SecretDigest(const QByteArray& message)
{
    QByteArray key = Key();
    static_assert(crypto_kdf_KEYBYTES == crypto_secretbox_KEYBYTES);
    // A key of its own, so that the key of the sealed secrets serves no second purpose.
    QByteArray own(crypto_generichash_KEYBYTES, '\0');
    crypto_kdf_derive_from_key(Bytes(own), own.size(), 1, "digests_", Bytes(key));
    QByteArray digest(crypto_generichash_BYTES, '\0');
    crypto_generichash(Bytes(digest), digest.size(), reinterpret_cast<const uchar*>(message.constData()),
                       message.size(), Bytes(own), own.size());
    return digest;
}

QByteArray KeyFileStampNow()
{
    const QByteArray fileName = FoundKeyFileName();
    const std::optional<KeyFileStamp> stamp = fileName.isEmpty() ? std::nullopt : StampOf(fileName);
    if (!stamp)
        return {};
    const qint64 parts[] = {qint64(stamp->Device),
                            qint64(stamp->Node),
                            qint64(stamp->Size),
                            qint64(stamp->Modified.first),
                            qint64(stamp->Modified.second),
                            qint64(stamp->Changed.first),
                            qint64(stamp->Changed.second)};
    return fileName + '\n' + QByteArray(reinterpret_cast<const char*>(parts), sizeof parts);
}

QString GeneratePassword()
{
    return QString::fromLatin1(RandomBytes(16).toHex());
}

void InitCryptography()
{
    if (sodium_init() < 0)
        throw Exception("The cryptography library cannot be started.");
}

QByteArray RandomBytes(qsizetype count)
{
    InitCryptography();
    QByteArray bytes(count, '\0');
    randombytes_buf(bytes.data(), count);
    return bytes;
}
