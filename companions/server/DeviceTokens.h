// The tokens that the server gives a device when it logs in to an account. The device shows its token at its next
// logins to that account, and is known by it wherever it comes from and after the server has restarted: the server
// keeps only the key that signs them, from the key file of its data folder, so however many are given out none is
// forgotten. Any thread may call these.
#pragma once

#include <QString>

#include <functional>
#include <memory>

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

// A token that carries whom a client proved to be: a company's user by his own password, or a GPS account by its. Shown
// at a later login, from whatever address, it proves the same again, without the password (docs/server.md, Shares).
// Empty when the key cannot be had.
QString NewProofToken(const QString& identity);
// Whom it proves; empty for one that this server did not give, and while the key cannot be had.
QString ProvenBy(const QString& token);

// Who a company's user is as the shares tell identities apart, from his login name.
QString UserIdentity(int company, const QString& loginName);
// Finds whom a company's user name and the digest of his password prove, checked as the report service's login checks
// them, and reading the databases as its logins do: in the turn of `turn` among them, on their thread. `proved` is
// called on the main thread with the identity, empty when they are wrong or cannot be checked now; never once the
// connection of `memory` has ended before its turn. Main thread only.
void ProveUser(int company, const QString& userName, const QString& digest, const std::shared_ptr<Allowance>& memory,
               const QString& turn, std::function<void(const QString&)> proved);
