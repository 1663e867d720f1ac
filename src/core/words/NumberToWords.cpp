#include "core/words/NumberToWords.h"

#include "platform/Pictures.h"

#include <cmath>

namespace {

const char* const Ones[]{"Zero ",     "One ",     "Two ",     "Three ",     "Four ",     "Five ",    "Six ",
                         "Seven ",    "Eight ",   "Nine ",    "Ten ",       "Eleven ",   "Twelve ",  "Thirteen ",
                         "Fourteen ", "Fifteen ", "Sixteen ", "Seventeen ", "Eighteen ", "Nineteen "};
const char* const Tens[]{"", "", "Twenty ", "Thirty ", "Forty ", "Fifty ", "Sixty ", "Seventy ", "Eighty ", "Ninety "};
const char* const Scales[]{"", "Thousand ", "Million ", "Billion ", "Trillion ", "Quadrillion "};

QString WholeWords(qint64 number)
{
    QString words;
    for (const char* scale : Scales) {
        if (number % 1000 != 0)
            words.prepend(ThreeDigitsToWords(int(number % 1000)) + scale);
        number /= 1000;
    }
    return words;
}

QString AsMoney(const QString& whole, const QString& fraction, const EnglishWording& wording)
{
    const int subUnits = fraction.leftJustified(wording.FracsInUnit == 1000 ? 3 : 2, u'0', true).toInt();
    QStringList parts;
    if (!whole.isEmpty())
        parts << whole + wording.CurName;
    if (subUnits > 0)
        parts << ThreeDigitsToWords(subUnits) + wording.FracName;
    return parts.join(" and ");
}

QString AsNumber(QString words, const QString& fraction)
{
    if (!fraction.isEmpty())
        words += "decimal ";
    for (const QChar digit : fraction)
        words += Ones[digit.digitValue()];
    return words;
}

}  // namespace

QString ThreeDigitsToWords(int number)
{
    QString words;
    int rest = number % 100;
    if (number >= 100)
        words = QString(Ones[number / 100]) + "Hundred " + (rest > 0 ? "and " : "");
    if (rest >= 20) {
        words += Tens[rest / 10];
        rest %= 10;
    }
    return rest > 0 ? words + Ones[rest] : words;
}

QString NumberToEnglishWords(Extended value, const EnglishWording& wording)
{
    const QString digits = FormatFloat("0.#########", std::abs(value));
    const QString wholeDigits = digits.section(u'.', 0, 0);
    if (!std::isfinite(value) || wholeDigits.size() > 18)
        return "ERROR:";

    const QString whole = WholeWords(wholeDigits.toLongLong());
    const QString fraction = digits.section(u'.', 1);
    QString words = wording.AddCurName ? AsMoney(whole, fraction, wording) : AsNumber(whole, fraction);
    if (value < 0 && !words.isEmpty())
        words.prepend(wording.AddCurName ? "minus " : "negative ");
    return wording.AddOnly ? "Only " + words + " No More." : words;
}
