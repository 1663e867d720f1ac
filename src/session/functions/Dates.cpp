// Dates as text, and month arithmetic, in the company's calendar. The database always holds Gregorian dates.
#include "core/HijriCalendar.h"
#include "core/sql/DataSet.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

QString TBc_Functions::Date2Str(DateTime date) const
{
    if (date.IsZero())
        return {};
    return Options().UseHijriDate ? HijriDateToStr(GregorianToHijri(date)) : DateToStr(date);
}

QString TBc_Functions::Time2Str(DateTime time) const
{
    return FormatDateTime(Options().TimeFormat, time);
}

QString TBc_Functions::DateTime2Str(DateTime moment) const
{
    return Date2Str(moment) + u' ' + Time2Str(moment);
}

std::optional<DateTime> TBc_Functions::TryStr2Date(const QString& text) const
{
    if (!Options().UseHijriDate)
        return TryStrToDate(text);
    const auto date = TryStrToHijriDate(text);
    return date ? std::optional(HijriToGregorian(*date)) : std::nullopt;
}

DateTime TBc_Functions::Str2Date(const QString& text, DateTime fallback) const
{
    return TryStr2Date(text).value_or(fallback.IsZero() ? Now() : fallback);
}

DateTime TBc_Functions::Str2Time(const QString& text) const
{
    return DateTimeStrEval(Options().TimeFormat, text).Time();
}

DateTime TBc_Functions::DateTimeStrEval(const QString& picture, const QString& text)
{
    return TryParseDateTime(picture, text).value_or(DateTime());
}

QString TBc_Functions::trystrtoQorvanDate(const QString& text) const
{
    if (text.isEmpty())
        return {};
    QStringList completions;
    if (!Options().UseHijriDate) {
        const QString year = u'/' + QString::number(Today().Year());
        completions << text + year << text + u'/' + QString::number(Today().Month()) + year;
    }
    completions << "1/1/" + text << "1/" + text << text;
    for (const QString& completion : completions) {
        if (const auto date = TryStr2Date(completion))
            return Date2Str(*date);
    }
    return {};
}

void TBc_Functions::SetHijriField(DataSet& rows) const
{
    if (!Options().UseHijriDate)
        return;
    for (TField& field : rows.Fields) {
        if (field.Kind == FieldKind::Date || field.Kind == FieldKind::DateTime) {
            field.OnGetText = [this](const DbValue& value) { return HDateFromGetText(value); };
            field.OnSetText = [this](const QString& text) { return HDateFromSetText(text); };
        }
    }
}

QString TBc_Functions::HDateFromGetText(const DbValue& value) const
{
    if (!Options().UseHijriDate || value.IsNull())
        return {};
    const DateTime moment = value.AsDateTime();
    if (moment.Days() <= 1)
        return Time2Str(moment);
    return moment.Time().IsZero() ? Date2Str(moment) : DateTime2Str(moment);
}

DateTime TBc_Functions::HDateFromSetText(const QString& text) const
{
    return HijriToGregorian(StrToHijriDateTime(text));
}

DateTime TBc_Functions::IncQorvanMonth(DateTime date, int months) const
{
    return Options().UseHijriDate ? HijriToGregorian(IncHijriMonth(GregorianToHijri(date), months))
                                  : date.AddMonths(months);
}

int TBc_Functions::YearOfQorvanDate(DateTime date) const
{
    return Options().UseHijriDate ? HijriYearOf(GregorianToHijri(date)) : date.Year();
}

int TBc_Functions::MonthOfQorvanDate(DateTime date) const
{
    return Options().UseHijriDate ? HijriMonthOf(GregorianToHijri(date)) : date.Month();
}

int TBc_Functions::DayOfQorvanDate(DateTime date) const
{
    return Options().UseHijriDate ? HijriDayOf(GregorianToHijri(date)) : date.Day();
}
