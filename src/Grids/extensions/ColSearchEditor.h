// A popup editor that helps to write an expression: it offers a column's values and a grid's columns, following the
// word being typed, and sets the look of the edited cell.
#pragma once

#include "Grids/view/GridEditing.h"

class GridButton;
class QStackedLayout;

class TQG_InplaceEditor_ColSearch : public TQorvanGridEditor
{
public:
    enum Page
    {
        tabColValues,
        tabCols,
        tabFormat
    };

    explicit TQG_InplaceEditor_ColSearch(QWidget* parent);

    void DoUpdateContents() override;
    bool EditorKeyDown(const QKeyEvent& event) override;
    void EditorKeyPress(bool listVisible) override;
    QSize sizeHint() const override { return {420, 400}; }

    void SetPageVisible(Page page, bool visible);

    // Set these in the grid's OnUpdateCustomEditor.
    TQorvanStringGrid* LookUpGrid = nullptr;
    TQorvanGridCol* LookUpCol = nullptr;

private:
    TQorvanStringGrid* MakeList(const QString& name);
    QWidget* MakeFormatPage();
    QWidget* MakeColorChoices(const QString& name, QColor (TQorvanGridCell::*get)() const,
                              void (TQorvanGridCell::*set)(const QColor&));
    QWidget* MakeIconChoices();
    GridButton* LookChoice(const QString& name, const QString& icon, std::function<bool()> isChosen,
                           std::function<void()> choose);
    void ShowPage(Page page);
    TQorvanStringGrid* ActiveList() const;
    void FillNames();
    void FillValues();
    void ShowCellFormat();
    QString WordBeingTyped() const;
    bool InsertChoice(const TQorvanStringGrid& list, int row);

    TQorvanStringGrid* grdColValues;
    TQorvanStringGrid* grdColsNames;
    QStackedLayout* FPages;
    QList<GridButton*> FTabs;
    std::vector<std::pair<GridButton*, std::function<bool()>>> FLookChoices;
};
