#include "reports/accounts/AccountStatisticsReport.h"

#include "accounts/AccFunctions.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/PostingSource.h"
#include "reports/accounts/RunningBalance.h"
#include "reports/controls/CustomFieldControls.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

namespace {

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo", .Level = 2};
constexpr auto CounterAccount =
    Lookups::Account.Named("frm_AginstAcc").Captioned(1304_tag).Searching(SearchTag::AccountsAndGroups);
constexpr auto Store = Lookups::Store.Named("Fram_Store").Reaching(Reach::Itself);
constexpr auto Materials = Lookups::Material.Named("F_MSMats").Multi();

enum Depth
{
    AccountRows,
    VoucherRows,
};

// Of the stored balance.
enum BalanceSign
{
    CreditBalances,
    DebitBalances,
    ZeroBalances,
};

void AddBalanceSigns(ReportForm& form)
{
    form.CheckList("ch_ViewAccs", 5550_tag,
                   form.Items({{1325_tag, CreditBalances}, {1326_tag, DebitBalances}, {1698_tag, ZeroBalances}},
                              {CreditBalances, DebitBalances, ZeroBalances}));
}

// The balances whose kinds are ticked.
Sql WhereBalanceSign(const ReportValues& values, const Sql& balance)
{
    Sql where = SqlIf(!values.IsChecked("ch_ViewAccs", CreditBalances), Sql("and {} >= 0", balance));
    where += SqlIf(!values.IsChecked("ch_ViewAccs", DebitBalances), Sql("and {} <= 0", balance));
    return where + SqlIf(!values.IsChecked("ch_ViewAccs", ZeroBalances), Sql("and {} <> 0", balance));
}

// Debits and credits not negative, of the postings as the ledger shows them.
Sql DebitAndCredit(const ShownPostings& shown, const Sql& counted)
{
    return Sql("sum(if({} and {}, {}, 0)) as acc_madean, sum(if({} and {}, -{}, 0)) as acc_daen", shown.Debit, counted,
               shown.Value, shown.Credit, counted, shown.Value);
}

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    ChosenAccounts.Add(form);
    CounterAccount.Add(form);
    ChosenCostCentre.Add(form);
    CurrencyControl{.Level = 1}.Add(form);
    BranchControl{.Level = 1}.Add(form);
    form.List("Cb_SearchDepth", 2074_tag, form.Items({{280_tag, AccountRows}, {142_tag, VoucherRows}}, {AccountRows}),
              {.Level = 1});
    form.Page("TabSheet2", 189_tag);
    ChosenClientGroup.Add(form);
    Store.Add(form);
    AddBalanceSigns(form);
    form.Page("TabSheet3", 280_tag);
    ChosenAccounts.Searching(SearchTag::PostingAccounts).AtLevel(FullDetail).AddCompanion(form);
    form.Page("TSH_Mats", 51_tag);
    form.MultiFrame("F_MSMats", 52_tag, SearchTag::MaterialsAdvanced);
    AddOriginsPage(form, "TabSheet5");
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
    form.OpenGroup("Grp_BillId", GroupLayout::Box);
    form.CheckBox("Ch_showPastBal", 1334_tag, true);
    form.CloseGroup();
    form.Page("PageCustomFieldsSearch", 194_tag);
    AddCustomFieldFilters(form, CustomCard::Bond);
    // Of the postings that every account report reads, this form leaves these out.
    form.Lacks({"Cb_RateType", "Ebondid", "ENote", "cb_notestate"});
}

bool WithVouchers(const ReportValues& values)
{
    return values.Integer("Cb_SearchDepth") == VoucherRows;
}

