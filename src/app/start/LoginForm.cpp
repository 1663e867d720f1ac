#include "app/start/LoginForm.h"

#include "app/DataModule.h"
#include "app/shared/Keyboard.h"
#include "app/shared/Logo.h"
#include "app/shared/Rights.h"
#include "app/start/CompanyForm.h"
#include "app/start/ImportServerDataForm.h"
#include "app/start/Login.h"
#include "session/options/Options.h"
#include "touch/Touch.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace {

constexpr int CardWidth = 460;

// A single choice is taken without a question.
std::optional<LoginChoice> Pick(const QList<LoginChoice>& choices)
{
    QStringList names;
    for (const LoginChoice& choice : choices)
        names << choice.Name;
    const std::optional<int> index = names.size() == 1 ? 0 : PickFromList({}, names);
    return index ? std::optional(choices[*index]) : std::nullopt;
}

}  // namespace

TfrmLogin::TfrmLogin(TDataModule1& app)
    : FApp(app), BtnCompany(Named("BtnCompany", new TQVButton({}, "business"))),
      edtUser(Named("edtUser", new TQVEdit(app.TranslateTag(60_tag)))),
      edtPassword(Named("edtPassword", new TQVEdit(app.TranslateTag(540_tag)))),
      lbl_LogMsg(Named("lbl_LogMsg", new TQVPanel)), lblProgress(Named("lblProgress", new TQVPanel)),
      ProgressBar(Named("ProgressBar", new QProgressBar))
{
    // The card stands high, clear of an on-screen keyboard.
    setLayout(Column({MakeToolBar(), Spacer(), Row({Spacer(), MakeCard(), Spacer()}), Grow({}, 2)}, 0));

    connect(BtnCompany, &TQVButton::OnClick, this, &TfrmLogin::ChooseCompany);
    for (TQVEdit* input : {edtUser, edtPassword})
        connect(input, &TQVEdit::OnEditKeyPress, this, [this, input](int key) {
            lbl_LogMsg->SetCaption({});
            if (key == Qt::Key_Return)
                input == edtPassword ? DoLogin() : edtPassword->setFocus();
        });
}

TQVToolBar* TfrmLogin::MakeToolBar()
{
    auto* bar = new TQVToolBar(FApp.TranslateTag(3869_tag), FApp.StyleToolBar);
    auto* import = Named("btnImportServerData", new TQVButton(FApp.TranslateTag(1871_tag), "cloud_download"));
    bar->Add(import);
    AddKeyboardButton(FApp, *bar)->setVisible(!FApp.Settings.IsWindowsKeyboard());
    connect(import, &TQVButton::OnClick, this, &TfrmLogin::ImportServerData);
    connect(bar->AddButton("BtnClose", "close"), &TQVButton::OnClick, this, &QDialog::reject);
    return bar;
}

QWidget* TfrmLogin::MakeCard()
{
    BtnCompany->SetAlignment(Qt::AlignLeft);
    BtnCompany->SetWordWrap(true);
    BtnCompany->setMinimumHeight(64);
    edtPassword->SetPassword(true);
    lbl_LogMsg->SetFont(FontLook(0, Look::Danger));
    lbl_LogMsg->SetWordWrap(true);
    lbl_LogMsg->setMinimumHeight(32);

    auto* enter = Named("BtnEnter", new TQVButton(FApp.TranslateTag(3869_tag), "login", Styles::PrimaryButton()));
    enter->setMinimumHeight(56);
    connect(enter, &TQVButton::OnClick, this, &TfrmLogin::DoLogin);

    lblProgress->SetWordWrap(true);
    lblProgress->hide();
    ProgressBar->setTextVisible(true);
    ProgressBar->hide();

    auto* card = new TQVPanel(
        Padded(Column({Logo(88), BtnCompany, lblProgress, ProgressBar, edtUser, edtPassword, lbl_LogMsg, enter}, 12),
               28),
        FApp.StyleBG2);
    card->setFixedWidth(CardWidth);
    return card;
}

void TfrmLogin::InitStyle()
{
    const AppSettings& settings = FApp.Settings;
    const bool asksName = !FApp.Session.Options->UsePasswordTologin;
    edtUser->setVisible(asksName);
    edtUser->SetText(asksName ? settings.UserName : QString());
    (asksName && settings.UserName.isEmpty() ? edtUser : edtPassword)->setFocus();
    ShowCompany();
    if (settings.CompId == -1 || settings.BranchId == -1)
        QMetaObject::invokeMethod(this, &TfrmLogin::ChooseCompany, Qt::QueuedConnection);
}

