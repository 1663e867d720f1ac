#include "reports/accounts/BondSearchReport.h"

#include "accounts/AccFunctions.h"
#include "accounts/vouchers/VoucherOrigin.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/PostingSource.h"
#include "reports/controls/CustomFieldControls.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"

namespace {

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo", .Start = PeriodStart::Today};
constexpr auto User = Lookups::User;

// A voucher of its own, without a type, counts by its serial.
Sql Number()
{
    return Sql("if(acc_bonds.Bn_Type = 1 and acc_bonds.Bn_Orgin2 <> {} and acc_bonds.Bond_Type_ID = 0, "
               "acc_bonds.bn_series, acc_bonds.Bn_Origin)",
               VoucherOrigin::Bill);
}

void Form(ReportForm& form)
{
    form.Page("PageSearchOts", 133_tag);
    User.Add(form);
    BranchControl{.Level = 20}.Add(form);
    form.Text("edt_bnRid", 107_tag);
    form.Integer("edt_bntid", 151_tag);
    form.OpenGroup("GroupBox3", GroupLayout::TwoEdits);
    form.Number("edt_frmVal", 179_tag, 0, {.Level = 30});
    form.Number("edt_toval", 180_tag, 0, {.Level = 30});
    form.CloseGroup();
    NoteControls().Add(form);
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
    AddOriginsPage(form, "PageSourcesOptions");
    form.Page("PageCustomFieldsSearch", 194_tag);
    AddCustomFieldFilters(form, CustomCard::Bond, "Bond");
}

ReportColumns Columns(const ReportValues& values)
{
    return {KeyColumn("Bn_ID"),
            KeyColumn("Bond_Type_ID"),
            TextColumn("bn_orginname", 251_tag).AtLevel(20).CheckedList(),
            IntegerColumn("Bn_Origin", 151_tag),
            TextColumn("bond_r_id", 107_tag),
            TextColumn("Cur_Code", 135_tag).Hidden(),
            RateColumn("Cur_Equal", 276_tag).Hidden(),
            DateColumn("Bn_Date", 24_tag).AtLevel(5).NoFilter(),
            TextColumn("Bn_CTime", 2995_tag).AtLevel(5).NoFilter(),
            AmountColumn("bntotal", 3037_tag).AtLevel(5),
            TextColumn("Name", 60_tag),
            TextColumn("br_name", 61_tag).CheckedList().Hidden().ShowIf(values.Session.Branch->ShowBranch()),
            TextColumn("Bn_Note", 70_tag).AtLevel(5)};
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const Sql debit = TDc_AccFunctions::CorrectMMValForCurrency({"acc_bonds.cur_id", "acc_bonds.cur_equal"},
                                                                {.CurBullTbl = "Currency_Bulletin"});
    Sql select(R"(select {} as Name, {} as Bn_Origin, acc_bonds.Bn_Date, acc_bonds.Bn_CTime,
                         min(mm_r_id) as bond_r_id, acc_bonds.Bn_Type, acc_bonds.Bond_Type_ID, acc_bonds.Bn_Note,
                         acc_bonds.Bn_ID, {}, ifnull({}, {}) as br_name, currency.Cur_Code, acc_bonds.Cur_Equal,
                         round(sum(if(MM_Val > 0, {}, 0)), {}) as bntotal
                  from acc_bonds
                  join user_permissions on user_permissions.User_Permissions_ID = acc_bonds.Bn_UserId
                  join acc_moneymoves on acc_moneymoves.MM_Bn_Id = acc_bonds.Bn_Id
                  join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id
                  join currency on currency.cur_id = acc_bonds.cur_id)",
               TBC_user::ShownNameColumn(session), Number(),
               session.Functions->GetBnOrginName({.AsNAme = "bn_orginname", .AddPN = true}),
               session.NameColumn("br_name", "br_latinname"), session.Text(2929_tag), debit,
               session.Functions->GetRoundPRiceExtraDigits());
    select += TDc_AccFunctions::AddCurrBulletinjoin("acc_moneymoves.mm_Date", "acc_bonds.cur_id");
    select += Sql(R"(left join paper_note on acc_bonds.Bn_Orgin2 = {} and acc_moneymoves.MM_BD_ID = paper_note.pn_id
                     left join paper_notetype on paper_note.pn_type = paper_notetype.pnt_id
                     left join comp_branchs on comp_branchs.br_id = acc_bonds.bond_brid)",
                  VoucherOrigin::PaperNote);
    // A voucher counts only its postings that the user may see, and one with none is not his.
    select += WhereVisible(session, {RowsOf::Vouchers, RowsOf::Postings, RowsOf::Accounts}) +
              BranchControl().Read(values).Where("acc_bonds.bond_brid");
    select += Dates.Read(values).Where("acc_bonds.Bn_Date");
    if (const QString reference = values.Text("edt_bnRid").trimmed(); !reference.isEmpty() && reference != "0")
        select += Sql("and mm_r_id = {}", reference);
    select += SqlIf(values.Integer("edt_bntid") != 0, Sql("and {} = {}", Number(), values.Integer("edt_bntid")));
    select += WhereBetween(Number(), std::llround(double(values.Number("edt_frmVal"))),
                           std::llround(double(values.Number("edt_toval"))));
    select += NoteControls().Read(values).Where({"acc_bonds.Bn_Note"});
    select += User.Read(values).Where("acc_bonds.Bn_UserId") + WherePostingOrigins(values);
    select += GetCustomFieldsConditionByCat(values, "PageCustomFieldsSearch");
    ReportPlan plan;
    plan.Select = select + "group by acc_bonds.Bn_Id order by Bn_Origin, acc_bonds.Bn_Id";
    return plan;
}

}  // namespace

ReportUnit Find_BondReport()
{
    return {.Id = 302, .Name = 8952_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
