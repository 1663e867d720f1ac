// The drop-down under a column's title: sorting, filtering, and the statistics of a column of numbers.
#pragma once

#include "Grids/GridTypes.h"
#include "core/ui/QorvanPopupForm.h"

class GridButton;
class GridCustomFilter;
class GridStatisticsPage;
class GridValueTree;
class QLabel;
class QLineEdit;

class TQGColumnPopup : public TQorvanPopupForm
{
    Q_OBJECT
public:
    explicit TQGColumnPopup(QWidget* owner);

    void ShowColPopup(TQorvanGridCol& col);

private:
    QWidget* MakeTopBar();
    QWidget* MakeFilterPage();
    /// Closes the popup, and acts on the column unless the grid has lost it meanwhile.
    GridButton* ClosingButton(const QString& name, const QString& icon,
                              void (*action)(TQGColumnPopup&, TQorvanGridCol&));
    TQorvanGridCol* Col() const;
    void SetFmCaptions(const TQorvanGridCol& col);
    void PrepareForCol(const TQorvanGridCol& col);
    void ShowPage(bool statistics);
    void UpdateApplyButton();
    void ApplyFilter(TQorvanGridCol& col);

    TQorvanStringGrid* FGrid = nullptr;
    TQorvanGridCol* FCol = nullptr;
    GridButton *btnSortAsc, *btnSortDes, *btnCancelSort, *tabFilter, *tabStatistics;
    GridButton *btnClearFilter, *btnApplyFilter, *btnCancel;
    QLabel* FFilterCaption;
    QLineEdit* edtFilterSearch;
    QWidget* FFilterPage;
    GridCustomFilter* FCustomFilter;
    GridValueTree* FTree;
    GridStatisticsPage* FStatistics;
};
