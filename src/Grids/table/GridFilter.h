// The conditions of a column's filter, and their test against a cell.
#pragma once

#include "Grids/GridTypes.h"
#include "platform/Numbers.h"

#include <QSet>

#include <deque>
#include <variant>

/// A text, or a number; dates and times are day counts.
using GridFilterValue = std::variant<QString, Extended>;

struct TQorvanGridFilterObj
{
    GridFilterValue FilterValue;
    TEquationOperation Oper = eoEqual;
    bool IsQuickFilter = false;  ///< A value picked from the column's own.
    bool ApplySecVal = false;
    bool SecIsOr = false;
    TEquationOperation SecOper = eoEqual;
    GridFilterValue SecFilterValue;
};

/// A row passes when any of the conditions holds.
class TQorvanGridFilterList : public std::deque<TQorvanGridFilterObj>
{
public:
    /// Answers the condition of that value, operator and kind, appending it when it is new.
    TQorvanGridFilterObj& AddValue(const GridFilterValue& value, TEquationOperation oper, bool isQuickFilter = false);
};

/// A column's filter, made ready for one pass over the rows.
class GridColumnFilter
{
public:
    explicit GridColumnFilter(const TQorvanGridCol& col);

    bool Passes(const TQorvanGridRow& row) const;

private:
    QString PickedKey(const GridFilterValue& value) const;
    bool Holds(const QString& text, TEquationOperation oper, const GridFilterValue& value) const;

    const TQorvanGridCol& FCol;
    QSet<QString> FPicked;
    std::vector<TQorvanGridFilterObj> FConditions;
};

/// A number is looked for as that number, any other text as a part of the cell's.
bool MatchesQuickFilter(const QString& cellText, const QString& filterText);
