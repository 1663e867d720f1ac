#include "platform/Secrets.h"

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Folders.h"

#include <QFile>
#include <QTemporaryFile>

#include <sodium.h>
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

QByteArray ReadKey()
{
    InitCryptography();
    QByteArray key = ReadWholeFile(KeyFileName());
    if (key.size() != crypto_secretbox_KEYBYTES)
        throw Exception(QString("The key file \"%1\" is damaged.").arg(KeyFileName()));
    return key;
}

// Made at the first use.
QByteArray Key()
{
    if (!QFile::exists(KeyFileName()))
        CreateKeyFile();
    return ReadKey();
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
    if (box.size() < NonceSize + SealSize || !QFile::exists(KeyFileName()))
        return std::nullopt;
    QByteArray key = ReadKey();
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
