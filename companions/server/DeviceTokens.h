// The tokens that the server gives a device when it logs in to an account. The device shows its token at its next
// logins to that account, and is known by it wherever it comes from and after the server has restarted: the server
// keeps only the key that signs them, from the key file of its data folder, so however many are given out none is
// forgotten. Any thread may call these.
#pragma once

#include <QString>

enum class AccountKind
{
    Service,  // the accounts of the roles
    Gps,      // the tracking devices' own
};

// Empty when the key cannot be had: the login goes on without a token, as at a server that gives none.
QString NewDeviceToken(AccountKind kind, const QString& account);
// False for a token of another account, or one that this server did not give, and while the key cannot be had.
bool IsDeviceToken(const QString& token, AccountKind kind, const QString& account);
