#include "reports/accounts/AccountComparisonReport.h"

#include "reports/DateBuckets.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/PostingSource.h"
#include "reports/accounts/RunningBalance.h"
#include "reports/accounts/TrialBalanceQuery.h"
#include "reports/controls/Lists.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

namespace {

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo", .Group = "GroupBox2", .Level = 2, .WithCheck = false};
constexpr auto Materials = Lookups::Material.Named("F_MSMats").Multi();
constexpr int MostColumns = 400;
constexpr int TooManyColumns = 1731;

enum Kind
{
    Debits,
    Credits,
    Balances,
};

void Form(ReportForm& form)
{
    AddAccountChoicePages(form, 1);
    form.Page("TabSheet2", 189_tag);
    form.CheckBox("ch_JustBalance", 1367_tag);
    form.OpenGroup("GroupBox1", GroupLayout::CheckAndEdit);
    form.CheckBox("ch_enableAcclevel", 1365_tag);
    form.Integer("edt_Acclevel", {}, 1);
    form.CloseGroup();
    form.CheckBox("Ch_showPastBal", 1334_tag, true);
    form.Page("TSH_Mats", 51_tag);
    form.MultiFrame("F_MSMats", 52_tag, SearchTag::MaterialsAdvanced);
    AddOriginsPage(form, "TabSheet5");
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
    form.OpenGroup("RzPanel_grouprep_accbal5", GroupLayout::EditAndList);
    form.Integer("edtEvery", QString(form.Session.Text(514_tag) + u' ' + form.Session.Text(2186_tag)), 1, {.Level = 1});
    form.List("cboEvery", {}, FillPeriodEveryList(form), {.Level = 1});
    form.CloseGroup();
    form.OpenGroup("Pnl_ColSortType", GroupLayout::Box);
    form.List("cb_ColSortType", 202_tag, FillColSortTypeList(form));
    form.CloseGroup();
    // Of the postings that every account report reads, this form leaves these out.
    form.Lacks({"Cb_RateType", "Ebondid", "ENote", "cb_notestate"});
}

struct Column
{
    QString Caption;
    DateRange Days;
    QString Field;
};

bool WithEarlier(const ReportValues& values)
{
    return values.Flag("Ch_showPastBal", true);
}

QList<Column> ColumnsOf(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const DateRange range = Dates.Read(values);
    const PeriodSplit split{.RepeatDateType = TRepeatDateType(std::clamp(values.Integer("cboEvery", 1), 0, 2)),
                            .PeriodLength = std::max(1, values.Integer("edtEvery", 1)),
                            .SortByYear = values.Integer("cb_ColSortType") == 1};
    // An open end of the range is the first or the last day that has postings that the user may see.
    const TPeriodsArr periods =
        DateBuckets(session, range, split, VisiblePostings(session), "acc_moneymoves.mm_Date").Periods;
    QList<Column> columns;
    if (WithEarlier(values))
        columns << Column{session.Text(1305_tag), {{}, periods.first().FrmDate.AddDays(-1)}, "Prevbal"};
    if (periods.size() > MostColumns)
        session.Refuse(TooManyColumns, 8941_tag);
    for (int i = 0; i < periods.size(); ++i)
        columns << Column{periods[i].Cap, {periods[i].FrmDate, periods[i].ToDate}, QString("AccPeriod%1").arg(i)};
    return columns << Column{session.Text(123_tag), {{}, range.To}, "totalbal"};
}

ReportColumns Columns(const ReportValues& values)
{
    ReportColumns columns{KeyColumn("Acc_ID"), TextColumn("Acc_Name", 1338_tag).AtLevel(5).Pinned()};
    if (!values.Flag("ch_JustBalance"))
        columns << KeyColumn("Acc_ValTypeID") << TextColumn("Acc_ValType", 251_tag).AtLevel(30).Pinned();
    for (const Column& column : ColumnsOf(values))
        columns << AmountColumn(column.Field, column.Caption).AtLevel(5).Dynamic();
    return columns;
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    ReportPlan plan;
    PostingSource postings = ReadPostingSource(values, Dates);
    postings.WithOpening = WithEarlier(values);
    postings.State = PostedState::Posted;
    Sql& where = postings.Conditions;
    where += ChosenCostCentre.Read(values).Where("MM_CC") + RightsConditions(session, {RowsOf::Accounts});
    where += WhereAccountTree(plan, ChosenAccounts.Read(values).Chosen) + WhereClientGroupAccounts(values);
    where += WhereBillsWithLines(session, Materials.Read(values).Chosen);

    // The sides are those of the rows as the ledger shows them, the balances those of the postings.
    const QList<Column> columns = ColumnsOf(values);
    const Sql value = postings.Value(session);
    const Sql account = "join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id";
    const ShownPostings shown = ShowPostings(plan, session, postings, account, postings.Where(session));
    // Each posting's shown value is worked out once, into the sides and the balance of its account at its moment; the
    // columns, whose periods overlap, add those up. Summed for each column over the postings, it was worked out twice
    // for each column.
    plan.Table("accMoments_TEMP",
               Sql("select MM_Acc_Id as moment_account, acc_moneymoves.mm_Date as moment, "
                   "sum(if({}, {}, 0)) as moment_debit, sum(if({}, {}, 0)) as moment_credit, "
                   "sum({}) as moment_balance {} {} {} {} group by MM_Acc_Id, acc_moneymoves.mm_Date",
                   shown.Debit, shown.Value, shown.Credit, shown.Value, value, postings.FromForOwnValues(), account,
                   shown.Join, postings.Where(session)),
               "key (moment_account)");
    QList<Sql> sums, names;
    for (const Column& column : columns) {
        const Sql days = column.Days.Where("accMoments_TEMP.moment");
        for (const bool debit : {true, false}) {
            const Identifier name((debit ? "M" : "D") + column.Field);
            sums << Sql("sum(if(true {}, {}, 0)) as {}", days, debit ? Sql("moment_debit") : Sql("moment_credit"),
                        name);
            names << Sql("{}", name);
        }
        const Identifier balance("B" + column.Field);
        sums << Sql("sum(if(true {}, moment_balance, 0)) as {}", days, balance);
        names << Sql("{}", balance);
    }
    plan.Table(
        "accTrial_TEMP",
        Sql("select acc_account.Acc_ID, acc_account.acc_domain, {} from accMoments_TEMP "
            "join acc_account on acc_account.Acc_Id = accMoments_TEMP.moment_account group by acc_account.Acc_ID",
            Sql::Join(sums)),
        "key (acc_domain)");

    // An account deeper than the level adds up into its ancestor there.
    const int level = values.Flag("ch_enableAcclevel") ? std::max(1, values.Integer("edt_Acclevel", 1)) : 0;
    const Sql rows = level > 0 ? RollUpSelect(session, plan, {.Source = "accTrial_TEMP", .Sums = names, .Level = level})
                               : Sql("select accTrial_TEMP.*, acc1.Acc_Code, {} as acnc from accTrial_TEMP "
                                     "join acc_account acc1 on acc1.Acc_Id = accTrial_TEMP.Acc_ID",
                                     session.NameColumn("acc1.Acc_Name", "acc1.Acc_ename"));
    plan.Table("acc_TEMP2", rows, "primary key (Acc_ID)");

    const auto kindRows = [&](Kind kind, const Sql& table) {
        QList<Sql> items{Sql("Acc_ID, acnc as Acc_Name, Acc_Code, {} as Acc_ValType, {} as Acc_ValTypeID",
                             session.Text(kind == Debits    ? 79_tag
                                          : kind == Credits ? 81_tag
                                                            : 82_tag),
                             int(kind))};
        for (const Column& column : columns) {
            const Identifier debit("M" + column.Field), credit("D" + column.Field), balance("B" + column.Field),
                field(column.Field);
            items << (kind == Debits    ? Sql("{} as {}", debit, field)
                      : kind == Credits ? Sql("-{} as {}", credit, field)
                                        : Sql("{} as {}", balance, field));
        }
        return Sql("select {} from {}", Sql::Join(items), table);
    };
    if (values.Flag("ch_JustBalance")) {
        plan.Select = kindRows(Balances, "acc_TEMP2") + "order by Acc_Code, Acc_ID";
    } else {
        // Each read of a work table needs a copy of its own.
        plan.Table("acc_TEMP3", "select * from acc_TEMP2");
        plan.Table("acc_TEMP4", "select * from acc_TEMP2");
        plan.Select =
            Sql("{} union all {} union all {} order by Acc_Code, Acc_ID, Acc_ValTypeID", kindRows(Debits, "acc_TEMP2"),
                kindRows(Credits, "acc_TEMP3"), kindRows(Balances, "acc_TEMP4"));
    }
    return plan;
}

}  // namespace

ReportUnit AccComparisonReport()
{
    return {.Id = 714, .Name = 8949_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
