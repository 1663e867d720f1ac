#include "reports/references/PaymentConditionReport.h"

#include "documents/queries/PaymentConditionQuery.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Controls.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "session/BC_Usersession.h"

namespace {

constexpr PeriodControls Maturity{.From = "DTP_MatFrom",
                                  .To = "DTP_MatTo",
                                  .Group = "GroupBox2",
                                  .List = "frm_Matperiod",
                                  .Enabled = false,
                                  .GroupText = 7547_tag};
constexpr PeriodControls Dates{.Enabled = false};
constexpr auto Client = Lookups::Client.AtLevel(10);
constexpr auto ClientGroup = Lookups::ClientGroup.Captioned(136_tag);
constexpr BranchControl Branch{.Level = 20};
constexpr CurrencyControl Currency;
constexpr NoteControls Note;
constexpr char CustomPage[] = "PageCustomFieldsClient";

// The items of cb_PcSource.
constexpr int AllConditionOrigins = 1;
constexpr int OnlyWithCondition = 2;

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Maturity.Add(form);
    Dates.Add(form);
    Client.Add(form);
    ClientGroup.Add(form);
    Branch.Add(form);
    form.List("Cb_PayType", 251_tag, form.Items({{181_tag, 0}, {29_tag, 1}, {28_tag, 2}}, {0}));
    form.List("cb_PaidType", 1290_tag, form.Items({{23_tag, 0}, {2668_tag, 1}, {2667_tag, 2}}, {1}));
    GroupByList.WithoutBox().Add(
        form, form.Items({{273_tag, 1}, {134_tag, 2}, {136_tag, 3}, {24_tag, 4}, {190_tag, 5}}, {1}));

    form.Page("PageAdvanced", 189_tag);
    form.Frame("frm_acc", 1338_tag, SearchTag::AccountsAndGroups, {.Level = 5});
    form.Frame("frm_AginstAcc", 1304_tag, SearchTag::AccountsAndGroups);
    form.Frame("frm_cc", 1327_tag, SearchTag::CostCentresWithGroups);
    Currency.Add(form);
    form.Frame("frm_del", 190_tag, SearchTag::Delegates);
    Note.Add(form);

    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.Add(form);
    BondTypesControl.Add(form);
    form.CheckList("cb_PcSource", 2504_tag,
                   form.Items({{1967_tag, AllConditionOrigins}, {2602_tag, OnlyWithCondition}},
                              {AllConditionOrigins, OnlyWithCondition}));

    form.Page("TabSheet2", 239_tag);
    AddAddressFrames(form);
    form.Page(CustomPage, QString(form.Session.Text(1421_tag) + " - " + form.Session.Text(194_tag)));
    AddCustomFieldFilters(form, CustomCard::Client, "Client");
}

QList<PaymentConditionGroup> ReadGroups(const ReportValues& values)
{
    QList<PaymentConditionGroup> groups;
    for (const int item : GroupByList.Chosen(values))
        groups << PaymentConditionGroup(item);
    return groups;
}

ReportColumns Columns(const ReportValues& values)
{
    using Group = PaymentConditionGroup;
    const QList<Group> groups = ReadGroups(values);
    const bool vouchers = groups.contains(Group::Voucher);
    const auto by = [&](Group group) { return vouchers || groups.contains(group); };
    return {KeyColumn("mm_bn_id"),
            KeyColumn("pc_id"),
            KeyColumn("pc_Orgin"),
            KeyColumn("cur_id"),
            KeyColumn("Cur_Equal"),
            KeyColumn("Bn_OrginalRemainVal"),
            IntegerColumn("Bn_Origin", 151_tag).ShowIf(vouchers),
            TextColumn("bn_orginname", 251_tag).AtLevel(5).ShowIf(vouchers),
            TextColumn("Bill_RId", 107_tag).Hidden().ShowIf(vouchers),
            TextColumn("Client_Name", 134_tag).ShowIf(by(Group::Client)),
            TextColumn("Group_Name", 136_tag).Hidden().ShowIf(by(Group::ClientGroup)),
            TextColumn("del_Name", 190_tag).Hidden().ShowIf(by(Group::Delegate)),
            DateColumn("mm_date", 24_tag).AtLevel(5).ShowIf(by(Group::Date)),
            DateColumn("pc_MaturityDate", 7547_tag).AtLevel(5).ShowIf(vouchers),
            IntegerColumn("pc_DayCount", 2633_tag).Hidden().ShowIf(vouchers),
            AmountColumn("orginalVal", 529_tag).AtLevel(5),
            AmountColumn("PaymentVal", 2556_tag).CheckedList(),
            AmountColumn("remainval", 367_tag).CheckedList(),
            TextColumn("Bn_Note", 105_tag).Hidden().ShowIf(vouchers)};
}

PaymentConditionFilter ReadFilter(const ReportValues& values)
{
    return {.Dates = Dates.Read(values),
            .Maturity = Maturity.Read(values),
            .CurId = values.Integer(Currency.Name),
            .BranchId = values.Integer(Branch.Name),
            .AccountId = values.Integer("frm_acc"),
            .ValueSign = values.Integer("Cb_PayType", PaymentConditionFilter::Receivable),
            .PaidState = values.Integer("cb_PaidType", PaymentConditionFilter::Unpaid),
            .OnlyWithCondition = values.IsChecked("cb_PcSource", OnlyWithCondition),
            .AllConditionOrigins = values.IsChecked("cb_PcSource", AllConditionOrigins),
            .Origins = {BondTypesControl.Read(values), BillTypesControl.Read(values)},
            .CounterAccountId = values.Integer("frm_AginstAcc"),
            .CostCentreId = values.Integer("frm_cc"),
            .Note = Note.Read(values),
            .DelegateId = values.Integer("frm_del"),
            .ClientId = values.Integer(Client.Name),
            .ClientAccId = values.Extra(Client.Name),
            .ClientGroupId = values.Integer(ClientGroup.Name),
            .Region = values.Text("frm_region"),
            .Street = values.Text("frm_street"),
            .City = values.Text("frm_city"),
            .Country = values.Text("frm_country"),
            .ClientCustomCondition = GetCustomFieldsConditionByCat(values, CustomPage),
            .GroupBy = ReadGroups(values)};
}

// The first three totals are of what is to be received, the others of what is to be paid; all are positive.
void AddTotalPro(TRepTotals& totals, const Row& row)
{
    const bool receivable = row["daean"].AsBoolean();
    int index = receivable ? 0 : 3;
    for (const char* field : {"orginalVal", "PaymentVal", "remainval"})
        totals[index++].res += receivable ? row[field].AsFloat() : -row[field].AsFloat();
}

ReportPlan Plan(const ReportValues& values)
{
    ReportPlan plan = PaymentConditionPlan(values.Session, ReadFilter(values));
    plan.Filling.totalsarray = {{"income_total", 2557_tag},  {"income_paid", 2556_tag},  {"income_rest", 367_tag},
                                {"payment_total", 2555_tag}, {"payment_paid", 2556_tag}, {"payment_rest", 367_tag}};
    plan.Filling.TotalPro = AddTotalPro;
    return plan;
}

}  // namespace

ReportUnit PaymentConditionReport()
{
    return {.Id = 524, .Name = 2601_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
