// Text that other programs put on the clipboard or in a file, split into lines, records and fields. Every split ends;
// a line without a delimiter, and any line with none chosen, is one field as it stands; without quotes, fields are
// the pieces between delimiters, and the records of a copied grid are its lines split at every tab.
#include "FuzzInput.h"

#include "Grids/extensions/DelimitedText.h"

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

void CheckLine(const QString& line, QChar delimiter)
{
    const QStringList fields = DelimitedText::SplitLine(line, delimiter);
    fuzz::Check(!fields.isEmpty(), "a line gives no field");
    if (delimiter.isNull() || !line.contains(delimiter)) {
        if (!line.contains(u'"'))
            fuzz::Check(fields.size() == 1, "a line without a delimiter gives several fields");
        if (delimiter.isNull())
            fuzz::Check(fields == QStringList{line}, "with no delimiter the line is not the one field");
        return;
    }
    if (line.contains(u'"'))
        return;
    fuzz::Check(fields.size() <= line.count(delimiter) + 1, "more fields than delimiters allow");
    for (const QString& field : fields) {
        fuzz::Check(line.contains(field), "a field that the line does not hold");
        fuzz::Check(!field.contains(delimiter), "a field holds its delimiter");
        fuzz::Check(field.isEmpty() || !IsBlank(field.front()), "a field starts with a blank");
    }
    // Only the blank merges a run of delimiters into one.
    if (delimiter != u' ')
        fuzz::Check(fields.size() == line.count(delimiter) + 1, "a delimiter that ends no field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Taker input(data, size);
    const QChar other = QChar(char16_t(input.Byte()));
    const QString text = QString::fromUtf8(input.Rest());

    const QStringList lines = DelimitedText::Lines(text);
    for (const QString& line : lines) {
        fuzz::Check(!line.contains(u'\n') && !line.contains(u'\r'), "a line holds a line break");
        for (const QChar delimiter : {QChar(u'\t'), QChar(u' '), QChar(u','), QChar(u';'), QChar(), other})
            CheckLine(line, delimiter);
    }

    for (const QChar delimiter : {QChar(u'\t'), QChar(), other}) {
        const QList<QStringList> records = DelimitedText::SplitRecords(text, delimiter);
        if (text.contains(u'"') || delimiter == u' ' || delimiter == u'\n' || delimiter == u'\r')
            continue;
        QList<QStringList> expected;
        for (const QString& line : lines)
            expected << (delimiter.isNull() ? QStringList{line} : line.split(delimiter));
        fuzz::Check(records == expected, "the records are not the lines split at every delimiter");
    }
    return 0;
}
