#include "platform/CommaText.h"

#include <algorithm>

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() <= u' ';
}

QString ReadQuoted(const QString& text, qsizetype& at, QChar quote)
{
    QString item;
    for (++at; at < text.size(); ++at) {
        if (text[at] == quote && (++at == text.size() || text[at] != quote))
            break;
        item += text[at];
    }
    return item;
}

QString ReadBare(const QString& text, qsizetype& at, QChar delimiter)
{
    const qsizetype start = at;
    while (at < text.size() && text[at] != delimiter && !IsBlank(text[at]))
        ++at;
    return text.mid(start, at - start);
}

}  // namespace

QStringList SplitDelimitedText(const QString& text, QChar delimiter, QChar quote)
{
    QStringList items;
    qsizetype at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && IsBlank(text[at]) && text[at] != delimiter)
            ++at;
    };
    skipBlanks();
    while (at < text.size()) {
        items << (text[at] == quote ? ReadQuoted(text, at, quote) : ReadBare(text, at, delimiter));
        skipBlanks();
        if (at < text.size() && text[at] == delimiter) {
            ++at;
            if (at == text.size())
                items << QString();
            skipBlanks();
        }
    }
    return items;
}

QString JoinDelimitedText(const QStringList& items, QChar delimiter, QChar quote)
{
    const QString twoQuotes(2, quote);
    if (items.size() == 1 && items.first().isEmpty())
        return twoQuotes;

    const auto needsQuotes = [&](QChar c) { return IsBlank(c) || c == delimiter || c == quote; };
    QStringList written;
    for (QString item : items) {
        if (std::any_of(item.cbegin(), item.cend(), needsQuotes))
            item = quote + item.replace(quote, twoQuotes) + quote;
        written << item;
    }
    return written.join(delimiter);
}
