#include "reports/accounts/TrialBalanceReport.h"

#include "accounts/AccFunctions.h"
#include "reports/DateBuckets.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/TrialBalanceQuery.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

namespace {

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo"};
// The periods of the columns split the dates of the form, whatever accounting period is chosen.
constexpr PeriodControls ColumnDates{.From = "DFrom", .To = "DTo", .List = nullptr};
constexpr auto Accounts = Lookups::Account.Named("Frm_Acc")
                              .Searching(SearchTag::AccountsAndGroups)
                              .Reaching(Reach::Itself)
                              .AtLevel(30)
                              .Multi()
                              .WithCompanion("F_MultiSelect1");
constexpr auto FromAccount = Lookups::Account.Named("frm_from")
                                 .Captioned(1579_tag)
                                 .Searching(SearchTag::OrdinaryAccounts)
                                 .Reaching(Reach::Itself);
constexpr auto ToAccount = FromAccount.Named("frm_to").Captioned(1580_tag);
constexpr auto CostCentre = Lookups::CostCentre.Named("frm_cc");
constexpr CurrencyControl Currency{.MultiSelect = true};
constexpr auto Currencies =
    LookupControl{"Frm_Currency", 1668_tag, SearchTag::Currencies}.WithCompanion("F_MultiSelectCur");
constexpr PeriodLengthControls PeriodLength{.Group = "RzPanel_grouprep_accbal5", .KindWhenMissing = RDTMonthly};

// The server takes a few thousand columns; far fewer are of use on a screen.
constexpr int MostColumns = 400;
constexpr int TooManyColumns = 1731;

enum Option
{
    EarlierBalance = 1,
    FirstBalance,
    ParentAccounts,
    ZeroBalances,
    EarlierSides,
    OwnCurrency,
    ByCostCentre,
    FoldClients,
    OnlyOwnCurrencyRows,
};

bool Chosen(const ReportValues& values, Option option)
{
    return values.IsChecked("ch_Options", option);
}

int Level(const ReportValues& values)
{
    return values.Flag("Ch_TreeLeve") ? std::max(0, values.Integer("Edit_Level", 1)) : 0;
}

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    Accounts.Add(form);
    FromAccount.Add(form);
    ToAccount.Add(form);
    CostCentre.Add(form);
    Currency.Add(form);
    BranchControl{.Level = 20}.Add(form);
    form.OpenGroup("RzGroupBox1", GroupLayout::CheckAndEdit);
    form.CheckBox("Ch_TreeLeve", 1365_tag, false, {.Level = 20});
    form.Integer("Edit_Level", {}, 1, {.Level = 20});
    form.CloseGroup();
    form.OpenGroup("Grp_CCLevel", GroupLayout::CheckAndEdit);
    form.CheckBox("Ch_CCTreeLeve", 2492_tag, false, {.Level = 20});
    form.Integer("edt_CCLevel", {}, 1, {.Level = 20});
    form.CloseGroup();
    AddRateTypeList(form);

    form.Page("TabSheet2", 189_tag);
    Accounts.Searching(SearchTag::PostingAccounts).AtLevel(20).AddCompanion(form);
    form.Page("TabCurrency", 1668_tag);
    Currencies.AddCompanion(form);
    AddOriginsPage(form, "TabSheet5");

    form.Page("Tab_Group", 195_tag);
    form.CheckBox("ch_GroupByPeriod", 2549_tag, false, {.Level = 20});
    PeriodLength.Add(form);
    form.CheckList(
        "cbshow", 5550_tag,
        form.Items({{79_tag, PeriodColumn::Debit}, {81_tag, PeriodColumn::Credit}, {82_tag, PeriodColumn::Balance}},
                   {PeriodColumn::Balance}));
    form.OpenGroup("ch_OptionsPnl", GroupLayout::Box);
    form.CheckList("ch_Options", 630_tag,
                   form.Items({{1334_tag, EarlierBalance},
                               {7551_tag, FirstBalance},
                               {2223_tag, ParentAccounts},
                               {1331_tag, ZeroBalances},
                               {2226_tag, EarlierSides},
                               {2224_tag, OwnCurrency},
                               {2225_tag, ByCostCentre},
                               {145_tag, OnlyOwnCurrencyRows},
                               {8329_tag, FoldClients}},
                              {EarlierBalance, ParentAccounts}));
    form.CloseGroup();

