// The GPS accounts that the tracking server accepts: the keys "GpsAccount.<user>" of its service settings.
#pragma once

#include <QString>

void SetGpsAccount(const QString& user, const QString& password);
// A password that was typed into the file is sealed as it is read.
bool IsGpsAccount(const QString& user, const QString& password);
bool HasGpsAccount(const QString& user);
// Its password, empty for a name that is no account.
QString GpsAccountPassword(const QString& user);
// The account that a name logs in to, as the settings file reads its key: "dev1 " and "DEV1" are "dev1". Whatever the
// server keeps or counts of a GPS account goes by it.
QString GpsAccountName(const QString& user);

// Where the tracking server serves the agent map.
int AgentMapPort();
void SetAgentMapPort(int port);
