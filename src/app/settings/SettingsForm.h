// The screen of this computer's and this user's settings. It works on a copy, which only OK keeps.
#pragma once

#include "app/Settings.h"
#include "touch/Pickers.h"
#include "touch/QVForm.h"

class QStackedWidget;
class TDataModule1;

class TfrmSettings : public TQVForm
{
    Q_OBJECT

public:
    explicit TfrmSettings(TDataModule1& app);

private:
    QLayout* MakeTabs();
    void OpenTab(int index);
    QLayout* PublicPage();
    QLayout* KeyboardChoice();
    QLayout* BillsPage();
    QLayout* PermissionsPage();
    QLayout* ReportsPage();

    QWidget* Section(Tag title, QLayout* content) const;
    QWidget* Switch(const QString& name, Tag caption, bool& value);
    QWidget* Spin(const QString& name, Tag caption, TfaSpin::Range range, int& value);
    QWidget* SwitchGrid(const QString& name, const QList<std::pair<Tag, bool*>>& switches);
    void Save();

    TDataModule1& FApp;
    AppSettings FDraft;
    std::map<int, bool> FOnline;  // by report
    TQVButton* btnKeyboard;
    QStackedWidget* pcSettings;
    QList<TQVButton*> FTabs;
};

void ShowSettings(TDataModule1& app);
