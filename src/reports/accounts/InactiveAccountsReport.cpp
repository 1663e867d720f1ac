#include "reports/accounts/InactiveAccountsReport.h"

#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/PostingSource.h"
#include "session/BC_Usersession.h"

namespace {

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo"};
constexpr auto Accounts = Lookups::Account.Named("Frame_Acc1")
                              .Searching(SearchTag::AccountsAndGroups)
                              .Reaching(Reach::Itself)
                              .AtLevel(20)
                              .Multi()
                              .WithCompanion("F_MSAccs");
constexpr auto CostCentre = Lookups::CostCentre.Named("Frm_Cc").Captioned(1327_tag);
constexpr auto ClientGroup = Lookups::ClientGroup.Captioned(136_tag);

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Accounts.Add(form);
    CostCentre.Add(form);
    CurrencyControl().Add(form);
    ClientGroup.Add(form);
    BranchControl{.Level = 20}.Add(form);
    form.Page("TabSheet3", 280_tag);
    Accounts.Searching(SearchTag::PostingAccounts).AtLevel(FullDetail).AddCompanion(form);
    form.Page("TabSheet4", 189_tag);
    form.CheckBox("Ch_HideBalancedAccs", 4911_tag);
    form.CheckBox("Ch_HideEmptyAccs", 4912_tag);
    AddOriginsPage(form, "PageSourcesOptions");
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
}

ReportColumns Columns(const ReportValues&)
{
    return {KeyColumn("Acc_ID"),
            TextColumn("Acc_Name", 1338_tag).AtLevel(5),
            TextColumn("acc_code", 243_tag),
            AmountColumn("acc_madean", 79_tag).AtLevel(5),
            AmountColumn("acc_daen", 81_tag).AtLevel(5),
            AmountColumn("acc_balace", 82_tag).AtLevel(5)};
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    ReportPlan plan;
    Sql accounts = WhereAccountTree(plan, Accounts.Read(values).Chosen, "acc_account.Acc_Id");
    if (const IdFilter group = ClientGroup.Read(values))
        accounts += Sql("and acc_account.Acc_Id in (select Client_Acc_ID from client where ID_GROUP in {})",
                        group.Ids.isEmpty() ? IdList{-1} : group.Ids);
    accounts += "and acc_account.Acc_Sons = 0 and acc_account.Acc_Type <> 1";
    accounts += RightsConditions(session, {RowsOf::Accounts});

    // Unposted vouchers count as movement too.
    PostingSource postings = ReadPostingSource(values, Dates);
    postings.Conditions += CostCentre.Read(values).Where("MM_CC");
    plan.Table("activeaccs_TEMP",
               Sql("select distinct MM_Acc_Id from acc_moneymoves join acc_bonds on acc_bonds.Bn_Id = MM_Bn_Id "
                   "join acc_account on acc_account.Acc_Id = MM_Acc_Id {} {}",
                   postings.Where(session), accounts),
               "primary key (MM_Acc_Id)");

    Sql select(R"(select acc_account.Acc_Id as Acc_ID, {} as Acc_Name, acc_account.Acc_code as acc_code,
                         acc_account.acc_madeanBal as acc_madean, -acc_account.acc_daenBal as acc_daen,
                         acc_account.acc_madeanBal + acc_account.acc_daenBal as acc_balace
                  from acc_account
                  where acc_account.Acc_Id not in (select MM_Acc_Id from activeaccs_TEMP) {})",
               session.NameColumn("acc_account.Acc_Name", "acc_account.Acc_ename"), accounts);
    select += SqlIf(values.Flag("Ch_HideBalancedAccs"), "and acc_account.acc_madeanBal + acc_account.acc_daenBal <> 0");
    select +=
        SqlIf(values.Flag("Ch_HideEmptyAccs"), "and (acc_account.acc_madeanBal <> 0 or acc_account.acc_daenBal <> 0)");
    plan.Select = select + "order by acc_account.Acc_code, acc_account.Acc_Id";
    return plan;
}

}  // namespace

ReportUnit StaticAccsReport()
{
    return {.Id = 711, .Name = 8947_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
