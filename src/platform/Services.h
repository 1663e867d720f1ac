// Background services of the operating system: systemd units on Linux. An empty machine name means this computer.
#pragma once

#include <QStringList>

#include <functional>

struct ServiceCall
{
    QString Machine = {};
    bool InBackground = false;                       // the call then answers false at once
    std::function<void()> AfterExecuteSyncPro = {};  // runs on the main thread after the work
};

struct ServiceConfig
{
    QString Name = {};
    QString DisplayName = {};
    QString BinaryPath = {};  // the command line that starts it
    QStringList Dependencies = {};
    QString StartAccount = {};  // empty for the system's own
    bool StartsAutomatically = true;
};

// Does the work in the manner that `call` asks for.
bool PerformServiceCall(const std::function<bool()>& work, const ServiceCall& call);

// Installs a service on this computer; false when one of that name exists or the user may not.
bool ServiceCreate(const ServiceConfig& service, const ServiceCall& call = {});

bool ServiceStart(const QString& name, const ServiceCall& call = {});

// "SERVICE_RUNNING", "SERVICE_STOPPED" and the like; "service not exist!" when it cannot be asked.
QString GetServiceStatusText(const QString& name, const QString& machine = {});

// Both raise when this computer has no such service.
ServiceConfig GetServiceConfig(const QString& name);
QString GetServiceBinaryPath(const QString& name);
