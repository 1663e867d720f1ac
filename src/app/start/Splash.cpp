#include "app/start/Splash.h"

#include "app/shared/Logo.h"
#include "app/shared/Theme.h"
#include "touch/Layout.h"

TfrmSplash::TfrmSplash()
{
    SetColor(PrimaryShade(8));
    setLayout(Column({Spacer(), Logo(200), Spacer()}));
    QTimer::singleShot(1000, this, &QDialog::accept);
}
