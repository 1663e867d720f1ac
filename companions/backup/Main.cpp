// QorvanBackup: writes one company's database to a ".cfk" file, or restores it from one.
//
// It reports to its parent in lines on standard output: "setprogressmax=100", that many "incprogress=1", and last
// "backupresult=TRUE" or "backupresult=FALSE". The reason for a failure goes to standard error.
#include "CompanyRestore.h"
#include "SealedFile.h"

#include "core/DatabaseLogin.h"
#include "platform/Folders.h"
#include "platform/JobFolder.h"

#include <QCommandLineParser>
#include <QDir>

#include <csignal>
#include <iostream>

namespace {

constexpr auto Usage = R"(Usage: QorvanBackup -host=HOST -port=PORT -database=NAME -filename=FILE -backupdb=TRUE|FALSE
                    [-tempdir=FOLDER] [-compname=NAME] [-compid=ID]
TRUE backs up and FALSE restores. The backup password is taken from TARVO_BACKUP_PASSWORD, and the database login from
TARVO_DB_USER and TARVO_DB_PASSWORD or else from the settings.)";

class Progress
{
public:
    Progress() { std::cout << "setprogressmax=100" << std::endl; }

    void Reach(int percent)
    {
        for (; FPercent < percent; ++FPercent)
            std::cout << "incprogress=1" << std::endl;
    }

    // The last steps are kept for what follows the dump itself.
    void ReachInDump(int percent) { Reach(percent * 95 / 100); }

private:
    int FPercent = 0;
};

ConnectionSettings CompanyDatabase(const QCommandLineParser& switches)
{
    const DatabaseLogin login =
        qEnvironmentVariableIsSet("TARVO_DB_USER")
            ? DatabaseLogin{qEnvironmentVariable("TARVO_DB_USER"), qEnvironmentVariable("TARVO_DB_PASSWORD")}
            : LoadDatabaseLogin();
    return {.Server = switches.value("host"),
            .Port = switches.isSet("port") ? switches.value("port").toInt() : ConnectionSettings().Port,
            .UserName = login.UserName,
            .Password = login.Password,
            .Database = switches.value("database")};
}

void DumpCompany(const QCommandLineParser& switches, const QString& dumpFile, Progress& progress)
{
    Tconnection company(CompanyDatabase(switches));
    Tdump dump(company);
    dump.OnBackUpProgress = [&](const QString&, int, int, int percent) { progress.ReachInDump(percent); };
    QStringList params;
    for (const QString name : {"compname", "compid", "database"})
        params << name + '=' + switches.value(name).simplified();
    dump.BackUpToFile(dumpFile, params);
}

void Run(const QStringList& commandLine)
{
    QCommandLineParser switches;
    switches.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QString name :
         {"host", "port", "database", "filename", "tempdir", "backupdb", "compname", "compid", "senderhandle"})
        switches.addOption({name, {}, "value"});
    const bool understood = switches.parse(commandLine);
    const QString direction = switches.value("backupdb").toUpper();
    const QString file = switches.value("filename");
    if (!understood || (direction != "TRUE" && direction != "FALSE") || file.isEmpty() ||
        switches.value("database").isEmpty())
        throw Exception(Usage);

    // The dump is plain text until it is sealed. What a backup or restore that was killed left is removed first.
    const QString tempDir = switches.value("tempdir");
    const QString place = tempDir.isEmpty() ? GetSettingsDir() : tempDir;
    RemoveAbandonedJobFolders(place, BackupScratch);
    const JobFolder scratch(QDir(place).absolutePath(), BackupScratch);
    qputenv("TMPDIR", QFile::encodeName(scratch.Path()));
    const QString dumpFile = scratch.FilePath("dump");
    const QString password = qEnvironmentVariable("TARVO_BACKUP_PASSWORD");

    Progress progress;
    if (direction == "TRUE") {
        DumpCompany(switches, dumpFile, progress);
        SealFile(dumpFile, file, password);
    } else {
        UnsealFile(file, dumpFile, password);
        RestoreCompany(CompanyDatabase(switches), dumpFile, [&](int percent) { progress.ReachInDump(percent); });
    }
    progress.Reach(100);
}

}  // namespace

int main(int argc, char** argv)
{
    // A parent that has gone must not stop a restore half-way.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        Run(QStringList(argv, argv + argc));
        std::cout << "backupresult=TRUE" << std::endl;
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        std::cout << "backupresult=FALSE" << std::endl;
        return 1;
    }
}
