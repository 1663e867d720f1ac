#include "app/clients/ClientsForm.h"

#include "app/clients/ClientCard.h"
#include "app/clients/ClientGrid.h"
#include "app/clients/ClientPanel.h"
#include "app/clients/ClientPlan.h"
#include "app/lookup/FindFrame.h"
#include "app/maps/AgentMap.h"
#include "app/maps/MapFrame.h"
#include "app/shared/Dates.h"
#include "app/shared/Keyboard.h"
#include "app/shared/Rights.h"
#include "app/visits/DelegateVisit.h"
#include "app/visits/Tracking.h"
#include "app/visits/VisitDialogs.h"
#include "platform/Pictures.h"
#include "touch/Touch.h"

#include <QStackedWidget>

namespace {

constexpr int EditClientPrivilege = 225;
constexpr int LongestDistanceKm = 50;
constexpr int RefreshIntervalMs = 60'000;

enum Page
{
    GridPage,
    PlanPage,
    MapPage
};

}  // namespace

bool ShowClients(TDataModule1& app)
{
    return TfrmClients(app).ShowModal();
}

TfrmClients::TfrmClients(TDataModule1& app)
    : FApp(app), FList(app), pnlClient(new ClientPanel(app)), SGrid(new ClientGrid(app.Session, ClientGrid::Full)),
      PBClients(Named("PBClients", new ClientPlan(app, FList))), PC_Clients(Named("PC_Clients", new QStackedWidget))
{
    PC_Clients->addWidget(SGrid);
    PC_Clients->addWidget(PBClients);
    QWidget* search = SearchPanel();
    QWidget* dates = DatePanel();
    auto* routeTitle = Named("pnlClientTitle", new TQVPanel(app.TranslateTag(8643_tag), Styles::Title()));
    QLayout* bar = Row({routeTitle, Spacer(), dates, ViewSwitches()});
    FBody = Padded(Row({pnlClient, Grow(Column({search, bar, Grow(PC_Clients)}))}, Look::Margin));
    SetColor(ThemeColorBG2());
    setLayout(Column({ToolBar(), Grow(FBody)}, 0));
    search->setHidden(app.Pocket.ForeDelway);
    routeTitle->setHidden(!app.Pocket.ForeDelway);
    dates->setHidden(!app.Pocket.Active_schedule);

    connect(SGrid, &ClientGrid::ClientTapped, this, &TfrmClients::SelectClient);
    connect(SGrid, &ClientGrid::ClientEntered, this, [this](int index) {
        SelectClient(index);
        pnlClient->Start();
    });
    connect(PBClients, &ClientPlan::ClientTapped, this, &TfrmClients::SelectClient);
    connect(pnlClient, &ClientPanel::StartTapped, this, &TfrmClients::StartVisit);
    connect(pnlClient, &ClientPanel::EditTapped, this, &TfrmClients::EditClient);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TfrmClients::RefreshDistances);
    timer->start(RefreshIntervalMs);

    SearchClients();
    // A scanner types into the barcode, and a search takes typing; on a route, the keys move along the list.
    if (edtBarcode->isVisibleTo(this))
        edtBarcode->setFocus();
    else if (edtSearch->isVisibleTo(this))
        edtSearch->setFocus();
    else if (PC_Clients->currentWidget() == SGrid)
        SGrid->setFocus();
}

QWidget* TfrmClients::ToolBar()
{
    auto* bar = new TQVToolBar(FApp.TranslateTag(2862_tag), FApp.StyleToolBar);
    connect(bar->AddLeadingButton("BtnCancel", "arrow_back"), &TQVButton::OnClick, this, &QDialog::reject);
    if (FApp.Tracking->Enabled())
        connect(bar->AddButton("btnOpenMap", "map"), &TQVButton::OnClick, this, &TfrmClients::OpenMap);
    AddKeyboardButton(FApp, *bar);
    return bar;
}

