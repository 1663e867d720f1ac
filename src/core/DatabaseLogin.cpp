#include "core/DatabaseLogin.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Secrets.h"

#include <QFileInfo>

namespace {

constexpr auto Section = "Account";
constexpr auto UserKey = "MUser";
constexpr auto PasswordKey = "MPassword";

IniFile OpenSettings()
{
    return IniFile(GetSettingsDir() + "config.ini");
}

}  // namespace

DatabaseLogin LoadDatabaseLogin()
{
    const IniFile settings = OpenSettings();
    const QString stored = settings.ReadString(Section, PasswordKey);
    const DatabaseLogin login{settings.ReadString(Section, UserKey, "root"), UnprotectSecret(stored).value_or("")};
    const QFileInfo file(settings.FileName());
    if (!stored.isEmpty() && stored == login.Password && file.isWritable() && file.permission(QFile::WriteOwner))
        SaveDatabaseLogin(login);
    return login;
}

void SaveDatabaseLogin(const DatabaseLogin& login)
{
    OpenSettings().WriteStrings(Section, {{UserKey, login.UserName}, {PasswordKey, ProtectSecret(login.Password)}});
}
