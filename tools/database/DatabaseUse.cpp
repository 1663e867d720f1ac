#include "database/DatabaseUse.h"

#include "core/DatabaseLogin.h"
#include "core/IniOption.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Secrets.h"

#include <iostream>

namespace {

constexpr auto Section = "Account";

// The settings remember the address that was written here last; any other one is the user's choice.
bool UsesPrivateServer(const IniFile& settings)
{
    const QString server = settings.ReadString(Section, "Server");
    return server.isEmpty() ||
           server + ':' + settings.ReadString(Section, "MPort") == settings.ReadString(Section, "PrivateServer");
}

// Kept beside the data, since the login in the settings may be that of another server for a while.
QString PrivatePassword(const QString& folder)
{
    IniFile file(folder + "server.ini");
    if (!file.ValueExists("Server", "Password"))
        file.WriteString("Server", "Password", ProtectSecret(GeneratePassword()));
    const auto password = UnprotectSecret(file.ReadString("Server", "Password"));
    if (!password)
        throw Exception("The database password cannot be read: put back the folder \"keys\" of " +
                        GetCommonAppDataDir());
    return *password;
}

std::unique_ptr<PrivateServer> StartServer(IniFile& settings)
{
    const QString folder = GetProgramDataDir("database");
    std::cerr << "Starting the database in " << qPrintable(folder) << std::endl;
    auto server = std::make_unique<PrivateServer>(PrivateServer::Options{folder, PrivatePassword(folder)});
    const ConnectionSettings address = server->Settings();
    const QString port = QString::number(address.Port);
    SaveDatabaseLogin({address.UserName, address.Password});
    settings.WriteStrings(
        Section, {{"Server", address.Server}, {"MPort", port}, {"PrivateServer", address.Server + ':' + port}});
    return server;
}

}  // namespace

DatabaseUse::DatabaseUse()
{
    if (GetCommonAppDataDir().isEmpty())
        throw Exception("The data folder cannot be made: set TARVO_HOME to a folder that you may write to.");
    FileLock starting("database-starting");
    if (!FUsers.LockShared() || !starting.Lock())
        throw Exception("Cannot write in " + GetCommonAppDataDir());
    IniFile settings(TIni_option().GetInitFilePath());
    if (UsesPrivateServer(settings) && FOwner.TryLock())
        FServer = StartServer(settings);
}

DatabaseUse::~DatabaseUse()
{
    if (FServer && !FUsers.TryLock()) {
        std::cerr << "The database stays up until its other users have finished." << std::endl;
        FUsers.Lock();
    }
}
