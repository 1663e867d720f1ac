// Lists of texts kept in one text. An item that holds a blank, a control character, the delimiter or the quote
// character stands between quote characters, with inner ones doubled.
#pragma once

#include <QStringList>

// Outside quotes a blank or a control character ends an item too. A final delimiter adds an empty item.
QStringList SplitDelimitedText(const QString& text, QChar delimiter, QChar quote = u'"');
QString JoinDelimitedText(const QStringList& items, QChar delimiter, QChar quote = u'"');

inline QStringList SplitCommaText(const QString& text)
{
    return SplitDelimitedText(text, u',');
}
inline QString JoinCommaText(const QStringList& items)
{
    return JoinDelimitedText(items, u',');
}