QWidget* TfrmClients::SearchPanel()
{
    const auto edit = [this](const QString& name, const QString& caption, TInputType type, const QString& icon) {
        auto* made = Named(name, new TQVEdit(caption, type, FApp.StyleEdits));
        made->SetButtonIcon(icon);
        return made;
    };
    const auto onChange = [this](TQVEdit* input, void (TfrmClients::*changed)()) {
        input->CommitWhileTyping = true;
        connect(input, &TQVEdit::OnEditChange, this, changed);
        connect(input, &TQVEdit::OnButtonClick, this, [this, input, changed] {
            input->SetText({});
            (this->*changed)();
        });
    };
    const auto lookup = [this](const QString& name, int searchTag) {
        auto* made = Named(name, new TFFind(FApp, searchTag));
        connect(made, &TQVEdit::OnEditChange, this, &TfrmClients::SearchClients);
        connect(made, &TFFind::OnFind, this, &TfrmClients::SearchClients);
        return made;
    };

    edtSearch = edit("edtSearch", FApp.TranslateTag(482_tag), IT_String, "close");
    onChange(edtSearch, &TfrmClients::SearchClients);
    edtDistance =
        edit("edtDistance", FApp.TranslateTag(8727_tag) + u'/' + FApp.TranslateTag(8726_tag), IT_Integer, "close");
    if (FApp.Settings.ClientsSearchDistance > 0)
        edtDistance->SetIntValue(FApp.Settings.ClientsSearchDistance);
    onChange(edtDistance, &TfrmClients::ChangeDistance);

    edtBarcode = edit("edtBarcode", FApp.TranslateTag(555_tag), IT_Code, "qr_code_scanner");
    const auto scanned = [this](int key) {
        if (key == Qt::Key_Return && !edtBarcode->Text().trimmed().isEmpty())
            SearchClients();
    };
    connect(edtBarcode, &TQVEdit::OnEditKeyPress, this, scanned);
    connect(edtBarcode, &TQVEdit::OnButtonClick, this, [scanned] { scanned(Qt::Key_Return); });

    findCity = lookup("findCity", SearchTag::Cities);
    findRegion = lookup("findRegion", SearchTag::Regions);
    findStreet = lookup("findStreet", SearchTag::Streets);
    auto* panel = new TQVPanel(EvenColumns(3, {edtSearch, edtDistance, edtBarcode, findCity, findRegion, findStreet}));
    edtBarcode->setHidden(!FApp.Settings.OpenVisitByBarcode);
    return Named("pnlSearchOption", panel);
}

QWidget* TfrmClients::DatePanel()
{
    const QString today = FApp.Session.Labelled(3778_tag, FormatDateTime("dddd, dd-mm", Today()));
    auto* btnToday = Named("btnToday", new TQVButton(today, Styles::Segment()));
    btnDate = Named("btnDate", new TQVButton({}, Styles::Segment()));
    btnAllClients = Named("btnAllClients", new TQVButton(FApp.TranslateTag(2755_tag), Styles::Segment()));
    auto* panel = Named("pnlDate", new TQVPanel(Row({btnToday, btnDate, btnAllClients}, 4)));
    (FApp.Pocket.Active_schedule ? btnToday : btnAllClients)->SetChecked(true);
    // A fixed route lists its own clients whichever button is on.
    btnAllClients->setHidden(FApp.Pocket.ForeDelway);
    ShowDate();

    connect(btnDate, &TQVButton::OnClick, this, &TfrmClients::ChooseDate);
    for (TQVButton* button : {btnToday, btnAllClients})
        connect(button, &TQVButton::OnClick, this, [this] {
            FListsSelectedDate = false;
            SearchClients();
        });
    return panel;
}

QWidget* TfrmClients::ViewSwitches()
{
    QList<TQVButton*> switches{Named("BtnGridview", new TQVButton({}, "view_list", Styles::Segment())),
                               Named("BtnNodeview", new TQVButton({}, "scatter_plot", Styles::Segment()))};
    if (!FApp.Settings.MapScript.isEmpty())
        switches << Named("BtnMapview", new TQVButton({}, "public", Styles::Segment()));
    auto* panel = new TQVPanel(Row({}, 4));
    for (int page = 0; page < switches.size(); ++page) {
        panel->layout()->addWidget(switches[page]);
        connect(switches[page], &TQVButton::OnClick, this, [this, page] { ShowPage(page); });
    }
    const int first = FApp.Settings.ClientsPageIndex == GridPage ? GridPage : PlanPage;
    switches[first]->SetChecked(true);
    ShowPage(first);
    return panel;
}

