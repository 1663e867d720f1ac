// The login screen. It is accepted once a delegate has logged in; otherwise the program is to end.
#pragma once

#include "touch/QVForm.h"

#include <functional>

class TDataModule1;
class TQVButton;
class TQVEdit;
class TQVPanel;
class TQVToolBar;
class QProgressBar;
struct OpeningProgress;

class TfrmLogin : public TQVForm
{
    Q_OBJECT

public:
    explicit TfrmLogin(TDataModule1& app);

protected:
    void InitStyle() override;

private:
    TQVToolBar* MakeToolBar();
    QWidget* MakeCard();

    int PickCompany();
    void PickBranch();
    void ChooseCompany();
    void ShowCompany();
    bool Opens(const std::function<bool()>& open);
    // Shown on the card while a company opens.
    OpeningProgress Progress();
    bool Reconnect();
    void DoLogin();
    void ImportServerData();
    void ImportServerInfo();

    TDataModule1& FApp;
    TQVButton* BtnCompany;
    TQVEdit* edtUser;
    TQVEdit* edtPassword;
    TQVPanel* lbl_LogMsg;
    TQVPanel* lblProgress;
    QProgressBar* ProgressBar;
    bool FOpening = false;
};
