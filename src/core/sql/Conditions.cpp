#include "core/sql/Conditions.h"

Sql DateRange::WhereFrom(const Sql& column) const
{
    return SqlIf(!From.IsZero(), Sql("and {} >= {}", column, DateToSql(From)));
}

Sql DateRange::WhereUpTo(const Sql& column) const
{
    return SqlIf(!To.IsZero(), Sql("and {} <= {}", column, To.At(DateTime::FromTime(23, 59, 59))));
}

Sql DateRange::IsBefore(const Sql& column) const
{
    return From.IsZero() ? Sql("false") : Sql("({} < {})", column, DateToSql(From));
}

Sql NoteFilter::Where(const QList<Sql>& columns) const
{
    if (Text.isEmpty())
        return {};
    QList<Sql> matches;
    for (const Sql& column : columns)
        matches << (State == Equals ? Sql("{} = {}", column, Text)
                                    : Sql("locate({}, ifnull({}, '')) > 0", Text, column));
    return Clause(State == Lacks ? Sql("and not") : Sql("and"), AnyOf(matches));
}

Sql WhereBetween(const Sql& expression, Extended from, Extended to)
{
    return SqlIf(from != 0, Sql("and {} >= {}", expression, from)) +
           SqlIf(to != 0, Sql("and {} <= {}", expression, to));
}
