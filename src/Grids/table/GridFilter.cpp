#include "Grids/table/GridFilter.h"

#include "Grids/table/GridCol.h"
#include "Grids/table/GridValues.h"

namespace {

bool Satisfies(std::partial_ordering order, TEquationOperation oper)
{
    switch (oper) {
    case eoEqual:
        return order == 0;
    case eoNotEqual:
        return order != 0;
    case eoGreater:
        return order > 0;
    case eoSmaller:
        return order < 0;
    case eoGreaterEqual:
        return order >= 0;
    case eoSmallerEqual:
        return order <= 0;
    default:
        return false;
    }
}

}  // namespace

TQorvanGridFilterObj& TQorvanGridFilterList::AddValue(const GridFilterValue& value, TEquationOperation oper,
                                                      bool isQuickFilter)
{
    for (TQorvanGridFilterObj& condition : *this)
        if (condition.Oper == oper && condition.IsQuickFilter == isQuickFilter && condition.FilterValue == value)
            return condition;
    return emplace_back(TQorvanGridFilterObj{.FilterValue = value, .Oper = oper, .IsQuickFilter = isQuickFilter});
}

GridColumnFilter::GridColumnFilter(const TQorvanGridCol& col) : FCol(col)
{
    for (const TQorvanGridFilterObj& condition : col.FilterList) {
        if (condition.IsQuickFilter && condition.Oper == eoEqual)
            FPicked.insert(PickedKey(condition.FilterValue));
        else
            FConditions.push_back(condition);
    }
}

// A picked value stands for every cell that reads the same, such as all the amounts that round to it.
QString GridColumnFilter::PickedKey(const GridFilterValue& value) const
{
    const auto* text = std::get_if<QString>(&value);
    return FCol.Format(text ? *text : FCol.TextOf(std::get<Extended>(value)));
}

bool GridColumnFilter::Passes(const TQorvanGridRow& row) const
{
    const QString& text = row.Text(FCol);
    if (!FPicked.isEmpty() && FPicked.contains(FCol.Format(text)))
        return true;
    return std::ranges::any_of(FConditions, [&](const TQorvanGridFilterObj& condition) {
        const bool first = Holds(text, condition.Oper, condition.FilterValue);
        if (condition.IsQuickFilter || !condition.ApplySecVal)
            return first;
        const bool second = Holds(text, condition.SecOper, condition.SecFilterValue);
        return condition.SecIsOr ? first || second : first && second;
    });
}

bool GridColumnFilter::Holds(const QString& text, TEquationOperation oper, const GridFilterValue& value) const
{
    const auto* number = std::get_if<Extended>(&value);
    const QString wanted = number ? FCol.TextOf(*number) : std::get<QString>(value);
    if (oper == eoLike || oper == eoNotLike)
        return text.contains(wanted, Qt::CaseInsensitive) == (oper == eoLike);
    if (!number)
        return Satisfies(text.compare(wanted, Qt::CaseInsensitive) <=> 0, oper);

    // An empty amount is 0, but a missing date lies in no range.
    const std::optional<Extended> own = FCol.IsNumeric() && text.isEmpty() ? 0 : FCol.Value(text);
    if (!own)
        return oper == eoNotEqual;
    return Satisfies(std::fabs(*own - *number) < 1e-9L ? std::partial_ordering::equivalent : *own <=> *number, oper);
}

bool MatchesQuickFilter(const QString& cellText, const QString& filterText)
{
    if (const auto number = GridValues::ParseNumber(filterText))
        return GridValues::ParseNumber(cellText) == number;
    return cellText.contains(filterText, Qt::CaseInsensitive);
}
