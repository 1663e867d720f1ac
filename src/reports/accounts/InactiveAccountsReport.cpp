#include "reports/accounts/InactiveAccountsReport.h"

#include "accounts/AccFunctions.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/PostingSource.h"
#include "reports/accounts/RunningBalance.h"
#include "session/BC_Usersession.h"

namespace {

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo"};

void Form(ReportForm& form)
{
    AddAccountChoicePages(form, 20);
    // The stored totals that these choices read are not shown to every user.
    if (MaySeeStoredBalances(form.Session)) {
        form.Page("TabSheet4", 189_tag);
        form.CheckBox("Ch_HideBalancedAccs", 4911_tag);
        form.CheckBox("Ch_HideEmptyAccs", 4912_tag);
    }
    AddOriginsPage(form, "PageSourcesOptions");
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
    // Of the postings that every account report reads, this form leaves these out.
    form.Lacks({"Cb_RateType", "Ebondid", "ENote", "cb_notestate"});
}

ReportColumns Columns(const ReportValues& values)
{
    // The account's stored totals, of all its postings: not of those in the period, nor of those the user may see.
    const bool stored = MaySeeStoredBalances(values.Session);
    return {KeyColumn("Acc_ID"),
            TextColumn("Acc_Name", 1338_tag).AtLevel(5),
            TextColumn("acc_code", 243_tag),
            AmountColumn("acc_madean", 79_tag).AtLevel(5).OnlyIf(stored),
            AmountColumn("acc_daen", 81_tag).AtLevel(5).OnlyIf(stored),
            AmountColumn("acc_balace", 82_tag).AtLevel(5).OnlyIf(stored)};
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    ReportPlan plan;
    Sql accounts = WhereAccountTree(plan, ChosenAccounts.Read(values).Chosen, "acc_account.Acc_Id");
    accounts += WhereClientGroupAccounts(values);
    accounts += "and acc_account.Acc_Sons = 0 and acc_account.Acc_Type <> 1";
    accounts += RightsConditions(session, {RowsOf::Accounts});

    // Unposted vouchers count as movement too.
    PostingSource postings = ReadPostingSource(values, Dates);
    postings.Conditions += ChosenCostCentre.Read(values).Where("MM_CC");
    plan.Table("activeaccs_TEMP",
               Sql("select distinct MM_Acc_Id from acc_moneymoves join acc_bonds on acc_bonds.Bn_Id = MM_Bn_Id "
                   "join acc_account on acc_account.Acc_Id = MM_Acc_Id {} {}",
                   postings.Where(session), accounts),
               "primary key (MM_Acc_Id)");

    const bool stored = MaySeeStoredBalances(session);
    Sql debit = "acc_account.acc_madeanBal", credit = "-acc_account.acc_daenBal", sides;
    if (stored) {
        // The sides of an account in the company's currency are those of its rows as the ledger shows them, at the
        // cent with a bill's cents folded into its rows, of the postings that its stored totals take in. The balance
        // stays the stored one, which is that of the postings.
        plan.Table("staticaccs_TEMP",
                   Sql("select acc_account.Acc_Id as static_account from acc_account "
                       "where acc_account.Cur_Id = {} and acc_account.Acc_Id not in "
                       "(select MM_Acc_Id from activeaccs_TEMP) {}",
                       BasicCurrencyId, accounts),
                   "primary key (static_account)");
        const PostingSource all;
        const Sql counted = Sql("where acc_moneymoves.MM_Acc_Id in (select static_account from staticaccs_TEMP) "
                                "and acc_bonds.per_level <> 1000 {}",
                                TDc_AccFunctions::AddPostedBnCondition());
        const ShownPostings shown = ShowPostings(plan, session, all, {}, counted);
        plan.Table("staticsides_TEMP",
                   Sql("select MM_Acc_Id as side_account, sum(if({}, {}, 0)) as side_debit, "
                       "sum(if({}, -{}, 0)) as side_credit {} {} {} group by MM_Acc_Id",
                       shown.Debit, shown.Value, shown.Credit, shown.Value, all.FromForOwnValues(), shown.Join,
                       counted),
                   "primary key (side_account)");
        sides = "left join staticsides_TEMP on staticsides_TEMP.side_account = acc_account.Acc_Id";
        debit = Sql("if(acc_account.Cur_Id = {}, ifnull(side_debit, 0), {})", BasicCurrencyId, debit);
        credit = Sql("if(acc_account.Cur_Id = {}, ifnull(side_credit, 0), {})", BasicCurrencyId, credit);
    }
    Sql select(R"(select acc_account.Acc_Id as Acc_ID, {} as Acc_Name, acc_account.Acc_code as acc_code,
                         {} as acc_madean, {} as acc_daen,
                         acc_account.acc_madeanBal + acc_account.acc_daenBal as acc_balace
                  from acc_account {}
                  where acc_account.Acc_Id not in (select MM_Acc_Id from activeaccs_TEMP) {})",
               session.NameColumn("acc_account.Acc_Name", "acc_account.Acc_ename"), debit, credit, sides, accounts);
    select += SqlIf(stored && values.Flag("Ch_HideBalancedAccs"),
                    "and acc_account.acc_madeanBal + acc_account.acc_daenBal <> 0");
    select += SqlIf(stored && values.Flag("Ch_HideEmptyAccs"),
                    "and (acc_account.acc_madeanBal <> 0 or acc_account.acc_daenBal <> 0)");
    plan.Select = select + "order by acc_account.Acc_code, acc_account.Acc_Id";
    return plan;
}

}  // namespace

ReportUnit StaticAccsReport()
{
    return {.Id = 711, .Name = 8947_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
