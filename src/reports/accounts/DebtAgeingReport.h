// Report 712: the open balance of each account at a day, split into columns by the age of the debts that make it.
// Credits settle the oldest debts first, but a credit that a relation ties to a debt waits for that debt's column.
#pragma once

#include "reports/controls/Filters.h"

struct ReportUnit;

struct AgeColumn
{
    enum Side
    {
        Credits,  // of the account's nature
        Both,
        Debts,
    };

    QString Caption;
    DateRange Days;  // a zero end is open
    QString Field;
    Side Counts = Debts;
};

enum class AgeUnit
{
    Months,
    Days,
};

struct AgeColumns
{
    // daenbal, Bal, then f1 (the youngest) to f(count + 1), which holds all that is older.
    QList<AgeColumn> Columns;
    // Of the relations: r0 after f1 up to the day, then r2 ... with the days of f1 ...
    QList<AgeColumn> Windows;
};

AgeColumns BuildAgeColumns(const Tu_session& session, DateTime day, int count, int length, AgeUnit unit);

ReportUnit AccsAgesReport();
