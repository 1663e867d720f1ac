#include "SearchableText.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace {

// Where each object of the file starts, from its last cross-reference table, with that table's trailer.
struct CrossReference
{
    qsizetype Offset = 0;
    QHash<int, qsizetype> Objects;
    QByteArray Trailer;  // what lies between << and >>
};

std::optional<CrossReference> ReadCrossReference(const QByteArray& pdf)
{
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return std::nullopt;
    bool isNumber = false;
    CrossReference table;
    table.Offset = pdf.mid(start + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&isNumber);
    if (!isNumber || table.Offset <= 0 || table.Offset >= start || !pdf.mid(table.Offset).startsWith("xref"))
        return std::nullopt;

    const qsizetype trailer = pdf.indexOf("trailer", table.Offset);
    if (trailer < 0 || trailer > start)
        return std::nullopt;
    static const QRegularExpression subsection(R"((\d+) (\d+)\s*\n)");
    static const QRegularExpression entry(R"(^(\d{10}) (\d{5}) ([nf]))");
    const QString lines = QString::fromLatin1(pdf.mid(table.Offset + 4, trailer - table.Offset - 4));
    for (qsizetype at = 0;;) {
        const QRegularExpressionMatch head = subsection.match(lines, at);
        if (!head.hasMatch())
            break;
        const int first = head.captured(1).toInt();
        const int count = head.captured(2).toInt();
        at = head.capturedEnd();
        for (int number = first; number < first + count; ++number, at += 20) {
            const QRegularExpressionMatch line = entry.match(lines.mid(at, 20));
            if (!line.hasMatch())
                return std::nullopt;
            if (line.captured(3) == "n")
                table.Objects[number] = line.captured(1).toLongLong();
        }
    }

    const qsizetype open = pdf.indexOf("<<", trailer);
    const qsizetype close = pdf.lastIndexOf(">>", start);
    if (open < 0 || close < open)
        return std::nullopt;
    table.Trailer = pdf.mid(open + 2, close - open - 2);
    return table.Trailer.contains("/Prev") || table.Trailer.contains("/Encrypt") ? std::nullopt : std::optional(table);
}

// The data of the unfiltered stream that is object `number`, or nothing.
std::optional<QByteArray> StreamOf(const QByteArray& pdf, qsizetype offset, int number)
{
    if (!pdf.mid(offset).startsWith(QByteArray::number(number) + " 0 obj"))
        return std::nullopt;
    const qsizetype keyword = pdf.indexOf("stream", offset);
    if (keyword < 0)
        return std::nullopt;
    const QByteArray dictionary = pdf.mid(offset, keyword - offset);
    static const QRegularExpression length(R"(/Length\s+(\d+)\s*(?:>>|/))");
    const QRegularExpressionMatch direct = length.match(QString::fromLatin1(dictionary));
    if (dictionary.contains("/Filter") || !direct.hasMatch())
        return std::nullopt;
    qsizetype data = keyword + 6;
    if (pdf.mid(data, 2) == "\r\n")
        data += 2;
    else if (pdf.mid(data, 1) == "\n")
        data += 1;
    else
        return std::nullopt;
    const qsizetype size = direct.captured(1).toLongLong();
    if (data + size > pdf.size())
        return std::nullopt;
    return pdf.mid(data, size);
}

QString Decoded(const QByteArray& hex)
{
    QString text;
    for (qsizetype at = 0; at + 4 <= hex.size(); at += 4)
        text += QChar(char16_t(hex.mid(at, 4).toUInt(nullptr, 16)));
    return text;
}

QByteArray Encoded(const QString& text)
{
    QByteArray hex = "<";
    for (const QChar unit : text)
        hex += QByteArray::number(unit.unicode(), 16).toUpper().rightJustified(4, '0');
    return hex + '>';
}

// The letters that a glyph mapped to `text` stands for. A reader puts the glyphs of a right-to-left run back into
// reading order, but takes the letters of one glyph in the order they are drawn, right to left; so a ligature's letters
// are written in that order (lam-alef as alef, lam).
QString Letters(const QString& text)
{
    QString letters = text.normalized(QString::NormalizationForm_KC);
    if (letters == text)
        return text;
    const bool rightToLeft = std::ranges::all_of(
        letters, [](QChar letter) { return letter.direction() == QChar::DirR || letter.direction() == QChar::DirAL; });
    if (rightToLeft && letters.size() > 1)
        std::reverse(letters.begin(), letters.end());
    return letters;
}

