// Backing the company up and restoring it, from the main window.
#include "app/home/MainForm.h"

#include "app/DataModule.h"
#include "app/shared/Rights.h"
#include "core/QorvanGlobalProcs.h"
#include "platform/Folders.h"
#include "platform/Pictures.h"
#include "platform/Processes.h"
#include "session/Company.h"
#include "touch/Touch.h"

#include <QDir>
#include <QProgressBar>

namespace {

constexpr int ToastSeconds = 5;

QString BackupFileName(const TBC_company& company)
{
    return ValidFileName(company.Comp_Name) + u'[' + FormatDateTime("yyyy-mm-dd_hh-nn", Now()) + "].cfk";
}

}  // namespace

// The chooser opens where the user last wrote a backup, else in the program's folder of backups.
void TFrmMain::Backup()
{
    if (!CheckNoVisit() || !AskAdminPassword(FApp.Session))
        return;
    const QString last = FApp.Settings.BackupFolder;
    const QString start = !last.isEmpty() && QDir(last).exists() ? last : GetProgramDataDir("backups", false);
    const std::optional<QString> folder =
        ChooseFolder(FApp.TranslateTag(2297_tag), start.isEmpty() ? QDir::homePath() : start);
    if (!folder)
        return;
    const QString file = QDir(*folder).filePath(BackupFileName(*FApp.Session.company));
    const ProgramResult result = RunBackupProgram(file, BackupMode::Backup);
    if (!result.Succeeded()) {
        ShowBackupFailure(9923_tag, result);
        return;
    }
    FApp.Settings.BackupFolder = *folder;
    FApp.SaveSettings();
    // A path reads from the left in either language.
    ShowToast(FApp.TranslateTag(9922_tag) + u'\n' + QChar(0x2066) + QDir::toNativeSeparators(file) + QChar(0x2069),
              ToastSeconds);
}

// A restore opens where the user last wrote a backup, else where the copies taken before an update lie, which is
// where a restore most often goes back to.
void TFrmMain::Restore()
{
    if (!CheckNoVisit() || !AskAdminPassword(FApp.Session))
        return;
    QString start = QDir::homePath();
    for (const QString& folder : {FApp.Settings.BackupFolder, FApp.Session.company->UpdateBackupFolder()})
        if (!folder.isEmpty() && QDir(folder).exists()) {
            start = folder;
            break;
        }
    const std::optional<QString> file =
        ChooseFile(FApp.TranslateTag(2299_tag), start, FApp.TranslateTag(9976_tag) + " (*.cfk)");
    if (!file)
        return;
    const ProgramResult result = RunBackupProgram(*file, BackupMode::Restore);
    if (result.Succeeded())
        LogoutUser();
    else
        ShowBackupFailure(9924_tag, result);
}

// A failure stays until it is read, with the reason that the backup program gave.
void TFrmMain::ShowBackupFailure(Tag what, const ProgramResult& result)
{
    const QString reason = result.ErrorText.trimmed();
    ShowErrorDialog(FApp.TranslateTag(what) + (reason.isEmpty() ? QString() : u'\n' + reason));
}

// The result is the program's exit status, so that neither an earlier run nor another process can speak for it.
ProgramResult TFrmMain::RunBackupProgram(const QString& file, BackupMode mode)
{
    const auto setBusy = [this](bool busy) {
        ToolBar->setEnabled(!busy);
        FBody->setEnabled(!busy);
        ProgressBar1->setVisible(busy);
        ProgressBar1->setValue(0);
    };
    setBusy(true);
    const auto release = qScopeGuard([&] { setBusy(false); });
    return FApp.Session.company->BackupDB(file, mode, [this](const QString& name, const QString& value) {
        if (name == "setprogressmax")
            ProgressBar1->setMaximum(value.toInt());
        else if (name == "incprogress")
            ProgressBar1->setValue(ProgressBar1->value() + 1);
    });
}
