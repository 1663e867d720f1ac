// The main window, and the delegate's home. It closes only through CloseApp, and the program ends with it.
#pragma once

#include "core/Tag.h"
#include "touch/QVForm.h"

class DayPage;
class QBoxLayout;
class QProgressBar;
class QStackedWidget;
class TDataModule1;
class TQVButton;
class TQVPanel;
class TQVSplitView;
class TQVToolBar;
class VisitPage;
enum class BackupMode;
struct ProgramResult;

class TFrmMain : public TQVForm
{
    Q_OBJECT

public:
    explicit TFrmMain(TDataModule1& app);

    // The splash, then the login.
    void Start();
    void ShowLogin();
    void InitAfterLogin();
    // Shows the visit page or the day overview.
    void ShowVisitState();
    void LogoutUser();
    // An open visit has to be closed first.
    void CloseApp();

    void reject() override { CloseApp(); }

protected:
    void OrientationChanged(bool landscape) override;

private:
    using Action = std::function<void()>;

    // MainFormLayout.cpp
    TQVToolBar* MakeToolBar();
    QLayout* MakeQuickActions();
    QWidget* MakeStatusBar();
    QLayout* MakeSideMenu();
    void AddReportsMenu(QBoxLayout& menu);
    TQVButton* QuickAction(const QString& name, Tag caption, const QString& icon, const Action& action);
    TQVButton* MenuItem(const QString& name, const QString& caption, const QString& icon, const Action& action);
    void FillCustomPayments();
    void ShowPosition();

    // MainForm.cpp
    void ReopenVisit();
    void FillDayOverview();
    bool CheckNoVisit();
    void PickClient();
    void VisitNextClient();
    void AddClient();
    void RunReport(int reportId);
    void SearchVisits();
    void BrowseOffers();
    void MakeCustomPayment(int paymentId);

    // MainFormBackup.cpp
    void Backup();
    void Restore();
    ProgramResult RunBackupProgram(const QString& file, BackupMode mode);
    void ShowBackupFailure(Tag what, const ProgramResult& result);

    TDataModule1& FApp;
    QWidget* FBody;
    TQVToolBar* ToolBar;
    TQVButton* btnLocationStatus;
    TQVButton* btnTracking;
    QBoxLayout* gpQuickActions;
    QWidget* pnlClients;
    TQVButton* btnNextClient;
    QStackedWidget* pcReportOrVist;
    DayPage* tshTodayReport;
    VisitPage* tshVisit;
    TQVPanel* Lbl_Company;
    TQVPanel* lblNoPosition;
    QProgressBar* ProgressBar1;
    TQVSplitView* sv_SideMenu;
    TQVPanel* lbl_UserName;
    QBoxLayout* FMenuRows;
    QList<TQVButton*> FCustomPayments;
    TQVButton* BtnPaperNoteSearch;
};
