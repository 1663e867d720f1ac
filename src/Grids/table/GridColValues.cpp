// What a column's type makes of a text, and the figures over the column's cells.
#include "Grids/QorvanStringGrid.h"
#include "Grids/table/GridValues.h"
#include "core/AccProcs.h"
#include "platform/Pictures.h"

using namespace GridValues;

namespace {

GridFigures FiguresOf(const TQorvanGridCol& col, const TQorvanGridRowList& rows)
{
    GridFigures figures;
    for (const TQorvanGridRow* row : rows)
        if (const QString& text = row->Text(col); !text.isEmpty())
            figures.Add(col.Value(text).value_or(0), row->Row());
    return figures;
}

QString FormatMoment(DateTime moment, TColDataType type)
{
    const QString time = FormatDateTime(ShortTimeFormat, moment);
    if (type == dtTime)
        return time;
    return type == dtDate ? TAccProcs::DateToStr(moment) : TAccProcs::DateToStr(moment) + u' ' + time;
}

}  // namespace

std::optional<QString> TQorvanGridCol::Normalize(const QString& text) const
{
    if (!IsNumeric() && !IsTemporal() && FDataType != dtBoolean)
        return text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    if (FDataType == dtBoolean)
        return QString::number(ParseFlag(trimmed));
    if (IsNumeric()) {
        const auto number = ParseNumber(trimmed);
        return number ? std::optional(TextOf(*number)) : std::nullopt;
    }
    const auto moment = ParseMoment(trimmed);
    return moment ? std::optional(StoredMoment(*moment, FDataType)) : std::nullopt;
}

QString TQorvanGridCol::Format(const QString& text) const
{
    if (IsTemporal()) {
        const auto moment = ParseStoredMoment(text);
        if (!moment)
            return text;
        return DisplayFormat.isEmpty() ? FormatMoment(*moment, FDataType) : FormatDateTime(DisplayFormat, *moment);
    }
    const auto number = IsNumeric() ? ParseNumber(text) : std::nullopt;
    if (!number)
        return text;
    if (*number == 0 && FGrid->ShowBlankValue)
        return {};
    return (DisplayFormat.isEmpty() ? TAccProcs::FloatToStr(*number) : FormatFloat(DisplayFormat, *number)) +
           SuffixText;
}

std::optional<Extended> TQorvanGridCol::Value(const QString& text) const
{
    if (!IsTemporal())
        if (const auto number = ParseNumber(text); number || IsNumeric())
            return number;
    // In a text column only a whole date counts: "1/2" may well be a size.
    if (!IsTemporal() && text.count(u'/') != 2 && text.count(u'-') != 2)
        return {};
    const auto moment = ParseMoment(text);
    return moment ? std::optional<Extended>(moment->Days()) : std::nullopt;
}

QString TQorvanGridCol::TextOf(Extended value) const
{
    if (IsTemporal())
        return StoredMoment(DateTime::FromDays(double(value)), FDataType);
    return FDataType == dtInteger ? QString::number(std::llround(value)) : FloatToStr(value);
}

QString TQorvanGridCol::DisplayText(const TQorvanGridRow& row) const
{
    if (const TQorvanGridCell* cell = row.FindCell(*this); cell && !cell->DisplayValue().isEmpty())
        return cell->DisplayValue();
    if (FRole != Role::Data || row.Row() < FGrid->FixedRows())
        return FGrid->GetCells(FIndex, row.Row());
    return Format(row.Text(*this));
}

TQorvanGridColValues TQorvanGridCol::Values() const
{
    struct Entry
    {
        SortKey Key;
        GridColValue Value;
    };
    std::vector<Entry> entries;
    QHash<QString, size_t> positions;
    for (TQorvanGridRow* row : FGrid->DataRows()) {
        const QString text = DisplayText(*row);
        if (text.isEmpty())
            continue;
        const size_t position = positions.value(text, entries.size());
        if (position == entries.size()) {
            positions.insert(text, position);
            entries.push_back({SortKey(*this, row->Text(*this)), {text, {}}});
        }
        entries[position].Value.Rows.push_back(row);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Key < b.Key; });

    TQorvanGridColValues values;
    for (Entry& entry : entries)
        values.push_back(std::move(entry.Value));
    return values;
}

void GridFigures::Add(Extended value, int row)
{
    if (Count == 0 || value > Max)
        std::tie(Max, MaxRow) = std::pair(value, row);
    if (Count == 0 || value < Min)
        std::tie(Min, MinRow) = std::pair(value, row);
    ++Count;
    Total += value;
}

GridStatistics TQorvanGridCol::GetStatistics() const
{
    GridStatistics statistics;
    const int current = FGrid->Row();
    for (const TQorvanGridRow* row : FGrid->DataRows()) {
        const QString& text = row->Text(*this);
        if (text.isEmpty())
            continue;
        const Extended value = Value(text).value_or(0);
        const auto addTo = [&](GridStatistics::Scope& scope) {
            scope.Add(value, row->Row());
            (row->Row() < current ? scope.TotalTopValues : scope.TotalBottomValues) += value;
        };
        addTo(statistics.All);
        if (row->PassesFilter())
            addTo(statistics.Filterd);
    }
    if (!FGrid->ChangeFlagList().empty())
        statistics.Group = FiguresOf(*this, FGrid->GroupOf(*FGrid->CurrRowObj()));
    return statistics;
}

Extended TQorvanGridAggregate::Value() const
{
    const TQorvanStringGrid& grid = Col->Grid();
    grid.OnBeforeAggregateCalc.Fire(*this);
    TQorvanGridRowList rows = grid.VisibleRows();
    if (Type == atCustomCondation && Condition)
        std::erase_if(rows, [this](const TQorvanGridRow* row) { return !Condition(*row); });
    const GridFigures figures = FiguresOf(*Col, rows);

    Extended value = figures.Total;
    switch (Type) {
    case atCount:
        value = figures.Count;
        break;
    case atAvg:
        value = figures.Avg();
        break;
    case atMin:
        value = figures.Min;
        break;
    case atMax:
        value = figures.Max;
        break;
    default:
        break;
    }
    grid.OnAfterAggregateCalc.Fire(*this, value);
    return value;
}

int TQorvanGridAggregate::MinMaxRow() const
{
    const GridFigures figures = FiguresOf(*Col, Col->Grid().VisibleRows());
    return Type == atMin ? figures.MinRow : Type == atMax ? figures.MaxRow : 0;
}

bool TQorvanGridChangeFlag::Separates(const TQorvanGridRow& upper, const TQorvanGridRow& lower) const
{
    return std::ranges::any_of(Cols, [&](const TQorvanGridCol* col) { return upper.Text(*col) != lower.Text(*col); });
}
