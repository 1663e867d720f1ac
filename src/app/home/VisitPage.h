// The home page while a visit is open: its client and running time, its documents, and the ways to end it.
#pragma once

#include <QTimer>
#include <QWidget>

class DocumentButtons;
class QBoxLayout;
class TDataModule1;
class TQVButton;
class TQVPanel;

class VisitPage : public QWidget
{
    Q_OBJECT

public:
    explicit VisitPage(TDataModule1& app);

    void LoadDevice();
    // Follows the visit that has just been opened or ended.
    void ShowVisit();
    void SetLandscape(bool landscape);

signals:
    void VisitEnded();

private:
    QWidget* MakeHeading();
    QLayout* MakeActions();
    bool HasActivitiesList() const;
    void ShowTime();
    void CloseVisit();
    void DeleteVisit();

    TDataModule1& FApp;
    TQVPanel* btnClientName;
    TQVPanel* lblTime;
    TQVButton* btnActivities;
    DocumentButtons* FBills;
    DocumentButtons* FBonds;
    DocumentButtons* FPaperNotes;
    QBoxLayout* FDocuments;
    QTimer TimerVisit{this};
    bool visitTimeAlerted = false;
};