ReportColumns Columns(const ReportValues& values)
{
    const bool vouchers = WithVouchers(values);
    return ReportColumns{KeyColumn("rowstyle"),
                         KeyColumn("Acc_ID"),
                         KeyColumn("MM_Bn_Id"),
                         TextColumn("Acc_Name", 1338_tag).AtLevel(5),
                         TextColumn("acc_code", 243_tag),
                         TextColumn("Bond_name", 3432_tag).AtLevel(5).ShowIf(vouchers),
                         TextColumn("Bn_Tid", 151_tag).AtLevel(5).ShowIf(vouchers),
                         DateColumn("mm_Date", 106_tag).AtLevel(5).ShowIf(vouchers),
                         AmountColumn("acc_oldbalace", 1305_tag),
                         AmountColumn("acc_madean", 79_tag).AtLevel(5),
                         AmountColumn("acc_daen", 81_tag).AtLevel(5),
                         AmountColumn("acc_balace", 82_tag).AtLevel(5)} +
           CustomFieldColumns(values.Session, CustomCard::Bond, vouchers) +
           ReportColumns{TextColumn("MM_Note", 70_tag).ShowIf(vouchers),
                         TextColumn("Bn_Note", 2997_tag).ShowIf(vouchers)};
}

// The accounts: leaves that the user may see, of the chosen subtrees and client group, by their stored balance when
// that is asked for.
Sql WhereAccounts(ReportPlan& plan, const ReportValues& values, bool byStoredBalance = true)
{
    Sql where = "and acc_account.Acc_Sons = 0 and acc_account.Acc_Type <> 1";
    where += WhereAccountTree(plan, ChosenAccounts.Read(values).Chosen);
    where += WhereClientGroupAccounts(values);
    where += SqlIf(byStoredBalance, WhereBalanceSign(values, "(acc_account.acc_madeanBal + acc_account.acc_daenBal)"));
    return where + RightsConditions(values.Session, {RowsOf::Accounts});
}

ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    ReportPlan plan;
    PostingSource postings = ReadPostingSource(values, Dates);
    const bool withEarlier = values.Flag("Ch_showPastBal", true) && !postings.Dates.From.IsZero();
    postings.WithOpening = withEarlier;
    postings.State = PostedState::Posted;
    postings.Conditions +=
        ChosenCostCentre.Read(values).Where("MM_CC") + CounterAccount.Read(values).Where("MM_RAcc_Id");
    const IdFilter store = Store.Read(values);
    postings.Conditions += GetCustomFieldsConditionByCat(values, "PageCustomFieldsSearch") +
                           WhereBillsWithLines(session, Materials.Read(values).Chosen, store ? store.Id() : 0);
    const Sql value = postings.Value(session);
    const Sql inPeriod = withEarlier ? Sql("not {}", postings.IsOpening()) : Sql("true");
    const Sql account = "join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id";
    const Sql where = postings.Where(session) + WhereAccounts(plan, values);
    // A voucher is of one day, so that the vouchers of the period alone show their postings as all of them do.
    const ShownPostings shown = ShowPostings(plan, session, postings, account, where);
    const Sql joins = postings.From() + account + shown.Join + PostingText::PaperJoin();
    const Sql custom = TCustomField::AddCustomFieldsToQuery(session, CustomCard::Bond);
    const Sql notes = Sql(", {} as MM_Note, acc_bonds.Bn_Note", TDc_Functions::GetBondNoteSQl(false));
    const auto sides = [&](const Sql& counted) { return DebitAndCredit(shown, counted); };

    // One work table for each half, since a temporary table can be read only once in a statement.
    Sql accounts("select sum({}) as acc_balace, acc_account.Acc_ID, {} as Acc_Name, acc_account.acc_code, {}, "
                 "{} as acc_oldbalace, cast(null as signed) as MM_Bn_Id, date(null) as mm_Date, "
                 "cast(null as char) as Bond_name, cast(null as signed) as Bn_Tid",
                 value, session.NameColumn("acc_account.Acc_Name", "acc_account.Acc_ename"), sides(inPeriod),
                 withEarlier ? Sql("sum(if({}, {}, 0))", postings.IsOpening(), value) : Sql("cast(null as decimal)"));
    // An account's row is of many vouchers, and has none of their notes.
    accounts += custom + ", cast(null as char) as MM_Note, cast(null as char) as Bn_Note" + joins + where;
    plan.Table("AccStat_TEMP", accounts + "group by acc_moneymoves.MM_Acc_Id");
    if (!WithVouchers(values)) {
        plan.Select = "select * from AccStat_TEMP order by acc_code, Acc_ID";
    } else {
        PostingSource inRange = postings;
        inRange.WithOpening = false;
        // The running balance starts anew with each account and leaves out what is earlier than the period.
        Sql vouchers(R"(select sum(sum({})) over (partition by acc_account.Acc_ID
                                                   order by min(acc_moneymoves.mm_Date), acc_moneymoves.MM_Bn_Id
                                                   rows unbounded preceding) as acc_balace,
                               acc_account.Acc_ID, cast(null as char) as Acc_Name, acc_account.acc_code, {},
                               {} as acc_oldbalace,
                               acc_moneymoves.MM_Bn_Id, min(acc_moneymoves.mm_Date) as mm_Date, {}, {} as Bn_Tid)",
                     value, sides("true"), withEarlier ? Sql("0") : Sql("cast(null as decimal)"),
                     session.Functions->GetBnOrginName({.AsNAme = "Bond_name", .AddPN = true}),
                     PostingText::DocumentNumber("Bn_Origin"));
        vouchers += custom + notes + joins + inRange.Where(session) + WhereAccounts(plan, values);
        plan.Table("AccStatBonds_TEMP", vouchers + "group by acc_moneymoves.MM_Bn_Id, acc_moneymoves.MM_Acc_Id");
        plan.Select = R"(select * from AccStat_TEMP union all select * from AccStatBonds_TEMP
                         order by acc_code, Acc_ID, mm_Date, MM_Bn_Id)";
    }
    plan.Filling.StylePro = [](const WrittenCell& cell, QJsonObject& written) {
        if (cell.Field == "Bn_Tid" && cell.Value.IsNull())
            written["rowstyle"] = "color:antiquewhite;";
    };
    return plan;
}

