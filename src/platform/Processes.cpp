#include "platform/Processes.h"

#include "platform/FileLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <csignal>

namespace {

QList<pid_t> FindProcesses(const QString& executableName)
{
    const QString wanted = ProgramFileName(executableName);
    QList<pid_t> found;
    for (const QString& entry : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs)) {
        const QString image = QFileInfo("/proc/" + entry + "/exe").symLinkTarget();
        const QStringList names{image, QFileInfo(image).fileName()};
        if (!image.isEmpty() && names.contains(wanted, Qt::CaseInsensitive))
            found << entry.toInt();
    }
    return found;
}

void WaitForEnd(QProcess& process)
{
    if (QCoreApplication::instance() && process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A closing application ends the loop early. The program is still left to finish: it may be restoring a company.
    process.waitForFinished(-1);
}

}  // namespace

QString ProgramFileName(const QString& name)
{
    return name.endsWith(".exe", Qt::CaseInsensitive) ? name.chopped(4) : name;
}

ProgramResult ShellExecuteAndWait(const QString& file, const QStringList& arguments, const ProgramOptions& options)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto variable = options.Environment.begin(); variable != options.Environment.end(); ++variable)
        environment.insert(variable.key(), variable.value());

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(options.WorkingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    const auto passOn = [&](const QByteArray& line) {
        if (options.OnOutputLine)
            options.OnOutputLine(QString::fromUtf8(line).trimmed());
    };
    const auto passOnWholeLines = [&] {
        while (process.canReadLine())
            passOn(process.readLine());
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, passOnWholeLines);

    process.start(ProgramFileName(file), arguments);
    if (!process.waitForStarted(-1))
        return {-1, file + ": " + process.errorString()};
    WaitForEnd(process);

    passOnWholeLines();
    if (process.bytesAvailable() > 0)
        passOn(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit)
        return {-1, file + ": " + process.errorString()};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

bool ShellOpen(const QString& file, const QStringList& arguments)
{
    const QFileInfo program(ProgramFileName(file));
    if (program.isFile() && program.isExecutable())
        return QProcess::startDetached(program.absoluteFilePath(), arguments);
    if (QFileInfo::exists(file))
        return QProcess::startDetached("xdg-open", {QFileInfo(file).absoluteFilePath()});
    if (!QUrl(file).scheme().isEmpty())
        return QProcess::startDetached("xdg-open", {file});
    return QProcess::startDetached(ProgramFileName(file), arguments);
}

int CreateProcessInUserSession(const QString& file, const QStringList& arguments, bool wait)
{
    const QFileInfo program(ProgramFileName(file));
    const QStringList commandLine = QStringList{"/"} + arguments;
    if (wait)
        return ShellExecuteAndWait(program.absoluteFilePath(), commandLine, {.WorkingFolder = program.absolutePath()})
            .ExitCode;
    return QProcess::startDetached(program.absoluteFilePath(), commandLine, program.absolutePath()) ? 0 : -1;
}

bool IsProcessRunning(const QString& executableName)
{
    return !FindProcesses(executableName).isEmpty();
}

bool KillProcessByName(const QString& executableName)
{
    bool ended = false;
    for (const pid_t process : FindProcesses(executableName))
        ended = kill(process, SIGKILL) == 0;
    return ended;
}

bool AppAlreadyRunning(const QString& name, bool keep)
{
    static std::vector<std::unique_ptr<FileLock>> held;
    auto lock = std::make_unique<FileLock>(name);
    if (!lock->TryLock())
        return true;
    if (keep)
        held.push_back(std::move(lock));
    return false;
}
