#include "Grids/table/GridCell.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/table/GridValues.h"
#include "platform/CommaText.h"

TQorvanStringGrid& TQorvanGridCell::Grid() const
{
    return FRow.Grid();
}
int TQorvanGridCell::Col() const
{
    return FCol.ColIndex();
}
int TQorvanGridCell::Row() const
{
    return FRow.Row();
}

QRect TQorvanGridCell::CellRectScreen() const
{
    const QRect rect = Grid().CellRect(Col(), Row());
    return {Grid().mapToGlobal(rect.topLeft()), rect.size()};
}

QString TQorvanGridCell::AsString() const
{
    return Grid().GetCells(Col(), Row());
}
qint64 TQorvanGridCell::AsInteger() const
{
    return std::llround(AsFloat());
}
Extended TQorvanGridCell::AsFloat() const
{
    return Grid().GetFloatCell(Col(), Row());
}
DateTime TQorvanGridCell::AsDateTime() const
{
    return GridValues::ParseMoment(AsString()).value_or(DateTime());
}
DateTime TQorvanGridCell::AsDate() const
{
    return AsDateTime().Date();
}
DateTime TQorvanGridCell::AsTime() const
{
    return AsDateTime().Time();
}
bool TQorvanGridCell::AsBoolean() const
{
    return GridValues::ParseFlag(AsString());
}

int TQorvanGridCell::AsPickList() const
{
    const auto item = std::ranges::find(FCol.PickList(), AsString(), &GridPickItem::Text);
    return item == FCol.PickList().end() ? -1 : item->Value;
}

QString TQorvanGridCell::AsMultiSelection() const
{
    if (FCol.MultiSelectionAsText)
        return AsString();
    const QStringList chosen = SplitCommaText(AsString());
    QStringList values;
    for (const GridPickItem& item : FCol.PickList())
        if (chosen.contains(item.Text))
            values << QString::number(item.Value);
    return values.join(u',');
}

void TQorvanGridCell::SetAsString(const QString& text)
{
    Grid().SetCells(Col(), Row(), text);
}
void TQorvanGridCell::SetAsInteger(qint64 value)
{
    SetAsString(QString::number(value));
}
void TQorvanGridCell::SetAsFloat(Extended value)
{
    SetAsString(FCol.TextOf(value));
}
void TQorvanGridCell::SetAsDateTime(DateTime value)
{
    SetAsString(GridValues::StoredMoment(value, dtDatetime));
}
void TQorvanGridCell::SetAsDate(DateTime value)
{
    SetAsString(GridValues::StoredMoment(value, dtDate));
}
void TQorvanGridCell::SetAsTime(DateTime value)
{
    SetAsString(GridValues::StoredMoment(value, dtTime));
}
void TQorvanGridCell::SetAsBoolean(bool value)
{
    SetAsInteger(value);
}

void TQorvanGridCell::SetAsPickList(int value)
{
    const auto item = std::ranges::find(FCol.PickList(), value, &GridPickItem::Value);
    SetAsString(item == FCol.PickList().end() ? QString() : item->Text);
}

void TQorvanGridCell::SetAsMultiSelection(const QString& selection)
{
    if (FCol.MultiSelectionAsText)
        return SetAsString(selection);
    const QStringList values = SplitCommaText(selection);
    QStringList chosen;
    for (const GridPickItem& item : FCol.PickList())
        if (values.contains(QString::number(item.Value)))
            chosen << item.Text;
    SetAsString(JoinCommaText(chosen));
}

bool TQorvanGridCell::IsEqual(const QString& value) const
{
    return FCol.Normalize(value).value_or(value) == AsString();
}

Extended TQorvanGridCell::GetPrivFloatValue(Extended fallback) const
{
    for (int row = Row() - 1; row >= Grid().FirstDataRow(); --row)
        if (Grid().GetRowObject(row)->Visible())
            return Grid().GetFloatCell(Col(), row);
    return fallback;
}

QString TQorvanGridCell::DisplayValue() const
{
    return FLook.DisplayValue;
}

QString TQorvanGridCell::OrginalValueAsDisplay() const
{
    return FCol.Format(FOriginal.value_or(AsString()));
}

void TQorvanGridCell::ResetCell()
{
    if (IsChanged())
        Grid().WriteCellValue(Col(), Row(), true, QString(*FOriginal));
    while (!FErrors.empty())
        RemoveErrorCode(FErrors.back().Code);
    FLook = {};
    Repaint();
}

void TQorvanGridCell::SetDisplayValue(const QString& text)
{
    FLook.DisplayValue = text;
    Repaint();
}
void TQorvanGridCell::SetColor(const QColor& color)
{
    FLook.Color = color;
    Repaint();
}
void TQorvanGridCell::SetFontColor(const QColor& color)
{
    FLook.FontColor = color;
    Repaint();
}
void TQorvanGridCell::SetFontSize(TGridFontSize size)
{
    FLook.FontSize = size;
    Repaint();
}
void TQorvanGridCell::SetPicture(const QImage& picture)
{
    FLook.Picture = picture;
    Repaint();
}
void TQorvanGridCell::AssignLook(const TQorvanGridCell& source)
{
    FLook = source.FLook;
    Repaint();
}

void TQorvanGridCell::SetIcon(TQorvanPNGIcon type, TGridIconStatus status, TQorvanPNGSize size)
{
    SetCellIcon({.Status = status, .IconType = type, .Size = size, .Hint = GetCellIcon({}).Hint});
}

TQorvanGridCellIcon TQorvanGridCell::GetCellIcon(const QString& name) const
{
    const auto icon = std::ranges::find(FLook.Icons, name, &TQorvanGridCellIcon::Name);
    return icon == FLook.Icons.end() ? TQorvanGridCellIcon{.Name = name} : *icon;
}

void TQorvanGridCell::SetCellIcon(const TQorvanGridCellIcon& icon)
{
    const auto known = std::ranges::find(FLook.Icons, icon.Name, &TQorvanGridCellIcon::Name);
    if (known == FLook.Icons.end())
        FLook.Icons.push_back(icon);
    else
        *known = icon;
    Repaint();
}

void TQorvanGridCell::AddErrorCode(const TQorvanGridErrorCode& error)
{
    if (std::ranges::count(FErrors, error.Code, &TQorvanGridErrorCode::Code))
        return;
    FErrors.push_back(error);
    Repaint();
    Grid().OnSetErrorCell.Fire(*this, error.Code);
}

void TQorvanGridCell::RemoveErrorCode(int code)
{
    if (!std::erase_if(FErrors, [code](const TQorvanGridErrorCode& error) { return error.Code == code; }))
        return;
    Repaint();
    Grid().OnUnSetErrorCell.Fire(*this, code);
}

void TQorvanGridCell::Repaint() const
{
    Grid().viewport()->update();
}
