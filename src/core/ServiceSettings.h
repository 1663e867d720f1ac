// The section "Services" of "config.ini": the ports and service accounts of the application server, which the program
// and the server both read. Any thread may call these functions.
#pragma once

#include "platform/remote/RemoteConnection.h"

enum class ServiceRole
{
    Channels,
    Locks,
    Utility,
    FileExchange,
    Reports,
    Tracking,
};

constexpr ServiceRole ServiceRoles[] = {ServiceRole::Channels,     ServiceRole::Locks,   ServiceRole::Utility,
                                        ServiceRole::FileExchange, ServiceRole::Reports, ServiceRole::Tracking};

// Empty when the key is missing or the file cannot be read.
QString ServiceSetting(const QString& key);
// For a setting without which a call cannot be made: raises, naming the setting and its file, when it is empty.
QString RequiredServiceSetting(const QString& key);
void SetServiceSetting(const QString& key, const QString& value);

// A password that was typed into the file is sealed as it is read.
RemoteAddress ServiceAddress(ServiceRole role, const QString& host = {});
void SetServicePassword(ServiceRole role, const QString& password);
// Tracking has a port of its own; the other roles share one.
void SetServicePort(ServiceRole role, int port);

// The token that the server on `host` gave this device at the latest login of an account, sealed in the settings: by it
// that server knows the device at its next login (docs/server.md). The service roles' are kept by ConnectToService.
QString GpsLoginToken(const QString& host, const QString& user);
// Keeps a token that is not empty.
void KeepGpsLoginToken(const QString& host, const QString& user, const QString& token);

// Whom the program's connections prove to be from now on (docs/server.md, Shares): the company's user who has logged
// in, by the digest of his password, until the server has given a token that proves him; only the tokens given for
// this login are shown. An empty name proves no one, as after a logout. The tokens of the login before are forgotten.
void SetServiceProof(int company, const QString& loginName, const QString& digest);

// Neither raises: the caller tests Connected(). The connection shows the role's token and keeps the one it is given;
// it shows the proof of the user who has logged in, or with `gpsAccount` the token that proved that GPS account on
// this host before, and keeps the token of proof that it is given.
std::unique_ptr<RemoteConnection> ConnectToService(ServiceRole role, const QString& host,
                                                   const QString& gpsAccount = {});
std::unique_ptr<RemoteConnection> CreateDataSnapConnection(const QString& hostName, int port, const QString& user,
                                                           const QString& password);
