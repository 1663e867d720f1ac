#include "app/start/CompanyForm.h"

#include "app/DataModule.h"
#include "app/shared/Keyboard.h"
#include "app/start/Login.h"
#include "touch/Touch.h"

#include <QProgressBar>

TfrmCompany::TfrmCompany(TDataModule1& app)
    : FApp(app), edtName(Named("edtName", new TQVEdit(app.TranslateTag(629_tag)))),
      edtUserName(Named("edtUserName", new TQVEdit(app.TranslateTag(912_tag)))),
      edtPassword(Named("edtPassword", new TQVEdit(app.TranslateTag(540_tag)))), ProgressBar(new QProgressBar)
{
    SetFloating({480, 0});
    edtPassword->SetPassword(true);
    ProgressBar->setTextVisible(false);

    auto* bar = new TQVToolBar(app.TranslateTag(3580_tag), app.StyleToolBar);
    AddKeyboardButton(app, *bar);
    auto* cancel = Named("BtnCancel", new TQVButton(app.TranslateTag(1799_tag)));
    auto* ok = Named("btnOk", new TQVButton(app.TranslateTag(8519_tag), "check", Styles::PrimaryButton()));
    setLayout(Column(
        {bar, Padded(Column({edtName, edtUserName, edtPassword, ProgressBar, Row({Spacer(), cancel, ok})}))}, 0));

    connect(cancel, &TQVButton::OnClick, this, &TfrmCompany::reject);
    connect(ok, &TQVButton::OnClick, this, &TfrmCompany::Create);
}

void TfrmCompany::reject()
{
    if (isEnabled())
        TQVForm::reject();
}

bool TfrmCompany::CheckInputs() const
{
    for (const auto& [input, request] :
         {std::pair(edtName, 9906_tag), {edtUserName, 9907_tag}, {edtPassword, 9908_tag}})
        if (input->Text().trimmed().isEmpty()) {
            ShowErrorDialog(FApp.TranslateTag(request));
            input->setFocus();
            return false;
        }
    return true;
}

void TfrmCompany::Create()
{
    if (!CheckInputs())
        return;
    const auto showProgress = [this](int percent) {
        ProgressBar->setValue(percent);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    setEnabled(false);
    try {
        ResultId = CreateCompany(FApp, edtName->Text().trimmed(), edtUserName->Text().trimmed(),
                                 edtPassword->Text().trimmed(), showProgress);
        accept();
    } catch (const Exception& error) {
        ProgressBar->reset();
        ShowErrorDialog(error.Message());
    }
    setEnabled(true);
}

int CreateCompanyDialog(TDataModule1& app)
{
    TfrmCompany form(app);
    return form.ShowModal() ? form.ResultId : 0;
}
