#include "core/HijriCalendar.h"

#include "platform/Exception.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

constexpr int Stride = 360;
constexpr int FirstTableYear = 1300;
constexpr int MillisecondsPerDay = 86'400'000;

// One bit for each month, Muharram first: 1 is 30 days, 0 is 29.
constexpr std::array<quint16, 151> UmmAlQuraMonths{
    0b110100101010, 0b111010010011, 0b011101001001, 0b011101100100, 0b101101101010,  // 1300
    0b010101110101, 0b010010110110, 0b101001010110, 0b101101001010, 0b110110100100,  // 1305
    0b110111010010, 0b010111011001, 0b001011011100, 0b100101011101, 0b010010101101,  // 1310
    0b101001010101, 0b101101001010, 0b101101101001, 0b010101110100, 0b100101110110,  // 1315
    0b010010110111, 0b001001010111, 0b010100101011, 0b011010010101, 0b011011001010,  // 1320
    0b101011010101, 0b010101011011, 0b001001011101, 0b100100101101, 0b110010010101,  // 1325
    0b110101001010, 0b111010100101, 0b011011010010, 0b101011010101, 0b010101011010,  // 1330
    0b101010101011, 0b010101001011, 0b011010100101, 0b011101010010, 0b101110101001,  // 1335
    0b001101110100, 0b101010110110, 0b010101010110, 0b101010101010, 0b110101010010,  // 1340
    0b110110101001, 0b010111010100, 0b101011101010, 0b010011011101, 0b001001101110,  // 1345
    0b100100101110, 0b101010100110, 0b110101010100, 0b110110101010, 0b010110110101,  // 1350
    0b001010110110, 0b100100110111, 0b010010011011, 0b101001001011, 0b101100100101,  // 1355
    0b101101010100, 0b101101101010, 0b010101101101, 0b010010101101, 0b101001010101,  // 1360
    0b110100100101, 0b111010010010, 0b111011001001, 0b011011010100, 0b101011101010,  // 1365
    0b010101101011, 0b010010101011, 0b011010010101, 0b101101001001, 0b101110100100,  // 1370
    0b101110110010, 0b010110110101, 0b001010111010, 0b100101011011, 0b010010101011,  // 1375
    0b010101010101, 0b011010110010, 0b011011011001, 0b001011101100, 0b100101101110,  // 1380
    0b010010101110, 0b101001010110, 0b110100101010, 0b110101010101, 0b010110101010,  // 1385
    0b101010110101, 0b010010111011, 0b001001011011, 0b100100101011, 0b101010010101,  // 1390
    0b101101001010, 0b101110100101, 0b010110101010, 0b101010110101, 0b010101010110,  // 1395
    0b101010010110, 0b110101001010, 0b111010100101, 0b011101010010, 0b011011101001,  // 1400
    0b001101101010, 0b101010101101, 0b010101010101, 0b101010100101, 0b101101010010,  // 1405
    0b101110101001, 0b010110110100, 0b100110111010, 0b010011011011, 0b001001011101,  // 1410
    0b010100101101, 0b101010100101, 0b101011010100, 0b101011101010, 0b010101101101,  // 1415
    0b010010111101, 0b001000111101, 0b100100011101, 0b101010010101, 0b101101001010,  // 1420
    0b101101011010, 0b010101101101, 0b001010110110, 0b100100111011, 0b010010011011,  // 1425
    0b011001010101, 0b011010101001, 0b011101010100, 0b101101101010, 0b010101101100,  // 1430
    0b101010101101, 0b010101010101, 0b101100101001, 0b101110010010, 0b101110101001,  // 1435
    0b010111010100, 0b101011011010, 0b010101011010, 0b101010101011, 0b010110010101,  // 1440
    0b011101001001, 0b011101100100, 0b101110101010, 0b010110110101, 0b001010110110,  // 1445
    0b101001010110,                                                                  // 1450
};

const QStringList EnglishMonths{"Muharram", "Safar",    "Rabii'a I", "Rabii'a II", "Jumada I",      "Jumada II",
                                "Rajab",    "Sha'aban", "Ramadan",   "Shawwal",    "Dhu al-Qa'ada", "Dhu al-Hijja"};
const QStringList ArabicMonths{"محرم", "صفر",   "ربيع اول", "ربيع ثاني", "جمادى الأول", "جمادى الثاني",
                               "رجب",  "شعبان", "رمضان",    "شوال",      "ذو القعدة",   "ذو الحجة"};

unsigned MonthBits(int year)
{
    if (year >= FirstTableYear && year - FirstTableYear < std::ssize(UmmAlQuraMonths))
        return UmmAlQuraMonths[year - FirstTableYear];
    constexpr std::array LeapYears{2, 5, 8, 10, 13, 16, 19, 21, 24, 27, 29};
    return 0b101010101010 | std::ranges::binary_search(LeapYears, year % 30);
}

