// What the clients screen tells of the chosen client, with the ways to his documents and reports.
#pragma once

#include "app/clients/ClientList.h"
#include "touch/QVButton.h"

class QBoxLayout;
class QProgressBar;

class ClientPanel : public TQVPanel
{
    Q_OBJECT

public:
    explicit ClientPanel(TDataModule1& app);

    void ShowClient(const TClient& client, const ClientHistory& history);
    // The hint stands in the place of the name.
    void ShowNobody(const QString& hint);
    // The length of the open visit, else the distance to the client.
    void ShowDistanceOrTime();
    void SetLandscape(bool landscape);
    // As a tap on the start button: nothing while it is disabled.
    void Start();

signals:
    void StartTapped();
    void EditTapped();

private:
    QWidget* NameCard();
    QWidget* Facts();
    TQVButton* AddFact(const QString& name, const QString& icon);
    void ShowFacts();
    void DialClient();
    void OpenReport(int reportId);
    void OpenLastBill();
    void OpenVisits();

    TDataModule1& FApp;
    TClient FClient;
    ClientHistory FHistory;

    QBoxLayout* FLayout = nullptr;
    TQVPanel* pnlClientName = nullptr;
    TQVPanel* lblDistanceOrTime = nullptr;
    TQVButton* btnEditClient = nullptr;
    TQVButton* BtnAddress = nullptr;
    TQVButton* BtnPhone = nullptr;
    TQVButton* pnlLastVisit = nullptr;
    TQVButton* btnLastBill = nullptr;
    TQVButton* btnClientAcc = nullptr;
    TQVButton* btnVisitCount = nullptr;
    TQVButton* btnClientGoals = nullptr;
    QProgressBar* pbClientGoals = nullptr;
    TQVButton* BtnStartVisit = nullptr;
};
