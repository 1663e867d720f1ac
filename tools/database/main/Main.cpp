// tarvo-db [COMMAND...]: runs a command, or waits for Ctrl-C, with the private database server up and named in the
// settings. The first to ask starts the server, and it stops when the last has finished. When the settings name another
// server, nothing is started.
#include "database/PrivateServer.h"

#include "core/DatabaseLogin.h"
#include "core/IniOption.h"
#include "platform/FileLock.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Secrets.h"

#include <QCoreApplication>

#include <csignal>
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

std::atomic<pid_t> RunningCommand = 0;

// The command ends, and this process goes on to stop the server in good order.
void PassOnSignal(int)
{
    if (const pid_t command = RunningCommand)
        kill(command, SIGTERM);
}

int RunCommand(QStringList command)
{
    if (command.isEmpty()) {
        std::cerr << "The database is ready; Ctrl-C stops it." << std::endl;
        command = {"sleep", "infinity"};
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted(-1))
        throw Exception("Cannot start " + command.first() + ": " + process.errorString());
    RunningCommand = pid_t(process.processId());
    for (const int ending : {SIGINT, SIGTERM, SIGHUP})
        std::signal(ending, PassOnSignal);
    process.waitForFinished(-1);
    RunningCommand = 0;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
}

int RunWithServer(const QStringList& command)
{
    if (GetCommonAppDataDir().isEmpty())
        throw Exception("The data folder cannot be made: set TARVO_HOME to a folder that you may write to.");
    FileLock users("database-users");
    FileLock owner("database-owner");
    FileLock starting("database-starting");
    if (!users.LockShared() || !starting.Lock())
        throw Exception("Cannot write in " + GetCommonAppDataDir());
    IniFile settings(TIni_option().GetInitFilePath());
    const auto server = UsesPrivateServer(settings) && owner.TryLock() ? StartServer(settings) : nullptr;
    starting.Unlock();

    const int exitCode = RunCommand(command);
    if (server && !users.TryLock()) {
        std::cerr << "The database stays up until its other users have finished." << std::endl;
        users.Lock();
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv)
{
    const QStringList command(argv + 1, argv + argc);
    const QCoreApplication application(argc, argv);
    try {
        return RunWithServer(command);
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
}
