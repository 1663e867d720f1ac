#include "core/DatabaseLogin.h"

#include "platform/Exception.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Secrets.h"

#include <QFileInfo>

namespace {

constexpr auto Section = "Account";
constexpr auto UserKey = "MUser";
constexpr auto PasswordKey = "MPassword";
constexpr auto TlsKey = "DatabaseTls";
constexpr auto AuthoritiesKey = "DatabaseCA";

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

DatabaseTls LoadDatabaseTls()
{
    const IniFile settings = OpenSettings();
    const QString authorities = settings.ReadString(Section, AuthoritiesKey);
    QString mode = settings.ReadString(Section, TlsKey).toLower();
    if (mode.isEmpty())
        mode = authorities.isEmpty() ? "off" : "required";
    if (mode != "required" && mode != "off")
        throw Exception(QString("The setting %1 of config.ini must be \"required\" or \"off\": %2").arg(TlsKey, mode));
    return {.Required = mode == "required", .Authorities = authorities};
}
