// Report periods, and the rules for the date of a document.
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

TPeriodsArr TBc_Functions::GetPeriod(DateTime from, DateTime to, PeriodSplit split) const
{
    const int length = split.PeriodLength;
    if (length < 1)
        throw Exception(QString("A period cannot have the length %1").arg(length));

    const auto nextStart = [&](DateTime start) {
        if (split.RepeatDateType == RDTDaily)
            return start.AddDays(length);
        return split.RepeatDateType == RDTMonthly ? IncQorvanMonth(start, length) : IncQorvanYear(start, length);
    };
    TPeriodsArr periods;
    DateTime start = from.Date();
    do {
        // At least one day, also where the calendar's range ends.
        TPeriods period{start, std::min(std::max(nextStart(start).AddDays(-1), start), to.Date())};
        period.Cap = PeriodCaption(period, split);
        periods.append(period);
        start = period.ToDate.AddDays(1);
    } while (start <= to.Date());

    if (split.SortByYear && split.RepeatDateType != RDTYearly)
        SortPeriodsByYear(periods, length);
    return periods;
}

QString TBc_Functions::PeriodCaption(const TPeriods& period, PeriodSplit split) const
{
    const bool single = split.PeriodLength == 1;
    const auto range = [&](const QString& first, const QString& last) { return single ? first : first + " > " + last; };
    if (split.RepeatDateType == RDTDaily)
        return range(Date2Str(period.FrmDate), Date2Str(period.ToDate));

    const QString year = QString::number(YearOfQorvanDate(period.FrmDate));
    if (split.RepeatDateType == RDTYearly)
        return range(year, QString::number(YearOfQorvanDate(period.ToDate)));

    const int month = MonthOfQorvanDate(period.FrmDate);
    return single ? QString("%1 \\ %2").arg(year).arg(month)
                  : QString("%1 (%2>%3)").arg(year).arg(month).arg(MonthOfQorvanDate(period.ToDate));
}

void TBc_Functions::SortPeriodsByYear(TPeriodsArr& periods, int years) const
{
    for (auto period = periods.begin(); period != periods.end(); ++period) {
        const auto yearLater =
            std::ranges::find(period + 1, periods.end(), IncQorvanYear(period->FrmDate, years), &TPeriods::FrmDate);
        if (yearLater != periods.end())
            std::rotate(period + 1, yearLater, yearLater + 1);
    }
}

QString TBc_Functions::PeriodToString(int days) const
{
    constexpr int DaysInYear = 360;
    constexpr int DaysInMonth = 30;

    QStringList parts;
    const auto add = [&](int count, Tag unit) { parts << QString::number(count) + u' ' + FSession.Text(unit); };
    if (days > DaysInYear) {
        add(days / DaysInYear, 4240_tag);
        days %= DaysInYear;
    }
    if (days > DaysInMonth) {
        add(days / DaysInMonth, 4241_tag);
        days %= DaysInMonth;
    }
    if (days != 0 || parts.isEmpty())
        add(days, 4012_tag);
    return parts.join(u' ' + FSession.Text(3361_tag) + u' ');
}

bool TBc_Functions::CheckLockDate(DateTime date) const
{
    return !Options().LockDataB4StartAccDate || date.IsZero() || date.Date() >= Options().AccFileLockDate.Date();
}

bool TBc_Functions::CheckTransactionDate(DateTime date, const TransactionDateCheck& check) const
{
    const auto refuse = [&](const QString& message) { FSession.Refuse(check.ErrorCode, message, check.SubObject); };
    const TBC_Options& options = Options();
    const DateTime day = date.Date();
    const DateTime today = Connection().NowServer().Date();

    if (day > today) {
        if (options.PreventSavelaterbn)
            refuse(FSession.Text(4805_tag));
        if (check.ADialogMsg && !check.ADialogMsg(FSession.Text(4806_tag), true))
            return false;
    }
    if (options.PreventSaveBackbn && day < (check.IsEditMode ? check.AOrginalDate.Date() : today))
        refuse(FSession.Text(4805_tag));
    if (day < options.AccFileStartDate.Date())
        refuse(FSession.Text(4810_tag, 727_tag) + u' ' + Date2Str(options.AccFileStartDate));
    if (day > options.AccFileEndDate.Date())
        refuse(FSession.Text(4811_tag, 729_tag) + u' ' + Date2Str(options.AccFileEndDate));
    return true;
}
