// The small windows that open beside a grid cell: the value a changed cell had, the hints of its icons, and the input
// of one new value for many cells of a column.
#pragma once

#include "core/ui/QorvanPopupForm.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QTimer;
class TQorvanGridCell;
class TQorvanStringGrid;

/// A borderless popup beside a cell, which closes when the user turns elsewhere.
class TQGFlowForm : public TQorvanPopupForm
{
    Q_OBJECT
public:
    explicit TQGFlowForm(TQorvanStringGrid& grid);

    /// Where a popup of this size stands beside the cell, in screen coordinates, within the screen.
    static QPoint PlaceBeside(TQorvanStringGrid& grid, int col, int row, QSize size);
    void ShowPopup(int col, int row);

    QPointer<TQorvanStringGrid> Grid;
};

class TQGOrginalTextForm : public TQGFlowForm
{
    Q_OBJECT
public:
    /// The cell's value before the user changed it, with a button that takes the change back.
    static TQGOrginalTextForm* ShowForOrginalText(TQorvanGridCell& cell);
    /// The hints of the cell's icons; a time-out above 0 closes it after that many milliseconds.
    static TQGOrginalTextForm* ShowForHintText(TQorvanGridCell& cell, int timeout = 0);

private:
    explicit TQGOrginalTextForm(TQorvanStringGrid& grid);
};

class TQGAdvanceInput : public TQGFlowForm
{
    Q_OBJECT
public:
    enum ApplyKind
    {
        akSelected,
        akSameText,
        akEmpty,
        akAll
    };

    /// One form per grid, shown again for each cell.
    static TQGAdvanceInput& ShowAdvanceInput(TQorvanGridCell& cell);
    void Apply(ApplyKind kind);

private:
    explicit TQGAdvanceInput(TQorvanStringGrid& grid);

    int FCol = -1;
    int FRow = -1;
    QLabel* FHeader;
    QLineEdit* FOld;
    QLineEdit* FNew;
};

/// A tap on a cell's mark of change, or on an icon with a hint, opens its popup. False when it took the tap.
bool OpenCellPopups(TQorvanStringGrid& grid, QPoint cell, QPoint at);
