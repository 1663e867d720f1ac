#include "catalogue/stock/StockKey.h"

#include <QStringList>

QString PackSections(const SectionValues& values)
{
    if (values == SectionValues{})
        return {};
    QStringList parts;
    for (QString value : values)
        parts << value.remove(u'~');
    return parts.join(u'~');
}

SectionValues UnpackSections(const QString& packed)
{
    const QStringList parts = packed.split(u'~');
    SectionValues values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = parts.value(qsizetype(i));
    return values;
}
