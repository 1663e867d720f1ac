// The screen that greets the user for a second.
#pragma once

#include "touch/QVForm.h"

class TfrmSplash : public TQVForm
{
    Q_OBJECT

public:
    TfrmSplash();
};
