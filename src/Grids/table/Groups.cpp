// Aggregates, legends, and the groups of rows that change flags delimit.
#include "Grids/QorvanStringGrid.h"

namespace {

const TQorvanGridChangeFlag* FlagBetween(const std::list<TQorvanGridChangeFlag>& flags, const TQorvanGridRowList& rows,
                                         int upper)
{
    for (const TQorvanGridChangeFlag& flag : flags)
        if (upper + 1 >= std::ssize(rows) || flag.Separates(*rows[upper], *rows[upper + 1]))
            return &flag;
    return nullptr;
}

}  // namespace

TQorvanGridAggregate& TQorvanStringGrid::AddAggregate(TQorvanGridCol& col, TGridAggregateType type,
                                                      const QString& title)
{
    return FAggregates.emplace_back(TQorvanGridAggregate{.Col = &col, .Type = type, .Title = title});
}

const TQorvanGridLegend* TQorvanStringGrid::AddLegend(const TQorvanGridLegend& legend)
{
    Refresh();
    const auto known = std::ranges::find(FLegends, legend.Name, &TQorvanGridLegend::Name);
    return &(known == FLegends.end() ? FLegends.emplace_back(legend) : *known = legend);
}

const TQorvanGridLegend* TQorvanStringGrid::LegendByName(const QString& name) const
{
    const auto legend = std::ranges::find(FLegends, name, &TQorvanGridLegend::Name);
    return legend == FLegends.end() ? nullptr : &*legend;
}

const TQorvanGridLegend* TQorvanStringGrid::GetCellLegendStyle(int col, const TQorvanGridRow& row) const
{
    return row.Legend() || !GetColObject(col) ? row.Legend() : FCols[col]->Legend;
}

TQorvanGridChangeFlag& TQorvanStringGrid::AddChangeFlag(const QString& name, const TQorvanGridColList& cols,
                                                        const QColor& color)
{
    Refresh();
    return FChangeFlags.emplace_back(TQorvanGridChangeFlag{name, cols, color});
}

const TQorvanGridChangeFlag* TQorvanStringGrid::GroupEndingAt(const TQorvanGridRow& row) const
{
    if (FChangeFlags.empty() || row.VisibleNum() == 0 || row.IsEmpty())
        return nullptr;
    return FlagBetween(FChangeFlags, VisibleRows(), VisiblePosition(row));
}

TQorvanGridRowList TQorvanStringGrid::GroupOf(const TQorvanGridRow& row) const
{
    if (row.VisibleNum() == 0)
        return {};
    const TQorvanGridRowList& rows = VisibleRows();
    int first = VisiblePosition(row);
    int last = first;
    while (first > 0 && !FlagBetween(FChangeFlags, rows, first - 1))
        --first;
    while (last + 1 < std::ssize(rows) && !FlagBetween(FChangeFlags, rows, last))
        ++last;
    return {rows.begin() + first, rows.begin() + last + 1};
}

int TQorvanStringGrid::GroupNumber(const TQorvanGridRow& row) const
{
    int number = 1;
    for (int upper = VisiblePosition(row) - 1; upper >= 0; --upper)
        number += FlagBetween(FChangeFlags, VisibleRows(), upper) != nullptr;
    return number;
}
