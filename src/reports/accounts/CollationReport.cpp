#include "reports/accounts/CollationReport.h"

#include "accounts/AccFunctions.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/PostingSource.h"
#include "reports/accounts/TrialBalanceQuery.h"
#include "reports/controls/CustomFieldControls.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"

namespace {

using Accounts = TDc_AccFunctions;

constexpr auto Account = Lookups::Account.Named("Frame_Acc1").Searching(SearchTag::AccountsAndGroups);
constexpr auto CostCentre = Lookups::CostCentre.Named("Frm_Cc").Captioned(1327_tag);
constexpr auto Period = LookupControl{"frm_Period", 130_tag, SearchTag::AccountingPeriods}.AtLevel(10).Multi();
constexpr auto Collation = LookupControl{"frm_collation", 1905_tag, SearchTag::Collations}.AtLevel(10).Multi();

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Account.Add(form);
    CostCentre.Add(form);
    Period.Add(form);
    Collation.Add(form);
    form.OpenGroup("GroupBox3", GroupLayout::CheckAndEdit);
    form.CheckBox("ch_enableacctreelevel", 1365_tag);
    form.Integer("Edit_Level", {}, 1, {.Level = 1});
    form.CloseGroup();
    form.OpenGroup("Grp_CCLevel", GroupLayout::CheckAndEdit);
    form.CheckBox("Ch_CCTreeLeve", 2492_tag, false, {.Level = 1});
    form.Integer("edt_CCLevel", {}, 1);
    form.CloseGroup();
    BranchControl{.Level = 20}.Add(form);
    form.Page("PageCustomFieldsSearch", 194_tag);
    AddCustomFieldFilters(form, CustomCard::CollationLine);
}

ReportColumns Columns(const ReportValues& values)
{
    return ReportColumns{KeyColumn("Acc_ID"),
                         TextColumn("acol_name", 1905_tag).AtLevel(5),
                         TextColumn("Acc_Name", 1338_tag).AtLevel(5),
                         TextColumn("Acc_code", 243_tag).Hidden(),
                         TextColumn("CC_Name", 43_tag),
                         TextColumn("br_name", 61_tag),
                         TextColumn("acper_name", 130_tag),
                         TextColumn("acper_Type", 251_tag),
                         TextColumn("cur_code", 135_tag),
                         AmountColumn("val", 4298_tag).AtLevel(20),
                         AmountColumn("acper_Val", 4299_tag).AtLevel(20),
                         AmountColumn("acper_Sub", 102_tag).AtLevel(5),
                         AmountColumn("acper_Percent", 544_tag),
                         TextColumn("acold_note", 105_tag)} +
           CustomFieldColumns(values.Session, CustomCard::CollationLine);
}

// A node of a tree with all below it, for each node: cost centres with the members of their groups, or branches.
void AddTree(ReportPlan& plan, const Sql& name, const Sql& nodes, const Sql& below)
{
    plan.Table(
        name,
        Sql("with recursive tree (root, member) as (select {} union all {}) select distinct root, member from tree",
            nodes, below),
        "key (root, member)");
}

