#include "Grids/table/GridRow.h"

#include "Grids/QorvanStringGrid.h"

// What few rows have, kept aside so that the many stay small.
struct TQorvanGridRow::Extras
{
    struct Attachment
    {
        SubObjectClass Make = nullptr;
        SubObject Object;
    };

    std::map<const TQorvanGridCol*, TQorvanGridCell> Cells;
    std::map<std::type_index, Attachment> Attachments;
};

TQorvanGridRow::TQorvanGridRow() = default;
TQorvanGridRow::~TQorvanGridRow() = default;

void TQorvanGridRow::SetVisible(bool visible)
{
    FHidden = !visible;
    FGrid->RowsChanged();
}

int TQorvanGridRow::VisibleNum() const
{
    return Visible() && FIndex >= FGrid->FixedRows() ? FGrid->VisiblePosition(*this) + 1 : 0;
}

bool TQorvanGridRow::IsEmpty(bool allRowEmpty) const
{
    if (allRowEmpty)
        return std::ranges::all_of(FTexts, &QString::isEmpty);
    return std::ranges::none_of(FGrid->FCols,
                                [this](const auto& col) { return col->Visible() && !Text(*col).isEmpty(); });
}

const QString& TQorvanGridRow::Text(const TQorvanGridCol& col) const
{
    static const QString none;
    return col.FSlot < std::ssize(FTexts) ? FTexts[col.FSlot] : none;
}

void TQorvanGridRow::Store(const TQorvanGridCol& col, QString text)
{
    if (col.FSlot >= std::ssize(FTexts))
        FTexts.resize(std::max(col.FSlot + 1, FGrid->ColCount()));
    FTexts[col.FSlot] = std::move(text);
}

void TQorvanGridRow::Forget(const TQorvanGridCol& col)
{
    if (col.FSlot < std::ssize(FTexts))
        FTexts[col.FSlot].clear();
    if (FExtras)
        FExtras->Cells.erase(&col);
}

TQorvanGridRow::Extras& TQorvanGridRow::NeedExtras()
{
    if (!FExtras)
        FExtras = std::make_unique<Extras>();
    return *FExtras;
}

TQorvanGridCell& TQorvanGridRow::Cell(TQorvanGridCol& col)
{
    return NeedExtras().Cells.try_emplace(&col, col, *this).first->second;
}

TQorvanGridCell* TQorvanGridRow::FindCell(const TQorvanGridCol& col) const
{
    if (!FExtras)
        return nullptr;
    const auto cell = FExtras->Cells.find(&col);
    return cell == FExtras->Cells.end() ? nullptr : &cell->second;
}

TQorvanGridRowSubObject& TQorvanGridRow::Attach(std::type_index type, SubObjectClass make)
{
    Extras::Attachment& attachment = NeedExtras().Attachments[type];
    if (!attachment.Object)
        attachment = {make, make(*this)};
    return *attachment.Object;
}

void TQorvanGridRow::SetColor(const QColor& color)
{
    FColor = color;
    FGrid->Refresh();
}

void TQorvanGridRow::SetLegend(const TQorvanGridLegend* legend)
{
    FLegend = legend;
    FGrid->Refresh();
}

int TQorvanGridRow::Height() const
{
    return qRound((FHeight > 0 ? FHeight : FGrid->DefaultRowHeight()) * FGrid->Zoom());
}

void TQorvanGridRow::SetHeight(int height)
{
    FHeight = qRound(height / FGrid->Zoom());
    FGrid->Refresh();
}

void TQorvanGridRow::Assign(const TQorvanGridRow& source)
{
    ID = source.ID;
    RefID = source.RefID;
    ReadOnly = source.ReadOnly;
    SortWeight = source.SortWeight;
    FColor = source.FColor;
    FHeight = source.FHeight;
    FLegend = source.FLegend ? FGrid->LegendByName(source.FLegend->Name) : nullptr;

    for (TQorvanGridCol* from : source.Grid().Cols()) {
        TQorvanGridCol* to = source.FGrid == FGrid ? from : FGrid->ColByName(from->Name());
        if (!to || to->FRole != TQorvanGridCol::Role::Data)
            continue;
        FGrid->WriteCellValue(to->ColIndex(), FIndex, false, source.Text(*from));
        if (const TQorvanGridCell* cell = source.FindCell(*from))
            Cell(*to).AssignLook(*cell);
    }
    if (source.FExtras)
        for (const auto& [type, attachment] : source.FExtras->Attachments)
            Attach(type, attachment.Make).Assign(*attachment.Object);
}
