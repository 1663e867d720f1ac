// The facts that identify this computer and its user. None of these functions raises.
#pragma once

#include <QStringList>

QString GetComputerNameStr();

// The first IPv4 address of a host, as dotted text; empty when it has none. An empty name means this computer.
QString GetHostIpAddress(const QString& hostName = {});

// Six pairs of upper-case hexadecimal digits joined by "-". All zeros for another computer, or without an adapter.
QString GetMacAddress(const QString& computerName = {});

// The addresses of the computers that this one has lately met on its network; empty where that cannot be told.
QStringList ListNetworkComputers();

// Whether the user is root or belongs to a group that may administer the computer.
bool IsUserAdmin();

class TComputerInfo
{
public:
    TComputerInfo();

    QString GetComputerInfo() const;

    // Whether a server name means this computer.
    bool IsLocalPc(const QString& pcName) const;

    QString ComputerName;
    QString ComputerIp;
    QString MacAddress;
};
