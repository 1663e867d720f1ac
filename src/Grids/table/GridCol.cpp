#include "Grids/table/GridCol.h"

#include "Grids/QorvanStringGrid.h"

TQorvanGridCell* TQorvanGridCol::GetCellObject(int row)
{
    return FGrid->GetCellObj(FIndex, row);
}
TQorvanGridCell* TQorvanGridCol::CurrCell()
{
    return GetCellObject(FGrid->Row());
}

void TQorvanGridCol::SetName(const QString& name)
{
    QString free = name;
    for (const TQorvanGridCol* other; (other = FGrid->ColByName(free)) && other != this; free += u'_')
        if (!FGrid->FixDuplicateColNames)
            EStringGrid::RaiseExp(QString("Col name \"%1\" already exists").arg(name));
    FName = free;
}

QString TQorvanGridCol::Title() const
{
    return FTitle;
}

void TQorvanGridCol::SetTitle(const QString& title)
{
    FTitle = title;
    if (OrginalTitle.isEmpty())
        OrginalTitle = title;
    FGrid->Refresh();
}

void TQorvanGridCol::SetColGroupTitle(const QString& title)
{
    FGroupTitle = title;
    FGrid->Refresh();
}

void TQorvanGridCol::SetDataType(TColDataType type)
{
    // The picture that whole numbers got would hide the decimals of another type.
    if (std::exchange(FDataType, type) == dtInteger && DisplayFormat == "0")
        DisplayFormat.clear();
    const GridHooks& hooks = GridHooks::Registry();
    if (DisplayFormat.isEmpty()) {
        if (type == dtInteger)
            DisplayFormat = "0";
        if (const auto editor = hooks.Editors.find(type); editor != hooks.Editors.end())
            CustomEditorClass = editor->second;
    }
    const auto procs = hooks.SideProcs.find(type);
    FSideProcs = procs == hooks.SideProcs.end() ? nullptr : procs->second(*this);
    FGrid->Refresh();
}

int TQorvanGridCol::Width() const
{
    if (FFittedWidth == Collapsed)
        return 0;
    return FFittedWidth > 0 ? FFittedWidth : qRound(FWidth * FGrid->Zoom());
}

void TQorvanGridCol::SetWidth(int width)
{
    constexpr int Widest = 2000;
    if (width < 0 || width > Widest)
        return;
    if (width > 0 && FFittedWidth != 0) {
        // The share that gives so many pixels, while the other columns share the rest.
        double otherShares = 0;
        int room = 0;
        for (const TQorvanGridCol* col : FGrid->VisibleCols()) {
            room += std::max(0, col->FFittedWidth);
            if (col != this && col->FFittedWidth > 0)
                otherShares += col->FWidth;
        }
        if (otherShares > 0)
            FWidth = otherShares * width / std::max(room - width, room / 10);
    } else if (width > 0) {
        FWidth = width / FGrid->Zoom();
    }
    SetVisible(width > 0);
}

void TQorvanGridCol::SetVisible(bool visible)
{
    FVisible = visible;
    FGrid->FitColsToWidth();
    FGrid->Refresh();
}

void TQorvanGridCol::SetHidden(bool hidden)
{
    FHidden = hidden;
    FGrid->Refresh();
}

void TQorvanGridCol::SetStickyCol(bool sticky)
{
    FSticky = sticky;
    FGrid->Refresh();
}

bool TQorvanGridCol::IsDataCol() const
{
    return FRole == Role::Data && FIndex >= FGrid->FixedCols();
}

void TQorvanGridCol::DeleteCol()
{
    FDeleted = true;
    SetHidden(true);
}

void TQorvanGridCol::ResetSettings()
{
    if (FHidden)
        return;
    FWidth = OrginalWidth;
    FTitle = OrginalTitle;
    FVisible = OrginalVisible;
    FGrid->Refresh();
}

void TQorvanGridCol::SetDefualts()
{
    ResetSettings();
    if (!FHidden && OrginalIndex >= 0)
        MoveTo(OrginalIndex);
}

int TQorvanGridCol::MoveTo(int toIndex)
{
    const TQorvanGridCol* displaced = FGrid->GetColObject(toIndex);
    if (!displaced || !CanMove())
        return toIndex;
    TQorvanGridColList order = FGrid->Cols();
    const int step = toIndex > FIndex ? 1 : -1;
    for (int at = FIndex, next = FIndex + step; (toIndex - at) * step > 0 && FGrid->GetColObject(next); next += step)
        if (order[next]->CanMove())
            std::swap(order[std::exchange(at, next)], order[next]);
    FGrid->ReorderCols(order);
    return displaced->ColIndex();
}

bool TQorvanGridCol::CanMove() const
{
    return AllowMove && FIndex >= FGrid->FixedCols();
}

void TQorvanGridCol::SetPickList(const QStringList& texts)
{
    FPickList.clear();
    for (const QString& text : texts)
        AddToPickList(text, int(FPickList.size()));
}

void TQorvanGridCol::CancelFilter()
{
    FilterList.clear();
    QuickFilterText.clear();
}

void TQorvanGridCol::DoUserChangedCell(int row, const QString& oldValue, const QString& newValue)
{
    if (FSideProcs)
        FSideProcs->DoUserChangedCell(row, oldValue, newValue);
}