// The collection rate: what the credits of the period are of its debits.
void RateForm(ReportForm& form)
{
    AddAccountChoicePages(form, 1);
    form.Page("TabSheet2", 189_tag);
    AddBalanceSigns(form);
    AddOriginsPage(form, "TabSheet5");
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
    // Of the postings that every account report reads, this form leaves these out.
    form.Lacks({"Cb_RateType", "Ebondid", "ENote", "cb_notestate"});
}

ReportColumns RateColumns(const ReportValues&)
{
    return {KeyColumn("Acc_ID"),
            TextColumn("Acc_Name", 1338_tag).AtLevel(5),
            TextColumn("acc_code", 243_tag),
            AmountColumn("acc_madean", 79_tag).AtLevel(30),
            AmountColumn("acc_daen", 81_tag).AtLevel(30),
            AmountColumn("acc_balace", 82_tag).AtLevel(5),
            AmountColumn("acc_CollectPercent", 549_tag).AtLevel(5)};
}

ReportPlan RatePlan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    ReportPlan plan;
    PostingSource postings = ReadPostingSource(values, Dates);
    postings.State = PostedState::Posted;
    postings.Conditions += ChosenCostCentre.Read(values).Where("MM_CC");
    const Sql value = postings.Value(session);
    const Sql account = "join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id";
    const Sql where = postings.Where(session) + WhereAccounts(plan, values, false);
    const ShownPostings shown = ShowPostings(plan, session, postings, account, where);
    Sql sums("select acc_account.Acc_ID, {} as Acc_Name, acc_account.acc_code, {}, sum({}) as acc_balace",
             session.NameColumn("acc_account.Acc_Name", "acc_account.Acc_ename"), DebitAndCredit(shown, "true"), value);
    sums += postings.From() + account + shown.Join + where;
    plan.Table("collectionaccrate_TEMP", sums + "group by acc_moneymoves.MM_Acc_Id");
    Sql select(R"(select collectionaccrate_TEMP.*,
                         case when acc_madean = 0 and acc_daen = 0 then 0
                              when acc_madean = 0 then 100
                              else round(acc_daen * 100 / acc_madean, 3) end as acc_CollectPercent
                  from collectionaccrate_TEMP where true)");
    select += WhereBalanceSign(values, "acc_balace");
    plan.Select = select + "order by acc_code, Acc_ID";
    return plan;
}

}  // namespace

ReportUnit AccStaticsReport()
{
    return {.Id = 289, .Name = 8944_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}

ReportUnit AccCollectionRateReport()
{
    return {.Id = 713, .Name = 8948_tag, .Form = RateForm, .Columns = RateColumns, .Plan = RatePlan};
}