QList<QByteArray> HexStrings(const QByteArray& line)
{
    QList<QByteArray> strings;
    for (qsizetype at = line.indexOf('<'); at >= 0; at = line.indexOf('<', at + 1)) {
        const qsizetype end = line.indexOf('>', at);
        if (end < 0)
            break;
        strings << line.sliced(at + 1, end - at - 1);
        at = end;
    }
    return strings;
}

// One line of a `bfchar` or `bfrange` section with its targets mapped to letters, or nothing where none changes.
std::optional<QByteArray> MappedLine(const QByteArray& line, bool isRange)
{
    const QList<QByteArray> strings = HexStrings(line);
    const int sources = isRange ? 2 : 1;
    if (strings.size() <= sources)
        return std::nullopt;

    QStringList targets;
    if (isRange && !line.contains('[')) {
        // One target for the whole range: the codes that follow it take the next code points.
        const uint low = strings[0].toUInt(nullptr, 16);
        const uint high = strings[1].toUInt(nullptr, 16);
        QString target = Decoded(strings[2]);
        if (high < low || high - low > 0xff || target.isEmpty())
            return std::nullopt;
        for (uint code = low; code <= high; ++code) {
            targets << target;
            target.back() = QChar(char16_t(target.back().unicode() + 1));
        }
    } else {
        for (qsizetype index = sources; index < strings.size(); ++index)
            targets << Decoded(strings[index]);
    }

    bool changed = false;
    QByteArray mapped = '<' + strings[0] + '>';
    if (isRange)
        mapped += " <" + strings[1] + "> [";
    for (const QString& target : std::as_const(targets)) {
        const QString letters = Letters(target);
        changed = changed || letters != target;
        mapped += ' ' + Encoded(letters);
    }
    if (isRange)
        mapped += " ]";
    return changed ? std::optional(mapped) : std::nullopt;
}

// The text map with its targets mapped to letters, or nothing where none changes.
std::optional<QByteArray> MappedTextMap(const QByteArray& map)
{
    enum
    {
        Outside,
        Chars,
        Ranges
    } section = Outside;
    bool changed = false;
    QList<QByteArray> lines = map.split('\n');
    for (QByteArray& line : lines) {
        const QByteArray word = line.trimmed();
        if (word.endsWith("beginbfchar"))
            section = Chars;
        else if (word.endsWith("beginbfrange"))
            section = Ranges;
        else if (word == "endbfchar" || word == "endbfrange")
            section = Outside;
        else if (section != Outside) {
            if (const std::optional<QByteArray> mapped = MappedLine(word, section == Ranges)) {
                line = *mapped;
                changed = true;
            }
        }
    }
    return changed ? std::optional(lines.join('\n')) : std::nullopt;
}

}  // namespace

QByteArray WithSearchableText(const QByteArray& pdf)
{
    const std::optional<CrossReference> table = ReadCrossReference(pdf);
    if (!table)
        return pdf;

    static const QRegularExpression reference(R"(/ToUnicode\s+(\d+)\s+0\s+R)");
    QMap<int, QByteArray> maps;
    for (const QRegularExpressionMatch& match : reference.globalMatch(QString::fromLatin1(pdf))) {
        const int number = match.captured(1).toInt();
        if (maps.contains(number) || !table->Objects.contains(number))
            continue;
        if (const std::optional<QByteArray> stream = StreamOf(pdf, table->Objects[number], number))
            if (const std::optional<QByteArray> mapped = MappedTextMap(*stream))
                maps[number] = *mapped;
    }
    if (maps.isEmpty())
        return pdf;

    QByteArray updated = pdf;
    if (!updated.endsWith('\n'))
        updated += '\n';
    QMap<int, qsizetype> offsets;
    for (auto map = maps.cbegin(); map != maps.cend(); ++map) {
        offsets[map.key()] = updated.size();
        updated += QByteArray::number(map.key()) + " 0 obj\n<< /Length " + QByteArray::number(map->size()) +
                   " >>\nstream\n" + *map + "\nendstream\nendobj\n";
    }
    const qsizetype crossReference = updated.size();
    updated += "xref\n";
    for (auto offset = offsets.cbegin(); offset != offsets.cend(); ++offset)
        updated += QByteArray::number(offset.key()) + " 1\n" +
                   QByteArray::number(offset.value()).rightJustified(10, '0') + " 00000 n \n";
    updated += "trailer\n<<" + table->Trailer + "/Prev " + QByteArray::number(table->Offset) + "\n>>\nstartxref\n" +
               QByteArray::number(crossReference) + "\n%%EOF\n";
    return updated;
}
