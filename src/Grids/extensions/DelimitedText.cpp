#include "Grids/extensions/DelimitedText.h"

namespace DelimitedText {

namespace {

// Reads one record from `at`; stops after its line break (outside quotes) or at the end.
QStringList ReadRecord(QStringView text, qsizetype& at, QChar delimiter, QChar quote, bool acrossLines)
{
    QStringList fields;
    const bool blankRuns = delimiter == u' ';
    const qsizetype size = text.size();
    while (true) {
        QString field;
        if (at < size && text[at] == quote) {
            for (++at; at < size; ++at) {
                if (text[at] != quote) {
                    field += text[at];
                    continue;
                }
                if (at + 1 < size && text[at + 1] == quote) {
                    field += quote;
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            // What follows a closing quote up to the delimiter belongs to the field too.
            while (at < size && text[at] != delimiter && text[at] != u'\n' && text[at] != u'\r')
                field += text[at++];
        } else {
            const qsizetype start = at;
            while (at < size && text[at] != delimiter && (!acrossLines || (text[at] != u'\n' && text[at] != u'\r')))
                ++at;
            field = text.mid(start, at - start).toString();
        }
        fields << field;
        if (at < size && !delimiter.isNull() && text[at] == delimiter) {
            ++at;
            if (blankRuns)
                while (at < size && text[at] == u' ')
                    ++at;
            if (at < size && !(acrossLines && (text[at] == u'\n' || text[at] == u'\r')))
                continue;
            fields << QString();
        }
        if (at < size && acrossLines && text[at] == u'\r')
            ++at;
        if (at < size && acrossLines && text[at] == u'\n')
            ++at;
        return fields;
    }
}

}  // namespace

QStringList SplitLine(QStringView line, QChar delimiter, QChar quote)
{
    qsizetype at = 0;
    return ReadRecord(line, at, delimiter, quote, false);
}

QList<QStringList> SplitRecords(QStringView text, QChar delimiter, QChar quote)
{
    QList<QStringList> records;
    qsizetype at = 0;
    while (at < text.size())
        records << ReadRecord(text, at, delimiter, quote, true);
    return records;
}

QStringList Lines(const QString& text)
{
    QStringList lines =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace DelimitedText
