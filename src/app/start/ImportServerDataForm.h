// The dialog that fills a company that has no delegates with the cards of another site, fetched from the
// file-exchange service.
#pragma once

#include "touch/QVForm.h"

#include <memory>

class QProgressBar;
class TDataModule1;
class TDC_ImportServerInfo;
class TPtpSubScribtionInfo;
class TQVButton;
class TQVEdit;

class TfrmImportServerData : public TQVForm
{
    Q_OBJECT

public:
    explicit TfrmImportServerData(TDataModule1& app);
    ~TfrmImportServerData() override;

    // Only its buttons close it.
    void reject() override;

    bool ResultModal = false;

private:
    bool Import();
    void btnImportClick();
    void BtnCancelClick();
    int ChooseFile(const QStringList& names);

    TDataModule1& FApp;
    std::unique_ptr<TDC_ImportServerInfo> Dc_ImportServerInfo;
    std::unique_ptr<TPtpSubScribtionInfo> PtpSubScribtionInfo;
    TQVEdit* edtUserName;
    TQVEdit* edtPassword;
    QProgressBar* ProgressBar;      // the restore
    QProgressBar* JvXPProgressBar;  // the download
    TQVButton* BtnCancel;
    TQVButton* btnImport;
    bool AllowClose = false;
};

// True when a file was imported.
bool ShowImportServerDataDialog(TDataModule1& app);
