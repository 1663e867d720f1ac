// The periods that a user can pick instead of typing two dates: fixed ranges around today, in the company's calendar,
// and the named periods of acc_periods.
#pragma once

#include "core/sql/Query.h"

class Tu_session;

namespace Period {

enum Id
{
    Today = 0,
    Yesterday,
    ThisMonth,
    MonthToDate,
    ThisQuarter,
    QuarterToDate,
    ThisYear,
    YearToDate,
    BooksToDate,
    None,
};

// A stored period's id is its acper_id plus this.
constexpr int StoredOffset = 200;

}  // namespace Period

enum class PeriodCalendar
{
    Gregorian,
    Hijri,
};

class TDC_date
{
public:
    explicit TDC_date(Tu_session& session);

    // Fills `periods` with acper_id and acper_name, by id.
    void get_periods(bool withNonPeriod);
    // An id that names no period leaves both dates as they are.
    void getdateval(int periodId, DateTime& from, DateTime& to) const;

    // A zero date stands for now. With upToThisDay the quarter ends at the date itself; a Hijri one ends today.
    static DateTime GetstartOfthisQuarter(PeriodCalendar calendar, DateTime date = {});
    static DateTime GetEndOfthisQuarter(bool upToThisDay, PeriodCalendar calendar, DateTime date = {});

    TQuery periods;

private:
    Tu_session& FUsersession;
};

class TBC_date : public TDC_date
{
public:
    using TDC_date::TDC_date;

    // Replaces the typed dates by those of the period, unless that is Period::None.
    static void PeriodtoDate(Tu_session& session, int periodId, DateTime& from, DateTime& to);
};
