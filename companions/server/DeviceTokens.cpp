#include "DeviceTokens.h"

#include "platform/Exception.h"
#include "platform/Secrets.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>

#include <mutex>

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

// That the server gave it for the identity, whatever the secret is now; and that it was given by the secret.
QByteArray ProofSignature(const QByteArray& identity, const QByteArray& nonce)
{
    return SecretDigest("proof\n" + identity + '\n' + nonce);
}

QByteArray SecretSignature(const QByteArray& fingerprint, const QByteArray& nonce)
{
    return SecretDigest("proof by\n" + fingerprint + '\n' + nonce);
}

// Proofs shown lately that this server did not give. A flood that shows one again and again, on each connection that
// it opens and each time that its logins are weighed while they wait to be read, is then told from the proofs that the
// server gave by their text alone, without a digest each time: most of the server's time went to those digests. They
// are kept by their whole text, so that no proof that the server gave is taken for one of them, for a moment only, and
// with the key file that they were judged by: once another key file is in place, they are judged again, so that a
// client who proves who he is is not refused when the right key file is back.
class ForgedProofs
{
public:
    bool Holds(const QString& token)
    {
        QByteArray judgedBy;
        {
            const std::lock_guard lock(FLock);
            const auto found = FSeen.constFind(token);
            if (found == FSeen.cend() || found->Until.hasExpired())
                return false;
            judgedBy = found->KeyFile;
        }
        return judgedBy == KeyFile();
    }
    // With the key file as it stood before the token was judged: one put in place meanwhile makes it judged again.
    void Add(const QString& token, const QByteArray& keyFile)
    {
        if (keyFile.isEmpty())
            return;
        const std::lock_guard lock(FLock);
        if (FSeen.size() >= Most)
            FSeen.removeIf([](const auto& seen) { return seen.value().Until.hasExpired(); });
        if (FSeen.size() >= Most)
            FSeen.clear();
        FSeen.insert(token, {QDeadlineTimer(Memory), keyFile});
    }
    // The key file as it stands, asked of the system at most once in half a millisecond: a flood shows its proofs far
    // more often, and asking each time made a proof known as forged cost five times as much to refuse again. A key file
    // put back is taken as such within that while, sooner than a client's login could come after it.
    QByteArray KeyFile()
    {
        const std::lock_guard lock(FKeyLock);
        if (!FKeyAsked.isValid() || FKeyAsked.nsecsElapsed() >= KeyAskedAgain.count()) {
            FKeyFile = KeyFileStampNow();
            FKeyAsked.start();
        }
        return FKeyFile;
    }

private:
    struct Judged
    {
        QDeadlineTimer Until;
        QByteArray KeyFile;
    };
    static constexpr qsizetype Most = 256;
    static constexpr std::chrono::milliseconds Memory{2000};
    static constexpr std::chrono::nanoseconds KeyAskedAgain{std::chrono::microseconds(500)};
    std::mutex FLock;
    QHash<QString, Judged> FSeen;
    std::mutex FKeyLock;
    QElapsedTimer FKeyAsked;
    QByteArray FKeyFile;
};

ForgedProofs& Forged()
{
    static ForgedProofs forged;
    return forged;
}

struct ProofParts
{
    QByteArray Identity, Nonce, Signature, BySecret;
};

// Of a token that this server gave: its parts. Nothing for any other.
std::optional<ProofParts> Parts(const QString& token)
{
    if (token.isEmpty() || token.size() > LongestProof)
        return {};
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 2)
        return {};
    const auto who = QByteArray::fromBase64Encoding(parts[0], Encoding | QByteArray::AbortOnBase64DecodingErrors);
    const auto proof = QByteArray::fromBase64Encoding(parts[1], Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!who || !proof || who.decoded.isEmpty() || proof.decoded.size() != NonceSize + 2 * SignatureSize ||
        who.decoded.toBase64(Encoding) != parts[0] || proof.decoded.toBase64(Encoding) != parts[1])
        return {};
    if (Forged().Holds(token))
        return {};
    const QByteArray keyFile = Forged().KeyFile();
    const QByteArray& bytes = proof.decoded;
    ProofParts found{who.decoded, bytes.first(NonceSize), bytes.sliced(NonceSize, SignatureSize),
                     bytes.sliced(NonceSize + SignatureSize)};
    try {
        if (!SameBytes(found.Signature, ProofSignature(found.Identity, found.Nonce))) {
            Forged().Add(token, keyFile);
            return {};
        }
    } catch (const Exception&) {
        return {};
    }
    return found;
}

}  // namespace

QByteArray SecretFingerprint(const QString& identity, const QString& secret)
{
    try {
        return SecretDigest("secret\n" + identity.toUtf8() + '\n' + secret.toUtf8());
    } catch (const Exception&) {
        return {};
    }
}

QString NewProofToken(const QString& identity, const QString& secret)
{
    try {
        const QByteArray fingerprint = SecretFingerprint(identity, secret);
        if (fingerprint.isEmpty())
            return {};
        const QByteArray nonce = RandomBytes(NonceSize);
        const QByteArray who = identity.toUtf8();
        const QByteArray proof = nonce + ProofSignature(who, nonce) + SecretSignature(fingerprint, nonce);
        const QString token = QString::fromLatin1(who.toBase64(Encoding) + '.' + proof.toBase64(Encoding));
        return token.size() <= LongestProof ? token : QString();
    } catch (const Exception&) {
        return {};
    }
}

QString ProofNames(const QString& token)
{
    const auto parts = Parts(token);
    return parts ? QString::fromUtf8(parts->Identity) : QString();
}

bool ProofHolds(const QString& token, const QByteArray& fingerprint)
{
    const auto parts = Parts(token);
    if (!parts || fingerprint.isEmpty())
        return false;
    try {
        return SameBytes(parts->BySecret, SecretSignature(fingerprint, parts->Nonce));
    } catch (const Exception&) {
        return false;
    }
}

QString UserIdentity(int company, const QString& loginName)
{
    return QString("user %1 %2").arg(company).arg(loginName.toLower());
}
