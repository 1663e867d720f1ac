#include "reports/accounts/AccountBalancesReport.h"

#include "reports/DateBuckets.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/PostingSource.h"
#include "reports/accounts/RunningBalance.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"

namespace {

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo", .Group = "RzPanel_grouprep_accbal3"};
constexpr auto Account = Lookups::Account.Named("Frame_Acc1").Searching(SearchTag::AccountsAndGroups).AtLevel(5);
constexpr auto CounterAccount =
    Lookups::Account.Named("frm_AginstAcc").Captioned(1304_tag).Searching(SearchTag::AccountsAndGroups);
constexpr auto CostCentre = Lookups::CostCentre.Named("Frame_Acc3").Captioned(1327_tag);
// The balance of each side, beside the movements of "Debit" and "Credit": the columns, their tiles and the filter's
// limits name it alike.
constexpr Tag DebitBalances = 1328_tag;
constexpr Tag CreditBalances = 1329_tag;
constexpr ComparisonControls DebitLimit{"RzPanel_grouprep_accbal1", "CB_MadCon", "ED_MadVal", DebitBalances};
constexpr ComparisonControls CreditLimit{"RzPanel_grouprep_accbal2", "CB_DaeCon", "ED_DaeVal", CreditBalances};
constexpr PeriodLengthControls PeriodLength{.Group = "RzPanel_grouprep_accbal5", .Length = 30};
constexpr int TooManyColumns = 1731;
constexpr int MostPeriods = 5000;

enum Grouping
{
    ByAccount = 1,
    ByCostCentre,
    ByBranch,
};

enum BalanceKind
{
    AnyBalance,
    DebitBalance,
    CreditBalance,
};

bool Groups(const ReportValues& values, Grouping grouping)
{
    return values.IsChecked("ch_GroupBy", grouping);
}

bool ByPeriod(const ReportValues& values)
{
    return values.Flag("ch_GroupByPeriod");
}

void Form(ReportForm& form)
{
    form.Page("PageSearchOts", 133_tag);
    Dates.Add(form);
    Account.Add(form);
    CounterAccount.Add(form);
    CostCentre.Add(form);
    CurrencyControl().Add(form);
    BranchControl{.Level = 20}.Add(form);
    form.Page("TabSheet2", 189_tag);
    form.List("Rb_showacctype", 5550_tag,
              form.Items({{23_tag, AnyBalance}, {1326_tag, DebitBalance}, {1325_tag, CreditBalance}}));
    DebitLimit.Add(form);
    CreditLimit.Add(form);
    form.OpenGroup("RzPanel_grouprep_accbal4", GroupLayout::Box, 195_tag);
    QList<ReportChoice> groupings{{1338_tag, ByAccount}, {43_tag, ByCostCentre}};
    if (form.Session.Branch->br_count > 0)
        groupings.append({61_tag, ByBranch});
    form.CheckList("ch_GroupBy", 195_tag, form.Items(groupings, {ByAccount}));
    form.CheckBox("ch_GroupByPeriod", 2549_tag);
    PeriodLength.Add(form);
    form.CloseGroup();
    form.CheckBox("CH_ShowZeroBal", 1331_tag);
    form.CheckBox("ch_ShowSpecificCur", 145_tag);
    form.CheckBox("Ch_ShowOverLimitAccs", 8303_tag);
    AddOriginsPage(form, "PageSourcesOptions");
    // Of the postings that every account report reads, this form leaves these out.
    form.Lacks({"Cb_RateType", "Ebondid", "ENote", "cb_notestate"});
}

ReportColumns Columns(const ReportValues& values)
{
    const bool byPeriod = ByPeriod(values);
    return {KeyColumn("MM_Acc_ID"),
            KeyColumn("MM_CC"),
            KeyColumn("br_id"),
            DateColumn("Sdate", 25_tag).AtLevel(5).ShowIf(byPeriod),
            DateColumn("Edate", 26_tag).AtLevel(5).ShowIf(byPeriod),
            TextColumn("Acc_Name", 1338_tag).AtLevel(5).ShowIf(Groups(values, ByAccount)),
            TextColumn("acc_code", 243_tag).ShowIf(Groups(values, ByAccount)),
            TextColumn("cc_Name", 43_tag).CheckedList().AtLevel(5).ShowIf(Groups(values, ByCostCentre)),
            TextColumn("br_Name", 61_tag)
                .CheckedList()
                .AtLevel(5)
                .ShowIf(Groups(values, ByBranch) && values.Session.Branch->ShowBranch()),
            AmountColumn("madeen", 79_tag),
            AmountColumn("Daen", 81_tag),
            AmountColumn("madeenb", DebitBalances).AtLevel(5),
            AmountColumn("Daenb", CreditBalances).AtLevel(5)};
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    ReportPlan plan;
    PostingSource postings = ReadPostingSource(values, Dates);
    postings.State = PostedState::Posted;
    postings.OnlyOwnCurrency = values.Flag("ch_ShowSpecificCur");
    Sql& where = postings.Conditions;
    const IdFilter account = Account.Read(values);
    where += account ? account.Where("acc_moneymoves.MM_Acc_Id")
                     : Sql("and acc_account.Acc_Type not in (1, 10, 11) and acc_account.Acc_Sons = 0");
    where += CostCentre.Read(values).Where("MM_CC") + CounterAccount.Read(values).Where("MM_RAcc_Id");
    where += RightsConditions(session, {RowsOf::Accounts});
    // Where the rows in other currencies are not read, their bills' cents go with them, as in the ledger.
    where += SqlIf(postings.DropsOtherCurrencies(), Sql("and not {}", IsBillCent()));
    where += SqlIf(values.Flag("Ch_ShowOverLimitAccs"), R"(and acc_maxval <> 0
        and acc_maxval < (acc_madeanBal + acc_daenBal) * if(acc_alertdirc = 1, -1, 1))");

    const Sql accounts = "join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id";
    // By cost centre, a voucher's cents on an account fold into the rows of their own centre, as its ledger shows them.
    const ShownPostings shown = ShowPostings(plan, session, postings, accounts, postings.Where(session),
                                             Groups(values, ByCostCentre) ? Sql("acc_moneymoves.MM_CC") : Sql());
    QList<Sql> items{Sql("{} as Acc_Name, acc_account.acc_code",
                         session.NameColumn("acc_account.Acc_Name", "acc_account.Acc_ename")),
                     Sql("sum(if({}, {}, 0)) as madeen, sum(if({}, -{}, 0)) as Daen, sum({}) as net_balance",
                         shown.Debit, shown.Value, shown.Credit, shown.Value, postings.Value(session)),
                     "MM_Acc_ID", "MM_CC", "bond_brid"};
    QList<Sql> groups, order;
    if (Groups(values, ByAccount))
        groups << "MM_Acc_ID", order << "acc_code";
    if (ByPeriod(values)) {
        const DateBuckets periods(session, postings.Dates, PeriodLength.Read(values), VisiblePostings(session),
                                  "acc_moneymoves.mm_Date");
        if (periods.Periods.size() > MostPeriods)
            session.Refuse(TooManyColumns, 8941_tag);
        items << Sql("{} as datindex, {} as Sdate, {} as Edate", periods.Index(), periods.FirstDay(),
                     periods.LastDay());
        groups << "datindex", order << "datindex";
    }
    if (Groups(values, ByCostCentre))
        groups << "MM_CC", order << "MM_CC";
    if (Groups(values, ByBranch))
        groups << "bond_brid", order << "bond_brid";
    Sql sums("select {}", Sql::Join(items));
    sums += postings.From() + accounts + shown.Join;
    sums += postings.Where(session) + Clause("group by", Sql::Join(groups));
    plan.Table("accbal_TEMP", sums);

    // The balance is that of the postings, as in the trial balance, which the sides as shown can stand a cent from.
    Sql select(R"(select accbal_TEMP.*, greatest(net_balance, 0) as madeenb, greatest(-net_balance, 0) as Daenb,
                         {} as cc_Name, {} as br_Name,
                         bond_brid as br_id
                  from accbal_TEMP
                  left join acc_costcenter on acc_costcenter.CC_Id = accbal_TEMP.MM_CC
                  left join comp_branchs on comp_branchs.br_id = accbal_TEMP.bond_brid
                  where true)",
               session.NameColumn("acc_costcenter.CC_Name", "acc_costcenter.CC_eName"),
               session.NameColumn("comp_branchs.br_name", "comp_branchs.br_latinname"));
    const int kind = values.Integer("Rb_showacctype");
    select +=
        SqlIf(kind == CreditBalance, "and net_balance <= 0") + SqlIf(kind == DebitBalance, "and net_balance >= 0");
    select += SqlIf(!values.Flag("CH_ShowZeroBal"), "and net_balance <> 0");
    // A limit on one side lets the rows of the other side pass.
    if (const Sql limit = DebitLimit.Where(values, "net_balance"); !limit.IsEmpty())
        select += Sql("and (net_balance < 0 or (true {}))", limit);
    if (const Sql limit = CreditLimit.Where(values, "-net_balance"); !limit.IsEmpty())
        select += Sql("and (net_balance > 0 or (true {}))", limit);
    plan.Select = select + Clause("order by", Sql::Join(order + QList<Sql>{"MM_Acc_ID", "MM_CC", "bond_brid"}));
    plan.Fill = [](ReportResult& result, const ReportRows& rows) {
        const TRepTotals sums = result.QryRepToJsonByCol(
            rows.Main, {.columnsumtotal = {{"madeenb"}, {"Daenb"}}, .addtotalssumtojson = false});
        result.AddTotal("madean", DebitBalances, sums[0].res);
        result.AddTotal("daen", CreditBalances, sums[1].res);
        result.AddTotal("total", 82_tag, sums[0].res - sums[1].res);
    };
    return plan;
}

}  // namespace

ReportUnit AccBalanceReport()
{
    return {.Id = 28, .Name = 8946_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
