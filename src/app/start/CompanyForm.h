// The form that makes the first company of a server.
#pragma once

#include "touch/QVForm.h"

class QProgressBar;
class TDataModule1;
class TQVEdit;

class TfrmCompany : public TQVForm
{
    Q_OBJECT

public:
    explicit TfrmCompany(TDataModule1& app);

    void reject() override;

    int ResultId = 0;

private:
    bool CheckInputs() const;
    void Create();

    TDataModule1& FApp;
    TQVEdit* edtName;
    TQVEdit* edtUserName;
    TQVEdit* edtPassword;
    QProgressBar* ProgressBar;
};

// The id of the new company, or 0.
int CreateCompanyDialog(TDataModule1& app);