    form.Page("PageOtherOpts", 143_tag);
    AddPostedStateList(form, "cb_status_ledger", PostedState::Posted);
    // Of the postings that every account report reads, this form leaves these out.
    form.Lacks({"Ebondid", "ENote", "cb_notestate"});
}

// For each period, a column of each kind that is ticked: debit, credit, balance.
QList<PeriodColumn> Periods(const ReportValues& values)
{
    QList<PeriodColumn> columns;
    if (!values.Flag("ch_GroupByPeriod"))
        return columns;
    const DateRange range = ColumnDates.Read(values);
    for (const TPeriods& period :
         values.Session.Functions->GetPeriod(range.From, range.To, PeriodLength.Read(values))) {
        for (const auto side : {PeriodColumn::Debit, PeriodColumn::Credit, PeriodColumn::Balance}) {
            if (values.IsChecked("cbshow", side))
                columns.append(
                    {period.Cap, {period.FrmDate, period.ToDate}, side, QString("period%1").arg(columns.size())});
        }
    }
    return columns;
}

TCurArray ChosenCurrencies(const ReportValues& values)
{
    const TDc_AccFunctions& accounts = *values.Session.AccFunctions;
    TCurArray currencies;
    for (const int id : Currencies.Read(values).Chosen)
        currencies.append({id, accounts.GetCurrencyCode(id), accounts.GetCurrencyEqual(id)});
    return currencies;
}

TrialBalanceFilter Filter(const ReportValues& values)
{
    TrialBalanceFilter filter{.Postings = ReadPostingSource(values, Dates),
                              .WithFirstBalance = Chosen(values, FirstBalance),
                              .WithEarlierSides = Chosen(values, EarlierSides),
                              .WithOwnCurrency = Chosen(values, OwnCurrency),
                              .ShowZeroBalances = Chosen(values, ZeroBalances),
                              .ByCostCentre = Chosen(values, ByCostCentre),
                              .CostCentreLevel = values.Flag("Ch_CCTreeLeve") ? values.Integer("edt_CCLevel", 1) : 0,
                              .CostCentre = CostCentre.Read(values),
                              .FromAccount = FromAccount.Read(values).Id(),
                              .ToAccount = ToAccount.Read(values).Id(),
                              .Tree = {.Accounts = Accounts.Read(values).Chosen,
                                       .Level = Level(values),
                                       .ShowParents = Chosen(values, ParentAccounts),
                                       .FoldClients = Chosen(values, FoldClients)},
                              .Periods = Periods(values)};
    PostingSource& postings = filter.Postings;
    postings.WithOpening = Chosen(values, EarlierBalance);
    // The form offers posted vouchers first; a caller that sends no list reads them all.
    postings.State = PostedState(values.Integer("cb_status_ledger", int(PostedState::Any)));
    postings.OtherCurrencies = ChosenCurrencies(values);
    postings.OnlyOwnCurrency = Chosen(values, OnlyOwnCurrencyRows);
    if (filter.Periods.size() + 2 * postings.OtherCurrencies.size() > MostColumns)
        values.Session.Refuse(TooManyColumns, 8941_tag);
    return filter;
}

