#include "core/ServiceSettings.h"

#include "core/IniOption.h"
#include "platform/IniFile.h"
#include "platform/Secrets.h"

namespace {

constexpr auto Section = "Services";
constexpr auto TrustedCertificatesKey = "TrustedCertificates";

struct RoleSettings
{
    const char* Name;
    const char* DefaultUser;
    const char* PortKey = "Port";
    int DefaultPort = 211;

    QString UserKey() const { return QString(Name) + "User"; }
    QString PasswordKey() const { return QString(Name) + "Password"; }
};

// In the order of ServiceRole.
constexpr RoleSettings Roles[] = {
    {"Channels", "datacollector"}, {"Locks", "entity"},      {"Utility", "miscuser"},
    {"FileExchange", "ptp"},       {"Reports", "dashboard"}, {"Tracking", "tracking", "TrackingPort", 411},
};

IniFile SettingsFile()
{
    return IniFile(TIni_option().GetInitFilePath());
}

QString ReadPassword(ServiceRole role)
{
    const QString stored = ServiceSetting(Roles[int(role)].PasswordKey());
    QString password;
    try {
        password = UnprotectSecret(stored).value_or("");
        if (!password.isEmpty() && password == stored)
            SetServicePassword(role, password);
    } catch (const Exception&) {
        // A file that cannot be written still gives its password.
    }
    return password;
}

}  // namespace

QString ServiceSetting(const QString& key)
{
    try {
        return SettingsFile().ReadString(Section, key);
    } catch (const Exception&) {
        return {};
    }
}

void SetServiceSetting(const QString& key, const QString& value)
{
    SettingsFile().WriteString(Section, key, value);
}

RemoteAddress ServiceAddress(ServiceRole role, const QString& host)
{
    const RoleSettings& settings = Roles[int(role)];
    const QString port = ServiceSetting(settings.PortKey);
    const QString user = ServiceSetting(settings.UserKey());
    return {.Host = host,
            .Port = port.isEmpty() ? settings.DefaultPort : port.toInt(),
            .User = user.isEmpty() ? settings.DefaultUser : user,
            .Password = ReadPassword(role),
            .TrustedCertificates = ServiceSetting(TrustedCertificatesKey)};
}

void SetServicePassword(ServiceRole role, const QString& password)
{
    SetServiceSetting(Roles[int(role)].PasswordKey(), password.isEmpty() ? password : ProtectSecret(password));
}

void SetServicePort(ServiceRole role, int port)
{
    SetServiceSetting(Roles[int(role)].PortKey, QString::number(port));
}

std::unique_ptr<RemoteConnection> ConnectToService(ServiceRole role, const QString& host)
{
    const RemoteAddress address = ServiceAddress(role, host);
    return CreateDataSnapConnection(host, address.Port, address.User, address.Password);
}

std::unique_ptr<RemoteConnection> CreateDataSnapConnection(const QString& hostName, int port, const QString& user,
                                                           const QString& password)
{
    return OpenRemoteConnection({hostName, port, user, password, ServiceSetting(TrustedCertificatesKey)});
}
