#include "core/GpsAccounts.h"

#include "core/ServiceSettings.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "platform/Secrets.h"

#include <QCryptographicHash>

namespace {

QString KeyOf(const QString& user)
{
    return "GpsAccount." + user;
}

// Comparing digests takes a time that says nothing of the password.
QByteArray Digest(const QString& password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
}

}  // namespace

void SetGpsAccount(const QString& user, const QString& password)
{
    SetServiceSetting(KeyOf(user), ProtectSecret(password));
}

QString GpsAccountPassword(const QString& user)
{
    const QString stored = ServiceSetting(KeyOf(user));
    const QString wanted = UnprotectSecret(stored).value_or(QString());
    if (!wanted.isEmpty() && wanted == stored)
        SetGpsAccount(user, wanted);
    return wanted;
}

bool IsGpsAccount(const QString& user, const QString& password)
{
    const QString wanted = GpsAccountPassword(user);
    return !wanted.isEmpty() && Digest(wanted) == Digest(password);
}

bool HasGpsAccount(const QString& user)
{
    return !ServiceSetting(KeyOf(user)).isEmpty();
}

QString GpsAccountName(const QString& user)
{
    // The key's prefix keeps the blanks before the name; those after it are trimmed with the key.
    return IniFile::NameOf(KeyOf(user)).mid(KeyOf({}).size());
}

int AgentMapPort()
{
    return StrToIntDef(ServiceSetting("MapPort"), 9002);
}

void SetAgentMapPort(int port)
{
    SetServiceSetting("MapPort", QString::number(port));
}