ReportColumns Columns(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const auto both = [&](Tag first, Tag second) { return session.Text(first) + u' ' + session.Text(second); };
    ReportColumns columns{KeyColumn("rowstyle"),
                          KeyColumn("Acc_ID"),
                          KeyColumn("Acc_FatherAcc"),
                          KeyColumn("Acc_Sons"),
                          KeyColumn("CC_Id"),
                          TextColumn("Acc_Code", 243_tag),
                          TextColumn("acnc", 1338_tag).AtLevel(5),
                          TextColumn("CC_Name", 43_tag).CheckedList().AtLevel(5).ShowIf(Chosen(values, ByCostCentre)),
                          AmountColumn("MFirstBal", 7552_tag).ShowIf(Chosen(values, FirstBalance)),
                          AmountColumn("DFirstBal", 7553_tag).ShowIf(Chosen(values, FirstBalance))};
    const QString earlierTotal = session.Text(415_tag) + u' ' + session.Text(4114_tag) + u' ';
    columns << AmountColumn("OldTotalMadean", earlierTotal + session.Text(79_tag)).ShowIf(Chosen(values, EarlierSides))
            << AmountColumn("OldTotalDaen", earlierTotal + session.Text(81_tag)).ShowIf(Chosen(values, EarlierSides))
            << AmountColumn("MOldBal", both(1689_tag, 79_tag)) << AmountColumn("DOldBal", both(1689_tag, 81_tag));
    for (const PeriodColumn& period : Periods(values)) {
        const Tag side = period.Side == PeriodColumn::Debit    ? 79_tag
                         : period.Side == PeriodColumn::Credit ? 81_tag
                                                               : 82_tag;
        columns << AmountColumn(period.Field, session.Text(side) + " - " + period.Caption).Dynamic();
    }
    columns << AmountColumn("Madean", 79_tag).AtLevel(30) << AmountColumn("Daen", 81_tag).AtLevel(30)
            << AmountColumn("TotalMadean", both(415_tag, 79_tag)).ShowIf(Chosen(values, EarlierSides))
            << AmountColumn("TotalDaen", both(415_tag, 81_tag)).ShowIf(Chosen(values, EarlierSides))
            << AmountColumn("MAllBal", both(526_tag, 79_tag)).AtLevel(5)
            << AmountColumn("DAllBal", both(526_tag, 81_tag)).AtLevel(5)
            << TextColumn("Cur_Code", 135_tag).ShowIf(Chosen(values, OwnCurrency))
            << AmountColumn("CurBalance", 4115_tag).ShowIf(Chosen(values, OwnCurrency));
    const TCurArray currencies = ChosenCurrencies(values);
    for (int i = 0; i < currencies.size(); ++i) {
        const QString code = u'-' + currencies[i].Cur_Code;
        columns << AmountColumn(QString("Mval%1").arg(i), both(526_tag, 79_tag) + code).Dynamic()
                << AmountColumn(QString("Dval%1").arg(i), both(526_tag, 81_tag) + code).Dynamic();
    }
    return columns;
}

// Leaves count, and parents only at the level chosen, so that nothing is counted twice.
struct Totals
{
    void Add(const Row& row)
    {
        const bool leaf = row["Acc_Sons"].AsInteger() == 0;
        if (!leaf && (Level == 0 || row["AccLevel"].AsInteger() != Level))
            return;
        const Extended earlier = row["OldBal"].AsFloat() + row["FirstBal"].AsFloat();
        const Extended closing = row["AllBal"].AsFloat();
        Debits += row["MBal"].AsFloat();
        Credits -= row["DBal"].AsFloat();
        (closing > 0 ? DebitBalances : CreditBalances) += closing;
        (earlier >= 0 ? EarlierDebit : EarlierCredit) += std::abs(earlier);
    }

    int Level = 0;
    Extended Debits = 0, Credits = 0, DebitBalances = 0, CreditBalances = 0, EarlierDebit = 0, EarlierCredit = 0;
};

QString RowStyle(const Row& row)
{
    if (row["Acc_Sons"].AsInteger() == 0)
        return "color:black";
    return row["Acc_FatherAcc"].AsInteger() < 1 ? "color:red" : "color:blue";
}

ReportPlan Plan(const ReportValues& values)
{
    ReportPlan plan = TrialBalancePlan(values.Session, Filter(values));
    plan.Fill = [level = Level(values)](ReportResult& result, const ReportRows& rows) {
        Totals totals{.Level = level};
        result.QryRepToJsonByCol(rows.Main, {.generalpro = [&](const Row& row, QJsonObject& written) {
                                     written["rowstyle"] = RowStyle(row);
                                     totals.Add(row);
                                 }});
        result.AddTotal("oldtotalmaden", 2221_tag, totals.EarlierDebit);
        result.AddTotal("oldtotaldaen", 2222_tag, totals.EarlierCredit);
        result.AddTotal("totaldaen", 103_tag, totals.Credits);
        result.AddTotal("totalmaden", 104_tag, totals.Debits);
        result.AddTotal("balancemaden", 2219_tag, totals.DebitBalances);
        result.AddTotal("balancedaen", 2220_tag, -totals.CreditBalances);
        result.AddTotal("balance", 82_tag, totals.CreditBalances + totals.DebitBalances);
    };
    return plan;
}

}  // namespace

ReportUnit ReBalanceReport()
{
    return {.Id = 30, .Name = 8940_tag, .Form = Form, .Columns = Columns, .Plan = Plan, .WritesEveryRow = true};
}
