// Reading and writing cells, and merging them.
#include "Grids/QorvanStringGrid.h"
#include "Grids/table/GridValues.h"

namespace {

bool UserMayEnter(const TQorvanGridCol& col, const QString& text)
{
    if (text.isEmpty())
        return true;
    if (col.DataType() == dtPickList && !col.PickList().empty())
        return std::ranges::count(col.PickList(), text, &GridPickItem::Text) > 0;
    return !col.MinLimit || col.Value(text).value_or(0) >= *col.MinLimit;
}

}  // namespace

QString TQorvanStringGrid::GetCells(int col, int row) const
{
    const TQorvanGridCol* colObj = GetColObject(col);
    const TQorvanGridRow* rowObj = GetRowObject(row);
    if (!colObj || !rowObj)
        return {};
    if (row == FFixedRows - 1)
        return colObj->Title();
    if (colObj->FRole == TQorvanGridCol::Role::Data)
        return rowObj->Text(*colObj);
    if (rowObj->VisibleNum() == 0 || IsEmpty())
        return {};
    return QString::number(colObj->FRole == TQorvanGridCol::Role::RowNumber ? rowObj->VisibleNum()
                                                                            : GroupNumber(*rowObj));
}

QString TQorvanStringGrid::GetDisplayCell(int col, int row) const
{
    return GetColObject(col) && GetRowObject(row) ? FCols[col]->DisplayText(*FRows[row]) : QString();
}

Extended TQorvanStringGrid::GetFloatCell(int col, int row) const
{
    const QString text = GetCells(col, row);
    if (text.isEmpty())
        return 0;
    return (FCols[col]->IsTemporal() ? FCols[col]->Value(text) : GridValues::ParseNumber(text)).value_or(0);
}

void TQorvanStringGrid::SetFloatCell(int col, int row, Extended value)
{
    SetCells(col, row, GetColObject(col) ? FCols[col]->TextOf(value) : QString());
}

TQorvanGridCell* TQorvanStringGrid::GetCellObj(int col, int row)
{
    return GetColObject(col) && GetRowObject(row) ? &FRows[row]->Cell(*FCols[col]) : nullptr;
}

bool TQorvanStringGrid::CanEditCell(int col, int row) const
{
    const TQorvanGridCol* colObj = GetColObject(col);
    const TQorvanGridRow* rowObj = GetRowObject(row);
    return !ReadOnly && colObj && colObj->IsDataCol() && !colObj->ReadOnly && rowObj && row >= FFixedRows &&
           !rowObj->ReadOnly;
}

bool TQorvanStringGrid::WriteCellValue(int col, int row, bool byUser, const QString& value)
{
    if (!GetColObject(col) || !GetRowObject(row))
        EStringGrid::RaiseExp(QString("Cell(%1,%2) is out of range").arg(col).arg(row));
    TQorvanGridCol& colObj = *FCols[col];
    TQorvanGridRow& rowObj = *FRows[row];
    if (row < FFixedRows) {
        rowObj.Store(colObj, value);
        colObj.SetTitle(row == FFixedRows - 1 ? value : colObj.Title());
        return true;
    }

    // Code may put any text anywhere, such as a dash among amounts. The user is held to the column's rules.
    const std::optional<QString> normal = colObj.Normalize(value);
    if (byUser && !(normal && CanEditCell(col, row) && UserMayEnter(colObj, *normal)))
        return false;
    GridCellChange change{colObj, rowObj, rowObj.Text(colObj), normal.value_or(value), byUser};
    if (change.Value == change.OldValue)
        return true;
    if (!OnCellChanging.Fire(change))
        return false;

    if (TQorvanGridCell* cell = byUser ? &rowObj.Cell(colObj) : rowObj.FindCell(colObj))
        cell->FOriginal = byUser ? std::optional(cell->FOriginal.value_or(change.OldValue)) : std::nullopt;
    rowObj.Store(colObj, change.Value);
    Refresh();

    OnCellChanged.Fire(change);
    if (byUser) {
        colObj.DoUserChangedCell(rowObj.Row(), change.OldValue, change.Value);
        OnAfterUserCellChanged.Fire(change);
    }
    return true;
}

void TQorvanStringGrid::MergeCells(const QRect& cells)
{
    if (!QRect(0, FFixedRows, ColCount(), DataRowsCount()).contains(cells))
        EStringGrid::RaiseExp("Only data cells can be merged");
    for (const Merge& merge : FMerges)
        if (const QRect shared = merge.Cells() & cells; !shared.isEmpty())
            EStringGrid::RaiseExp(QString("Cell(%1,%2) already merged").arg(shared.left()).arg(shared.top()));
    FMerges.push_back({FCols[cells.left()].get(), FRows[cells.top()].get(), cells.size()});
    Refresh();
}

QRect TQorvanStringGrid::MergedRect(int col, int row) const
{
    for (const Merge& merge : FMerges)
        if (merge.Cells().contains(col, row))
            return merge.Cells();
    return {col, row, 1, 1};
}
