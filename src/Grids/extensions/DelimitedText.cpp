#include "Grids/extensions/DelimitedText.h"

namespace DelimitedText {

namespace {

struct Reading
{
    QChar Delimiter;
    QChar Quote;
    bool AcrossLines = false;  // a line break ends the record, outside quotes
    bool SkipBlanks = false;   // blanks before and after a field are not part of it
};

bool IsBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

class RecordReader
{
public:
    RecordReader(QStringView text, qsizetype& at, const Reading& reading) : FText(text), FAt(at), FReading(reading) {}

    // Reads one record from `at`; stops after its line break (outside quotes) or at the end.
    QStringList Record()
    {
        QStringList fields;
        SkipBlanks();
        while (true) {
            fields << (More() && Here() == FReading.Quote ? QuotedField() : PlainField());
            SkipBlanks();
            if (AtDelimiter()) {
                ++FAt;
                if (FReading.Delimiter == u' ')
                    while (More() && Here() == u' ')
                        ++FAt;
                SkipBlanks();
                if (More() && !AtBreak())
                    continue;
                // A delimiter at the end announces an empty last field.
                fields << QString();
            } else if (More() && !AtBreak()) {
                continue;  // blanks that stood for the delimiter were skipped
            }
            if (AtBreak() && Here() == u'\r')
                ++FAt;
            if (AtBreak() && Here() == u'\n')
                ++FAt;
            return fields;
        }
    }

private:
    bool More() const { return FAt < FText.size(); }
    QChar Here() const { return FText[FAt]; }
    bool AtDelimiter() const { return More() && !FReading.Delimiter.isNull() && Here() == FReading.Delimiter; }
    bool AtBreak() const { return More() && FReading.AcrossLines && IsBreak(Here()); }

    // Codes 1 to 32, but neither a line break that ends the record nor a delimiter other than the space: an empty
    // field between two tabs is a spreadsheet's empty cell and keeps its place.
    void SkipBlanks()
    {
        if (!FReading.SkipBlanks)
            return;
        while (More() && Here().unicode() >= 1 && Here().unicode() <= 32 && !AtBreak() &&
               (!AtDelimiter() || FReading.Delimiter == u' '))
            ++FAt;
    }

    QString PlainField()
    {
        const qsizetype start = FAt;
        while (More() && !AtDelimiter() && !AtBreak())
            ++FAt;
        return FText.mid(start, FAt - start).toString();
    }

    // A doubled quote inside stands for one quote.
    QString QuotedField()
    {
        QString field;
        for (++FAt; More(); ++FAt) {
            if (Here() != FReading.Quote) {
                field += Here();
                continue;
            }
            if (FAt + 1 < FText.size() && FText[FAt + 1] == FReading.Quote) {
                field += FReading.Quote;
                ++FAt;
                continue;
            }
            ++FAt;
            break;
        }
        // In a grid's copy, what follows a closing quote up to the delimiter belongs to the field too; the import
        // skips the blanks after it and reads what follows as a field of its own.
        if (!FReading.SkipBlanks)
            while (More() && !AtDelimiter() && !IsBreak(Here()))
                field += FText[FAt++];
        return field;
    }

    QStringView FText;
    qsizetype& FAt;
    const Reading& FReading;
};

}  // namespace

QStringList SplitLine(QStringView line, QChar delimiter, QChar quote)
{
    if (delimiter.isNull())
        return {line.toString()};
    qsizetype at = 0;
    return RecordReader(line, at, {.Delimiter = delimiter, .Quote = quote, .SkipBlanks = true}).Record();
}

QList<QStringList> SplitRecords(QStringView text, QChar delimiter, QChar quote)
{
    QList<QStringList> records;
    const Reading reading{.Delimiter = delimiter, .Quote = quote, .AcrossLines = true};
    qsizetype at = 0;
    while (at < text.size())
        records << RecordReader(text, at, reading).Record();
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
