#include "platform/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// One section of a picture. Text holds the literal characters, with a mark at each digit place and at the point.
struct Section
{
    static constexpr QChar Place = u'\x1';
    static constexpr QChar Point = u'\x2';

    QString Text;
    int WholePlaces = 0;
    int WholeRequired = 0;
    int Decimals = 0;
    int DecimalsRequired = 0;
    bool HasPoint = false;
    bool Grouped = false;

    void AddPlace(bool required)
    {
        Text += Place;
        if (HasPoint) {
            ++Decimals;
            DecimalsRequired = required ? Decimals : DecimalsRequired;
        } else {
            ++WholePlaces;
            WholeRequired += required || WholeRequired > 0;
        }
    }
};

QList<Section> ReadSections(const QString& picture)
{
    QList<Section> sections(1);
    QChar quote;
    for (const QChar c : picture) {
        Section& section = sections.last();
        if (c == quote)
            quote = QChar();
        else if (!quote.isNull() || !QStringView(u"\"';0#,.").contains(c))
            section.Text += c;
        else if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u';')
            sections.emplace_back();
        else if (c == u',')
            section.Grouped = true;
        else if (c != u'.')
            section.AddPlace(c == u'0');
        else if (!std::exchange(section.HasPoint, true))
            section.Text += Section::Point;
    }
    return sections;
}

// Both without their outer zeros, so that zero has no digits at all.
struct Digits
{
    QString Whole;
    QString Fraction;
};

// Rounds the decimal digits, not the binary value, so that 1.005 is the tie that it looks like.
Digits RoundedDigits(Extended magnitude, int decimals)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.17Le", magnitude);
    const QByteArray written(buffer);
    const qsizetype exponentAt = written.indexOf('e');
    QByteArray digits = '0' + written.left(1) + written.mid(exponentAt - 17, 17);
    qsizetype wholeCount = written.mid(exponentAt + 1).toInt() + 2;
    if (wholeCount < 1) {
        digits.prepend(1 - wholeCount, '0');
        wholeCount = 1;
    }

    const qsizetype kept = wholeCount + decimals;
    digits = digits.leftJustified(kept + 1, '0', true);
    if (digits[kept] >= '5')
        for (qsizetype i = kept - 1; ++digits[i] > '9'; --i)
            digits[i] = '0';

    Digits result{QString::fromLatin1(digits.left(wholeCount)), QString::fromLatin1(digits.mid(wholeCount, decimals))};
    while (result.Whole.startsWith(u'0'))
        result.Whole.remove(0, 1);
    while (result.Fraction.endsWith(u'0'))
        result.Fraction.chop(1);
    return result;
}

QString Fill(const Section& section, const Digits& digits)
{
    const QString whole = digits.Whole.rightJustified(section.WholeRequired, u'0');
    const QString fraction = digits.Fraction.leftJustified(section.DecimalsRequired, u'0');
    QString text;
    qsizetype wholeLeft = whole.size();
    // The first place takes every digit for which the picture has no place.
    const auto writeWholeDownTo = [&](qsizetype placesLeft) {
        while (wholeLeft > placesLeft) {
            text += whole[whole.size() - wholeLeft--];
            if (section.Grouped && wholeLeft > 0 && wholeLeft % 3 == 0)
                text += u',';
        }
    };

    int place = -section.WholePlaces;
    for (const QChar c : section.Text) {
        if (c == Section::Point) {
            writeWholeDownTo(0);
            text += fraction.isEmpty() ? "" : ".";
        } else if (c != Section::Place) {
            text += c;
        } else if (place++ < 0) {
            writeWholeDownTo(-place);
        } else {
            text += QStringView(fraction).mid(place - 1, 1);
        }
    }
    return text;
}

}  // namespace

QString FormatFloat(const QString& picture, Extended value)
{
    const QList<Section> sections = ReadSections(picture);
    const auto has = [&](qsizetype index) { return index < sections.size() && !sections[index].Text.isEmpty(); };
    const bool ownNegative = value < 0 && has(1);
    const Section& section = sections[ownNegative];
    if (section.Text.isEmpty() || !std::isfinite(value))
        return FloatToStr(value);

    const Digits digits = RoundedDigits(std::abs(value), section.Decimals);
    if (digits.Whole.isEmpty() && digits.Fraction.isEmpty())
        return Fill(sections[has(2) ? 2 : 0], digits);
    return (value < 0 && !ownNegative ? "-" : "") + Fill(section, digits);
}

QString LargestExactFigureText(int decimals)
{
    decimals = std::clamp(decimals, 0, ExactDigits - 1);
    return FormatFloat(decimals > 0 ? "#,##0." + QString(decimals, u'0') : "#,##0", LargestExactFigure(decimals));
}
