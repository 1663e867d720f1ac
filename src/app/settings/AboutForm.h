// The small window with the program's version, and whom to ask for help.
#pragma once

#include "touch/QVForm.h"

class TDataModule1;

// It closes at a tap, on it or beside it.
class TfrmAbout : public TQVForm
{
    Q_OBJECT

public:
    explicit TfrmAbout(const TDataModule1& app);

protected:
    bool event(QEvent* event) override;
};

void ShowAbout(const TDataModule1& app);
