#include "Grids/table/GridSelection.h"

#include "Grids/QorvanStringGrid.h"

void TQorvanGridSelectionList::AddRect(QPoint from, QPoint to)
{
    FRects.push_back(QRect::span(from, to));
    Changed(false);
}

void TQorvanGridSelectionList::ExtendRect(QPoint from, QPoint to)
{
    if (!FRects.empty())
        FRects.pop_back();
    AddRect(from, to);
}

void TQorvanGridSelectionList::SelectRow(const TQorvanGridRow& row, bool selected)
{
    if (selected ? FRows.insert(&row).second : FRows.erase(&row) > 0)
        Changed(true);
}

void TQorvanGridSelectionList::SelectAllRows()
{
    FRows.insert(FGrid->VisibleRows().begin(), FGrid->VisibleRows().end());
    Changed(true);
}

void TQorvanGridSelectionList::SelectAllGrid()
{
    FRects.clear();
    AddRect({FGrid->FixedCols(), FGrid->FirstDataRow()}, {FGrid->ColCount() - 1, FGrid->LastDataRow()});
}

void TQorvanGridSelectionList::Clear()
{
    if (IsEmpty())
        return;
    const bool hadRows = !FRows.empty();
    FRects.clear();
    FRows.clear();
    Changed(hadRows);
}

void TQorvanGridSelectionList::ClearRects()
{
    if (!std::exchange(FRects, {}).empty())
        Changed(false);
}

bool TQorvanGridSelectionList::IsContainCell(int col, int row) const
{
    return FRows.contains(FGrid->GetRowObject(row)) ||
           std::ranges::any_of(FRects, [&](const QRect& rect) { return rect.contains(col, row); });
}

TQorvanGridRowList TQorvanGridSelectionList::SelectionRows() const
{
    TQorvanGridRowList rows;
    for (const TQorvanGridRow* row : FRows)
        rows.push_back(FGrid->GetRowObject(row->Row()));
    std::ranges::sort(rows, {}, &TQorvanGridRow::Row);
    return rows;
}

QRect TQorvanGridSelectionList::Bounds() const
{
    QRect bounds;
    for (const QRect& rect : FRects)
        bounds |= rect;
    for (const TQorvanGridRow* row : FRows)
        bounds |= QRect(FGrid->FixedCols(), row->Row(), FGrid->ColCount() - FGrid->FixedCols(), 1);
    return bounds;
}

int TQorvanGridSelectionList::Count() const
{
    const QRect bounds = Bounds();
    int count = 0;
    for (int row = bounds.top(); row <= bounds.bottom(); ++row)
        for (int col = bounds.left(); col <= bounds.right(); ++col)
            count += IsContainCell(col, row);
    return count;
}

QPoint TQorvanGridSelectionList::MinCoord() const
{
    return IsEmpty() ? QPoint(-1, -1) : Bounds().topLeft();
}
QPoint TQorvanGridSelectionList::MaxCoord() const
{
    return IsEmpty() ? QPoint(-1, -1) : Bounds().bottomRight();
}

void TQorvanGridSelectionList::Changed(bool rowsChanged)
{
    FGrid->viewport()->update();
    if (rowsChanged)
        FGrid->OnSelectedRowsChanged.Fire();
    FGrid->OnUpdateCellsSelection.Fire();
}
