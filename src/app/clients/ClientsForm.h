// The screen on which the delegate picks the client to visit.
#pragma once

#include "app/clients/ClientList.h"
#include "touch/QVForm.h"

class ClientGrid;
class ClientPanel;
class ClientPlan;
class QBoxLayout;
class QStackedWidget;
class TFFind;
class TfraMap;
class TQVButton;
class TQVEdit;

// True when a visit was started.
bool ShowClients(TDataModule1& app);

class TfrmClients : public TQVForm
{
    Q_OBJECT

public:
    explicit TfrmClients(TDataModule1& app);

    // What the timer does each minute.
    void RefreshDistances();

protected:
    void OrientationChanged(bool landscape) override;

private:
    QWidget* ToolBar();
    QWidget* SearchPanel();
    QWidget* DatePanel();
    QWidget* ViewSwitches();
    void AddMapPage();
    void ShowPage(int page);

    void SearchClients();
    void ChangeDistance();
    void ChooseDate();
    void ShowDate();
    void SelectClient(int index);
    void StartVisit();
    void EditClient();
    void OpenMap();

    TDataModule1& FApp;
    ClientList FList;
    int ClientIndex = -1;
    DateTime DateSelected = Today().AddDays(1);
    bool FListsSelectedDate = false;

    ClientPanel* pnlClient;
    ClientGrid* SGrid;
    ClientPlan* PBClients;
    QStackedWidget* PC_Clients;
    TfraMap* FMap = nullptr;
    QBoxLayout* FBody = nullptr;
    TQVEdit* edtSearch = nullptr;
    TQVEdit* edtDistance = nullptr;
    TQVEdit* edtBarcode = nullptr;
    TFFind* findCity = nullptr;
    TFFind* findRegion = nullptr;
    TFFind* findStreet = nullptr;
    TQVButton* btnDate = nullptr;
    TQVButton* btnAllClients = nullptr;
};
