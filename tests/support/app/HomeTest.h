// The fixture of journeys that begin at the main window, after the login.
#pragma once

#include "Grids/QorvanStringGrid.h"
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

    // The steps on the window anew at each of the small screens, in English and then in Arabic; `where` names the
    // language and the size, as a picture's name does.
    void OnSmallScreens(const std::function<void(const QString& where, QSize size)>& steps)
    {
        for (const bool inArabic : {false, true}) {
            app.SelectLanguage(inArabic ? 0 : 1);
            for (const QSize size : {QSize(1280, 720), QSize(1366, 768)}) {
                const QString where =
                    QString("%1-%2x%3").arg(inArabic ? "ar" : "en").arg(size.width()).arg(size.height());
                SCOPED_TRACE(where.toStdString());
                ShowHome(size);
                steps(where, size);
            }
        }
    }

    // Answers a search form that lists the text: the first row that holds it in a cell is taken.
    static Ui::Answer PickRow(const QString& text)
    {
        return [=](QDialog& find) {
            auto& grid = Ui::Find<TQorvanStringGrid>(find, "SGrid");
            for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row)
                for (int col = 0; col < grid.ColCount(); ++col)
                    if (grid.GetCells(col, row) == text) {
                        Ui::Tap(grid, grid.CellRect(col, row).center());
                        Ui::Tap(find, "BtnOk");
                        return;
                    }
            ADD_FAILURE() << "No row holds " << text.toStdString();
            Ui::Tap(find, "BtnCancel");
        };
    }

    // Cancels the form, answering its question before leaving where one `asks`, and finds it closed.
    void Leave(QDialog& form, bool asks)
    {
        if (asks)
            AnswerNextDialog(Ui::Message(session.Text(7096_tag)));
        Ui::Tap(form, "BtnCancel");
        EXPECT_FALSE(form.isVisible());
    }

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
