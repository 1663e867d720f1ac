// Backing a company up, restoring it, and deleting it.
#include "session/Company.h"

#include "core/HijriCalendar.h"
#include "core/QorvanGlobalProcs.h"
#include "platform/Folders.h"
#include "platform/Pictures.h"
#include "platform/Processes.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"

#include <QScopeGuard>

bool TBC_company::Delete(const QString& adminName, const QString& adminPassword, const BackupListener& listener)
{
    if (adminName.isEmpty())
        FParentSession.Refuse(205, 2907_tag);
    if (adminPassword.isEmpty())
        FParentSession.Refuse(206, 2908_tag);
    if (!CheckAdminLogin(adminName, adminPassword))
        FParentSession.Refuse(204, 2909_tag);
    BackupToBackupDir(listener);
    return DeleteCompany(true);
}

ProgramResult TBC_company::BackupDB(const QString& file, BackupMode mode, const BackupListener& listener)
{
    if (mode != BackupMode::Backup && TBc_Ptp::CheckIfPtpSyncAlreadyRuning(FParentSession.company->Comp_Id))
        FParentSession.Refuse(208, 3446_tag);
    return RunBackupProgram(file, mode, listener);
}

ProgramResult TBC_company::RunBackupProgram(const QString& file, BackupMode mode, const BackupListener& listener) const
{
    const ConnectionSettings& server = FConnection.Settings();
    const QStringList arguments{
        "-host=" + server.Server,       "-port=" + QString::number(server.Port),
        "-database=" + Comp_DataBase,   "-filename=" + file,
        "-tempdir=" + GetSettingsDir(), mode == BackupMode::Backup ? "-backupdb=TRUE" : "-backupdb=FALSE",
        "-compname=" + Comp_Name,       "-compid=" + QString::number(Comp_Id)};
    const auto report = [&](const QString& line) {
        if (listener)
            listener(line.section(u'=', 0, 0), line.section(u'=', 1));
    };
    // Anyone on the computer can read a command line, so the secrets travel in the environment.
    return ShellExecuteAndWait(FParentSession.ApplicationFilesDir() + "QorvanBackup.exe", arguments,
                               {.Environment = {{"TARVO_BACKUP_PASSWORD", GetBackupPwd()},
                                                {"TARVO_DB_USER", server.UserName},
                                                {"TARVO_DB_PASSWORD", server.Password}},
                                .OnOutputLine = report});
}

void TBC_company::BackupToBackupDir(const BackupListener& listener)
{
    const BackupFolders folders = GetBackupDirs();
    if (folders.First.isEmpty())
        return;
    const auto fail = [this](const QString& reason) {
        FParentSession.Refuse(209, FParentSession.Text(2860_tag) + u'\n' + reason);
    };
    if (!QDir().mkpath(folders.First))
        fail(folders.First);

    const QString name = ValidFileName(Comp_Name) + u'_' + BackupTimeStamp();
    const QString file = QDir(folders.First).filePath(name + ".cfk");
    const ProgramResult result = RunBackupProgram(file, BackupMode::Backup, listener);
    if (!result.Succeeded() || QFileInfo(file).size() == 0)
        fail(result.ErrorText);

    if (!folders.Second.trimmed().isEmpty() && QDir().mkpath(folders.Second))
        QFile::copy(file, QDir(folders.Second).filePath(name + ".cfk"));
    AddBackupRecord(name);
}

namespace {

// What keeps a folder from being made or written, with the place where it stops.
QString WhyNoFolder(const Tu_session& session, const QString& folder)
{
    QFileInfo place(QDir(folder).absolutePath());
    while (!place.exists() && !place.isRoot())
        place = QFileInfo(place.absolutePath());
    const QString path = QDir::toNativeSeparators(place.absoluteFilePath());
    if (!place.isDir())
        return session.Labelled(7240_tag, path);
    if (!place.isWritable())
        return session.Labelled(7241_tag, path);
    return session.Text(7242_tag);
}

}  // namespace

QString TBC_company::UpdateBackupFolder() const
{
    const QString root = GetProgramDataDir("backups", false);
    return root.isEmpty() ? QString() : root + ValidFileName(Comp_DataBase) + u'/';
}

QString TBC_company::BackupBeforeUpdate(const UpdateCallbacks& callbacks) const
{
    const QString folder = UpdateBackupFolder();
    const auto fail = [this](const QString& reason) {
        FParentSession.Refuse(209, FParentSession.Text(9991_tag) + u'\n' + reason);
    };
    if (folder.isEmpty())
        fail("TARVO_HOME");
    if (!CreatePrivateDir(folder) || !QFileInfo(folder).isWritable())
        fail(QDir::toNativeSeparators(folder) + u'\n' + WhyNoFolder(FParentSession, folder));

    const QString stamp = FormatDateTime("yyyy-mm-dd-hh-nn-ss", Now());
    QString file = folder + stamp + ".cfk";
    for (int n = 2; QFile::exists(file); ++n)
        file = folder + stamp + u'-' + QString::number(n) + ".cfk";
    // The backup program counts its progress in parts of a hundred.
    if (callbacks.ShowProgress)
        callbacks.ShowProgress(FParentSession.Text(7239_tag) + u' ' + Comp_Name, 100);
    const auto close = qScopeGuard([&] {
        if (callbacks.CloseProgress)
            callbacks.CloseProgress();
    });
    const ProgramResult result = RunBackupProgram(file, BackupMode::Backup, [&](const QString& name, const QString&) {
        if (name == "incprogress" && callbacks.IncProgress)
            callbacks.IncProgress(false);
    });
    if (!result.Succeeded() || QFileInfo(file).size() == 0)
        fail(result.ErrorText.trimmed());
    return file;
}

void TBC_company::KeepNewestUpdateBackups() const
{
    constexpr qsizetype Kept = 3;
    const QFileInfoList backups = QDir(UpdateBackupFolder()).entryInfoList({"*.cfk"}, QDir::Files, QDir::Time);
    for (qsizetype i = Kept; i < backups.size(); ++i)
        QFile::remove(backups[i].filePath());
}

QString TBC_company::BackupTimeStamp() const
{
    const DateTime now = Now();
    const QString picture = "[yyyy-MM-dd]";
    const QString day = UseHijri() ? FormatHijriDateTime(picture, GregorianToHijri(now)) : FormatDateTime(picture, now);
    return day + FormatDateTime("-[HH-nn]", now);
}
