// What the main window does.
#include "app/home/MainForm.h"

#include "app/DataModule.h"
#include "app/clients/ClientCard.h"
#include "app/clients/ClientsForm.h"
#include "app/documents/OfferBrowser.h"
#include "app/documents/PaymentForm.h"
#include "app/home/DayPage.h"
#include "app/home/HomeReports.h"
#include "app/home/Today.h"
#include "app/home/VisitPage.h"
#include "app/reports/ReportScreen.h"
#include "app/reports/VisitsSearch.h"
#include "app/shared/Rights.h"
#include "app/shared/Trouble.h"
#include "app/start/LoginForm.h"
#include "app/start/Splash.h"
#include "app/visits/DelegateVisit.h"
#include "app/visits/VisitDialogs.h"
#include "catalogue/Client.h"
#include "core/sql/DatabaseError.h"
#include "session/DC_user_Unit.h"
#include "touch/Touch.h"

#include <QStackedWidget>

namespace {

constexpr int AddClientPrivilege = 224;

bool IsVisitOpen(const TDataModule1& app)
{
    return app.Visit && app.Visit->FOpened;
}

}  // namespace

void TFrmMain::Start()
{
    TfrmSplash().ShowModal();
    ShowLogin();
}

void TFrmMain::ShowLogin()
{
    FApp.LoggedIn = false;
    FBody->hide();
    if (TfrmLogin(FApp).ShowModal())
        InitAfterLogin();
    else
        CloseApp();
}

void TFrmMain::InitAfterLogin()
{
    const AppSettings& settings = FApp.Settings;
    const QString branch = settings.BranchName.isEmpty() ? QString() : " - " + settings.BranchName;
    // Each name keeps its own direction, and the line reads in the screen's: an Arabic company name first on an
    // English screen would turn the line round.
    const auto isolated = [](const QString& name) { return QChar(0x2068) + name + QChar(0x2069); };
    Lbl_Company->SetCaption(FApp.Session.Labelled(isolated(settings.CompName + branch), isolated(FApp.DelegateName)));
    ToolBar->SetCaption(FApp.DelegateName);
    lbl_UserName->SetCaption(FApp.Session.user->ShownName());
    BtnPaperNoteSearch->setVisible(!FApp.Pocket.papernote_types.trimmed().isEmpty());
    btnNextClient->setVisible(FApp.Pocket.ForeDelway);
    FillCustomPayments();
    tshVisit->LoadDevice();
    FBody->show();

    ReopenVisit();
    ShowVisitState();
}

void TFrmMain::ReopenVisit()
{
    const std::optional<UnfinishedVisit> visit = FindUnfinishedVisit(FApp.Session);
    if (!visit || IsVisitOpen(FApp))
        return;
    ShowInfoDialog(FApp.TranslateTag(9918_tag) + "\r " + FApp.Session.Labelled(9919_tag, visit->ClientName) + u'\r' +
                   FApp.TranslateTag(9920_tag));
    FApp.Visit->Load(visit->Id);
}

void TFrmMain::ShowVisitState()
{
    const bool open = IsVisitOpen(FApp);
    pnlClients->setEnabled(!open);
    pcReportOrVist->setCurrentWidget(open ? static_cast<QWidget*>(tshVisit) : tshTodayReport);
    tshVisit->ShowVisit();
    if (open)
        btnNextClient->SetCaption(FApp.TranslateTag(463_tag));
    else
        FillDayOverview();
}

// A server that is gone or full leaves the page as far as it could be read, says why, and offers to read it again.
void TFrmMain::FillDayOverview()
{
    QString trouble;
    const auto reading = [&](const std::function<void()>& read) {
        try {
            read();
        } catch (const EDatabaseError& error) {
            trouble = TroubleInWords(FApp.Session, error, Stopped::Reading);
            if (trouble.isEmpty())
                throw;
        }
    };
    std::optional<TodaysRoute> route;
    reading([&] { route = FApp.Pocket.ForeDelway ? LoadTodaysRoute(FApp) : TodaysRoute(); });
    btnNextClient->Tag = route ? route->NextClientId : 0;
    btnNextClient->setEnabled(btnNextClient->Tag != 0);
    btnNextClient->SetCaption(!route ? FApp.TranslateTag(463_tag)
                              : route->NextClientId != 0
                                  ? FApp.Session.Labelled(463_tag, route->NextClientName)
                                  : FApp.TranslateTag(route->ClientsCount > 0 ? 8648_tag : 9921_tag));
    reading([&] { tshTodayReport->FillDayOverview(route); });
    tshTodayReport->ShowTrouble(trouble);
    if (!trouble.isEmpty())
        ShowErrorDialog(trouble);
}

bool TFrmMain::CheckNoVisit()
{
    if (IsVisitOpen(FApp))
        ShowErrorDialog(FApp.TranslateTag(8640_tag));
    return !IsVisitOpen(FApp);
}

void TFrmMain::LogoutUser()
{
    if (!CheckNoVisit())
        return;
    FApp.SaveSettings();
    FApp.Session.logout();
    ShowLogin();
}

void TFrmMain::CloseApp()
{
    // The backup program is at work.
    if (!ToolBar->isEnabled())
        return;
    if (IsVisitOpen(FApp) && !(ShowDialogMsg(DialogKind::Warning, FApp.TranslateTag(8640_tag)) && ShowCloseVisit(FApp)))
        return;
    FApp.SaveSettings();
    accept();
}

void TFrmMain::PickClient()
{
    if (ShowClients(FApp))
        ShowVisitState();
}

void TFrmMain::VisitNextClient()
{
    const int clientId = btnNextClient->Tag;
    if (StartClientVisit(FApp, clientId))
        ShowVisitState();
}

void TFrmMain::AddClient()
{
    if (CheckNoVisit() && CheckPrivilege(FApp.Session, AddClientPrivilege) && ShowClientCard(FApp, 0))
        FillDayOverview();
}

void TFrmMain::RunReport(int reportId)
{
    if (!CheckPrivilege(FApp.Session, reportId))
        return;
    const bool aboutClient = reportId == HomeReport::AccountStatement || reportId == HomeReport::ClientBalances;
    const int clientId = aboutClient && IsVisitOpen(FApp) ? FApp.Visit->FClient->Client_ID : 0;
    ShowServerReport(FApp, reportId, clientId);
}

void TFrmMain::SearchVisits()
{
    ShowVisitsSearch(FApp, 0);
}

void TFrmMain::BrowseOffers()
{
    ShowPosDiscount(FApp);
}

void TFrmMain::MakeCustomPayment(int paymentId)
{
    ShowCustomPayments(FApp, paymentId);
}