QList<CustomFielsRec> LineFields(Tu_session& session)
{
    TCustomField fields(session);
    fields.GetCustomFieldForCard(CustomCard::CollationLine);
    return fields.FieldsArr;
}

ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const int accountLevel = values.Flag("ch_enableacctreelevel") ? std::max(1, values.Integer("Edit_Level", 1)) : 0;
    const int centreLevel = values.Flag("Ch_CCTreeLeve") ? std::max(1, values.Integer("edt_CCLevel", 1)) : 0;
    ReportPlan plan;

    Sql lines(R"(select acold_id as id, acol_id, {} as acol_name, {} as acper_name, {} as br_name, {} as Acc_Name {},
                        acold_Mval, acold_Dval, acold_Mval + acold_Dval as val, acold_note, currency.cur_id,
                        currency.cur_Equal, currency.cur_Code, acper_sdate, acper_esdate,
                        ifnull(acold_ccid, 0) as acold_ccid, ifnull(acold_accid, 0) as acold_accid,
                        ifnull(acold_acperid, 0) as acold_acperid, ifnull(acold_brid, 0) as acold_brid,
                        ifnull(acc_account.acc_code, '') as Acc_code {}, if(acold_Mval > 0, {}, {}) as acper_Type,
                        cast(0 as decimal(28, 10)) as acper_Val, acold_Mval + acold_Dval as acper_Sub,
                        cast(if(acold_Mval + acold_Dval = 0, null, 0) as decimal(28, 10)) as acper_Percent,
                        acc_account.acc_domain, acc_account.Acc_Id as Acc_ID
                 from acc_collation
                 join acc_collation_det on acc_collation_det.acold_acolid = acc_collation.acol_id
                 left join acc_account on acc_account.Acc_Id = acc_collation_det.acold_accid
                 left join acc_costcenter on acc_costcenter.CC_Id = acc_collation_det.acold_ccid
                 left join comp_branchs on comp_branchs.br_id = acc_collation_det.acold_brid
                 left join acc_periods on acc_periods.acper_id = acc_collation_det.acold_acperid
                 join currency on currency.cur_id = acc_collation_det.acold_curid
                 where acol_id <> 0)",
              session.NameColumn("acol_name", "acol_ename"), session.NameColumn("acper_name", "acper_ename"),
              session.NameColumn("br_name", "br_latinname"), session.NameColumn("Acc_Name", "Acc_ename"),
              session.Functions->GetSpecificLevelOfFatherSQL(Tree::CostCentres, centreLevel, "CC_Name", "CC_eName"),
              TCustomField::AddCustomFieldsToQuery(session, CustomCard::CollationLine), session.Text(79_tag),
              session.Text(81_tag));
    lines += WhereAccountTree(plan, Account.Read(values).Chosen, "acc_collation_det.acold_accid");
    lines += CostCentre.Read(values).Where("acc_collation_det.acold_ccid");
    lines += Period.Read(values).Where("acc_collation_det.acold_acperid");
    lines += Collation.Read(values).Where("acc_collation.acol_id");
    lines += session.Branch->addbranshConditionToSql("acc_collation_det.acold_brid");
    lines += BranchControl().Read(values).Where("acc_collation_det.acold_brid");
    lines += Sql("and acc_collation.per_level <= {}", session.user->per_level);
    // A line of an account or a cost centre that the user may not see is left out; one without either is not.
    lines += Sql("and (acc_account.Acc_Id is null or (true {})) and (acc_costcenter.CC_Id is null or (true {}))",
                 RightsConditions(session, {RowsOf::Accounts}), RightsConditions(session, {RowsOf::CostCentres}));
    lines += GetCustomFieldsConditionByCat(values, "PageCustomFieldsSearch");
    plan.Table("TempTbl_TEMP", lines, "primary key (id)");

    AddTree(
        plan, "CentreTree_TEMP", "CC_Id, CC_Id from acc_costcenter",
        R"(select tree.root, acc_costcenter.CC_Id from tree join acc_costcenter on acc_costcenter.cc_Fatherid = tree.member
               union all
               select tree.root, cc_sons.ccs_ccId from tree join cc_sons on cc_sons.ccs_FId = tree.member)");
    AddTree(
        plan, "BranchTree_TEMP", "br_id, br_id from comp_branchs",
        "select tree.root, comp_branchs.br_id from tree join comp_branchs on comp_branchs.br_fatherid = tree.member");

    // What the postings reach on each line's side: the line's account with all below it, in its period, cost centre
    // and branch, in its currency; and its custom fields, as the postings carry the same ones.
    Sql sameFields;
    for (const CustomFielsRec& field : LineFields(session))
        sameFields +=
            Sql("and {} = {}", Identifier("acc_moneymoves", field.FieldNAme), Identifier("line", field.FieldNAme));
    const Sql value =
        Accounts::CorrectMMValForCurrency({"line.cur_id", "line.cur_Equal"}, {.CurBullTbl = "Currency_Bulletin"});
    // Each posting counts in the line's currency as the ledger in that currency counts it.
    Sql actual(R"(select line.id, abs(sum({})) as actual
                  from TempTbl_TEMP line
                  join acc_moneymoves on if(line.acold_Mval > 0, acc_moneymoves.MM_Val > 0, acc_moneymoves.MM_Val < 0)
                                     and (line.acper_sdate is null or acc_moneymoves.mm_Date >= line.acper_sdate)
                                     and (line.acper_esdate is null or acc_moneymoves.mm_Date <= line.acper_esdate)
                  join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
                  join acc_account posted on posted.Acc_Id = acc_moneymoves.MM_Acc_Id
                  {}
                  where (line.acold_accid = 0 or posted.acc_domain = line.acc_domain
                         or posted.acc_domain like concat(line.acc_domain, '.%'))
                    and (line.acold_ccid = 0 or acc_moneymoves.MM_CC in
                         (select member from CentreTree_TEMP where root = line.acold_ccid))
                    and (line.acold_brid = 0 or acc_bonds.bond_brid in
                         (select member from BranchTree_TEMP where root = line.acold_brid))
                    {} {} {} {})",
               Accounts::PostingAsCounted(*session.Functions, value, "line.cur_id"),
               Accounts::AddCurrBulletinjoin("acc_moneymoves.mm_Date", "line.cur_id"),
               RightsConditions(session, {RowsOf::Vouchers, RowsOf::Postings, {RowsOf::Accounts, "posted"}}) +
                   WherePermittedCostCentre(session),
               Accounts::AddPostedBnCondition(), Accounts::CorrectCurrency("line.cur_id", "acc_bonds"), sameFields);
    plan.Table("Actual_TEMP", actual + "group by line.id", "primary key (id)");
    // A line of no value has no share.
    plan.Execute(R"(update TempTbl_TEMP join Actual_TEMP on Actual_TEMP.id = TempTbl_TEMP.id
                    set acper_Val = actual, acper_Sub = val - actual,
                        acper_Percent = if(val = 0, null, actual * 100 / val))");

    if (accountLevel == 0) {
        plan.Select = "select * from TempTbl_TEMP order by acol_id, id";
        return plan;
    }
    // Lines of accounts below the level add up into their ancestor there, and their share follows from the sums.
    QList<Sql> groups{"TempTbl_TEMP.CC_ID", "TempTbl_TEMP.acold_acperid", "TempTbl_TEMP.acold_brid",
                      "TempTbl_TEMP.cur_id", "TempTbl_TEMP.acper_Type"};
    Sql items = R"(TempTbl_TEMP.acol_id, TempTbl_TEMP.acol_name, TempTbl_TEMP.CC_Name, TempTbl_TEMP.br_name,
                   TempTbl_TEMP.acper_name, TempTbl_TEMP.acper_Type, TempTbl_TEMP.cur_Code, TempTbl_TEMP.acold_note)";
    for (const CustomFielsRec& field : LineFields(session)) {
        groups << Sql("{}", Identifier("TempTbl_TEMP", field.FieldNAme));
        items += Sql(", {}", Identifier("TempTbl_TEMP", field.FieldNAme));
    }
    plan.Table("Rolled_TEMP", RollUpSelect(session, plan,
                                           {.Source = "TempTbl_TEMP",
                                            .Sums = {"val", "acper_Val", "acper_Sub"},
                                            .Items = items,
                                            .GroupBy = groups,
                                            .Level = accountLevel,
                                            .OnlyWithBalances = false}));
    plan.Select = R"(select Rolled_TEMP.*, acnc as Acc_Name, if(val = 0, null, acper_Val * 100 / val) as acper_Percent
                     from Rolled_TEMP order by acol_id, Acc_Code, Acc_ID)";
    return plan;
}

}  // namespace

ReportUnit Collation_searchReport()
{
    return {.Id = 534, .Name = 8954_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
