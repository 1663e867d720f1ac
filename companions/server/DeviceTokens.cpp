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

namespace {

// Far longer than any identity of a user or an account, and short enough for a login.
constexpr qsizetype LongestProof = 512;

QByteArray ProofSignature(const QByteArray& identity, const QByteArray& nonce)
{
    return SecretDigest("proof\n" + identity + '\n' + nonce);
}

}  // namespace

QString NewProofToken(const QString& identity)
{
    try {
        const QByteArray nonce = RandomBytes(NonceSize);
        const QByteArray who = identity.toUtf8();
        const QString token =
            QString::fromLatin1(who.toBase64(Encoding) + '.' + (nonce + ProofSignature(who, nonce)).toBase64(Encoding));
        return token.size() <= LongestProof ? token : QString();
    } catch (const Exception&) {
        return {};
    }
}

QString ProvenBy(const QString& token)
{
    if (token.isEmpty() || token.size() > LongestProof)
        return {};
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 2)
        return {};
    const auto who = QByteArray::fromBase64Encoding(parts[0], Encoding | QByteArray::AbortOnBase64DecodingErrors);
    const auto proof = QByteArray::fromBase64Encoding(parts[1], Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!who || !proof || who.decoded.isEmpty() || proof.decoded.size() != NonceSize + SignatureSize ||
        who.decoded.toBase64(Encoding) != parts[0] || proof.decoded.toBase64(Encoding) != parts[1])
        return {};
    try {
        const QByteArray& bytes = proof.decoded;
        if (!SameBytes(bytes.sliced(NonceSize), ProofSignature(who.decoded, bytes.first(NonceSize))))
            return {};
    } catch (const Exception&) {
        return {};
    }
    return QString::fromUtf8(who.decoded);
}

QString UserIdentity(int company, const QString& loginName)
{
    return QString("user %1 %2").arg(company).arg(loginName.toLower());
}
