// Passwords that must be stored. They are sealed with a key file in the data folder that only the owner can read, so a
// copied settings file gives nothing away.
#pragma once

#include <QString>

#include <optional>

// One line of plain ASCII, different at every call. Raises when the key file cannot be made or read.
QString ProtectSecret(const QString& secret);

// A text that is not in the protected form comes back as it is. Nothing when it was altered or sealed elsewhere.
std::optional<QString> UnprotectSecret(const QString& stored);

// 32 bytes that only the holder of the key file can work out from `message`: for tokens that a program gives out and
// must know again, also after a restart. Raises as ProtectSecret does.
QByteArray SecretDigest(const QByteArray& message);

// What tells the key file in place now from any other, without reading it: it differs once the file has been made
// anew, replaced or written again, as far as the system's file times tell. Empty when there is none. It costs a
// fraction of a digest, for those who keep what they worked out by the key and must know when that no longer holds.
QByteArray KeyFileStampNow();

// 32 random hexadecimal digits.
QString GeneratePassword();

QByteArray RandomBytes(qsizetype count);

// For code that calls the cryptography library itself: its start, and an array as it takes one.
void InitCryptography();
inline uchar* Bytes(QByteArray& array)
{
    return reinterpret_cast<uchar*>(array.data());
}
