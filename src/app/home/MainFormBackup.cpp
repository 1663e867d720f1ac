// Backing the company up and restoring it, from the main window.
#include "app/home/MainForm.h"

#include "app/DataModule.h"
#include "app/shared/Rights.h"
#include "core/QorvanGlobalProcs.h"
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

void TFrmMain::Backup()
{
    if (!CheckNoVisit() || !AskAdminPassword(FApp.Session))
        return;
    const std::optional<QString> folder = ChooseFolder(FApp.TranslateTag(2297_tag), QDir::homePath());
    if (!folder)
        return;
    const ProgramResult result =
        RunBackupProgram(QDir(*folder).filePath(BackupFileName(*FApp.Session.company)), BackupMode::Backup);
    if (result.Succeeded())
        ShowToast(FApp.TranslateTag(9922_tag), ToastSeconds);
    else
        ShowBackupFailure(9923_tag, result);
}

void TFrmMain::Restore()
{
    if (!CheckNoVisit() || !AskAdminPassword(FApp.Session))
        return;
    // A restore most often goes back to the copy taken before the database was updated.
    const QString updates = FApp.Session.company->UpdateBackupFolder();
    const QString start = !updates.isEmpty() && QDir(updates).exists() ? updates : QDir::homePath();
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
