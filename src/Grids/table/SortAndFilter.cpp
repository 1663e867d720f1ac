// Sorting reorders the row objects and filtering hides them.
#include "Grids/QorvanStringGrid.h"
#include "Grids/table/GridValues.h"

#include <numeric>

namespace {

// Stable, so that an earlier pass breaks the ties. Blank cells come last in either direction.
TQorvanGridRowList SortedBy(const TQorvanGridRowList& rows, const TQorvanGridCol& col)
{
    std::vector<GridValues::SortKey> keys;
    keys.reserve(rows.size());
    for (const TQorvanGridRow* row : rows)
        keys.emplace_back(col, row->Text(col));

    std::vector<int> positions(rows.size());
    std::iota(positions.begin(), positions.end(), 0);
    const bool descending = col.SortMode == smDescending;
    std::ranges::stable_sort(positions, [&](int a, int b) {
        return descending && !keys[a].IsBlank() && !keys[b].IsBlank() ? keys[b] < keys[a] : keys[a] < keys[b];
    });

    TQorvanGridRowList sorted;
    sorted.reserve(rows.size());
    for (const int position : positions)
        sorted.push_back(rows[position]);
    return sorted;
}

}  // namespace

void TQorvanStringGrid::SetSortedCol(TQorvanGridCol* col)
{
    if (!col)
        return CancelSort();
    if (FSortList.empty())
        for (TQorvanGridRow* row : DataRows())
            row->FUnsortedOrder = FNextUnsortedOrder++;
    if (col->SortMode == smNotSorted)
        col->SortMode = smAscending;
    std::erase(FSortList, col);
    FSortList.insert(FSortList.begin(), col);
    DoSort();
}

void TQorvanStringGrid::DoSort()
{
    if (FSortList.empty())
        return;
    SetEditorMode(false);
    TQorvanGridRowList order = DataRows();
    for (auto col = FSortList.rbegin(); col != FSortList.rend(); ++col)
        order = SortedBy(order, **col);
    std::ranges::stable_sort(order, {}, &TQorvanGridRow::SortWeight);
    GridHooks::Registry().Sorting.Fire(*this, order);
    ReorderRows(order);
}

void TQorvanStringGrid::CancelSort()
{
    if (FSortList.empty())
        return;
    for (TQorvanGridCol* col : std::exchange(FSortList, {}))
        col->SortMode = smNotSorted;
    SetEditorMode(false);
    TQorvanGridRowList order = DataRows();
    std::ranges::sort(order, {}, &TQorvanGridRow::FUnsortedOrder);
    GridHooks::Registry().Sorting.Fire(*this, order);
    ReorderRows(order);
}

void TQorvanStringGrid::RefreshFilter()
{
    const GridUpdate update(*this);
    std::vector<GridColumnFilter> filters;
    TQorvanGridColList searched;
    for (const auto& col : FCols) {
        if (!col->FilterList.empty())
            filters.emplace_back(*col);
        if (!col->QuickFilterText.isEmpty())
            searched.push_back(col.get());
    }
    for (TQorvanGridRow* row : DataRows()) {
        const auto passes = [row](const GridColumnFilter& filter) { return filter.Passes(*row); };
        const auto matches = [row](const TQorvanGridCol* col) {
            return MatchesQuickFilter(row->Text(*col), col->QuickFilterText);
        };
        row->FFilteredOut =
            !std::ranges::all_of(filters, passes) || (!searched.empty() && std::ranges::none_of(searched, matches));
    }
    RowsChanged();
    LeaveInvisibleRow();
}

bool TQorvanStringGrid::IsFilterd() const
{
    return std::ranges::any_of(
        FCols, [](const auto& col) { return !col->FilterList.empty() || !col->QuickFilterText.isEmpty(); });
}

void TQorvanStringGrid::SetQuickFilterText(const QString& text)
{
    FQuickFilterText = text.trimmed();
    for (const auto& col : FCols)
        col->QuickFilterText = col->DataType() == dtString && !col->Hidden() ? FQuickFilterText : QString();
    RefreshFilter();
}
