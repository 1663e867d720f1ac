// What the main window is made of.
#include "app/home/MainForm.h"

#include "app/DataModule.h"
#include "app/documents/bills/BillEditor.h"
#include "app/home/DayPage.h"
#include "app/home/HomeReports.h"
#include "app/home/VisitPage.h"
#include "app/settings/AboutForm.h"
#include "app/settings/SettingsForm.h"
#include "app/shared/Figures.h"
#include "app/shared/Keyboard.h"
#include "app/visits/Tracking.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanGlobalProcs.h"
#include "platform/Desktop.h"
#include "platform/Pictures.h"
#include "touch/Touch.h"

#include <QProgressBar>
#include <QStackedWidget>

namespace {

constexpr int TileHeight = 96;
// A row of the side menu gives up some of its air where the screen is low, so that every entry stands whole 720 high.
constexpr int LeastMenuRowHeight = 42;

TQVPanel* Clock()
{
    auto* clock = new TQVPanel({}, Styles::Hint());
    const auto tick = [clock] { clock->SetCaption(FormatDateTime("dddd dd/mm/yyyy   t", Now())); };
    auto* timer = new QTimer(clock);
    QObject::connect(timer, &QTimer::timeout, clock, tick);
    timer->start(10'000);
    tick();
    return clock;
}

TQVPanel* MenuHeading(const QString& text)
{
    auto* heading = new TQVPanel(text, Styles::Hint());
    heading->setContentsMargins(Look::Gap, 12, Look::Gap, 4);
    return heading;
}

}  // namespace

TFrmMain::TFrmMain(TDataModule1& app) : FApp(app)
{
    tshTodayReport = Named("tshTodayReport", new DayPage(app));
    tshVisit = Named("tshVisit", new VisitPage(app));
    pcReportOrVist = new QStackedWidget;
    pcReportOrVist->addWidget(tshTodayReport);
    pcReportOrVist->addWidget(tshVisit);

    FBody = new TQVPanel(Padded(Column({MakeQuickActions(), Grow(pcReportOrVist)}, 12)));
    setLayout(Column({MakeToolBar(), Grow(FBody), MakeStatusBar()}, 0));
    sv_SideMenu = Named("sv_SideMenu", new TQVSplitView(this, MakeSideMenu()));

    // The window is empty until somebody has logged in.
    QSizePolicy keepsItsPlace = FBody->sizePolicy();
    keepsItsPlace.setRetainSizeWhenHidden(true);
    FBody->setSizePolicy(keepsItsPlace);
    FBody->hide();

    ShowPosition();
    connect(&app, &TDataModule1::PositionChanged, this, &TFrmMain::ShowPosition);
    connect(tshVisit, &VisitPage::VisitEnded, this, &TFrmMain::ShowVisitState);
    connect(tshTodayReport, &DayPage::GoalsTapped, this, [this] { RunReport(DelegateTargetsReport); });
    connect(tshTodayReport, &DayPage::ReadAgainTapped, this, &TFrmMain::FillDayOverview);
}

TQVToolBar* TFrmMain::MakeToolBar()
{
    ToolBar = Named("ToolBar", new TQVToolBar({}, FApp.StyleToolBar));
    const auto add = [this](const QString& name, const QString& icon, const Action& action) {
        TQVButton* button = ToolBar->AddButton(name, icon);
        connect(button, &TQVButton::OnClick, this, action);
        return button;
    };
    connect(ToolBar->AddLeadingButton("BtnMenu", "menu"), &TQVButton::OnClick, this, [this] { sv_SideMenu->Toggle(); });
    // Shown while the tracking server does not take the device's positions, and says so; a tap tries it again.
    btnTracking =
        Named("btnTracking", new TQVButton(FApp.TranslateTag(7279_tag), "sync_problem", FApp.StyleActionBtns));
    ToolBar->Add(btnTracking);
    connect(btnTracking, &TQVButton::OnClick, this, [this] {
        btnTracking->hide();
        ShowToast(FApp.TranslateTag(7280_tag));
        FApp.Tracking->InitGpsTracking();
    });
    connect(FApp.Tracking.get(), &GpsTracking::ActiveChanged, btnTracking, &QWidget::setHidden);
    btnTracking->hide();
    btnLocationStatus = add("btnLocationStatus", {}, [this] {
        const DevicePosition& position = FApp.Position();
        ShowToast(position.IsKnown() ? position.Latitude + " , " + position.Longitude : lblNoPosition->Caption());
    });
    add("btnCamera", "photo_camera", [this] {
        if (!OpenCamera())
            ShowToast(FApp.TranslateTag(9914_tag));
    });
    AddKeyboardButton(FApp, *ToolBar)->setVisible(true);
    add("BtnOptions", "settings", [this] { ShowSettings(FApp); });
    add("BtnMinimize", "remove", [this] { showMinimized(); });
    add("BtnClose", "close", [this] { CloseApp(); });
    return ToolBar;
}

TQVButton* TFrmMain::QuickAction(const QString& name, Tag caption, const QString& icon, const Action& action)
{
    auto* button = Named(name, new TQVButton(FApp.TranslateTag(caption), icon));
    button->SetViewType(VT_ImageAboveText);
    button->SetIconSize(30);
    button->SetWordWrap(true);
    button->SetColor(ThemeColorBG2());
    button->SetRound(16);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    button->setMinimumHeight(TileHeight);
    connect(button, &TQVButton::OnClick, this, action);
    return button;
}

QLayout* TFrmMain::MakeQuickActions()
{
    TQVButton* clients = QuickAction("btn_Clients", 132_tag, "groups", [this] { PickClient(); });
    clients->SetColor(PrimaryShade(7));
    clients->SetFont(FontLook(1, Look::Text, true));
    btnNextClient = QuickAction("btnNextClient", 463_tag, "near_me", [this] { VisitNextClient(); });
    btnNextClient->SetColor(AccentShade(5));
    btnNextClient->SetFont(FontLook(1, Look::DarkText, true));
    pnlClients = Named("pnlClients", new TQVPanel(Row({Grow(clients, 3), Grow(btnNextClient, 5)}, 12)));

    QLayout* others =
        Row({Grow(QuickAction("btn_Inventory", 4149_tag, "inventory_2", [this] { RunReport(HomeReport::Inventory); })),
             Grow(QuickAction("btn_visitSearch", 8644_tag, "manage_search", [this] { SearchVisits(); })),
             Grow(QuickAction("btn_AccStatment", 84_tag, "account_balance_wallet",
                              [this] { RunReport(HomeReport::AccountStatement); })),
             Grow(QuickAction("btnOffers", 972_tag, "local_offer", [this] { BrowseOffers(); }))},
            12);
    return gpQuickActions = Row({Grow(pnlClients, 2), Grow(others, 3)}, 12);
}

QWidget* TFrmMain::MakeStatusBar()
{
    Lbl_Company = Named("Lbl_Company", new TQVPanel({}, Styles::Hint()));
    lblNoPosition = Named("lblNoPosition", new TQVPanel(FApp.TranslateTag(9915_tag)));
    lblNoPosition->SetFont(FontLook(-1, AccentShade(5)));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    QLayout* row = Row({Grow(Lbl_Company), Grow(ProgressBar1), lblNoPosition, Clock()}, Look::Margin);
    row->setContentsMargins(Look::Margin, 6, Look::Margin, 6);
    auto* bar = new TQVPanel(row, Styles::Card());
    bar->SetRound(0);
    return bar;
}

TQVButton* TFrmMain::MenuItem(const QString& name, const QString& caption, const QString& icon, const Action& action)
{
    auto* item = Named(name, new TQVButton(caption, icon, Styles::MenuItem()));
    item->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    item->setMinimumHeight(LeastMenuRowHeight);
    connect(item, &TQVButton::OnClick, this, [this, action] {
        sv_SideMenu->SetOpened(false);
        action();
    });
    return item;
}

void TFrmMain::AddReportsMenu(QBoxLayout& menu)
{
    menu.addWidget(MenuHeading(FApp.TranslateTag(1423_tag)));
    menu.addWidget(
        MenuItem("btnVisitsSearch", FApp.TranslateTag(8644_tag), "manage_search", [this] { SearchVisits(); }));
    for (const HomeReportEntry& report : HomeReports) {
        TQVButton* item = MenuItem(report.ButtonName, FApp.TranslateTag(report.Title), report.Icon,
                                   [this, id = report.Id] { RunReport(id); });
        menu.addWidget(item);
        if (report.Id == HomeReport::PaperNoteSearch)
            BtnPaperNoteSearch = item;
    }
}

QLayout* TFrmMain::MakeSideMenu()
{
    lbl_UserName = Named("lbl_UserName", new TQVPanel({}, Styles::Title()));
    lbl_UserName->SetICon("account_circle");
    lbl_UserName->SetIconSize(40);
    // No higher than the foot, so that every entry of the menu stands whole on a screen 720 high.
    auto* user = new TQVPanel(Padded(Row({lbl_UserName}), Look::Gap));
    user->SetColor(PrimaryShade(9));
    user->SetRound(0);

    const auto item = [this](const QString& name, Tag caption, const QString& icon, void (TFrmMain::*action)()) {
        return MenuItem(name, FApp.TranslateTag(caption), icon, [this, action] { (this->*action)(); });
    };
    TQVButton* orderForCar =
        MenuItem("btnOrderForCar", FApp.TranslateTag(9986_tag), "local_shipping", [this] { ShowOrderForCar(FApp); });
    orderForCar->setHidden(OrderForCarTypes(FApp).isEmpty());
    // Every row in one column, so that where the screen is low they all give up the same of their air: a group held
    // in a layout of its own would give up as much as one row alone.
    FMenuRows = Column({item("BtnAddClient", 4213_tag, "person_add", &TFrmMain::AddClient), orderForCar}, 0);
    AddReportsMenu(*FMenuRows);
    FMenuRows->addWidget(MenuHeading(FApp.TranslateTag(499_tag)));
    FMenuRows->addWidget(item("btnBackup", 2297_tag, "backup", &TFrmMain::Backup));
    FMenuRows->addWidget(item("btnRestore", 2299_tag, "settings_backup_restore", &TFrmMain::Restore));
    auto* items = new TQVScrollBox(Padded(FMenuRows, Look::Gap));

    TQVButton* about = MenuItem("btnAbout", {}, "info", [this] { ShowAbout(FApp); });
    TQVButton* exit = item("BtnExit", 9917_tag, "power_settings_new", &TFrmMain::CloseApp);
    for (TQVButton* button : {about, exit})
        button->SetViewType(VT_ImageOnly);
    auto* foot = new TQVPanel(
        Padded(Row({Grow(item("BtnLogout", 9916_tag, "logout", &TFrmMain::LogoutUser)), about, exit}), Look::Gap));
    foot->SetColor(PrimaryShade(9));
    foot->SetRound(0);
    return Column({user, Grow(items), foot}, 0);
}

void TFrmMain::FillCustomPayments()
{
    qDeleteAll(std::exchange(FCustomPayments, {}));
    // They come after the rest of the menu was made, but stand, and meet Tab, after the order for a car.
    QWidget* before = findChild<TQVButton*>("btnOrderForCar");
    for (const int id : SplitToIntArray(FApp.Pocket.custpayments_types, ",", true))
        if (id != 0) {
            TQVButton* item =
                MenuItem("btnCustomPayment" + QString::number(id), FApp.Session.StorFunctions->GetCustomPaymentName(id),
                         "payments", [this, id] { MakeCustomPayment(id); });
            FMenuRows->insertWidget(FMenuRows->indexOf(before) + 1, item);
            FCustomPayments << item;
            if (before)
                setTabOrder(before, item);
            before = item;
        }
}

void TFrmMain::ShowPosition()
{
    const DevicePosition& position = FApp.Position();
    btnLocationStatus->SetICon(position.Available ? "location_on" : "location_off");
    btnLocationStatus->SetColor(position.Available ? PrimaryShade(8) : QColor());
    lblNoPosition->setVisible(!position.IsKnown());
}

void TFrmMain::OrientationChanged(bool landscape)
{
    gpQuickActions->setDirection(landscape ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    tshTodayReport->SetLandscape(landscape);
    tshVisit->SetLandscape(landscape);
}
