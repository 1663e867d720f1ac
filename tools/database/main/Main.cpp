// tarvo-db [COMMAND...]: runs a command, or waits for Ctrl-C, with the private database server up and named in the
// settings. The first to ask starts the server, and it stops when the last has finished. When the settings name another
// server, nothing is started.
#include "database/DatabaseUse.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <iostream>

namespace {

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
    const DatabaseUse database;
    return RunCommand(command);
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
