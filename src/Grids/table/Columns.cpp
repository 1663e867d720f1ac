// The grid's list of columns.
#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridEditing.h"

namespace {

constexpr int MostColumns = 2000;

int StandardWidth(TColDataType type)
{
    switch (type) {
    case dtBoolean:
        return 80;
    case dtInteger:
    case dtTime:
        return 100;
    case dtFloat:
    case dtDate:
    case dtPic:
        return 130;
    default:
        return 180;
    }
}

template <typename Text>
TQorvanGridCol* FindCol(const std::vector<std::unique_ptr<TQorvanGridCol>>& cols, Text textOf, const QString& wanted)
{
    for (const auto& col : cols)
        if (!wanted.isEmpty() && wanted.compare(std::invoke(textOf, *col), Qt::CaseInsensitive) == 0)
            return col.get();
    return nullptr;
}

}  // namespace

TQorvanGridCol* TQorvanStringGrid::AddCol(const GridColSpec& spec)
{
    if (ColCount() >= MostColumns)
        EStringGrid::RaiseExp("Too many columns");
    std::unique_ptr<TQorvanGridCol> col = DefualtColClass();
    col->FGrid = this;
    col->SetName(spec.Name);

    std::vector<bool> taken(MostColumns);
    for (const auto& other : FCols)
        taken[other->FSlot] = true;
    col->FSlot = int(std::find(taken.begin(), taken.end(), false) - taken.begin());

    col->FIndex = col->OrginalIndex = ColCount();
    col->FTitle = col->OrginalTitle = spec.Title;
    col->FWidth = col->OrginalWidth = spec.Width > 0 ? spec.Width : StandardWidth(spec.DataType);
    col->FVisible = col->OrginalVisible = spec.Width >= 0;
    col->FHidden = spec.Hidden;
    col->FGroupTitle = spec.GroupTitle;
    col->ReadOnly = spec.ReadOnly;

    TQorvanGridCol* added = FCols.emplace_back(std::move(col)).get();
    added->SetDataType(spec.DataType);
    return added;
}

TQorvanGridCol* TQorvanStringGrid::AddRefCol(const QString& name)
{
    return AddCol({.Name = name, .ReadOnly = true, .Hidden = true});
}

TQorvanGridCol* TQorvanStringGrid::AddGroupCol(const QString& name)
{
    TQorvanGridCol* col = AddCol({.Name = name, .Width = 52, .DataType = dtInteger, .ReadOnly = true});
    col->FRole = TQorvanGridCol::Role::GroupNumber;
    col->TextAlign = Qt::AlignHCenter;
    col->FixedWidth = true;
    col->AllowSort = col->AllowFilter = col->AllowMove = false;
    return col;
}

TQorvanGridCol* TQorvanStringGrid::AddRowNumCell()
{
    if (TQorvanGridCol* existing = GetColObject(RowNumCol()))
        return existing;
    TQorvanGridCol* col = AddGroupCol("RowNum#");
    col->FRole = TQorvanGridCol::Role::RowNumber;
    col->SetTitle("#");
    if (col->ColIndex() == FFixedCols)
        ++FFixedCols;
    return col;
}

int TQorvanStringGrid::RowNumCol() const
{
    const auto col = std::ranges::find(FCols, TQorvanGridCol::Role::RowNumber, &TQorvanGridCol::FRole);
    return col == FCols.end() ? -1 : (*col)->ColIndex();
}

void TQorvanStringGrid::SetColCount(int count)
{
    while (ColCount() < count)
        AddCol();
    while (ColCount() > std::max(count, 0))
        RemoveLastCol();
    FFixedCols = std::min(FFixedCols, ColCount());
    Refresh();
}

void TQorvanStringGrid::RemoveLastCol()
{
    TQorvanGridCol* col = FCols.back().get();
    FEditing->Cancel();
    FSelection.ClearRects();
    for (const auto& row : FRows)
        row->Forget(*col);
    std::erase(FSortList, col);
    std::erase_if(FMerges, [col](const Merge& merge) { return merge.Cells().right() >= col->ColIndex(); });
    std::erase_if(FAggregates, [col](const TQorvanGridAggregate& aggregate) { return aggregate.Col == col; });
    for (TQorvanGridChangeFlag& flag : FChangeFlags)
        std::erase(flag.Cols, col);
    std::erase_if(FChangeFlags, [](const TQorvanGridChangeFlag& flag) { return flag.Cols.empty(); });
    if (FCurrentCol == col)
        FCurrentCol = nullptr;

    const bool filtered = !col->FilterList.empty() || !col->QuickFilterText.isEmpty();
    FCols.pop_back();
    if (filtered)
        RefreshFilter();
}

