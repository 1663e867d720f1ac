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

    // Gives the demo's first material, olive oil 500 ml, that Latin name and takes the second's away; answers their
    // Arabic names.
    QStringList NameTheOils(const QString& latin)
    {
        Db.Execute(Sql("update material set Material_ename = {} where Material_id = 1", latin));
        Db.Execute("update material set Material_ename = '' where Material_id = 2");
        QStringList arabic;
        for (const auto& row :
             Db.Query("select Material_aname from material where Material_id in (1, 2) order by Material_id"))
            arabic << row["Material_aname"].AsString();
        return arabic;
    }

private:
    std::unique_ptr<TFrmMain> FHome;
};
