// A small grid of clients, and the ways in which tests read and tap it.
#pragma once

#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/ColumnSnap.h"
#include "support/ui/UiTest.h"

#include <gmock/gmock.h>

/// A column's display texts over the visible rows, joined by "|".
inline std::string Shown(const TQorvanGridCol* col)
{
    QStringList texts;
    for (const TQorvanGridRow* row : col->Grid().VisibleRows())
        texts << col->DisplayText(*row);
    return texts.join(u'|').toStdString();
}

inline std::string ShownTitles(const TQorvanStringGrid& grid)
{
    QStringList titles;
    for (const TQorvanGridCol* col : grid.VisibleCols())
        titles << col->Title();
    return titles.join(u'|').toStdString();
}

/// Taps a grid's column-chooser control and answers the chooser that opened, or none.
inline TQGColumnSnap* OpenChooser(QWidget& control)
{
    Ui::Tap(control);
    for (TQGColumnSnap* open : control.window()->findChildren<TQGColumnSnap*>())
        if (open->isVisible())
            return open;
    return nullptr;
}

class GridFixture : public UiTest
{
protected:
    GridFixture()
    {
        (new QVBoxLayout(&window))->addWidget(&grid);
        AddClient("Omar", "1250.5", "2026-03-05");
        AddClient("adel", "-40", "2025-12-31");
        AddClient("Zaid", "", "");
        AddClient("Basel", "300", "2026-03-20");
    }

    void AddClient(const QString& client, const QString& amount, const QString& lastVisit)
    {
        const int row = grid.GetLastEmptyRow();
        name->GetCellObject(row)->SetAsString(client);
        balance->GetCellObject(row)->SetAsString(amount);
        day->GetCellObject(row)->SetAsString(lastVisit);
    }

    void Show() { Ui::Show(window, {800, 600}); }
    void TapCell(const TQorvanGridCol* col, int row) { Ui::Tap(grid, grid.CellRect(col->ColIndex(), row).center()); }

    QWidget window;
    TQorvanStringGrid& grid = *new TQorvanStringGrid(&window);
    TQorvanGridCol* number = grid.AddRowNumCell();
    TQorvanGridCol* name = grid.AddCol({.Name = "name", .Title = "Name"});
    TQorvanGridCol* balance = grid.AddCol({.Name = "balance", .Title = "Balance", .DataType = dtFloat});
    TQorvanGridCol* day = grid.AddCol({.Name = "day", .Title = "Day", .Width = 170, .DataType = dtDate});
};
