// The fixture of journeys that begin at the main window, after the login.
#pragma once

#include "app/home/MainForm.h"
#include "app/visits/DelegateVisit.h"
#include "support/app/AppTest.h"

class HomeTest : public AppTest
{
protected:
    // Makes the window anew, in the present language.
    TFrmMain& ShowHome(QSize size = Landscape)
    {
        FHome.reset();
        FHome = std::make_unique<TFrmMain>(app);
        Ui::Show(*FHome, size);
        FHome->InitAfterLogin();
        Ui::Settle();
        return *FHome;
    }
    TFrmMain& Home() { return FHome ? *FHome : ShowHome(); }

    void VisitNextClient() { Ui::Tap(Home(), "btnNextClient"); }
    void TapMenu(const char* item)
    {
        Ui::Tap(Home(), "BtnMenu");
        Ui::Tap(Home(), item);
    }
    QString Caption(const QString& name) { return Ui::Find<TQVPanel>(Home(), name).Caption(); }

private:
    std::unique_ptr<TFrmMain> FHome;
};