int YearDays(int year)
{
    return 12 * 29 + std::popcount(MonthBits(year));
}

QDate YearStart(int year)
{
    int days = 0;
    for (int y = std::min(year, FirstTableYear); y < std::max(year, FirstTableYear); ++y)
        days += YearDays(y);
    return QDate(1882, 11, 11).addDays(year < FirstTableYear ? -days : days);
}

double TimeOfDay(HijriDate date)
{
    return date.Value - std::floor(date.Value);
}

std::optional<HijriDate> ReadDate(const QString& text)
{
    const auto day = ScanShortDate(text, CurrentHijriYear());
    return day ? TryEncodeHijriDate(day->Year, day->Month, day->Day) : std::nullopt;
}

}  // namespace

HijriDate GregorianToHijri(DateTime date)
{
    int year = FirstTableYear;
    qint64 daysIn = YearStart(year).daysTo(date.ToQDate());
    while (daysIn < 0)
        daysIn += YearDays(--year);
    while (daysIn >= YearDays(year))
        daysIn -= YearDays(year++);
    return {EncodeHijriDate(year, 1, 1).Value + double(daysIn)};
}

DateTime HijriToGregorian(HijriDate date)
{
    const int days = int(date.Value);
    return DateTime(YearStart(days / Stride).addDays(days % Stride - 1));
}

int HijriMonthDays(int month, int year)
{
    if (month < 1 || month > 12)
        throw EConvertError("Invalid argument to date encode");
    return 29 + (MonthBits(year) >> (12 - month) & 1);
}

std::optional<HijriDate> TryEncodeHijriDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > HijriMonthDays(month, year))
        return {};
    for (int earlier = 1; earlier < month; ++earlier)
        day += HijriMonthDays(earlier, year);
    return HijriDate{double(year * Stride + day)};
}

HijriDate EncodeHijriDate(int year, int month, int day)
{
    if (const auto date = TryEncodeHijriDate(year, month, day))
        return *date;
    throw EConvertError("Invalid argument to date encode");
}

CalendarDay DecodeHijriDate(HijriDate date)
{
    const int days = int(date.Value);
    if (days <= 0)
        return {};
    CalendarDay result{days / Stride, 1, days % Stride};
    while (result.Day > HijriMonthDays(result.Month, result.Year)) {
        result.Day -= HijriMonthDays(result.Month, result.Year);
        if (++result.Month > 12)
            result = {result.Year + 1, 1, result.Day};
    }
    return result;
}

HijriDate IncHijriMonth(HijriDate date, int months)
{
    const CalendarDay start = DecodeHijriDate(date);
    const int count = start.Year * 12 + start.Month - 1 + months;
    const int year = count / 12;
    const int month = count % 12 + 1;
    return {EncodeHijriDate(year, month, std::min(start.Day, HijriMonthDays(month, year))).Value + TimeOfDay(date)};
}

HijriDate HijriToday()
{
    return GregorianToHijri(Now());
}

HijriDate HijriNow()
{
    const DateTime now = Now();
    return {GregorianToHijri(now).Value + double(now.ToQTime().msecsSinceStartOfDay()) / MillisecondsPerDay};
}

int CurrentHijriYear()
{
    return HijriYearOf(HijriToday());
}

QString FormatHijriDateTime(const QString& picture, HijriDate date, const QLocale& names)
{
    const bool english = names.language() == QLocale::English;
    CalendarMoment moment;
    moment.Date = DecodeHijriDate(date);
    moment.DayOfWeek = HijriToGregorian(date).ToQDate().dayOfWeek();
    moment.Time =
        QTime::fromMSecsSinceStartOfDay(std::min(qRound(TimeOfDay(date) * MillisecondsPerDay), MillisecondsPerDay - 1));
    moment.LongMonthName = (english ? EnglishMonths : ArabicMonths).value(moment.Date.Month - 1);
    moment.ShortMonthName = moment.LongMonthName;
    moment.EraName = english ? "AH" : "هـ";
    return FormatCalendarMoment(picture, moment, names);
}

QString HijriDateToStr(HijriDate date)
{
    return FormatHijriDateTime(ShortDateFormat, date);
}

QString HijriDateTimeToStr(HijriDate date)
{
    return FormatHijriDateTime("c", date);
}

std::optional<HijriDate> TryStrToHijriDate(const QString& text)
{
    const auto date = ReadDate(text);
    return date && HijriYearOf(*date) >= 1321 && HijriYearOf(*date) <= 1449 ? date : std::nullopt;
}

HijriDate StrToHijriDate(const QString& text)
{
    if (const auto date = TryStrToHijriDate(text))
        return *date;
    throw EConvertError(QString("'%1' is not a valid date").arg(text));
}

HijriDate StrToHijriDateTime(const QString& text)
{
    if (const auto date = ReadDate(text))
        return *date;
    throw EConvertError(QString("'%1' is not a valid date and time").arg(text));
}