void TQorvanStringGrid::SetFixedCols(int count)
{
    FFixedCols = std::max(count, 0);
    Refresh();
}

TQorvanGridCol* TQorvanStringGrid::GetColObject(int index) const
{
    return index >= 0 && index < ColCount() ? FCols[index].get() : nullptr;
}

TQorvanGridCol* TQorvanStringGrid::ColByName(const QString& name) const
{
    return FindCol(FCols, &TQorvanGridCol::Name, name);
}
TQorvanGridCol* TQorvanStringGrid::ColByTitle(const QString& title) const
{
    return FindCol(FCols, &TQorvanGridCol::Title, title);
}

TQorvanGridColList TQorvanStringGrid::Cols() const
{
    TQorvanGridColList cols;
    for (const auto& col : FCols)
        cols.push_back(col.get());
    return cols;
}

TQorvanGridColList TQorvanStringGrid::VisibleCols() const
{
    TQorvanGridColList cols = Cols();
    std::erase_if(cols, [](const TQorvanGridCol* col) { return !col->Visible(); });
    return cols;
}

int TQorvanStringGrid::GetFirstVisibleCol(int afterCol, int fallback) const
{
    for (int col = std::max(afterCol + 1, FFixedCols); col < ColCount(); ++col)
        if (FCols[col]->Visible())
            return col;
    return fallback;
}

QStringList TQorvanStringGrid::ColGroupList() const
{
    QStringList titles;
    for (const auto& col : FCols)
        if (!col->ColGroupTitle().isEmpty() && !titles.contains(col->ColGroupTitle()))
            titles << col->ColGroupTitle();
    return titles;
}

void TQorvanStringGrid::AssignCols(const TQorvanStringGrid& source)
{
    const GridUpdate update(*this);
    ClearData();
    SetColCount(0);
    for (const auto& from : source.FCols) {
        TQorvanGridCol* to = AddCol({from->Name(), from->Title(), from->Width(), from->DataType(), from->ReadOnly,
                                     from->Hidden(), from->ColGroupTitle()});
        to->FRole = from->FRole;
        to->FVisible = to->OrginalVisible = from->FVisible;
        to->FPickList = from->FPickList;
        to->DisplayFormat = from->DisplayFormat;
        to->SuffixText = from->SuffixText;
        to->TextAlign = from->TextAlign;
        to->FixedWidth = from->FixedWidth;
        to->WrapText = from->WrapText;
    }
    SetFixedCols(source.FixedCols());
}

void TQorvanStringGrid::ReorderCols(const TQorvanGridColList& order)
{
    if (order == Cols())
        return;
    SetEditorMode(false);
    FSelection.ClearRects();
    std::erase_if(FMerges, [](const Merge& merge) { return merge.Span.width() > 1; });
    for (int index = 0; index < ColCount(); ++index)
        order[index]->FIndex = index;
    std::ranges::sort(FCols, {}, &TQorvanGridCol::FIndex);
    Refresh();
}

void TQorvanStringGrid::RestoreDefaultCols()
{
    const GridUpdate update(*this);
    for (const auto& col : FCols)
        col->ResetSettings();
    ArrangeCols([](const TQorvanGridCol& col) { return col.OrginalIndex < 0 ? MostColumns : col.OrginalIndex; });
    NearestCol();
}

// The columns that may move fill the places of such columns, by rank. One sort ends whatever the ranks are.
void TQorvanStringGrid::ArrangeCols(const std::function<double(const TQorvanGridCol&)>& rank)
{
    TQorvanGridColList order = Cols();
    TQorvanGridColList movable;
    std::ranges::copy_if(order, std::back_inserter(movable), &TQorvanGridCol::CanMove);
    std::ranges::stable_sort(movable, {}, [&](const TQorvanGridCol* col) { return rank(*col); });
    auto next = movable.begin();
    for (TQorvanGridCol*& col : order)
        if (col->CanMove())
            col = *next++;
    ReorderCols(order);
}
