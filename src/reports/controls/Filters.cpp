#include "reports/controls/Filters.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "find/SearchTag.h"
#include "reports/controls/Controls.h"
#include "reports/controls/Lists.h"
#include "reports/form/ReportValues.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/Periods.h"

namespace {

DateTime FirstDay(const Tu_session& session, PeriodStart start)
{
    const DateTime today = Today();
    switch (start) {
    case PeriodStart::Books:
        return session.Options->AccFileStartDate;
    case PeriodStart::Year:
        return DateTime::FromDate(today.Year(), 1, 1);
    case PeriodStart::Month:
        return DateTime::FromDate(today.Year(), today.Month(), 1);
    case PeriodStart::Today:
        break;
    }
    return today;
}

}  // namespace

QList<TileParameter> PeriodControls::Tiles() const
{
    QList<TileParameter> tiles{{From, "From", true}, {To, "To", true}};
    if (List)
        tiles.append(TileParameter{List, "period"});
    return tiles;
}

QStringList PeriodControls::Names() const
{
    QStringList names{From, To};
    for (const char* name : {Group, List})
        if (name)
            names.append(name);
    return names;
}

void PeriodControls::Add(ReportForm& form, bool listVisible) const
{
    if (Group)
        form.OpenGroup(Group, GroupLayout::Box, GroupText);
    form.Date(From, 25_tag, FirstDay(form.Session, Start),
              {.Level = Level, .Enabled = Enabled, .WithCheck = WithCheck});
    form.Date(To, 26_tag, Today(), {.Level = Level, .Enabled = Enabled, .WithCheck = WithCheck});
    if (List)
        form.List(List, 130_tag, FillPeriodsList(form), {.Level = Level, .Visible = listVisible});
    if (Group)
        form.CloseGroup();
}

DateRange PeriodControls::Read(const ReportValues& values) const
{
    const bool bounded = Enabled && !OpenWhenMissing;
    DateTime from = values.Date(From, bounded ? values.Session.Options->AccFileStartDate : DateTime());
    DateTime to = values.Date(To, bounded ? Today() : DateTime());
    if (List)
        TBC_date::PeriodtoDate(values.Session, values.Integer(List, Period::None), from, to);
    return {from.Date(), to.Date()};
}

void CurrencyControl::Add(ReportForm& form) const
{
    const TBc_AccFunctions& accounts = *form.Session.AccFunctions;
    form.Frame(Name, 135_tag, SearchTag::Currencies,
               {.Level = Level,
                .Id = accounts.GetBasicCurrencyId(),
                .Text = accounts.GetBasicCurrencyCode(),
                .MultiSelect = MultiSelect});
}

ReportCurrency CurrencyControl::Read(const ReportValues& values) const
{
    return ReportCurrency(values.Session, values.Integer(Name));
}

void DocumentTypesControl::Add(ReportForm& form, const IdList& selection) const
{
    form.CheckList(Name, Text, FillDocTypesList(form, Kind, selection), {.Level = Level, .WithFilter = true});
}

void DocumentTypesControl::AddTickingSales(ReportForm& form) const
{
    IdList sales;
    for (const Row& type : form.Session.StorFunctions->GetSalesBill())
        sales << type["BType_ID"].AsInteger();
    Add(form, sales);
}

// The list offers the types that the branch and the user may see; a type written in beyond them counts for nothing.
IdList DocumentTypesControl::Read(const ReportValues& values) const
{
    const TJsonControl* list = values.Json.GetControl(Name);
    IdList chosen;
    for (const int id : values.Ids(Name))
        if (list && list->itembyval(id))
            chosen.Add(id);
    return chosen;
}

Sql DocumentTypesControl::Where(const ReportValues& values, const Sql& typeColumn) const
{
    return Sql("and {} in {}", typeColumn, Read(values));
}

Sql WherePostingOrigins(const ReportValues& values)
{
    return TDc_Functions::AddAccResourceFilter({BondTypesControl.Read(values), BillTypesControl.Read(values)});
}

void NoteControls::Add(ReportForm& form) const
{
    QList<ReportChoice> choices{{153_tag, NoteFilter::Contains}, {4882_tag, NoteFilter::Lacks}};
    if (OffersEquals)
        choices.append({507_tag, NoteFilter::Equals});
    form.OpenGroup(Group, GroupLayout::ListAndEdit);
    form.List(List, 70_tag, form.Items(choices));
    form.Text(Edit, {});
    form.CloseGroup();
}

NoteFilter NoteControls::Read(const ReportValues& values) const
{
    return {values.Text(Edit), values.Integer(List)};
}

Sql ChosenOperator(const ReportValues& values, const QString& list)
{
    const Sql operation = TBc_Functions::GetOPeration(values.Integer(list));
    return operation.IsEmpty() ? Sql("=") : operation;
}

void ComparisonControls::Add(ReportForm& form, bool visible) const
{
    form.OpenGroup(Group, GroupLayout::ListAndEdit);
    form.List(List, Text, FillAmountConditionList(form), {.Level = Level, .Visible = visible});
    form.Number(Edit, {}, 0, {.Level = Level, .Visible = visible});
    form.CloseGroup();
}

Sql ComparisonControls::Where(const ReportValues& values, const Sql& expression) const
{
    const Extended number = values.Number(Edit);
    return SqlIf(number != 0, Sql("and {} {} {}", expression, ChosenOperator(values, List), number));
}
