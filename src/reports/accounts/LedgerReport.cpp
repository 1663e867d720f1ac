#include "reports/accounts/LedgerReport.h"

#include "accounts/AccFunctions.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/LedgerQuery.h"
#include "reports/accounts/RunningBalance.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/options/Options.h"
#include "session/records/VoucherOrigin.h"

namespace {

constexpr PeriodControls LedgerDates{.From = "DFrom", .To = "DTo"};
constexpr PeriodControls JournalDates{.From = "DFrom", .To = "DTo", .Start = PeriodStart::Today};
constexpr auto AnyAccount = Lookups::Account.Searching(SearchTag::AccountsAndGroups);
constexpr auto JournalAccount = AnyAccount.Reaching(Reach::Itself).AtLevel(5);
constexpr auto LedgerAccounts = JournalAccount.Named("Frame_Acc1").Multi().WithCompanion("F_MultiSelect1");
constexpr auto CounterAccount = AnyAccount.Named("frm_AginstAcc").Captioned(1304_tag);
constexpr auto CostCentre = Lookups::CostCentre.Captioned(1327_tag);
constexpr auto Delegate = Lookups::Delegate.Named("frm_del");
constexpr auto BillClient = Lookups::Client.Named("frm_billClient").Searching(SearchTag::ClientsAdvanced);
constexpr auto BillDelegate = Lookups::Delegate.Named("frm_billdel");
constexpr RangeControls VoucherNumbers = BillNumberRange.Named("RzPanel8", "edt_FrmBnTid", "edt_TobnTid");
constexpr CurrencyControl JournalCurrency;
constexpr BranchControl JournalBranch{.Level = 1};
constexpr NoteControls Notes;
// The custom fields of the vouchers and of their lines that the field screen offers, where the company has them.
constexpr const char* ShownVoucherFields[] = {"BONDCUSTOMFIELD_1COMBO", "BONDDETAILSCUSTOMFIELD_2COMBO"};

enum Side
{
    BothSides,
    Credits,
    Debits,
};

enum Order
{
    ByDate,
    ByAccount,
};

enum PayType
{
    CashBills = 1,
    CreditBills,
};

void AddVoucherNumber(ReportForm& form)
{
    form.Integer("edt_bntid", 151_tag);
    form.Text("edt_bnRid", 107_tag);
}

// From the list of orders to the end of both forms.
void AddLastControls(ReportForm& form, bool showPastBalance)
{
    form.List("cb_order", 486_tag, form.Items({{106_tag, ByDate}, {1338_tag, ByAccount}}), {.Visible = !form.OneValue});
    AddRateTypeList(form);
    form.OpenGroup("Grp_BillId", GroupLayout::Box);
    form.CheckBox("Ch_showPastBal", 1334_tag, showPastBalance);
    form.CloseGroup();

    form.Page("PageCustomFieldsSearch", 194_tag);
    AddCustomFieldFilters(form, CustomCard::Bond, "Bond");
    form.Page("PageCustomFieldsSearchBnDet", QString(form.Session.Text(4910_tag) + " - " + form.Session.Text(194_tag)));
    AddCustomFieldFilters(form, CustomCard::MoneyMove, "BondDetails");
}

void AddOptionsPage(ReportForm& form)
{
    form.Page("PageOtherOpts", 143_tag);
    form.OpenGroup("RzPanel_grouprep_ledger1", GroupLayout::TwoEdits);
    form.Number("edt_frmVal", 179_tag);
    form.Number("edt_toval", 180_tag);
    form.CloseGroup();
    form.List("Rb_movementkind", 5550_tag, form.Items({{147_tag, BothSides}, {3566_tag, Credits}, {4958_tag, Debits}}));
    AddPostedStateList(form, "cb_status_ledger");
    AddAuditStateList(form, "cb_audit_ledger");
    NoteControls().Add(form);
    form.CheckBox("Ch_ShowAllCur", 144_tag, false, {.Visible = !form.OneValue});
    form.CheckBox("ch_ShowSpecificCur", 145_tag);
}

void AddBillsPage(ReportForm& form)
{
    form.Page("tab_bills", 41_tag);
    BillClient.Add(form);
    BillDelegate.Add(form);
    form.List("Cb_BillPayType", 178_tag, FillBillPayTypeList(form));
    form.List("cb_billaccs", 2235_tag, FillBillAccsList(form));
    form.OpenGroup("Grp_BillId", GroupLayout::TwoEdits);
    form.Integer("edt_billid", 176_tag);
    form.Text("edt_r_id", 107_tag);
    form.CloseGroup();
    form.Integer("Edt_Tbid", 184_tag);
    Lookups::Waiter.Add(form);
}

void LedgerForm(ReportForm& form)
{
    form.Page("PageSearchOts", 133_tag);
    LedgerAccounts.Add(form);
    CounterAccount.Add(form);
    CostCentre.Add(form);
    CurrencyControl().Add(form);
    Delegate.Add(form);
    Lookups::User.Add(form);
    BranchControl{.Level = 20}.Add(form);
    AfterBond.Add(form);

    form.Page("PageAdvanced", 189_tag);
    LedgerAccounts.Searching(SearchTag::PostingAccounts).AtLevel(30).AddCompanion(form);
    AddOptionsPage(form);
    AddOriginsPage(form, "PageSourcesOptions");
    AddBillsPage(form);

    form.Page("PageOther", 3526_tag);
    LedgerDates.Add(form);
    AddVoucherNumber(form);
    AddLastControls(form, true);
}

void JournalForm(ReportForm& form)
{
    form.Page("PageSearchOts", 133_tag);
    JournalAccount.Add(form);
    CostCentre.Add(form);
    JournalCurrency.Add(form);
    JournalBranch.Add(form);
    AddVoucherNumber(form);
    VoucherNumbers.Add(form);
    Notes.Add(form);

    AddOriginsPage(form, "PageSourcesOptions");
    form.Page("PageOther", 3526_tag);
    JournalDates.Add(form);
    AddLastControls(form, false);
    // The ledger's own tick box, which the postings that both read look at.
    form.Lacks({"Ch_ShowAllCur"});
}

TCurArray OtherCurrencies(const ReportValues& values)
{
    return values.Flag("Ch_ShowAllCur") ? LoadNonBasicCurrencies(values.Session) : TCurArray();
}

ReportColumns OwnFieldColumns(Tu_session& session)
{
    return CustomFieldColumns(session, CustomCard::Bond) + CustomFieldColumns(session, CustomCard::MoneyMove);
}

ReportColumns LedgerColumns(const ReportValues& values)
{
    Tu_session& session = values.Session;
    ReportColumns columns;
    for (const char* key :
         {"Bn_ID", "mm_id", "Bn_Type", "Bn_Origin2", "con_id", "MM_Acc_Id", "bond_type_id", "bn_isposted"})
        columns << KeyColumn(key);
    columns += {IntegerColumn("Bn_Origin", 151_tag),
                IntegerColumn("bn_series", 2993_tag).Hidden(),
                TextColumn("bn_orginname", 251_tag).AtLevel(20).CheckedList(),
                TextColumn("Bill_RId", 107_tag),
                TextColumn("Acc_Code", 243_tag).Hidden(),
                TextColumn("acnc", 1338_tag).AtLevel(5),
                TextColumn("CC_Name", 43_tag).Hidden().CheckedList(),
                TextColumn("br_name", 61_tag).Hidden().CheckedList().ShowIf(session.Branch->ShowBranch()),
                DateColumn("mm_Date", 24_tag).AtLevel(5).NoFilter(),
                AmountColumn("madean", 79_tag).AtLevel(5),
                AmountColumn("daen", 81_tag).AtLevel(5),
                AmountColumn("totalmadean", 2219_tag).Hidden(),
                AmountColumn("totaldaen", 2220_tag).Hidden(),
                AmountColumn("bal", 82_tag).AtLevel(5)};
    columns += OtherCurrencyColumns(session, OtherCurrencies(values));
    columns += {TextColumn("MM_Note", 70_tag).AtLevel(5),  AmountColumn("orginalval", 529_tag).Hidden(),
                TextColumn("Cur_Code", 135_tag).Hidden(),  RateColumn("cur_equal", 276_tag).Hidden(),
                TextColumn("RAccName", 1304_tag),          TextColumn("User", 60_tag).Hidden(),
                TextColumn("mm_audit", 4583_tag).Hidden(), TextColumn("Bn_Note", 2997_tag).Hidden()};
    if (session.Options->UseSameAccForClients)
        columns << TextColumn("Client_Name", 134_tag);
    return columns << TextColumn("del_Name", 190_tag) << OwnFieldColumns(session);
}

// Only the header: a filled journal has the ledger's columns.
ReportColumns JournalColumns(const ReportValues& values)
{
    return ReportColumns{KeyColumn("Bn_ID"),
                         KeyColumn("bond_type_id"),
                         KeyColumn("MM_Acc_Id"),
                         KeyColumn("Bn_Type"),
                         IntegerColumn("Bn_Origin", 151_tag).AtLevel(30),
                         IntegerColumn("bn_series", 2993_tag).Hidden(),
                         TextColumn("bn_orginname", 251_tag).CheckedList(),
                         TextColumn("Bill_RId", 107_tag).NoFilter(),
                         TextColumn("Acc_Code", 243_tag).Hidden(),
                         TextColumn("acnc", 1338_tag).AtLevel(5),
                         TextColumn("CC_Name", 43_tag).CheckedList(),
                         DateColumn("mm_Date", 24_tag).NoFilter(),
                         AmountColumn("madean", 79_tag).AtLevel(5),
                         AmountColumn("daen", 81_tag).AtLevel(5),
                         AmountColumn("bal", 82_tag).AtLevel(5),
                         AmountColumn("orginalval", 529_tag).Hidden(),
                         TextColumn("Cur_Code", 135_tag).Hidden(),
                         RateColumn("cur_equal", 276_tag).Hidden(),
                         TextColumn("MM_Note", 70_tag).AtLevel(5),
                         TextColumn("RAccName", 1304_tag).Hidden(),
                         TextColumn("User", 60_tag).Hidden()} +
           OwnFieldColumns(values.Session);
}

// The controls that both forms have; only the ledger's has the voucher floor.
PostingSource ReadPostings(const ReportValues& values, const PeriodControls& dates, bool ledger)
{
    PostingSource postings = ReadPostingSource(values, dates, ledger);
    postings.WithOpening = values.Flag("Ch_showPastBal", true);

    Sql& where = postings.Conditions;
    where += CostCentre.Read(values).Where("MM_CC");
    if (const QString reference = values.Text("edt_bnRid"); !reference.isEmpty())
        where += Sql("and mm_r_id = {}", reference);
    if (const int number = values.Integer("edt_bntid"); number > 0)
        where += Sql("and if(Bn_Type = 0, Bn_Id, Bn_Origin) = {}", number);
    where += GetCustomFieldsConditionByCat(values, "PageCustomFieldsSearch");
    where += GetCustomFieldsConditionByCat(values, "PageCustomFieldsSearchBnDet");
    return postings;
}

Sql WhereOfBills(const ReportValues& values, const IdFilter& branch)
{
    Sql chosen = BillClient.Read(values).Where("bill.Client_ID") + BillDelegate.Read(values).Where("bill.Del_id");
    if (const QString reference = values.Text("edt_r_id"); !reference.isEmpty())
        chosen += Sql("and bill.R_ID = {}", reference);
    if (const int number = values.Integer("edt_billid"))
        chosen += Sql("and bill.bill_tid = {}", number);
    if (const int payType = values.Integer("Cb_BillPayType"); payType == CashBills || payType == CreditBills)
        chosen += Sql("and bill.Pay_Type = {}", payType == CashBills);
    if (const int table = values.Integer("Edt_Tbid"))
        chosen += Sql("and bill.tb_id in (select tb.tb_id from tb where tb_code = {})", QString::number(table));
    if (const IdFilter waiter = Lookups::Waiter.Read(values))
        chosen += Sql("and bill.Bill_ID in (select add_tb.Bill_id from add_tb where garcon_id = {})", waiter.Id());
    return SqlIf(!chosen.IsEmpty(), Sql("and Bn_Orgin2 = {} and Bn_OrginId in (select bill.Bill_ID from bill {} {} {})",
                                        VoucherOrigin::Bill, WhereVisible(values.Session, {RowsOf::Bills}),
                                        branch.Where("bill_brid"), chosen));
}

ReportPlan WithTotals(ReportPlan plan, const ReportValues& values)
{
    plan.Fill = [columns = LedgerColumns(values)](ReportResult& result, const ReportRows& rows) {
        result.Columns = columns;
        const TRepTotals sums =
            result.QryRepToJsonByCol(rows.Main, {.columnsumtotal = {{"madean", 79_tag}, {"daen", 81_tag}}});
        result.AddTotal("total", 82_tag, sums[0].res - sums[1].res);
    };
    return plan;
}

ReportPlan LedgerPlan(const ReportValues& values)
{
    PostingSource postings = ReadPostings(values, LedgerDates, true);
    postings.OtherCurrencies = OtherCurrencies(values);
    postings.OnlyOwnCurrency = values.Flag("ch_ShowSpecificCur");
    postings.State = PostedState(values.Integer("cb_status_ledger"));
    postings.AuditState = values.Integer("cb_audit_ledger", PostingSource::AnyAuditState);

    const int side = values.Integer("Rb_movementkind");
    Sql& where = postings.Conditions;
    where += SqlIf(side == Credits, "and MM_Val < 0") + SqlIf(side == Debits, "and MM_Val > 0");
    where += Lookups::User.Read(values).Where("Bn_UserId") + Delegate.Read(values).Where("mm_delid");
    where += CounterAccount.Read(values).Where("MM_RAcc_Id");
    where += WhereBetween(Sql("abs({})", postings.Value(values.Session)), std::max(values.Number("edt_frmVal"), 0.0L),
                          std::max(values.Number("edt_toval"), 0.0L));
    where += TDc_AccFunctions::FilterBondForSpecialBillAcss(values.Integer("cb_billaccs"));
    where += WhereOfBills(values, postings.Branch);

    const LedgerFilter filter{.Postings = postings,
                              .Accounts = LedgerAccounts.Read(values).Chosen,
                              .OrderByAccount = values.Integer("cb_order") == ByAccount,
                              .OneResult = values.OneValue};
    return WithTotals(GetTeacherBookReport(values.Session, filter), values);
}

ReportPlan JournalPlan(const ReportValues& values)
{
    PostingSource postings = ReadPostings(values, JournalDates, false);
    postings.Conditions += WhereBetween("Bn_Origin", VoucherNumbers.ReadFrom(values), VoucherNumbers.ReadTo(values));
    return WithTotals(GetTeacherBookReport(values.Session, {postings, JournalAccount.Read(values).Chosen}), values);
}

}  // namespace

ReportUnit TeacherReport()
{
    return {.Id = 25,
            .Name = 6_tag,
            .Form = LedgerForm,
            .Columns = LedgerColumns,
            .Plan = LedgerPlan,
            .OneValueTotal = "total",
            .TileParameters = QList{LedgerAccounts.Tile("Acc"), CostCentre.Tile("CostCenter")} + LedgerDates.Tiles()};
}

ReportUnit DailyReport()
{
    return {.Id = 26,
            .Name = 224_tag,
            .Form = JournalForm,
            .Columns = JournalColumns,
            .Plan = JournalPlan,
            .ScreenControls = JournalDates.Names() +
                              QStringList{JournalAccount.Name, JournalCurrency.Name, JournalBranch.Name,
                                          VoucherNumbers.From, VoucherNumbers.To, Notes.List} +
                              QStringList(std::begin(ShownVoucherFields), std::end(ShownVoucherFields))};
}
