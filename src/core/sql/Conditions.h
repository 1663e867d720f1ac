// Conditions that many queries share: a range of days, a text in a note, a range of numbers. Each begins with "and",
// or is empty when it sets no limit.
#pragma once

#include "core/sql/Sql.h"
#include "platform/DateTime.h"

// Whole days, both ends included. A zero end is open.
struct DateRange
{
    Sql Where(const Sql& column) const { return WhereFrom(column) + WhereUpTo(column); }
    Sql WhereFrom(const Sql& column) const;
    Sql WhereUpTo(const Sql& column) const;
    // Without "and": the row belongs to the opening balance. False when the start is open.
    Sql IsBefore(const Sql& column) const;

    DateTime From;
    DateTime To;
};

// A text that a note holds, lacks or equals.
struct NoteFilter
{
    enum Match
    {
        Contains,
        Lacks,
        Equals,
    };

    // Of several columns one must match, or all must lack the text.
    Sql Where(const QList<Sql>& columns) const;

    QString Text;
    int State = Contains;
};

// "and expression >= from and expression <= to"; an end that is 0 is open.
Sql WhereBetween(const Sql& expression, Extended from, Extended to);
