#include "reports/accounts/BranchBalancesReport.h"

#include "accounts/AccFunctions.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/PostingSource.h"
#include "session/BC_Usersession.h"

namespace {

// The dates share their group with the layout and the level.
constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo", .Group = nullptr, .Level = 2};
constexpr auto Accounts = Lookups::Account.Named("Frame_Acc1")
                              .Searching(SearchTag::AccountsAndGroups)
                              .Reaching(Reach::Itself)
                              .AtLevel(1)
                              .Multi()
                              .WithCompanion("F_MultiSelect1");
constexpr auto CounterAccount =
    Lookups::Account.Named("frm_AginstAcc").Captioned(1304_tag).Searching(SearchTag::AccountsAndGroups);
constexpr auto CostCentre = Lookups::CostCentre.Named("Frame_Acc3").Captioned(1327_tag);
constexpr auto Delegate = Lookups::Delegate.Named("frm_del");

enum Layout
{
    BranchesAsColumns,
    AccountsAsColumns,
};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Accounts.Add(form);
    CounterAccount.Add(form);
    CostCentre.Add(form);
    CurrencyControl{.Level = 1}.Add(form);
    BranchControl{.Level = 1}.Add(form);
    form.Page("TabSheet2", 280_tag);
    Accounts.AtLevel(1).AddCompanion(form);
    form.Page("TabSheet_Advanced", 189_tag);
    Delegate.Add(form);
    form.CheckBox("CH_ShowZeroBal", 1331_tag, true);
    AddOriginsPage(form, "TabSheet5");

    form.Page("PageOther", 3526_tag);
    form.OpenGroup("GroupBox1", GroupLayout::Box, 24_tag);
    Dates.Add(form);
    const auto joined = [&](Tag first, Tag second) {
        return form.Session.Text(first) + " / " + form.Session.Text(second);
    };
    form.List("cb_viewMod", 5550_tag,
              form.Items({{joined(280_tag, 378_tag), BranchesAsColumns}, {joined(378_tag, 280_tag), AccountsAsColumns}},
                         {BranchesAsColumns}));
    form.OpenGroup("RzGroupBox1", GroupLayout::CheckAndEdit);
    form.CheckBox("ch_enableAccslevel", 1365_tag);
    form.Integer("Edit_AccsLevel", {}, 1);
    form.CloseGroup();
    form.CloseGroup();
    // Of the postings that every account report reads, this form leaves these out.
    form.Lacks({"Cb_RateType", "Ebondid", "ENote", "cb_notestate"});
}

// The accounts, at their level when one is asked for, that the user may see.
Sql WhereAccounts(ReportPlan& plan, const ReportValues& values)
{
    const IdList chosen = Accounts.Read(values).Chosen;
    // Of the whole chart only the leaves carry postings of their own; a choice counts whatever it covers.
    const Sql kinds = chosen.isEmpty() ? Sql("and acc_account.Acc_Type not in (1, 10, 11) and acc_account.Acc_Sons = 0")
                                       : WhereAccountTree(plan, chosen);
    return kinds + RightsConditions(values.Session, {RowsOf::Accounts});
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    ReportPlan plan;
    PostingSource postings = ReadPostingSource(values, Dates);
    postings.State = PostedState::Posted;
    postings.Conditions += CostCentre.Read(values).Where("MM_CC") + CounterAccount.Read(values).Where("MM_RAcc_Id");
    postings.Conditions += Delegate.Read(values).Where("mm_delid") + WhereAccounts(plan, values);

    Sql balances("select {} as Acc_Name, sum({}) as balance, MM_Acc_ID, br_id, {} as br_name, acc_code, br_code, "
                 "acc_account.acc_domain",
                 session.NameColumn("acc_account.Acc_Name", "acc_account.Acc_ename"), postings.Value(session),
                 session.NameColumn("comp_branchs.br_name", "comp_branchs.br_latinname"));
    balances += postings.From();
    balances += R"(join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id
                   join comp_branchs on comp_branchs.br_id = acc_bonds.bond_brid)";
    balances += postings.Where(session) + "group by MM_Acc_ID, br_id";
    balances += SqlIf(!values.Flag("CH_ShowZeroBal", true), "having balance <> 0");
    plan.Table("accbal_TEMP", balances, "key (MM_Acc_ID), key (acc_domain)");

    if (const int level = values.Flag("ch_enableAccslevel") ? values.Integer("Edit_AccsLevel", 1) : 0; level > 0) {
        plan.Stage([&session, level](WorkTables& tables) {
            session.AccFunctions->ChangeAccountQueryToSpecialLevel(
                tables, {.TempTblName = "accbal_TEMP",
                         .ResulFields = {"br_id", "br_name", "acc_code", "br_code"},
                         .SumFields = {"balance"},
                         .GroupByFields = {"br_id"},
                         .AccName = "acc_name",
                         .AccId = "MM_Acc_ID",
                         .WantedLevel = level});
        });
    }
    const Sql branches = "'br_name', 'br_id', 'br_code'";
    const Sql accounts = "'acc_name', 'mm_acc_id', 'acc_code'";
    const bool accountsFirst = values.Integer("cb_viewMod") != BranchesAsColumns;
    plan.Select = Sql("call acc_pivot_tables({}, {}, 'balance', 'accbal_TEMP', 1, {})",
                      accountsFirst ? accounts : branches, accountsFirst ? branches : accounts, session.Text(3037_tag));
    // The first column names the members of the rows.
    const Tag rowsCaption = accountsFirst ? 378_tag : 1338_tag;
    plan.Fill = [rowsCaption](ReportResult& result, const ReportRows& rows) {
        result.QryRepToJsonByQry(rows.Main, {.StylePro =
                                                 [](const WrittenCell& cell, QJsonObject& written) {
                                                     if (cell.RowIndex + 1 == cell.RowCount)
                                                         written["rowstyle"] = "color:red";
                                                 },
                                             .ColPro =
                                                 [rowsCaption](ReportColumn& column, int index, int count) {
                                                     if (index == 0)
                                                         column = column.Pinned().Wide(200).With(&ReportColumn::Text,
                                                                                                 Caption(rowsCaption));
                                                     else if (index + 1 == count)
                                                         column.CellClassName = "FONTRED";
                                                 }});
    };
    return plan;
}

}  // namespace

ReportUnit AccsCrossBranchesReport()
{
    return {.Id = 704, .Name = 8942_tag, .Form = Form, .Plan = Plan, .CallingThreadOnly = true};
}
