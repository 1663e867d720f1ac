// The grid's list of rows.
#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridEditing.h"

std::unique_ptr<TQorvanGridRow> TQorvanStringGrid::MakeRow(int index)
{
    RowClass rowClass = DefualtRowClass;
    OnCreateRowClass.Fire(index, rowClass);
    std::unique_ptr<TQorvanGridRow> row = rowClass();
    row->FGrid = this;
    row->FIndex = index;
    row->FUnsortedOrder = FNextUnsortedOrder++;
    return row;
}

void TQorvanStringGrid::IndexRows(int from)
{
    for (int index = from; index < RowCount(); ++index)
        FRows[index]->FIndex = index;
    RowsChanged();
}

void TQorvanStringGrid::RowsChanged()
{
    FVisibleRows.reset();
    Refresh();
}

void TQorvanStringGrid::SetRowCount(int count)
{
    if (count < RowCount())
        RemoveRows([count](const TQorvanGridRow& row) { return row.Row() >= count; });
    while (RowCount() < count)
        FRows.push_back(MakeRow(RowCount()));
    RowsChanged();
}

void TQorvanStringGrid::SetFixedRows(int count)
{
    FSelection.ClearRects();
    for (; FFixedRows > std::max(count, 0); --FFixedRows)
        FRows.erase(FRows.begin());
    for (; FFixedRows < count; ++FFixedRows)
        FRows.insert(FRows.begin(), MakeRow(0));
    IndexRows();
}

TQorvanGridRow* TQorvanStringGrid::GetRowObject(int index) const
{
    return index >= 0 && index < RowCount() ? FRows[index].get() : nullptr;
}

int TQorvanStringGrid::GetRowByID(qint64 id) const
{
    const auto row = std::ranges::find(FRows.begin() + FFixedRows, FRows.end(), id, &TQorvanGridRow::ID);
    return row == FRows.end() ? -1 : (*row)->Row();
}

TQorvanGridRowList TQorvanStringGrid::DataRows() const
{
    TQorvanGridRowList rows;
    rows.reserve(DataRowsCount());
    for (int index = FFixedRows; index < RowCount(); ++index)
        rows.push_back(FRows[index].get());
    return rows;
}

const TQorvanGridRowList& TQorvanStringGrid::VisibleRows() const
{
    if (!FVisibleRows) {
        FVisibleRows = DataRows();
        std::erase_if(*FVisibleRows, [](const TQorvanGridRow* row) { return !row->Visible(); });
    }
    return *FVisibleRows;
}

// For a row that is not visible, the position of the next one that is.
int TQorvanStringGrid::VisiblePosition(const TQorvanGridRow& row) const
{
    return int(std::ranges::lower_bound(VisibleRows(), row.Row(), {}, &TQorvanGridRow::Row) - VisibleRows().begin());
}

int TQorvanStringGrid::FirstVisableRow() const
{
    return VisibleRows().empty() ? FFixedRows : VisibleRows().front()->Row();
}
int TQorvanStringGrid::LastVisableRow() const
{
    return VisibleRows().empty() ? FFixedRows : VisibleRows().back()->Row();
}

int TQorvanStringGrid::GetNextVisibleRow(int fromRow, int fallback) const
{
    const auto next = std::ranges::upper_bound(VisibleRows(), fromRow, {}, &TQorvanGridRow::Row);
    if (next != VisibleRows().end())
        return (*next)->Row();
    return fallback == 0 ? fromRow : fallback;
}

int TQorvanStringGrid::AddRow()
{
    return InsertRow(RowCount());
}

int TQorvanStringGrid::InsertRow(int beforeRow)
{
    const int index = std::clamp(beforeRow, FFixedRows, RowCount());
    if (index < RowCount())
        FSelection.ClearRects();
    for (Merge& merge : FMerges)
        if (merge.Cells().top() < index && index <= merge.Cells().bottom())
            ++merge.Span.rheight();
    FRows.insert(FRows.begin() + index, MakeRow(index));
    IndexRows(index);
    OnAfterInsertRow.Fire(index);
    return index;
}

void TQorvanStringGrid::DuplicateRow(int sourceRow, int destRow)
{
    if (const TQorvanGridRow* source = GetRowObject(sourceRow))
        FRows[InsertRow(destRow)]->Assign(*source);
}

void TQorvanStringGrid::DoOtherGridPaste(const TQorvanStringGrid& source)
{
    const TQorvanGridRowList rows = source.SelectedRows();
    const GridUpdate update(*this);
    int at = Row();
    for (const TQorvanGridRow* row : rows)
        FRows[InsertRow(at++)]->Assign(*row);
}

