#include "core/HijriCalendar.h"
#include "platform/Exception.h"
#include "support/core/TestProcess.h"

#include <gtest/gtest.h>

namespace {

QString Hijri(int year, int month, int day)
{
    return HijriDateToStr(GregorianToHijri(DateTime::FromDate(year, month, day)));
}

TEST(HijriCalendar, MeetsKnownDays)
{
    EXPECT_EQ(Hijri(1882, 11, 11), "01/01/1300");
    EXPECT_EQ(Hijri(2024, 3, 25), "15/09/1445");
    EXPECT_EQ(Hijri(2028, 5, 25), "01/01/1450");
    EXPECT_EQ(Hijri(2029, 5, 14), "01/01/1451");
    EXPECT_EQ(EncodeHijriDate(1445, 9, 15).Value, 520451);
}

TEST(HijriCalendar, EveryDayConvertsBackAlsoBeyondTheTable)
{
    for (DateTime day = DateTime::FromDate(1870, 1, 1); day.Year() < 2060; day = day.AddDays(1)) {
        const CalendarDay hijri = DecodeHijriDate(GregorianToHijri(day));
        ASSERT_EQ(HijriToGregorian(EncodeHijriDate(hijri.Year, hijri.Month, hijri.Day)), day);
    }
    EXPECT_EQ(HijriMonthDays(12, 1453), 30);
    EXPECT_EQ(HijriMonthDays(12, 1451), 29);
}

TEST(HijriCalendar, MonthsAddUpAndClampTheDay)
{
    const HijriDate noon{EncodeHijriDate(1445, 9, 30).Value + 0.5};
    EXPECT_EQ(HijriDateTimeToStr(IncHijriMonth(noon, 1)), "29/10/1445 12:00:00");
    EXPECT_EQ(HijriDateToStr(IncHijriMonth(noon, -9)), "30/12/1444");
    EXPECT_THROW(EncodeHijriDate(1445, 10, 30), EConvertError);
}

TEST(HijriCalendar, ReadsAndWritesTexts)
{
    const FixedClock clock(DateTime::FromDate(2024, 1, 1));
    const HijriDate day = EncodeHijriDate(1445, 9, 15);
    for (const char* text : {"15/09/1445", "15/9", "15/09/45", " 15 / 9 / 1445 /"})
        EXPECT_EQ(TryStrToHijriDate(text), day) << text;
    for (const char* text : {"15/09/1320", "15/09/1450", "15/09/14450", "15/09/2024", "15/09/1445 10:00"})
        EXPECT_FALSE(IsHijriDateStr(text)) << text;
    EXPECT_EQ(HijriYearOf(StrToHijriDateTime("15/09/1450")), 1450);
    EXPECT_EQ(FormatHijriDateTime("d mmmm yyyy", day, QLocale(QLocale::Arabic)), "15 رمضان 1445");
    EXPECT_EQ(FormatHijriDateTime("dddd mmm", day, QLocale(QLocale::English)), "Monday Ramadan");
}

}  // namespace
