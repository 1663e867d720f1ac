// The current cell. It follows its column and row objects through sorts and moves.
#include "Grids/QorvanStringGrid.h"

int TQorvanStringGrid::Col() const
{
    return FCurrentCol ? FCurrentCol->ColIndex() : GetFirstVisibleCol(-1, FFixedCols);
}

bool TQorvanStringGrid::SetCurrent(int col, int row)
{
    // Keeping the typed text may delete rows, so the target is looked at afterwards.
    if (col != Col() || row != Row())
        SetEditorMode(false);
    if (!GetColObject(col) || col < FFixedCols || row < FFixedRows || row >= RowCount())
        return false;
    const QPoint left(Col(), Row());
    const bool moves = left != QPoint(col, row);
    if (moves && !OnSelectCell.Fire(col, row))
        return false;

    FCurrentCol = FCols[col].get();
    FCurrentRow = FRows[row].get();
    ScrollToCurrent();
    if (!moves)
        return true;
    if (row != left.y())
        OnAfterSelectRow.Fire(*FCurrentRow);
    if (col != left.x() && FCurrentCol)
        OnAfterSelectCol.Fire(*FCurrentCol);
    OnAfterSelectCell.Fire(left.x(), left.y());
    GridHooks::Registry().CellSelected.Fire(*this, col, row);
    return true;
}

void TQorvanStringGrid::NearestCol()
{
    const int from = Col();
    for (int distance = 0; distance < ColCount(); ++distance)
        for (const int col : {from + distance, from - distance})
            if (col >= FFixedCols && col < ColCount() && FCols[col]->Visible())
                return SetCol(col);
}

void TQorvanStringGrid::LeaveInvisibleRow()
{
    if (!CurrRowObj()->Visible())
        StepRows(0);
}

void TQorvanStringGrid::StepRows(int count)
{
    const TQorvanGridRowList& rows = VisibleRows();
    if (!rows.empty())
        SetRow(rows[std::clamp(VisiblePosition(*CurrRowObj()) + count, 0, int(rows.size()) - 1)]->Row());
}

void TQorvanStringGrid::StepCols(int step)
{
    for (int col = Col() + step; col >= FFixedCols && col < ColCount(); col += step)
        if (FCols[col]->Visible())
            return SetCol(col);
}

void TQorvanStringGrid::NextRow(bool allowAddRow)
{
    if (allowAddRow && Row() == LastVisableRow() && !CurrRowObj()->IsEmpty())
        AddRow();
    StepRows(1);
}

bool TQorvanStringGrid::SelectNearestCell(const QString& text, bool forward, bool fromStart)
{
    const TQorvanGridRowList& rows = VisibleRows();
    const qint64 cells = std::ssize(rows) * ColCount();
    const qint64 start =
        fromStart ? (forward ? -1 : cells) : qint64(VisiblePosition(*CurrRowObj())) * ColCount() + Col();
    for (qint64 step = 1; step <= cells && !text.isEmpty(); ++step) {
        const qint64 at = (start + (forward ? step : -step) + cells) % cells;
        const TQorvanGridCol& col = *FCols[at % ColCount()];
        const TQorvanGridRow& row = *rows[at / ColCount()];
        if (col.Visible() && col.IsDataCol() && col.DisplayText(row).contains(text, Qt::CaseInsensitive))
            return SetCurrent(col.ColIndex(), row.Row());
    }
    return false;
}

void TQorvanStringGrid::SetBookmark(bool byRowObj)
{
    FBookmarkRow = byRowObj ? CurrRowObj() : nullptr;
    FBookmarkIndex = Row();
}

void TQorvanStringGrid::RestoreBookmark()
{
    SetRow(FBookmarkRow ? FBookmarkRow->Row() : std::min(FBookmarkIndex, LastDataRow()));
}