// Lets go of everything that refers to the doomed rows before they are destroyed.
void TQorvanStringGrid::RemoveRows(const std::function<bool(const TQorvanGridRow&)>& doomed)
{
    const auto goes = [&](const TQorvanGridRow* row) { return row && row->Row() >= FFixedRows && doomed(*row); };
    const int formerRow = Row();
    const bool losesCurrent = goes(CurrRowObj());
    if (losesCurrent) {
        FEditing->Cancel();
        FCurrentRow = nullptr;
    }
    if (goes(FBookmarkRow))
        FBookmarkRow = nullptr;
    std::erase_if(FMerges, [&](const Merge& merge) {
        const auto first = FRows.begin() + merge.Row->Row();
        return std::any_of(first, first + merge.Span.height(), [&](const auto& row) { return goes(row.get()); });
    });
    FSelection.FRects.clear();
    const bool deselected = std::erase_if(FSelection.FRows, goes) > 0;

    std::erase_if(FRows, [&](const auto& row) { return goes(row.get()); });
    if (RowCount() == FFixedRows)
        FRows.push_back(MakeRow(FFixedRows));
    IndexRows();
    if (losesCurrent && formerRow > FFixedRows && DataRowsCount() > 1) {
        FCurrentRow = FRows[std::min(formerRow, LastDataRow())].get();
        LeaveInvisibleRow();
    }
    if (deselected)
        FSelection.Changed(true);
}

int TQorvanStringGrid::DeleteRows(const std::vector<int>& rows)
{
    std::set<int, std::greater<>> doomed;
    for (const int index : rows)
        if (index >= FFixedRows && index < RowCount() && OnBeforeDeleteRow.Fire(*FRows[index]))
            doomed.insert(index);
    if (doomed.empty())
        return 0;
    RemoveRows([&](const TQorvanGridRow& row) { return doomed.contains(row.Row()); });
    for (const int index : doomed)
        OnAfterDeleteRow.Fire(index);
    return int(doomed.size());
}

int TQorvanStringGrid::DelSelectedRow()
{
    std::vector<int> doomed;
    const TQorvanGridRowList selected = SelectedRows();
    for (const TQorvanGridRow* row : selected.empty() ? TQorvanGridRowList{CurrRowObj()} : selected)
        if (row->Visible() && !row->ReadOnly)
            doomed.push_back(row->Row());
    return DeleteRows(doomed);
}

void TQorvanStringGrid::AddRowAndEdit()
{
    if (SetCurrent(GetFirstVisibleCol(), GetLastEmptyRow()))
        SetEditorMode(true);
}

void TQorvanStringGrid::MoveCurrentRow(int step)
{
    TQorvanGridRow* moving = CurrRowObj();
    const int position = VisiblePosition(*moving) + step;
    if (position < 0 || position >= std::ssize(VisibleRows()))
        return;
    FCurrentRow = moving;
    TQorvanGridRowList order = DataRows();
    std::swap(order[moving->Row() - FFixedRows], order[VisibleRows()[position]->Row() - FFixedRows]);
    ReorderRows(order);
}

void TQorvanStringGrid::ReorderRows(const TQorvanGridRowList& order)
{
    if (std::ssize(order) != DataRowsCount())
        EStringGrid::RaiseExp("The new order must name every data row");
    SetEditorMode(false);
    FSelection.ClearRects();
    std::erase_if(FMerges, [](const Merge& merge) { return merge.Span.height() > 1; });
    int index = FFixedRows;
    for (TQorvanGridRow* row : order)
        row->FIndex = index++;
    std::ranges::sort(FRows, {}, &TQorvanGridRow::FIndex);
    RowsChanged();
}

void TQorvanStringGrid::RemoveAllRows()
{
    RemoveRows([](const TQorvanGridRow&) { return true; });
    ScrollToCurrent();
}

void TQorvanStringGrid::ClearData(int newRowCount, bool clearFixedRow)
{
    RemoveAllRows();
    CancelSort();
    if (newRowCount > RowCount())
        SetRowCount(newRowCount);
    if (clearFixedRow)
        for (int row = 0; row < FFixedRows; ++row)
            for (int col = 0; col < ColCount(); ++col)
                SetCells(col, row, {});
}

bool TQorvanStringGrid::IsEmpty(bool allRowEmpty) const
{
    return std::all_of(FRows.begin() + FFixedRows, FRows.end(),
                       [=](const auto& row) { return row->IsEmpty(allRowEmpty); });
}

bool TQorvanStringGrid::IsRowEmpty(int row, bool allRowEmpty) const
{
    return !GetRowObject(row) || FRows[row]->IsEmpty(allRowEmpty);
}

int TQorvanStringGrid::GetFirstEmptyRow(bool allowAdd, bool allRowEmpty)
{
    for (int row = FFixedRows; row < RowCount(); ++row)
        if (IsRowEmpty(row, allRowEmpty))
            return row;
    return allowAdd ? AddRow() : -1;
}

int TQorvanStringGrid::GetLastEmptyRow(bool allowAdd, bool allRowEmpty)
{
    int row = RowCount();
    while (row > FFixedRows && IsRowEmpty(row - 1, allRowEmpty))
        --row;
    if (row < RowCount())
        return row;
    return allowAdd ? AddRow() : -1;
}
