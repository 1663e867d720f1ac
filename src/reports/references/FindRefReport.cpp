#include "reports/references/FindRefReport.h"

#include "documents/queries/FindReferenceQuery.h"
#include "documents/queries/ReferenceSql.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Controls.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/controls/Lookups.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"

namespace {

constexpr PeriodControls Dates{"DatetimeFrom", "DateTimeTo", PeriodStart::Today, "GroupBox2"};
constexpr CurrencyControl Currency{.Level = FullDetail};
constexpr BranchControl Branch;
constexpr DocumentTypesControl NextTypes{"Frm_RefbillTypes", DocumentTypes::Bills, 41_tag, 30};

void AddLayoutControls(ReportForm& form)
{
    QList<ReportChoice> groups{{165_tag, 1}, {178_tag, 2}, {134_tag, 3}, {24_tag, 4}, {177_tag, 5}};
    if (form.Session.Branch->IsThereBranches())
        groups.append({61_tag, 6});
    groups.append({60_tag, 7});
    GroupByList.Add(form, form.Items(groups, {1}));
    form.OpenGroup("GroupBox30", GroupLayout::Box);
    form.List("ch_OrderBy", 1364_tag,
              form.Items({{165_tag, 1}, {178_tag, 2}, {24_tag, 3}, {134_tag, 4}, {107_tag, 5}}, {1}));
    form.CloseGroup();
}

void AddMainPage(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    form.Json.AddIntegerVariable("posid", 0);
    form.Json.AddStringVariable("SpecailCondition", {});  // saved forms carry it; it is never read
    form.Json.AddStringVariable("ExceptBilllist", {});
    form.Json.AddBooleanVariable("JustPosBills", false);
    form.Json.AddIntegerVariable("BTIO", 0);
    Dates.Add(form);
    form.OpenGroup("GroupBox1", GroupLayout::TwoEdits);
    form.Text("suiNumberEdit1", 107_tag, {}, {.Level = 20});
    form.Integer("suiNumberEdit2", 176_tag, 0, {.Level = 5});
    form.CloseGroup();
    form.Frame("Frame_Acc1", 134_tag, SearchTag::Clients, {.Level = 20});
    form.Frame("Frm_Stor", 185_tag, SearchTag::Stores);
    form.List("Cb_RefType", 2594_tag,
              form.Items({{23_tag, 0}, {8349_tag, 1}, {6471_tag, 2}, {6385_tag, 3}, {3135_tag, 4}}, {0}),
              {.Level = 10});
    form.Text("EAcc_Notes", 105_tag);
    AddLayoutControls(form);
}

void AddOptionsPage(ReportForm& form)
{
    form.Page("TabSheet2", 143_tag);
    form.OpenGroup("GroupBox10", GroupLayout::Stacked, 186_tag);
    ReceiptDateControls.Add(form);
    form.CloseGroup();
    BillTotalRange.Add(form);
    BillNumberRange.Add(form);
    form.CheckBox("CHNo_Bond", 183_tag);
    form.CheckBox("Ch_NoStorEffect", 182_tag);
}

void AddAdvancedPage(ReportForm& form)
{
    form.Page("TabSheet3", 189_tag);
    form.Frame("Frm_FmStor", 187_tag, SearchTag::Stores);
    form.Frame("frm_toStor", 188_tag, SearchTag::Stores);
    Lookups::User.Add(form);
    Lookups::Account.Add(form);
    Lookups::CostCentre.Add(form);
    Lookups::ClientGroup.Named("Frm_CustGrp").Add(form);
    Lookups::Delegate.Named("frm_del").Add(form);
    Currency.Add(form);
    Branch.Add(form);
    TargetBranchControl.Add(form);
    form.List("Cb_BillPayType", 178_tag, FillBillPayTypeList(form));
    form.List("cb_PayMethod", 3122_tag, FillPayMethodList(form));
}

void Form(ReportForm& form)
{
    AddMainPage(form);
    form.Page("TabSheet5", 141_tag);
    const IdList referable = ReferableBillTypes(form.Session);
    form.CheckList("Frm_bill", 41_tag,
                   referable.isEmpty() ? TControlItems() : FillDocTypesList(form, DocumentTypes::Bills, {}, referable),
                   {.Level = 30, .WithFilter = true});
    form.Page("Tab_RefBillType", 4873_tag);
    NextTypes.Add(form);
    AddOptionsPage(form);
    AddAdvancedPage(form);
    form.Page("TabCustomFields", 194_tag);
    AddCustomFieldFilters(form, CustomCard::Bill);
    // The table, the driver and the waiter of a bill, which this search does not offer.
    form.Lacks({"Edt_Tbid", "frm_Driver", "frm_garson"});
}

QList<FindRefGroup> ReadGroups(const ReportValues& values)
{
    QList<FindRefGroup> groups;
    for (const int item : GroupByList.Chosen(values))
        groups << FindRefGroup(item);
    return groups;
}

ReportColumns Columns(const ReportValues& values)
{
    using Group = FindRefGroup;
    const QList<FindRefGroup> groups = ReadGroups(values);
    const bool bills = groups.contains(Group::Bill);
    const auto by = [&](Group group) { return bills || groups.contains(group); };
    const bool branches = values.Session.Branch->IsThereBranches();
    return {KeyColumn("Bill_ID"),
            KeyColumn("RefStat"),
            KeyColumn("bill_tobrid"),
            KeyColumn("NextBillTypeId"),
            KeyColumn("BType_refmanualclose"),
            TextColumn("bill_tid", 176_tag).AtLevel(5).ShowIf(bills),
            TextColumn("r_id", 107_tag).Hidden().ShowIf(bills),
            TextColumn("BType_Name", 178_tag).CheckedList().ShowIf(by(Group::BillType)),
            TextColumn("RefStatCap", 2594_tag).AtLevel(5).CheckedList().ShowIf(bills),
            TextColumn("NextBillBType_Name", 8351_tag).AtLevel(20).CheckedList().ShowIf(bills),
            TextColumn("br_name", 61_tag).CheckedList().ShowIf(branches && by(Group::Branch)),
            TextColumn("tobr_name", 355_tag).Hidden().CheckedList().ShowIf(branches && bills),
            DateColumn("bill_cdatetime", 531_tag).Hidden().ShowIf(bills),
            DateColumn("Movement_Date", 352_tag).ShowIf(by(Group::Date)),
            TextColumn("Client_Name", 220_tag).ShowIf(by(Group::Client)),
            TextColumn("Bill_Bonds_ID", 151_tag).Hidden().ShowIf(bills),
            AmountColumn("total", 3037_tag).AtLevel(5),
            TextColumn("cur_code", 135_tag).CheckedList().ShowIf(bills),
            TextColumn("pT", 177_tag).CheckedList().ShowIf(by(Group::PayType)),
            TextColumn("User", 60_tag).CheckedList().ShowIf(by(Group::User)),
            TextColumn("CC_Name", 43_tag).CheckedList().ShowIf(bills),
            TextColumn("Storage_Name", 185_tag).Hidden().CheckedList().ShowIf(bills),
            TextColumn("ToStorage_Name", 188_tag).Hidden().CheckedList().ShowIf(bills),
            TextColumn("Notes", 105_tag).ShowIf(bills)};
}

// A caller's form may carry the operation kind, the waiter, the driver and the table, which this one lacks.
FindRefFilter ReadFilter(const ReportValues& values)
{
    return {.BillTypes = values.Ids("Frm_bill"),
            .NextBillTypes = NextTypes.Read(values),
            .BranchId = values.Integer(Branch.Name),
            .RefState = ReferenceState(values.Integer("Cb_RefType")),
            .ExceptBills = values.Ids("ExceptBilllist"),
            .Dates = Dates.Read(values),
            .ReceiptDates = ReceiptDateControls.Read(values),
            .AccountId = values.Integer(Lookups::Account.Name),
            .BillNo = values.Integer("suiNumberEdit2"),
            .FromBillNo = qint64(BillNumberRange.ReadFrom(values)),
            .ToBillNo = qint64(BillNumberRange.ReadTo(values)),
            .Ref = values.Text("suiNumberEdit1"),
            .Notes = values.Text("EAcc_Notes"),
            .PayType = values.Integer("Cb_BillPayType"),
            .PayMethod = values.Integer("cb_PayMethod"),
            .CostCentreId = values.Integer(Lookups::CostCentre.Name),
            .PosId = values.Integer("posid"),
            .JustPosBills = values.Flag("JustPosBills"),
            .StoreId = values.Integer("Frm_Stor"),
            .FromStoreId = values.Integer("Frm_FmStor"),
            .ToStoreId = values.Integer("frm_toStor"),
            .NoStoreEffect = values.Flag("Ch_NoStorEffect"),
            .NoVoucher = values.Flag("CHNo_Bond"),
            .Direction = values.Integer("BTIO"),
            .ClientGroupId = values.Integer("Frm_CustGrp"),
            .ClientId = values.Integer("Frame_Acc1"),
            .DelegateId = values.Integer("frm_del"),
            .WaiterId = values.Integer(Lookups::Waiter.Name),
            .DriverId = values.Integer(Lookups::Driver.Name),
            .UserId = values.Integer(Lookups::User.Name),
            .ToBranchId = values.Integer(TargetBranchControl.Name),
            .TableCode = values.Integer("Edt_Tbid"),
            .TotalFrom = BillTotalRange.ReadFrom(values),
            .TotalTo = BillTotalRange.ReadTo(values),
            .CustomCondition = GetCustomFieldsConditionByCat(values),
            .CurId = values.Integer(Currency.Name),
            .GroupBy = ReadGroups(values),
            .OrderBy = FindRefOrder(values.Integer("ch_OrderBy", 1))};
}

ReportPlan Plan(const ReportValues& values)
{
    ReportPlan plan = FindRefReportPlan(values.Session, ReadFilter(values));
    plan.Fill = [](ReportResult& result, const ReportRows& rows) {
        result.QryRepToJsonByCol(rows.Main);
        result.AddTotal("totalBill", 197_tag, rows.Second["totalBill"].AsFloat());
        result.AddCount("CountBill", 198_tag, rows.Second["CountBill"].AsInteger());
    };
    return plan;
}

}  // namespace

ReportUnit FindRefReport()
{
    return {.Id = 737, .Name = 1896_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