int TfrmLogin::PickCompany()
{
    try {
        const QList<LoginChoice> companies = ListCompanies(FApp);
        return companies.isEmpty() ? CreateCompanyDialog(FApp) : Pick(companies).value_or(LoginChoice()).Id;
    } catch (const Exception&) {
        ShowErrorDialog(FApp.TranslateTag(3742_tag));
        return 0;
    }
}

void TfrmLogin::PickBranch()
{
    const QList<LoginChoice> branches = ListBranches(FApp);
    if (branches.isEmpty())
        return;
    const LoginChoice branch = Pick(branches).value_or(branches.first());
    FApp.Settings.BranchId = branch.Id;
    FApp.Settings.BranchName = branch.Name;
}

// Opening a company may back it up first, while the screen goes on answering: a tap meanwhile is let go, rather than
// opening the company again inside the first opening. A refusal is shown.
bool TfrmLogin::Opens(const std::function<bool()>& open)
{
    FOpening = true;
    const auto done = qScopeGuard([this] { FOpening = false; });
    try {
        return open();
    } catch (const EAccountException& refusal) {
        ShowErrorDialog(refusal.Message());
        return false;
    }
}

// The steps of an update run on this thread: each shows at once, before the next begins.
OpeningProgress TfrmLogin::Progress()
{
    const auto show = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    return {.Begin =
                [this, show](const QString& doing, int parts) {
                    lblProgress->SetCaption(doing);
                    ProgressBar->setRange(0, std::max(parts, 1));
                    ProgressBar->setValue(0);
                    lblProgress->show();
                    ProgressBar->show();
                    show();
                },
            .PartDone =
                [this, show] {
                    ProgressBar->setValue(std::min(ProgressBar->value() + 1, ProgressBar->maximum()));
                    show();
                },
            .End =
                [this] {
                    lblProgress->hide();
                    ProgressBar->hide();
                }};
}

void TfrmLogin::ChooseCompany()
{
    if (FOpening)
        return;
    const int companyId = PickCompany();
    const auto showAtEnd = qScopeGuard([this] { ShowCompany(); });
    if (companyId == 0 || !Opens([&] { return OpenCompany(FApp, companyId, Progress()); }))
        return;
    PickBranch();
    if (!HasDelegates(FApp))
        ImportServerInfo();
}

void TfrmLogin::ShowCompany()
{
    const AppSettings& settings = FApp.Settings;
    const QString name = settings.CompId > 0 ? settings.CompName : FApp.TranslateTag(9909_tag);
    BtnCompany->SetCaption(settings.BranchName.isEmpty() ? name : name + u'\r' + settings.BranchName);
}

// Without a company that opened, there is none to open again: the user chooses one.
bool TfrmLogin::Reconnect()
{
    const auto reopen = [this] {
        ReopenCompany(FApp, Progress());
        return true;
    };
    if (FApp.Settings.CompId > 0 && Opens(reopen))
        return true;
    ChooseCompany();
    return false;
}

void TfrmLogin::DoLogin()
{
    if (FOpening)
        return;
    lbl_LogMsg->SetCaption({});
    if (!Reconnect())
        return;
    if (!HasDelegates(FApp))
        return ImportServerInfo();

    const LoginAnswer answer = LoginUser(FApp, edtUser->Text(), edtPassword->Text());
    switch (answer.Outcome) {
    case LoginOutcome::LoggedIn:
        return accept();
    case LoginOutcome::Refused:
        edtPassword->SelectAll();
        return lbl_LogMsg->SetCaption(answer.Message);
    case LoginOutcome::NotADelegate:
        ShowErrorDialog(answer.Message);
        return;
    case LoginOutcome::UnknownDevice:
        ShowErrorDialog(answer.Message);
        return reject();
    }
}

// The import replaces the company's cards, so a company that is in use needs its administrator.
void TfrmLogin::ImportServerData()
{
    if (!FOpening && Reconnect() && (!HasDelegates(FApp) || AskAdminPassword(FApp.Session)))
        ImportServerInfo();
}

void TfrmLogin::ImportServerInfo()
{
    ShowImportServerDataDialog(FApp);
}
