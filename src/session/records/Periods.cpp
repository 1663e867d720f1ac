#include "session/records/Periods.h"

#include "core/HijriCalendar.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

#include <array>

namespace {

// By period id.
constexpr std::array PeriodNames{3778_tag, 4623_tag, 4624_tag, 4625_tag, 4626_tag,
                                 4627_tag, 4628_tag, 4629_tag, 4630_tag, 4392_tag};

constexpr int Month = 1;
constexpr int Quarter = 3;
constexpr int Year = 12;

using Range = std::pair<DateTime, DateTime>;

// The first and the last day of the month, quarter or year that holds the date.
Range RangeAround(DateTime date, int months, PeriodCalendar calendar)
{
    const auto firstMonth = [months](int month) { return month - (month - 1) % months; };
    if (calendar == PeriodCalendar::Gregorian) {
        const DateTime first = DateTime::FromDate(date.Year(), firstMonth(date.Month()), 1);
        return {first, first.AddMonths(months).AddDays(-1)};
    }
    const CalendarDay day = DecodeHijriDate(GregorianToHijri(date));
    const int lastMonth = firstMonth(day.Month) + months - 1;
    return {HijriToGregorian(EncodeHijriDate(day.Year, firstMonth(day.Month), 1)),
            HijriToGregorian(EncodeHijriDate(day.Year, lastMonth, HijriMonthDays(lastMonth, day.Year)))};
}

std::optional<Range> FixedRange(int periodId, const TBC_Options& options)
{
    const PeriodCalendar calendar = options.UseHijriDate ? PeriodCalendar::Hijri : PeriodCalendar::Gregorian;
    const DateTime today = Today();
    switch (periodId) {
    case Period::Today:
        return Range(today, today);
    case Period::Yesterday:
        return Range(today.AddDays(-1), today.AddDays(-1));
    case Period::ThisMonth:
        return RangeAround(today, Month, calendar);
    case Period::MonthToDate:
        return Range(RangeAround(today, Month, calendar).first, today);
    case Period::ThisQuarter:
        return RangeAround(today, Quarter, calendar);
    case Period::QuarterToDate:
        return Range(TDC_date::GetstartOfthisQuarter(calendar), TDC_date::GetEndOfthisQuarter(true, calendar));
    case Period::ThisYear:
        return RangeAround(today, Year, calendar);
    case Period::YearToDate:
        return Range(RangeAround(today, Year, calendar).first, today);
    case Period::BooksToDate:
        return Range(options.AccFileStartDate.Date(), today);
    case Period::None:
        return Range(DateTime::FromDate(1899, 12, 31), DateTime::FromDate(5000, 12, 31));
    default:
        return std::nullopt;
    }
}

std::optional<Range> StoredRange(int id, Tconnection& connection)
{
    const TQuery row =
        connection.Query(Sql("select acper_sdate, acper_esdate from acc_periods where acper_id = {}", id));
    if (row.IsEmpty())
        return std::nullopt;
    return Range(row[0].AsDateTime(), row[1].AsDateTime());
}

DateTime OrNow(DateTime date)
{
    return date.IsZero() ? Now() : date;
}

}  // namespace

TDC_date::TDC_date(Tu_session& session) : periods(*session.Connection), FUsersession(session) {}

void TDC_date::get_periods(bool withNonPeriod)
{
    periods.SQL = Sql("select acper_id + {} as acper_id, {} as acper_name from acc_periods", Period::StoredOffset,
                      FUsersession.NameColumn("acper_name", "acper_ename"));
    for (int id = Period::Today; id <= Period::None; ++id) {
        if (id != Period::None || withNonPeriod)
            periods.SQL += Sql("union all select {}, {}", id, QuotedSqlStr(FUsersession.Text(PeriodNames[id])));
    }
    periods.SQL += "order by acper_id";
    periods.Open();
}

void TDC_date::getdateval(int periodId, DateTime& from, DateTime& to) const
{
    const auto range = periodId > Period::StoredOffset
                           ? StoredRange(periodId - Period::StoredOffset, *FUsersession.Connection)
                           : FixedRange(periodId, *FUsersession.Options);
    if (range)
        std::tie(from, to) = *range;
}

DateTime TDC_date::GetstartOfthisQuarter(PeriodCalendar calendar, DateTime date)
{
    return RangeAround(OrNow(date), Quarter, calendar).first;
}

DateTime TDC_date::GetEndOfthisQuarter(bool upToThisDay, PeriodCalendar calendar, DateTime date)
{
    if (upToThisDay)
        return calendar == PeriodCalendar::Hijri ? Today() : OrNow(date);
    return RangeAround(OrNow(date), Quarter, calendar).second;
}

void TBC_date::PeriodtoDate(Tu_session& session, int periodId, DateTime& from, DateTime& to)
{
    if (periodId != Period::None)
        TBC_date(session).getdateval(periodId, from, to);
}
