// Splits the days of a report into periods of equal length, and tells in SQL which of them a date falls into.
#pragma once

#include "reports/controls/Filters.h"
#include "session/functions/FunctionTypes.h"

// edtEvery and cboEvery, in a group of their own.
struct PeriodLengthControls
{
    const char* Group = "GroupBox3";
    int Length = 1;                  // the edit's
    int KindWhenMissing = RDTDaily;  // for a form without the list
    Tag Lead = {};                   // a word before the edit's "every", as in "period every"

    void Add(ReportForm& form, bool visible = true) const;
    PeriodSplit Read(const ReportValues& values) const;
};

class DateBuckets
{
public:
    // An open end of the range stands for the first or last date in `column` of `table`.
    DateBuckets(const Tu_session& session, DateRange range, PeriodSplit split, const Sql& table, const Sql& column);

    // For dates within the range. The index counts from 0.
    Sql Index() const;
    Sql FirstDay() const { return DayOfPeriod(&TPeriods::FrmDate); }
    Sql LastDay() const { return DayOfPeriod(&TPeriods::ToDate); }

    QList<TPeriods> Periods;

private:
    Sql DayOfPeriod(DateTime TPeriods::*day) const;

    Sql FColumn;
};