void TfrmClients::ShowPage(int page)
{
    if (page == MapPage && !FMap)
        AddMapPage();
    PC_Clients->setCurrentIndex(page);
    FApp.Settings.ClientsPageIndex = page;
    if (page == GridPage && isVisible())
        SGrid->setFocus();
}

void TfrmClients::AddMapPage()
{
    FMap = new TfraMap(FApp);
    PC_Clients->addWidget(FMap);
    if (const DevicePosition& device = FApp.Position(); device.IsKnown())
        FMap->GotoLocation(device.Latitude, device.Longitude);
}

void TfrmClients::OrientationChanged(bool landscape)
{
    FBody->setDirection(landscape ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    pnlClient->SetLandscape(landscape);
}

void TfrmClients::SearchClients()
{
    ClientSearch search{.Barcode = edtBarcode->Text().trimmed(),
                        .Text = edtSearch->Text(),
                        .City = findCity->Text(),
                        .Region = findRegion->Text(),
                        .Street = findStreet->Text(),
                        .WithinKm = edtDistance->IntValue()};
    if (!btnAllClients->Checked())
        search.RouteDate = FListsSelectedDate ? DateSelected : Today();
    edtBarcode->SetText({});

    FList.Search(search);
    SGrid->Fill(FList.Clients());
    const bool scanned = !search.Barcode.isEmpty() && !FList.Clients().isEmpty();
    SelectClient(scanned ? 0 : FList.NextIndex());
    if (scanned)
        StartVisit();
}

void TfrmClients::ChangeDistance()
{
    if (edtDistance->FloatValue() > LongestDistanceKm)
        edtDistance->SetIntValue(LongestDistanceKm);
    FApp.Settings.SaveClientsSearchDistance(edtDistance->IntValue());
    SearchClients();
}

// The first tap lists the date that the button shows; the next one changes it.
void TfrmClients::ChooseDate()
{
    if (std::exchange(FListsSelectedDate, true)) {
        const std::optional<DateTime> date = PickDateDialog(DateSelected);
        if (!date || !KeepDate(FApp, FApp.TranslateTag(24_tag), *date))
            return;
        DateSelected = *date;
        ShowDate();
    }
    SearchClients();
}

void TfrmClients::ShowDate()
{
    btnDate->SetCaption(FApp.Session.Labelled(24_tag, FormatDateTime("dd-mm-yyyy", DateSelected)));
}

void TfrmClients::SelectClient(int index)
{
    ClientIndex = index;
    PBClients->SetChosen(index);
    SGrid->MarkChosen(index);
    if (index < 0)
        return pnlClient->ShowNobody(NoClientText(FApp));
    const TClient& client = FList.Clients().at(index);
    pnlClient->ShowClient(client, FList.HistoryOf(client.ID));
}

void TfrmClients::StartVisit()
{
    if (StartClientVisit(FApp, FList.Clients().value(ClientIndex).ID))
        accept();
}

void TfrmClients::EditClient()
{
    if (ClientIndex < 0 || !CheckPrivilege(FApp.Session, EditClientPrivilege) ||
        !ShowClientCard(FApp, FList.Clients().at(ClientIndex).ID))
        return;
    FList.Reload(ClientIndex);
    SGrid->UpdateCells(FList.Clients());
    SelectClient(ClientIndex);
}

void TfrmClients::OpenMap()
{
    if (FList.Clients().isEmpty())
        return;
    const std::optional<int> chosen = ShowAgentMap(FApp, FList, ClientIndex);
    SGrid->UpdateCells(FList.Clients());
    if (chosen)
        SelectClient(*chosen);
}

void TfrmClients::RefreshDistances()
{
    pnlClient->ShowDistanceOrTime();
    if (!FApp.Visit->FOpened && FList.RefreshDistances()) {
        SGrid->UpdateCells(FList.Clients());
        PBClients->update();
    }
}
