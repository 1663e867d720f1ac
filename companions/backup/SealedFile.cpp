#include "SealedFile.h"

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Secrets.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace {

// These are part of the file format.
constexpr QByteArrayView Magic = "TARVOBK1";
constexpr qint64 PieceSize = 1 << 20;
constexpr int HashPasses = 3;
constexpr std::size_t HashMemory = 32 << 20;

constexpr qint64 SealSize = crypto_secretstream_xchacha20poly1305_ABYTES;
constexpr qint64 HeaderSize = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr uchar LastPiece = crypto_secretstream_xchacha20poly1305_TAG_FINAL;

using Key = std::array<uchar, crypto_secretstream_xchacha20poly1305_KEYBYTES>;

Key DeriveKey(const QString& password, QByteArray salt)
{
    InitCryptography();
    const QByteArray text = password.toUtf8();
    Key key;
    if (crypto_pwhash(key.data(), key.size(), text.constData(), text.size(), Bytes(salt), HashPasses, HashMemory,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::bad_alloc();
    return key;
}

}  // namespace

void SealFile(const QString& plainFile, const QString& sealedFile, const QString& password)
{
    QFile source(plainFile);
    QSaveFile target(sealedFile);
    OpenFile(source, QIODevice::ReadOnly);
    OpenFile(target, QIODevice::WriteOnly);
    // The backup holds the whole company, password digests included. An earlier file of that name keeps no wider
    // permissions either.
    if (!target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Exception(QString("Cannot make \"%1\" private: %2").arg(sealedFile, target.errorString()));

    const QByteArray salt = RandomBytes(crypto_pwhash_SALTBYTES);
    QByteArray header(HeaderSize, '\0');
    crypto_secretstream_xchacha20poly1305_state state;
    crypto_secretstream_xchacha20poly1305_init_push(&state, Bytes(header), DeriveKey(password, salt).data());
    WriteAll(target, Magic.toByteArray().append(salt).append(header));
    do {
        QByteArray plain = ReadExactly(source, std::min(PieceSize, source.bytesAvailable()));
        QByteArray sealed(plain.size() + SealSize, '\0');
        crypto_secretstream_xchacha20poly1305_push(&state, Bytes(sealed), nullptr, Bytes(plain), plain.size(), nullptr,
                                                   0, source.atEnd() ? LastPiece : 0);
        WriteAll(target, sealed);
    } while (!source.atEnd());
    CommitFile(target);
}

void UnsealFile(const QString& sealedFile, const QString& plainFile, const QString& password)
{
    QFile source(sealedFile);
    QFile target(plainFile);
    OpenFile(source, QIODevice::ReadOnly);
    OpenFile(target, QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (source.read(Magic.size()) != Magic)
        throw Exception(QString("\"%1\" is not a backup file.").arg(sealedFile));

    const Key key = DeriveKey(password, ReadExactly(source, crypto_pwhash_SALTBYTES));
    QByteArray header = ReadExactly(source, HeaderSize);
    crypto_secretstream_xchacha20poly1305_state state;
    crypto_secretstream_xchacha20poly1305_init_pull(&state, Bytes(header), key.data());
    for (uchar mark = 0; mark != LastPiece;) {
        QByteArray sealed = ReadExactly(source, std::clamp(source.bytesAvailable(), SealSize, PieceSize + SealSize));
        QByteArray plain(sealed.size() - SealSize, '\0');
        if (crypto_secretstream_xchacha20poly1305_pull(&state, Bytes(plain), nullptr, &mark, Bytes(sealed),
                                                       sealed.size(), nullptr, 0) != 0)
            throw Exception(target.pos() == 0 ? "The backup password is wrong, or the file is damaged."
                                              : "The backup file is damaged.");
        WriteAll(target, plain);
    }
    // A last piece of full size is read without what follows it, which must then be nothing.
    if (!source.atEnd())
        throw Exception("The backup file is damaged.");
}
