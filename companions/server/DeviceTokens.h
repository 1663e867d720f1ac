// The tokens that the server gives a device when it logs in to an account. The device shows its token at its next
// logins to that account, and is known by it wherever it comes from and after the server has restarted: the server
// keeps only the key that signs them, from the key file of its data folder, so however many are given out none is
// forgotten. Any thread may call these.
#pragma once

#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Allowance;

enum class AccountKind
{
    Service,  // the accounts of the roles
    Gps,      // the tracking devices' own
};

// Empty when the key cannot be had: the login goes on without a token, as at a server that gives none.
QString NewDeviceToken(AccountKind kind, const QString& account);
// False for a token of another account, or one that this server did not give, and while the key cannot be had.
bool IsDeviceToken(const QString& token, AccountKind kind, const QString& account);

// A token that carries whom a client proved to be, and by what: a company's user by the digest of his password, or a
// GPS account by its password. Shown at a later login, from whatever address, it proves the same again without the
// password, but only while that is still his password (docs/server.md, Shares). Empty when the key cannot be had.
QString NewProofToken(const QString& identity, const QString& secret);
// Whom a token that this server gave names, whatever his password is now; empty for any other, and while the key cannot
// be had.
QString ProofNames(const QString& token);
// What a token given for `identity` by `secret` is checked against, which tells nothing of the secret.
QByteArray SecretFingerprint(const QString& identity, const QString& secret);
// Whether the token was given while the secret of this fingerprint proved whom it names.
bool ProofHolds(const QString& token, const QByteArray& fingerprint);

// Who a company's user is as the shares tell identities apart, from his login name.
QString UserIdentity(int company, const QString& loginName);

// What a connection shows to prove a company's user: his name and the digest of his password, or a token of proof.
struct UserProofShown
{
    int Company = 0;
    QString UserName, Digest;
    QString Token;
};
// Finds whom a user's proof proves, checked as the report service's login checks a digest, and reading the databases
// as its logins do: in the turn of `turn` among them, on their thread. Wrong digests are slowed as wrong passwords are
// (LoginThrottle), and one that must wait is not checked. A token is checked against the digest that his database
// stores. `proved` is called on the main thread with the identity, empty when it proves nobody or cannot be checked
// now, and for a digest with a token that proves him at later logins; never once the connection of `memory` has ended
// before its turn. Main thread only.
void ProveUser(const UserProofShown& shown, const QHostAddress& from, const std::shared_ptr<Allowance>& memory,
               const QString& turn, std::function<void(const QString& who, const QString& token)> proved);
// Whether a user's token proves him, as far as the digest that his database stores was read within ProofSeconds:
// nothing when it must be read again, by ProveUser. Any thread may call it.
std::optional<bool> ProvesUserNow(const QString& token);
// Whether a user's token proved nobody against the digest that his database stored when it was last read, however
// long ago: a token of a changed password proves him never again. Any thread may call it.
bool ProvedNobodyWhenLastRead(const QString& token);
