#include "platform/Pictures.h"
#include "platform/CommaText.h"
#include "platform/Exception.h"
#include "support/core/TestProcess.h"

#include <gtest/gtest.h>

namespace {

const QLocale English(QLocale::English);

DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return DateTime(QDate(year, month, day), QTime(hour, minute, second));
}

TEST(DatePictures, WriteEveryItem)
{
    const std::pair<const char*, const char*> cases[]{
        {"YYYY-MM-DD hh:NN:ss", "2024-03-09 14:05:07"},
        {"yyyy-MM-dd_hh-mm", "2024-03-09_14-05"},
        {"dddd dd-MM-yyyyy t", "Saturday 09-03-2024 14:05"},
        {"ddd d mmm yy 'at' h:nn AM/PM", "Sat 9 Mar 24 at 2:05 PM"},
        {"mmmm hh a/p zzz", "March 02 p 000"},
        {"", "09/03/2024 14:05:07"},
    };
    for (const auto& [picture, text] : cases)
        EXPECT_EQ(FormatDateTime(picture, At(2024, 3, 9, 14, 5, 7), English), text) << picture;
    EXPECT_EQ(DateTimeToStr(At(2024, 3, 9)), "09/03/2024");
    EXPECT_EQ(FormatDateTime("dd/mm h ampm", At(2024, 3, 9), QLocale(QLocale::Arabic)), "09/03 12 ص");
}

TEST(DatePictures, ReadTheShortForms)
{
    const FixedClock clock(At(2026, 6, 1));
    EXPECT_EQ(TryStrToDate("9/3/2024"), At(2024, 3, 9));
    EXPECT_EQ(TryStrToDate("9/3"), At(2026, 3, 9));
    EXPECT_EQ(TryStrToDate("9/3/75"), At(2075, 3, 9));
    EXPECT_EQ(TryStrToDate("9/3/76"), At(1976, 3, 9));
    EXPECT_EQ(TryStrToDate(DateToStr({})), DateTime());
    EXPECT_EQ(TryStrToDateTime("09/03/2024 2:05 pm"), At(2024, 3, 9, 14, 5));
    EXPECT_EQ(TryStrToTime("12:30 AM"), DateTime::FromTime(0, 30));
    EXPECT_EQ(TryStrToTime("12:30:05"), DateTime::FromTime(12, 30, 5));
    for (const char* text : {"", "9/", "30/2/2024", "9/3/20245", "9/3/2024 25:00", "x"})
        EXPECT_FALSE(TryStrToDateTime(text)) << text;
    EXPECT_THROW(StrToDate("9"), EConvertError);
}

TEST(DatePictures, ReadWhatTheyWrote)
{
    const DateTime moment = At(2024, 12, 9, 12, 5);
    for (const QLocale& names : {English, QLocale(QLocale::Arabic)})
        for (const char* picture : {"dddd dd-MM-yyyy t", "yyyymmddhhnn", "d mmmm yyyy h:mm ampm"})
            EXPECT_EQ(TryParseDateTime(picture, FormatDateTime(picture, moment, names), names), moment) << picture;
}

TEST(NumberPictures, FillTheirPlaces)
{
    const std::tuple<const char*, Extended, const char*> cases[]{
        {"#,###,##0.00", 1234567890.5L, "1,234,567,890.50"},
        {"#,##0.0##", -1234.5L, "-1,234.5"},
        {"#,##0.##", 999.999L, "1,000"},
        {"0.00", 1.005L, "1.01"},
        {"0.00", -0.004L, "0.00"},
        {"0.00", 0.005L, "0.01"},
        {"0.00", 1e-30L, "0.00"},
        {"0.", 12, "12"},
        {"#,###", 0, ""},
        {".###", 0.25L, ".25"},
        {"00-00' #'", 7, "00-07 #"},
        {"0.0;(0.0);nil", -2, "(2.0)"},
        {"0.0;(0.0);nil", 0, "nil"},
        {"", 2.5L, "2.5"},
    };
    for (const auto& [picture, value, text] : cases)
        EXPECT_EQ(FormatFloat(picture, value), text) << picture;
}

TEST(CommaText, SplitsAtDelimitersAndBlanksOutsideQuotes)
{
    EXPECT_EQ(SplitCommaText(R"( a b , "c, ""d""",,e,)"), (QStringList{"a", "b", R"(c, "d")", "", "e", ""}));
    EXPECT_EQ(SplitCommaText("\"open"), QStringList{"open"});
    EXPECT_TRUE(SplitCommaText(" ").isEmpty());
    for (const QStringList& items : {QStringList{""}, QStringList{"", ""}, QStringList{"a^b", "x\ny!", "", "z"}})
        EXPECT_EQ(SplitDelimitedText(JoinDelimitedText(items, u'^', u'!'), u'^', u'!'), items);
}

}  // namespace
