#include "app/start/ImportServerDataForm.h"

#include "app/DataModule.h"
#include "app/shared/Keyboard.h"
#include "server/sync/FileExchange.h"
#include "server/sync/Ptp.h"
#include "server/sync/ServerInfo.h"
#include "session/AccountException.h"
#include "touch/Touch.h"
#include "touch/dialogs/PickList.h"

#include <QApplication>
#include <QProgressBar>

TfrmImportServerData::TfrmImportServerData(TDataModule1& app)
    : FApp(app), Dc_ImportServerInfo(std::make_unique<TDC_ImportServerInfo>(app.Session)),
      PtpSubScribtionInfo(std::make_unique<TPtpSubScribtionInfo>(app.Session)),
      edtUserName(Named("edtUserName", new TQVEdit(app.TranslateTag(912_tag)))),
      edtPassword(Named("edtPassword", new TQVEdit(app.TranslateTag(540_tag)))),
      ProgressBar(Named("ProgressBar", new QProgressBar)), JvXPProgressBar(Named("JvXPProgressBar", new QProgressBar)),
      BtnCancel(Named("BtnCancel", new TQVButton(app.TranslateTag(1799_tag)))),
      btnImport(Named("btnImport", new TQVButton(app.TranslateTag(2251_tag), "download", Styles::PrimaryButton())))
{
    SetFloating({480, 0});
    edtPassword->SetPassword(true);
    for (QProgressBar* bar : {ProgressBar, JvXPProgressBar}) {
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    edtUserName->SetText(app.Session.Ptp->Uname);
    edtPassword->SetText(app.Session.Ptp->Pwd);

    auto* bar = new TQVToolBar(app.TranslateTag(1871_tag), app.StyleToolBar);
    AddKeyboardButton(app, *bar);
    setLayout(Column({bar, Padded(Column({edtUserName, edtPassword, JvXPProgressBar, ProgressBar,
                                          Row({Spacer(), BtnCancel, btnImport})}))},
                     0));

    connect(BtnCancel, &TQVButton::OnClick, this, &TfrmImportServerData::BtnCancelClick);
    connect(btnImport, &TQVButton::OnClick, this, &TfrmImportServerData::btnImportClick);
}

TfrmImportServerData::~TfrmImportServerData() = default;

void TfrmImportServerData::reject()
{
    if (AllowClose)
        TQVForm::reject();
}

void TfrmImportServerData::btnImportClick()
{
    BtnCancel->setEnabled(false);
    btnImport->setEnabled(false);
    const bool imported = Import();
    BtnCancel->setEnabled(true);
    btnImport->setEnabled(true);
    if (imported) {
        ResultModal = true;
        AllowClose = true;
        accept();
    }
}

void TfrmImportServerData::BtnCancelClick()
{
    ResultModal = false;
    AllowClose = true;
    TQVForm::reject();
}

int TfrmImportServerData::ChooseFile(const QStringList& names)
{
    if (names.size() == 1)
        return 0;
    return PickFromList({}, names).value_or(-1);
}

bool TfrmImportServerData::Import()
{
    Tu_session& session = FApp.Session;
    const QString user = edtUserName->Text().trimmed();
    const QString password = edtPassword->Text().trimmed();
    if (user.isEmpty()) {
        ShowErrorDialog(FApp.TranslateTag(9907_tag));
        return false;
    }
    if (password.isEmpty()) {
        ShowErrorDialog(FApp.TranslateTag(9908_tag));
        return false;
    }

    const auto keepShowing = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    try {
        try {
            PtpSubScribtionInfo->GetPtpSubScribtionInfo(user, password);
            session.Ptp->SetPtpAccount(user, password);
        } catch (const EAccountException& refusal) {
            ShowErrorDialog(refusal.Message());
            return false;
        }
        if (!PtpSubScribtionInfo->CheckPtpSubScribtion(true)) {
            ShowErrorDialog(FApp.TranslateTag(9999_tag));
            return false;
        }
        Dc_ImportServerInfo->OnScriptRestoreProgress = [&](int percent) {
            ProgressBar->setValue(percent);
            keepShowing();
        };
        const auto downloaded = [&](qint64 done, qint64 total) {
            JvXPProgressBar->setMaximum(int(std::max<qint64>(total / 1024, 1)));
            JvXPProgressBar->setValue(int(done / 1024));
            keepShowing();
        };
        const auto choose = [this](const TPtpFileList& files) {
            QStringList names;
            for (const TPtpFile& file : files)
                names << file.PtpFileName;
            return ChooseFile(names);
        };
        return Dc_ImportServerInfo->ServerInfoFromInternet(*PtpSubScribtionInfo, choose, downloaded);
    } catch (const Exception& error) {
        ShowErrorDialog(error.Message());
        return false;
    }
}

bool ShowImportServerDataDialog(TDataModule1& app)
{
    TfrmImportServerData form(app);
    form.ShowModal();
    return form.ResultModal;
}
