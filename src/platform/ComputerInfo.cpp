#include "platform/ComputerInfo.h"

#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSysInfo>

#include <grp.h>
#include <unistd.h>

namespace {

bool IsThisComputer(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() || trimmed.compare(GetComputerNameStr(), Qt::CaseInsensitive) == 0;
}

QString FirstIpv4(const QList<QHostAddress>& addresses)
{
    for (const QHostAddress& address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    return {};
}

}  // namespace

QString GetComputerNameStr()
{
    return QSysInfo::machineHostName().left(256);
}

QString GetHostIpAddress(const QString& hostName)
{
    if (!IsThisComputer(hostName))
        return FirstIpv4(QHostInfo::fromName(hostName).addresses());

    // The adapters know the address without a name server, which a device in the field often cannot reach.
    QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    std::stable_partition(addresses.begin(), addresses.end(), [](const QHostAddress& a) { return !a.isLoopback(); });
    return FirstIpv4(addresses);
}

QString GetMacAddress(const QString& computerName)
{
    const QString none = "00-00-00-00-00-00";
    if (!IsThisComputer(computerName))
        return none;

    // Bridges and tunnels come and go, so a real adapter is preferred. Among equals the last one wins.
    QString physical;
    QString any = none;
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        const QString address = adapter.hardwareAddress().toUpper().replace(':', '-');
        if (address.size() != none.size() || address == none)
            continue;
        any = address;
        if (QFileInfo::exists("/sys/class/net/" + adapter.name() + "/device"))
            physical = address;
    }
    return physical.isEmpty() ? any : physical;
}

bool IsUserAdmin()
{
    return geteuid() == 0 || std::ranges::any_of(std::array{"sudo", "wheel", "admin"}, [](const char* name) {
               const group* administrators = getgrnam(name);
               return administrators && group_member(administrators->gr_gid);
           });
}

TComputerInfo::TComputerInfo()
    : ComputerName(GetComputerNameStr()), ComputerIp(GetHostIpAddress()), MacAddress(GetMacAddress())
{
}

QString TComputerInfo::GetComputerInfo() const
{
    return "PcName:" + ComputerName + ",Ip:" + ComputerIp + ",MacAddress:" + MacAddress;
}

bool TComputerInfo::IsLocalPc(const QString& pcName) const
{
    const QStringList ownNames{"", ComputerName.trimmed(), "127.0.0.1", "localhost", ComputerIp};
    return ownNames.contains(pcName.trimmed(), Qt::CaseInsensitive);
}

QStringList ListNetworkComputers()
{
    QFile neighbours("/proc/net/arp");
    if (!neighbours.open(QIODevice::ReadOnly))
        return {};
    // A line is: address, hardware type, flags ... Flag 2 marks a neighbour that has answered.
    QStringList addresses;
    for (const QByteArray& line : neighbours.readAll().split('\n'))
        if (const QByteArrayList fields = line.simplified().split(' '); fields.value(2).toInt(nullptr, 16) & 2)
            addresses << QString::fromLatin1(fields[0]);
    return addresses;
}
