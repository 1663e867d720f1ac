#include "reports/ReportColumn.h"

ReportColumn KeyColumn(const QString& field)
{
    return TextColumn(field, "-").Aligned("right").ShowIf(false).NoFilter();
}

ReportColumn TextColumn(const QString& field, const Caption& caption)
{
    return {field, caption, ColumnType::Text};
}

ReportColumn IntegerColumn(const QString& field, const Caption& caption)
{
    return {field, caption, ColumnType::Integer};
}

ReportColumn AmountColumn(const QString& field, const Caption& caption)
{
    return {field, caption, ColumnType::Amount};
}

ReportColumn DateColumn(const QString& field, const Caption& caption)
{
    return {field, caption, ColumnType::Date};
}

ReportColumn BooleanColumn(const QString& field, const Caption& caption)
{
    return {field, caption, ColumnType::Boolean};
}

ReportColumn RateColumn(const QString& field, const Caption& caption)
{
    return {field, caption, ColumnType::Rate};
}
