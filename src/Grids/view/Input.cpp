// Taps and keys. Dragging belongs to the scroller, so a tap acts when the finger lifts.
#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridEditing.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QTimer>

namespace {

constexpr QPoint NoCell(-1, -1);
// As long as a finger rests before a press becomes a hold.
constexpr int HoldMilliseconds = 600;

// True when the cell had an error to show or to act on.
bool TapErrors(TQorvanGridCell* cell)
{
    if (!cell || cell->ErrorCodes().empty())
        return false;
    const TQorvanGridErrorCode error = cell->ErrorCodes().front();
    cell->Grid().ShowHintBisideCell(cell->Col(), cell->Row(), error.Title);
    if (error.ClearOnClick)
        cell->RemoveErrorCode(error.Code);
    if (error.OnClick)
        error.OnClick(*cell, error.Code);
    return bool(error.OnClick);
}

}  // namespace

void TQorvanStringGrid::mousePressEvent(QMouseEvent* event)
{
    if (!GridHooks::Registry().MousePress.Fire(*this, *event))
        return;
    FPressedAt = event->pos();
    FPressedCell = event->button() == Qt::LeftButton ? CellAt(FPressedAt + viewport()->pos()) : NoCell;
    viewport()->update();
    // A text cut off by its column is read whole by holding its cell; the hold is then no tap.
    QTimer::singleShot(HoldMilliseconds, this, [this, press = ++FPresses] {
        if (press != FPresses || FPressedCell == NoCell || FPressedCell.y() < FFixedRows)
            return;
        const QPoint held = std::exchange(FPressedCell, NoCell);
        viewport()->update();
        if (!GridHooks::Registry().CellHeld.Fire(*this, held))
            return;
        if (const QString text = GetDisplayCell(held.x(), held.y()); !text.trimmed().isEmpty())
            ShowHintBisideCell(held.x(), held.y(), text);
    });
}

// A right click on a cell, or the menu key on the current one, offers what a finger held on it does.
void TQorvanStringGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint cell =
        event->reason() == QContextMenuEvent::Mouse ? CellAt(event->pos() + viewport()->pos()) : QPoint(Col(), Row());
    if (cell.x() < 0 || cell.y() < FFixedRows || cell.y() >= RowCount()) {
        event->ignore();
        return;
    }
    event->accept();
    if (GridHooks::Registry().CellHeld.Fire(*this, cell))
        if (const QString text = GetDisplayCell(cell.x(), cell.y()); !text.trimmed().isEmpty())
            ShowHintBisideCell(cell.x(), cell.y(), text);
}

void TQorvanStringGrid::SetHotHoverSelection(bool on)
{
    FHotHoverSelection = on && CheckAdvanceOptions(gaoHotHoverSelection, true);
    viewport()->setMouseTracking(FHotHoverSelection);
    if (!FHotHoverSelection)
        DoMouseLeave();
}

void TQorvanStringGrid::DoMouseLeave()
{
    if (std::exchange(FHotCell, NoCell) == NoCell)
        return;
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void TQorvanStringGrid::HoverAt(QPoint inViewport)
{
    FHoverPoint = inViewport;
    QPoint cell = viewport()->rect().contains(inViewport) ? CellAt(inViewport + viewport()->pos()) : NoCell;
    if (cell.y() < FFixedRows)
        cell = NoCell;
    if (cell == FHotCell)
        return;
    FHotCell = cell;
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

bool TQorvanStringGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        DoMouseLeave();
    return QTableView::viewportEvent(event);
}

void TQorvanStringGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (FHotHoverSelection)
        HoverAt(event->pos());
    if (!GridHooks::Registry().MouseMove.Fire(*this, *event))
        return;
    if (FPressedCell != NoCell && (event->pos() - FPressedAt).manhattanLength() > Look::TouchTarget / 2) {
        FPressedCell = NoCell;
        ++FPresses;
        viewport()->update();
    }
}

void TQorvanStringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (!GridHooks::Registry().MouseRelease.Fire(*this, *event))
        return;
    ++FPresses;
    const QPoint pressed = std::exchange(FPressedCell, NoCell);
    viewport()->update();
    if (pressed != NoCell && pressed == CellAt(event->pos() + viewport()->pos()))
        Tap(pressed, event->modifiers(), event->pos() + viewport()->pos());
}

// Where nothing waits for a double tap it is simply a second tap.
void TQorvanStringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint cell = CellAt(event->pos() + viewport()->pos());
    if (OnDblClickCell.IsEmpty() || cell.y() != Row())
        return mousePressEvent(event);
    FPressedCell = NoCell;
    OnDblClickCell.Fire(cell.y(), cell.x());
}

void TQorvanStringGrid::Tap(QPoint cell, Qt::KeyboardModifiers modifiers, QPoint at)
{
    const bool wasCurrent = cell == QPoint(Col(), Row());
    if (!SelectByUser(cell, modifiers))
        return;
    const TQorvanGridCol* col = GetColObject(cell.x());
    if (!col || !GetRowObject(cell.y()) || TapErrors(FRows[cell.y()]->FindCell(*col)))
        return;
    if (!GridHooks::Registry().CellTapped.Fire(*this, cell, at))
        return;
    if (Options.Editing && !modifiers && (wasCurrent || col->DataType() == dtBoolean))
        SetEditorMode(true);
    OnClickCell.Fire(cell.y(), cell.x());
}

