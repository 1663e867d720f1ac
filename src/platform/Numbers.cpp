#include "platform/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Up to 19 digits are exact in an Extended, and so is their power of ten: one division then rounds correctly. This
// covers nearly all that the database sends, several times faster than the general conversion.
std::optional<Extended> ReadShortDecimal(std::string_view text)
{
    const bool negative = text.starts_with('-');
    text.remove_prefix(negative);
    const std::size_t point = text.find('.');
    if (point != text.npos)
        text = text.substr(0, std::max(point, text.find_last_not_of('0')) + 1);
    if (text.size() > 19 || text.size() <= (point != text.npos ? 1U : 0U))
        return std::nullopt;

    quint64 digits = 0;
    quint64 scale = 1;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at == point)
            continue;
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
        digits = digits * 10 + quint64(text[at] - '0');
        if (point != text.npos && at > point)
            scale *= 10;
    }
    const Extended value = Extended(digits) / Extended(scale);
    return negative && digits ? -value : value;
}

}  // namespace

namespace {

// The logarithm rounds up just below a power of ten (999999999.9999999999 gives 9), so its count is checked against
// the powers themselves, which are exact in an Extended up to 10^27.
int WholeDigits(Extended value)
{
    constexpr int ExactPowers = 27;
    const auto power = [](int exponent) {
        Extended result = 1;
        for (int i = 0; i < exponent; ++i)
            result *= 10;
        return result;
    };
    value = std::fabs(value);
    int digits = int(std::floor(std::log10(value))) + 1;
    if (digits > 1 && digits - 1 <= ExactPowers && value < power(digits - 1))
        --digits;
    else if (digits >= 0 && digits <= ExactPowers && value >= power(digits))
        ++digits;
    return digits;
}

// Without an exponent, to `places` decimals less the zeros that end them; a whole number as such.
QString FixedText(Extended value, int places)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : value > 0 ? "INF" : "-INF";
    if (value == std::trunc(value) && std::fabs(value) < 1e18L)
        return QString::number(qint64(value));

    places = std::clamp(places, 0, 30);
    char buffer[std::numeric_limits<Extended>::max_exponent10 + 40];
    const char* end = std::to_chars(buffer, std::end(buffer), value, std::chars_format::fixed, places).ptr;
    while (places > 0 && end[-1] == '0')
        --end;
    end -= end[-1] == '.';
    const QString text = QString::fromLatin1(buffer, end - buffer);
    return text == u"-0" ? QStringLiteral("0") : text;
}

}  // namespace

QString FloatToStr(Extended value)
{
    if (!std::isfinite(value) || value == std::trunc(value))
        return FixedText(value, 0);
    const int wholeDigits = WholeDigits(value);
    return FixedText(value, std::max(15 - wholeDigits, std::min(4, 18 - wholeDigits)));
}

QString StoredFloatToStr(Extended value)
{
    const QString text = FloatToStr(value);
    if (!std::isfinite(value) || Extended(double(value)) == value || TryStrToFloat(text) == value)
        return text;
    // The fewest decimals, up to the ten that are stored, that give the figure back, in up to twenty digits: below
    // 2^30 an Extended tells every figure of ten decimals from its neighbours, ten whole digits among them. Else all
    // ten decimals, as far as an Extended holds them.
    constexpr int StoredDecimals = 10;
    constexpr int TellingDigits = 20;
    const int wholeDigits = WholeDigits(value);
    const int most = std::min(StoredDecimals, 19 - wholeDigits);
    const int shown = std::max(15 - wholeDigits, std::min(4, 18 - wholeDigits));
    for (int places = shown + 1; places <= std::min(StoredDecimals, TellingDigits - wholeDigits); ++places)
        if (const QString longer = FixedText(value, places); TryStrToFloat(longer) == value)
            return longer;
    return most <= shown ? text : FixedText(value, most);
}

std::optional<Extended> TryStrToFloat(std::string_view text)
{
    if (const auto value = ReadShortDecimal(text))
        return value;

    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == text.npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);

    Extended value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<Extended> TryStrToFloat(QStringView text)
{
    const QByteArray bytes = text.toLatin1();
    return TryStrToFloat(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

Extended StrToFloatDef(QStringView text, Extended fallback)
{
    return TryStrToFloat(text).value_or(fallback);
}

int StrToIntDef(QStringView text, int fallback)
{
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    return isNumber ? value : fallback;
}

Extended FromDouble(double value)
{
    char buffer[32];
    const char* end = std::to_chars(buffer, std::end(buffer), value).ptr;
    return TryStrToFloat(std::string_view(buffer, std::size_t(end - buffer))).value_or(value);
}

Extended LargestExactFigure(int decimals)
{
    decimals = std::clamp(decimals, 0, ExactDigits - 1);
    return (std::pow(10.0L, ExactDigits) - 1) / std::pow(10.0L, decimals);
}

Extended AsStored(Extended figure)
{
    constexpr int StoredDecimals = 10;
    QString text = StoredFloatToStr(figure);
    const qsizetype point = text.indexOf(u'.');
    if (point < 0 || text.size() - point - 1 <= StoredDecimals)
        return StrToFloatDef(text, figure);
    const bool up = text[point + 1 + StoredDecimals] >= u'5';
    text.truncate(point + 1 + StoredDecimals);
    // The last kept digit goes up by one, and carries.
    for (qsizetype index = text.size() - 1; up; --index) {
        if (index < 0 || !text[index].isDigit()) {
            if (index >= 0 && text[index] == u'.')
                continue;
            text.insert(index + 1, u'1');
            break;
        }
        const bool carries = text[index] == u'9';
        text[index] = carries ? u'0' : QChar(text[index].unicode() + 1);
        if (!carries)
            break;
    }
    return StrToFloatDef(text, figure);
}
