// Rounds, compares, reads and shows numbers with the company's decimals.
#include "core/QorvanGlobalProcs.h"
#include "platform/Pictures.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <cmath>

namespace {

constexpr int MostDecimals = 20;

Extended RoundTo(Extended value, int decimals)
{
    if (std::abs(decimals) > MostDecimals)
        return 0;
    const Extended rounded = RoundToDigits(value, -decimals);
    return std::isfinite(rounded) ? rounded : 0;
}

// The lowest and the highest value that a number may be rounded to, counted in its last decimal.
std::pair<Extended, Extended> Neighbours(Extended value, int decimals)
{
    const Extended tenths = std::round(RoundTo(value, decimals + 1) * std::pow(10.0L, decimals + 1));
    if (std::fmod(tenths, 10) == 5)
        return {(tenths - 5) / 10, (tenths + 5) / 10};
    const Extended nearest = RoundTo(tenths / 10, 0);
    return {nearest, nearest};
}

// Beyond the largest such figure a long double no longer holds the last decimal, and the cents would be noise.
bool KeptExactly(Extended amount, int decimals)
{
    return std::isfinite(amount) && std::fabs(amount) <= LargestExactFigure(decimals);
}

}  // namespace

int TDc_Functions::GetRoundPriceDigits() const
{
    return Options().roundafet_comma ? Options().COUNT_AFTER_COMMA_PRICE : GetMiniumRound();
}

int TDc_Functions::GetRoundCountDigits() const
{
    return Options().COUNT_AFTER_COMMA_COUNT + (Options().roundafet_comma ? 0 : 4);
}

int TDc_Functions::GetRoundPRiceExtraDigits() const
{
    return std::max(GetRoundPriceDigits() + 6, 11);
}

int TDc_Functions::GetRoundDigit(Rounding rounding) const
{
    const int digits = rounding.UseExtendedRound
                           ? GetRoundPRiceExtraDigits()
                           : GetRoundPriceDigits() + (rounding.AForCurrencyEqual ? GetRoundCurrencyDigits() : 0);
    return rounding.MaxRoundDigits != 0 ? std::min(digits, rounding.MaxRoundDigits) : digits;
}

Extended TDc_Functions::RoundVal(Extended value, Rounding rounding) const
{
    return RoundTo(value, GetRoundDigit(rounding));
}

Extended TDc_Functions::RoundVal(Extended value, bool useExtendedRound) const
{
    return RoundVal(value, {.UseExtendedRound = useExtendedRound});
}

Extended TDc_Functions::RoundValMid(Extended value) const
{
    return RoundTo(value, GetRoundPriceDigits() + 2);
}

Extended TDc_Functions::RoundCount(Extended value, bool useExtendedRound) const
{
    return RoundTo(value, useExtendedRound ? GetRoundPRiceExtraDigits() : GetRoundCountDigits());
}

Sql TDc_Functions::RoundValSql(const Sql& value, int decimals)
{
    if (std::abs(decimals) > MostDecimals)
        return Sql("0");
    // At a tie, half the value at the last place but one rounds to a whole number without a tie, and twice that
    // number is the even neighbour. The factors are written as exact decimals, so the arithmetic stays exact.
    // A DOUBLE, of a column or of an expression, is taken as the decimal that it stands for, which is what the program
    // reads of it; its own arithmetic would see 1.015 as 1.01499..., no tie. A DECIMAL is taken as it is: its whole
    // digits fit, and a difference in its thirtieth decimal is far below what the program can tell. The cast also
    // brackets the value, so that a sum or a difference is scaled whole.
    const Sql exact("cast({} as decimal(65,30))", value);
    const Extended scale = std::pow(10.0L, decimals);
    return Sql("if(abs(mod({} * {}, 1)) = 0.5, round({} * {}, 0) * {}, round({}, {}))", exact, scale, exact, scale / 2,
               2 / scale, exact, decimals);
}

Extended TDc_Functions::StoredAmount(Extended typed, int code, Tag field) const
{
    const int decimals = GetRoundPriceDigits();
    if (!KeptExactly(typed, decimals))
        FSession.Refuse(code,
                        FSession.Labelled(field, FSession.Text(9586_tag) + u' ' + LargestExactFigureText(decimals)));
    return RoundTo(typed, decimals);
}

Extended TDc_Functions::StoredAmount(Extended typed) const
{
    const int decimals = GetRoundPriceDigits();
    return KeptExactly(typed, decimals) ? RoundTo(typed, decimals) : typed;
}

bool TDc_Functions::CompareVal(Extended first, Extended second, bool useExtendedRound) const
{
    const int decimals = GetRoundDigit({.UseExtendedRound = useExtendedRound});
    const auto [firstLow, firstHigh] = Neighbours(first, decimals);
    const auto [secondLow, secondHigh] = Neighbours(second, decimals);
    return firstLow <= secondHigh && secondLow <= firstHigh;
}

QString TBc_Functions::Format_price_thousand(Extended value, PriceFormat format) const
{
    int morePlaces = 6;
    if (Options().roundafet_comma)
        morePlaces = (format.AForCurrency ? GetRoundCurrencyDigits() : 0) +
                     (format.UseExtendedRound ? GetRoundPRiceExtraDigits() : 0);

    QString picture = Options().Format_price_thousand;
    if (picture.contains(u'.'))
        picture += QString(morePlaces, u'#');

    const Rounding rounding{.UseExtendedRound = format.UseExtendedRound, .AForCurrencyEqual = format.AForCurrency};
    const QString text = FormatFloat(picture, RoundVal(value, rounding));
    return Options().Show_Zero_After_POint ? text : FixZeroAfterPoint(text);
}

QString TBc_Functions::Format_count_thousand(Extended value) const
{
    return Format_price_thousand(RoundCount(value));
}

QString TBc_Functions::Format_price_print(Extended value) const
{
    QString picture = Options().Format_price_thousand;
    if (const qsizetype point = picture.indexOf(u'.'); point >= 0) {
        picture = picture.left(point + 1) + QString(picture.size() - point - 1, u'0');
        // Rounded to more places than the picture has, as Format_price_thousand shows them.
        if (!Options().roundafet_comma)
            picture += QString(GetRoundPriceDigits(), u'#');
    }
    return FormatFloat(picture, RoundVal(value));
}

QString TBc_Functions::FixZeroAfterPoint(QString text)
{
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    return text.endsWith(u'.') ? text.chopped(1) : text;
}

Extended TBc_Functions::MyFloat(const QString& text, Extended fallback, const QLocale& writtenIn) const
{
    return RoundValExt(StrToFloatDef(NormalizeFloatStr(text, false, 0, writtenIn), fallback));
}

Extended TBc_Functions::GetVatForItem(Extended value, Extended percent, bool valueIncludesVat) const
{
    return RoundValExt(valueIncludesVat ? value - value / (percent + 100) * 100 : percent * value / 100);
}

Sql TBc_Functions::GetOPeration(int operation)
{
    static const QList<Sql> operators{"=", "!=", ">", ">=", "<", "<="};
    return operators.value(operation);
}

FormattedNumber TBc_Functions::GetIdForamt(const QString& format, qint64 startId, DateTime date)
{
    const QString datePicture = format.section(u'#', 0, 0);
    const qint64 prefix = datePicture.isEmpty() ? 0 : FormatDateTime(datePicture, date).toLongLong();
    if (prefix == 0)
        return {.Id = startId};
    const QString number = QString::number(startId).rightJustified(format.size() - datePicture.size(), u'0');
    return {.Id = (QString::number(prefix) + number).toLongLong(), .FormatedDate = prefix};
}
