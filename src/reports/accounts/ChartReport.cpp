#include "reports/accounts/ChartReport.h"

#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

namespace {

// A choice stands for itself, without what lies below it.
constexpr auto Accounts = Lookups::Account.Named("Frm_Acc")
                              .Searching(SearchTag::AccountsAndGroups)
                              .Reaching(Reach::Itself)
                              .AtLevel(30)
                              .Multi()
                              .WithCompanion("F_MultiSelect1");

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Accounts.Add(form);
    form.Page("TabSheet2", 189_tag);
    Accounts.Searching(SearchTag::PostingAccounts).AtLevel(5).AddCompanion(form);
}

ReportColumns Columns(const ReportValues& values)
{
    // The stored balance holds every posting of the account and of those below it, seen by the user or not.
    return {KeyColumn("Acc_Id"),
            KeyColumn("Cur_Id"),
            TextColumn("Acc_Name", 1338_tag).AtLevel(5),
            TextColumn("acc_code", 243_tag).AtLevel(5),
            TextColumn("Cur_Code", 135_tag).AtLevel(5),
            AmountColumn("acc_balance", 82_tag).AtLevel(5).OnlyIf(MaySeeStoredBalances(values.Session))};
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const IdList chosen = Accounts.Read(values).Chosen;
    ReportPlan plan;
    plan.Select = Sql(R"(select acc_account.Acc_Id, {} as Acc_Name, acc_account.acc_code, currency.Cur_Id,
                                {} as acc_balance, currency.Cur_Code
                         from acc_account join currency on currency.cur_id = acc_account.cur_id
                         where acc_account.Acc_Id > 0 and Acc_Type not in (1, 10, 11) {} {}
                         order by acc_account.acc_code, acc_account.Acc_Id)",
                      session.NameColumn("acc_account.Acc_Name", "acc_account.Acc_ename"),
                      TDc_Functions::RoundValSql("acc_balance", session.Functions->GetRoundPriceDigits()),
                      RightsConditions(session, {RowsOf::Accounts}),
                      SqlIf(!chosen.isEmpty(), Sql("and acc_account.acc_id in {}", chosen)));
    return plan;
}

}  // namespace

ReportUnit AccListReport()
{
    return {.Id = 21, .Name = 8950_tag, .Form = Form, .Columns = Columns, .Plan = Plan, .WritesEveryRow = true};
}