void TQorvanStringGrid::TapTitle(QPoint cell, bool onFilterButton)
{
    SetEditorMode(false);
    TQorvanGridCol* col = GetColObject(cell.x());
    if (onFilterButton)
        return GridHooks::Registry().ShowColPopup(*col);
    if (AllowSort && col->AllowSort) {
        const TColSortMode mode = SortedCol() == col ? col->SortMode : smNotSorted;
        col->SortMode = mode == smAscending ? smDescending : smAscending;
        SetSortedCol(mode == smDescending ? nullptr : col);
    }
    OnClickCell.Fire(cell.y(), cell.x());
}

// The row number ticks whole rows; Ctrl adds a cell and Shift a range.
bool TQorvanStringGrid::SelectByUser(QPoint cell, Qt::KeyboardModifiers modifiers)
{
    const QPoint from(Col(), Row());
    const bool onFixedCol = cell.x() < FFixedCols;
    if (!SetCurrent(onFixedCol ? Col() : cell.x(), cell.y()))
        return false;
    if (AllowMultiSelect && (onFixedCol || (Options.RowSelect && modifiers & Qt::ControlModifier)))
        FSelection.SelectRow(*CurrRowObj(), !FSelection.IsContainRow(*CurrRowObj()));
    else if (AllowMultiSelect && modifiers & Qt::ControlModifier)
        FSelection.AddRect(FAnchorCell = cell, cell);
    else
        FollowCurrentWithSelection(from, modifiers & Qt::ShiftModifier);
    return true;
}

void TQorvanStringGrid::FollowCurrentWithSelection(QPoint from, bool extend)
{
    if (!extend || !AllowMultiSelect || !Options.RangeSelect)
        return FSelection.Clear();
    if (FSelection.FRects.empty())
        FAnchorCell = from;
    FSelection.ExtendRect(FAnchorCell, {Col(), Row()});
}

void TQorvanStringGrid::keyPressEvent(QKeyEvent* event)
{
    const bool taken = !OnKeyDown.Fire(*event) || !GridHooks::Registry().KeyDown.Fire(*this, *event);
    event->setAccepted(taken || HandleMoveKey(*event) || HandleEditKey(*event));
}

bool TQorvanStringGrid::HandleMoveKey(const QKeyEvent& event)
{
    const QPoint from(Col(), Row());
    const int page = std::max(1, viewport()->height() / CurrRowObj()->Height());
    const int rightwards = isRightToLeft() ? -1 : 1;
    switch (event.key()) {
    case Qt::Key_Up:
        PrivRow();
        break;
    case Qt::Key_Down:
        NextRow(KeyEvents.AddOnKeyDown && !ReadOnly);
        break;
    case Qt::Key_PageUp:
        StepRows(-page);
        break;
    case Qt::Key_PageDown:
        StepRows(page);
        break;
    case Qt::Key_Left:
        StepCols(-rightwards);
        break;
    case Qt::Key_Right:
        StepCols(rightwards);
        break;
    case Qt::Key_Home:
        FirstRow();
        break;
    case Qt::Key_End:
        LastRow();
        break;
    default:
        return false;
    }
    FollowCurrentWithSelection(from, event.modifiers() & Qt::ShiftModifier);
    return true;
}

bool TQorvanStringGrid::HandleEditKey(const QKeyEvent& event)
{
    const int key = event.key();
    const bool control = event.modifiers() & Qt::ControlModifier;
    const bool edits = Options.Editing && !ReadOnly;
    const QString typed = event.text();
    if (event.matches(QKeySequence::SelectAll) && AllowMultiSelect)
        FSelection.SelectAllGrid();
    else if (key == Qt::Key_Insert && KeyEvents.InsertOnKeyInsert && !ReadOnly)
        SetRow(InsertRow(Row()));
    else if (key == Qt::Key_Delete && control && KeyEvents.DeleteOnKeyDelete && !ReadOnly)
        DelSelectedRow();
    else if (edits && key == Qt::Key_Delete && !control && CanEditCell(Col(), Row()))
        WriteCellValue(Col(), Row(), true, {});
    else if (edits && (key == Qt::Key_Return || key == Qt::Key_Enter))
        EnterNextCell();
    else if (edits && key == Qt::Key_F2)
        FEditing->Begin();
    else if (edits && !control && !typed.isEmpty() && typed.front().isPrint())
        FEditing->Begin(typed);
    else
        return false;
    return true;
}

void TQorvanStringGrid::EnterNextCell()
{
    if (!KeyEvents.NextColOnKeyEnter)
        return NextRow(KeyEvents.AddOnKeyDown);
    const auto stopAfter = [this](int col) {
        do
            col = GetFirstVisibleCol(col);
        while (col >= 0 && FCols[col]->SkipCol);
        return col;
    };
    if (const int next = stopAfter(Col()); next >= 0)
        return SetCol(next);
    const int row = Row();
    NextRow(KeyEvents.AddOnKeyDown);
    if (Row() != row)
        SetCol(stopAfter(-1));
}
