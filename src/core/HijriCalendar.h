// The Hijri calendar: Umm al-Qura for the years 1300 to 1450, continued on both sides by the 30-year tabular rule.
#pragma once

#include "platform/Pictures.h"

// Year * 360 + the day of the year, with the time of day as the fraction. Values compare like the dates, but their
// difference is no number of days.
struct HijriDate
{
    double Value = 0;

    auto operator<=>(const HijriDate&) const = default;
};

// Both drop the time of day.
HijriDate GregorianToHijri(DateTime date);
DateTime HijriToGregorian(HijriDate date);

std::optional<HijriDate> TryEncodeHijriDate(int year, int month, int day);
HijriDate EncodeHijriDate(int year, int month, int day);
CalendarDay DecodeHijriDate(HijriDate date);
inline int HijriYearOf(HijriDate date)
{
    return DecodeHijriDate(date).Year;
}
inline int HijriMonthOf(HijriDate date)
{
    return DecodeHijriDate(date).Month;
}
inline int HijriDayOf(HijriDate date)
{
    return DecodeHijriDate(date).Day;
}

int HijriMonthDays(int month, int year);
// Keeps the time of day, and the day as far as the new month has it.
HijriDate IncHijriMonth(HijriDate date, int months);

HijriDate HijriToday();
HijriDate HijriNow();
int CurrentHijriYear();

// Takes the pictures of FormatDateTime. Month names are English for an English locale, else Arabic.
QString FormatHijriDateTime(const QString& picture, HijriDate date, const QLocale& names = QLocale());
QString HijriDateToStr(HijriDate date);
QString HijriDateTimeToStr(HijriDate date);

// Only the years 1321 to 1449 pass, which tells a Hijri date from a Gregorian one.
std::optional<HijriDate> TryStrToHijriDate(const QString& text);
inline bool IsHijriDateStr(const QString& text)
{
    return TryStrToHijriDate(text).has_value();
}
HijriDate StrToHijriDate(const QString& text);
// A date of any year, with no time after it.
HijriDate StrToHijriDateTime(const QString& text);
