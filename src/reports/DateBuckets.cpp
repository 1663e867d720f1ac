#include "reports/DateBuckets.h"

#include "core/QorvanConnection.h"
#include "reports/controls/Lists.h"
#include "reports/form/ReportValues.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

void PeriodLengthControls::Add(ReportForm& form, bool visible) const
{
    form.OpenGroup(Group, GroupLayout::EditAndList);
    const Caption every = Lead == Tag{} ? Caption(2186_tag) : Caption(form.Session.Text(Lead, 2186_tag));
    form.Integer("edtEvery", every, Length, {.Visible = visible});
    form.List("cboEvery", {}, FillPeriodEveryList(form), {.Visible = visible});
    form.CloseGroup();
}

PeriodSplit PeriodLengthControls::Read(const ReportValues& values) const
{
    return {.RepeatDateType =
                TRepeatDateType(std::clamp<int>(values.Integer("cboEvery", KindWhenMissing), RDTDaily, RDTYearly)),
            .PeriodLength = std::max(1, values.Integer("edtEvery"))};
}

DateBuckets::DateBuckets(const Tu_session& session, DateRange range, PeriodSplit split, const Sql& table,
                         const Sql& column)
    : FColumn(column)
{
    const auto close = [&](DateTime& end, const Sql& extreme) {
        if (end.IsZero()) {
            const Sql select("select ifnull({}({}), {}) from {}", extreme, column, DateToSql(Today()), table);
            end = session.Connection->Query(select).RowAt(0)[0].AsDateTime();
        }
    };
    close(range.From, "min");
    close(range.To, "max");
    Periods = session.Functions->GetPeriod(range.From, range.To, split);
}

Sql DateBuckets::Index() const
{
    // INTERVAL is a binary search, so a year of single days costs little more than one of months.
    QList<Sql> starts;
    for (const TPeriods& period : Periods)
        starts << Sql("to_days({})", DateToSql(period.FrmDate));
    return Sql("(interval(to_days({}), {}) - 1)", FColumn, Sql::Join(starts));
}

Sql DateBuckets::DayOfPeriod(DateTime TPeriods::*day) const
{
    QList<Sql> days;
    for (const TPeriods& period : Periods)
        days << DateToSql(period.*day);
    return Sql("date(elt({} + 1, {}))", Index(), Sql::Join(days));
}
