#include "app/maps/AgentMap.h"

#include "app/clients/ClientGrid.h"
#include "app/clients/ClientList.h"
#include "app/maps/Browser.h"
#include "app/visits/Tracking.h"
#include "touch/Touch.h"

#include <QSplitter>

namespace {

class TfrmAgentMap : public TQVForm
{
public:
    TfrmAgentMap(TDataModule1& app, ClientList& list, int index);

    int CliIndex = 0;

protected:
    void OrientationChanged(bool landscape) override;

private:
    QWidget* ToolBar();
    void GoHome() { FBrowser->LoadHome(FApp.Tracking->AgentMapAddress()); }
    void LoadEnded(bool succeeded);
    void Choose(int index);
    void ShowLocations();
    void SendMarkers();

    TDataModule1& FApp;
    ClientList& FList;
    Browser* FBrowser;
    ClientGrid* SGrid;
    TQVButton* btnAllClients;
    QSplitter* FSplitter = new QSplitter;
};

TfrmAgentMap::TfrmAgentMap(TDataModule1& app, ClientList& list, int index)
    : FApp(app), FList(list), FBrowser(Browser::Create(app.Session.ApplicationFilesDir())),
      SGrid(new ClientGrid(app.Session, ClientGrid::Narrow)),
      btnAllClients(Named("btnAllClients", new TQVButton(app.TranslateTag(2755_tag), app.StyleCheckBtns)))
{
    setObjectName("frmAgentMap");
    FSplitter->addWidget(new TQVPanel(Padded(Column({Grow(SGrid), btnAllClients}), Look::Gap)));
    FSplitter->addWidget(FBrowser);
    SetColor(ThemeColorBG2());
    setLayout(Column({ToolBar(), Grow(FSplitter)}, 0));

    SGrid->Fill(list.Clients());
    Choose(std::max(index, 0));
    connect(SGrid, &ClientGrid::ClientTapped, this, &TfrmAgentMap::Choose);
    connect(btnAllClients, &TQVButton::OnClick, this, &TfrmAgentMap::SendMarkers);
    FBrowser->OnLoadEnd = [this](bool succeeded) { LoadEnded(succeeded); };
    GoHome();
}

QWidget* TfrmAgentMap::ToolBar()
{
    auto* bar = new TQVToolBar(FApp.TranslateTag(9956_tag), FApp.StyleToolBar);
    connect(bar->AddLeadingButton("BtnCancel", "arrow_back"), &TQVButton::OnClick, this, &QDialog::reject);
    connect(bar->AddButton("btnHome", "home"), &TQVButton::OnClick, this, &TfrmAgentMap::GoHome);
    connect(bar->AddButton("btnShowLocations", "my_location"), &TQVButton::OnClick, this, &TfrmAgentMap::ShowLocations);
    connect(bar->AddButton("BtnOk", "check"), &TQVButton::OnClick, this, &QDialog::accept);
    return bar;
}

void TfrmAgentMap::OrientationChanged(bool landscape)
{
    FSplitter->setOrientation(landscape ? Qt::Horizontal : Qt::Vertical);
    FSplitter->setSizes({420, 860});
}

void TfrmAgentMap::LoadEnded(bool succeeded)
{
    if (!succeeded)
        return ShowToast(FApp.TranslateTag(9957_tag), 5);
    if (!FApp.Position().IsKnown())
        ShowToast(FApp.TranslateTag(9952_tag), 5);
    SendMarkers();
    FBrowser->RunScript(ScriptCall("IW_Unlock"));
}

void TfrmAgentMap::Choose(int index)
{
    CliIndex = index;
    SGrid->MarkChosen(index);
    btnAllClients->SetChecked(false);
    SendMarkers();
}

void TfrmAgentMap::ShowLocations()
{
    if (FList.RefreshDistances())
        SGrid->UpdateCells(FList.Clients());
    SendMarkers();
}

void TfrmAgentMap::SendMarkers()
{
    if (FApp.Position().IsKnown())
        FBrowser->RunScript(AgentMapScript(
            FApp.Position(), btnAllClients->Checked() ? FList.Clients() : FList.Clients().mid(CliIndex, 1)));
}

}  // namespace

std::optional<int> ShowAgentMap(TDataModule1& app, ClientList& list, int index)
{
    TfrmAgentMap map(app, list, index);
    return map.ShowModal() ? std::optional(map.CliIndex) : std::nullopt;
}

QString AgentMapScript(const DevicePosition& device, const QList<TClient>& clients)
{
    QJsonArray latitudes{device.Latitude.toDouble()}, longitudes{device.Longitude.toDouble()};
    QJsonArray labels{"<div> -- Me</div>"}, names{"Me"};
    for (const TClient& client : clients) {
        if (client.HasPlace()) {
            latitudes << client.Lat();
            longitudes << client.Lon();
            labels << QString("<div> -- " + client.Name.toHtmlEscaped() + " </div>");
            names << client.Name;
        }
    }
    const QJsonArray points{latitudes, longitudes, labels, names};
    return ScriptCall("createsimplemarker", points) + ScriptCall("mereoncreateroute", points);
}
