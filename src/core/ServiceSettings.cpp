#include "core/ServiceSettings.h"

#include "core/IniOption.h"
#include "platform/IniFile.h"
#include "platform/Secrets.h"

#include <QDir>
#include <QJsonObject>
#include <QUrl>

#include <mutex>

namespace {

constexpr auto Section = "Services";
constexpr auto TrustedCertificatesKey = "TrustedCertificates";

QString HostInKey(const QString& host)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(host.toLower()));
}

struct RoleSettings
{
    const char* Name;
    const char* DefaultUser;
    const char* PortKey = "Port";
    int DefaultPort = 211;

    QString UserKey() const { return QString(Name) + "User"; }
    QString PasswordKey() const { return QString(Name) + "Password"; }
    // A server is shown only the token that it gave itself.
    QString TokenKey(const QString& host) const { return QString(Name) + "Token@" + HostInKey(host); }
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

// Far longer than the server's; a longer one would only lengthen the login.
constexpr qsizetype LongestToken = 512;

QString ReadToken(const QString& key)
{
    try {
        const QString stored = ServiceSetting(key);
        const QString token = stored.isEmpty() ? QString() : UnprotectSecret(stored).value_or("");
        return token.size() <= LongestToken ? token : QString();
    } catch (const Exception&) {
        return {};
    }
}

// A token that could not be kept only costs the device its place at the next login.
void KeepToken(const QString& key, const QString& token)
{
    if (token.isEmpty() || token.size() > LongestToken || token == ReadToken(key))
        return;
    try {
        SetServiceSetting(key, ProtectSecret(token));
    } catch (const Exception&) {
    }
}

QString GpsTokenKey(const QString& host, const QString& user)
{
    return "GpsToken." + user.toLower() + '@' + HostInKey(host);
}

struct UserProof
{
    int Company = 0;
    QString LoginName, Digest;
    // Of this login: the keys where tokens that the server gave for it are kept, and its number among the logins.
    QStringList Kept;
    quint64 Login = 0;
};

std::mutex proofLock;
UserProof& Proof()
{
    static UserProof proof;
    return proof;
}

// What the connection shows of whom it proves, and where it keeps the token that it is given for that.
void ShowProof(RemoteAddress& address, ServiceRole role, const QString& gpsAccount)
{
    // The file exchange is another's server: it is shown nothing of the user.
    if (role == ServiceRole::FileExchange)
        return;
    if (role == ServiceRole::Tracking) {
        if (gpsAccount.isEmpty())
            return;
        const QString key = "GpsProof." + gpsAccount.toLower() + '@' + HostInKey(address.Host);
        if (const QString token = ReadToken(key); !token.isEmpty())
            address.Proof = token;
        address.KeepProof = [key](const QString& given) { KeepToken(key, given); };
        return;
    }
    const std::lock_guard lock(proofLock);
    const UserProof& user = Proof();
    if (user.LoginName.isEmpty())
        return;
    const QString key =
        QString("Proof.%1.%2@%3").arg(user.Company).arg(user.LoginName.toLower(), HostInKey(address.Host));
    // Only a token given for this login: one of an earlier login may have been given for a password since changed.
    const QString token = user.Kept.contains(key) ? ReadToken(key) : QString();
    if (!token.isEmpty())
        address.Proof = token;
    else
        address.Proof = QJsonObject{{"company", user.Company}, {"user", user.LoginName}, {"digest", user.Digest}};
    address.KeepProof = [key, login = user.Login](const QString& given) {
        const std::lock_guard keeping(proofLock);
        UserProof& now = Proof();
        // A token that comes once its user has logged out proves nobody who works here now.
        if (now.Login != login)
            return;
        KeepToken(key, given);
        if (!now.Kept.contains(key))
            now.Kept << key;
    };
}

}  // namespace

void SetServiceProof(int company, const QString& loginName, const QString& digest)
{
    const std::lock_guard lock(proofLock);
    UserProof& proof = Proof();
    for (const QString& key : std::as_const(proof.Kept)) {
        try {
            SetServiceSetting(key, {});
        } catch (const Exception&) {
            // A token left behind is never shown again: only those of the login that kept them are.
        }
    }
    proof = {company, loginName, digest, {}, proof.Login + 1};
}

QString ServiceSetting(const QString& key)
{
    try {
        return SettingsFile().ReadString(Section, key);
    } catch (const Exception&) {
        return {};
    }
}

QString RequiredServiceSetting(const QString& key)
{
    const QString value = ServiceSetting(key).trimmed();
    if (value.isEmpty())
        throw Exception(QString("The setting %1 in [%2] of \"%3\" is not set.")
                            .arg(key, Section, QDir::toNativeSeparators(TIni_option().GetInitFilePath())));
    return value;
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

QString GpsLoginToken(const QString& host, const QString& user)
{
    return ReadToken(GpsTokenKey(host, user));
}

void KeepGpsLoginToken(const QString& host, const QString& user, const QString& token)
{
    KeepToken(GpsTokenKey(host, user), token);
}

std::unique_ptr<RemoteConnection> ConnectToService(ServiceRole role, const QString& host, const QString& gpsAccount)
{
    RemoteAddress address = ServiceAddress(role, host);
    ShowProof(address, role, gpsAccount);
    const QString key = Roles[int(role)].TokenKey(host);
    address.Token = ReadToken(key);
    auto connection = OpenRemoteConnection(address);
    if (connection->Connected())
        KeepToken(key, connection->Token());
    return connection;
}

std::unique_ptr<RemoteConnection> CreateDataSnapConnection(const QString& hostName, int port, const QString& user,
                                                           const QString& password)
{
    return OpenRemoteConnection({hostName, port, user, password, ServiceSetting(TrustedCertificatesKey)});
}
