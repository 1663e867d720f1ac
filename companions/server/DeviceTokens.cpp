#include "DeviceTokens.h"

#include "platform/Exception.h"
#include "platform/Secrets.h"

namespace {

constexpr qsizetype NonceSize = 16;
constexpr qsizetype SignatureSize = 32;
constexpr auto Encoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray Signature(AccountKind kind, const QString& account, const QByteArray& nonce)
{
    return SecretDigest((kind == AccountKind::Gps ? "gps\n" : "service\n") + account.toUtf8() + '\n' + nonce);
}

// In a time that says nothing of how much of it was right.
bool SameBytes(QByteArrayView left, QByteArrayView right)
{
    if (left.size() != right.size())
        return false;
    uchar differ = 0;
    for (qsizetype at = 0; at < left.size(); ++at)
        differ |= uchar(left[at] ^ right[at]);
    return differ == 0;
}

}  // namespace

QString NewDeviceToken(AccountKind kind, const QString& account)
{
    try {
        const QByteArray nonce = RandomBytes(NonceSize);
        return QString::fromLatin1((nonce + Signature(kind, account, nonce)).toBase64(Encoding));
    } catch (const Exception&) {
        return {};
    }
}

bool IsDeviceToken(const QString& token, AccountKind kind, const QString& account)
{
    if (account.isEmpty() || token.isEmpty() || token.size() > 128)
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(token.toLatin1(), Encoding | QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& bytes = decoded.decoded;
    // One spelling for each, so that a device's count cannot be split over several.
    if (!decoded || bytes.size() != NonceSize + SignatureSize || bytes.toBase64(Encoding) != token.toLatin1())
        return false;
    try {
        return SameBytes(bytes.sliced(NonceSize), Signature(kind, account, bytes.first(NonceSize)));
    } catch (const Exception&) {
        return false;
    }
}
