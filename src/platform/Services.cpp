#include "platform/Services.h"

#include "platform/ComputerInfo.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QThreadPool>

#include <optional>

namespace {

using Properties = QMap<QString, QString>;

// Leaves out paths and the wildcards with which one name would reach many units.
bool IsServiceName(const QString& name)
{
    static const QRegularExpression plainName(R"(\A\w[\w.@:-]*\z)");
    return plainName.match(name).hasMatch();
}

QString UnitName(const QString& service)
{
    return service.endsWith(".service") ? service : service + ".service";
}

std::optional<QString> Control(QStringList command, const QString& service, const QString& machine = {})
{
    if (!IsServiceName(service))
        return std::nullopt;
    if (!TComputerInfo().IsLocalPc(machine)) {
        if (!IsServiceName(machine))
            return std::nullopt;
        command << "--host=" + machine;
    }
    QProcess process;
    process.start("systemctl", command << "--no-ask-password" << UnitName(service));
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::optional<Properties> ReadProperties(const QString& service, const QString& machine = {})
{
    Properties properties;
    for (const QString& line : Control({"show"}, service, machine).value_or("").split('\n'))
        properties.insert(line.section('=', 0, 0), line.section('=', 1));
    if (properties.value("LoadState", "not-found") == "not-found")
        return std::nullopt;
    return properties;
}

QString UnitText(const ServiceConfig& service)
{
    const auto oneLine = [](const QString& text) { return text.simplified().replace('%', "%%"); };
    QString text = "[Unit]\nDescription=" + oneLine(service.DisplayName) + '\n';
    for (const QString& dependency : service.Dependencies)
        if (IsServiceName(dependency.trimmed()))
            text += QString("Requires=%1\nAfter=%1\n").arg(UnitName(dependency.trimmed()));
    text += "\n[Service]\nExecStart=" + oneLine(service.BinaryPath) + '\n';
    if (!service.StartAccount.isEmpty())
        text += "User=" + oneLine(service.StartAccount) + '\n';
    return text + "\n[Install]\nWantedBy=multi-user.target\n";
}

bool Install(const ServiceConfig& service, const QString& machine)
{
    if (!IsServiceName(service.Name) || !TComputerInfo().IsLocalPc(machine) || ReadProperties(service.Name))
        return false;
    QFile unit("/etc/systemd/system/" + UnitName(service.Name));
    if (!unit.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool installed = unit.write(UnitText(service).toUtf8()) > 0 && unit.flush() &&
                           Control({service.StartsAutomatically ? "enable" : "disable"}, service.Name);
    if (!installed)
        unit.remove();
    return installed;
}

}  // namespace

bool PerformServiceCall(const std::function<bool()>& work, const ServiceCall& call)
{
    const auto workAndReport = [work, report = call.AfterExecuteSyncPro] {
        const bool done = work();
        if (report && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), report);
        else if (report)
            report();
        return done;
    };
    if (!call.InBackground)
        return workAndReport();
    QThreadPool::globalInstance()->start([workAndReport] { workAndReport(); });
    return false;
}

bool ServiceCreate(const ServiceConfig& service, const ServiceCall& call)
{
    return PerformServiceCall([service, machine = call.Machine] { return Install(service, machine); }, call);
}

bool ServiceStart(const QString& name, const ServiceCall& call)
{
    return PerformServiceCall([name, machine = call.Machine] { return Control({"start"}, name, machine).has_value(); },
                              call);
}

QString GetServiceStatusText(const QString& name, const QString& machine)
{
    static const Properties freezerStates{
        {"frozen", "SERVICE_PAUSED"}, {"freezing", "SERVICE_PAUSE_PENDING"}, {"thawing", "SERVICE_CONTINUE_PENDING"}};
    static const Properties activeStates{
        {"active", "SERVICE_RUNNING"},           {"reloading", "SERVICE_RUNNING"},
        {"inactive", "SERVICE_STOPPED"},         {"failed", "SERVICE_STOPPED"},
        {"activating", "SERVICE_START_PENDING"}, {"deactivating", "SERVICE_STOP_PENDING"}};
    const auto properties = ReadProperties(name, machine);
    if (!properties)
        return "service not exist!";
    return freezerStates.value(properties->value("FreezerState"), activeStates.value(properties->value("ActiveState")));
}

ServiceConfig GetServiceConfig(const QString& name)
{
    const auto properties = ReadProperties(name);
    if (!properties)
        throw Exception(QString("The service \"%1\" does not exist on this computer.").arg(name));
    return {.Name = name,
            .DisplayName = properties->value("Description"),
            .BinaryPath = properties->value("ExecStart").section("argv[]=", 1).section(" ; ", 0, 0),
            .Dependencies = properties->value("Requires").split(' ', Qt::SkipEmptyParts),
            .StartAccount = properties->value("User"),
            .StartsAutomatically = properties->value("UnitFileState") == "enabled"};
}

QString GetServiceBinaryPath(const QString& name)
{
    return GetServiceConfig(name).BinaryPath;
}
