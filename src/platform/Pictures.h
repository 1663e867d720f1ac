// Dates and numbers as text, by "picture" (such as "dd/MM/yyyy" or "#,##0.00"). The program's own formats are fixed,
// so that a text written on one computer reads the same on every other.
#pragma once

#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <QLocale>
#include <QStringList>
#include <optional>

inline constexpr char ShortDateFormat[] = "dd/MM/yyyy";
inline constexpr char LongDateFormat[] = "dddd d mmmm yyyy";
inline constexpr char ShortTimeFormat[] = "hh:nn";
inline constexpr char LongTimeFormat[] = "hh:nn:ss";
// A two-digit year is the one that lies at most this many years in the past.
inline constexpr int TwoDigitYearCenturyWindow = 50;

// Letters count in either case:
//   yy yyyy            year                    h hh        hour; 1 to 12 when am/pm, a/p or ampm follows
//   m mm mmm mmmm      month (minute after h)  n nn, s ss  minute, second
//   d dd ddd dddd      day, weekday            z zzz       millisecond
//   ddddd dddddd       short and long date     t tt        short and long time
//   c (or no picture)  short date, and the long time unless it is midnight
// Quoted text and any other character are copied. Digits are always Latin; only names come from the locale.
QString FormatDateTime(const QString& picture, DateTime value, const QLocale& names = QLocale());

QString DateToStr(DateTime value);
QString TimeToStr(DateTime value);
QString DateTimeToStr(DateTime value);

// Day/month/year, or day/month of this year. The year may have two digits.
std::optional<DateTime> TryStrToDate(const QString& text);
// Hour[:minute[:second[.millisecond]]], with an optional AM or PM.
std::optional<DateTime> TryStrToTime(const QString& text);
// A date, a time, or both.
std::optional<DateTime> TryStrToDateTime(const QString& text);

// These raise EConvertError.
DateTime StrToDate(const QString& text);
DateTime StrToTime(const QString& text);
DateTime StrToDateTime(const QString& text);

// Reads what FormatDateTime wrote with this picture. Without date items the result is a time of day; items that the
// text ends before stay at their least value.
std::optional<DateTime> TryParseDateTime(const QString& picture, const QString& text, const QLocale& names = QLocale());

// "0" is a digit, "#" a digit unless it is a leading or trailing zero, "." the point; a "," anywhere groups thousands.
// Other and quoted characters are copied. Up to three sections, "positive;negative;zero". Halves round away from zero.
QString FormatFloat(const QString& picture, Extended value);

// LargestExactFigure(decimals) as a person reads it, its thousands apart whatever the company's picture:
// "9,999,999,999,999.99" with two decimals.
QString LargestExactFigureText(int decimals);

// What another calendar needs in order to share the date pictures and the short date format.

struct CalendarDay
{
    int Year = 0;
    int Month = 0;
    int Day = 0;

    bool operator==(const CalendarDay&) const = default;
};

struct CalendarMoment
{
    CalendarDay Date;
    int DayOfWeek = 1;  // 1 is Monday
    QTime Time;
    QString ShortMonthName;
    QString LongMonthName;
    QString EraName;
};

QString FormatCalendarMoment(const QString& picture, const CalendarMoment& moment, const QLocale& names);
// The numbers of a short date; whether such a day exists is for the calendar to say.
std::optional<CalendarDay> ScanShortDate(const QString& text, int currentYear);
