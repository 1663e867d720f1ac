#include "reports/sales/IndustryOrderReport.h"

#include "documents/queries/ReadRights.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

namespace {

constexpr PeriodControls Dates{.Start = PeriodStart::Today};
constexpr auto Client = Lookups::Client.AtLevel(30);
constexpr int AnyState = -1;
constexpr int Done = 1;
constexpr int FromBill = 1;  // io_Orgin

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    Client.Add(form);
    form.List("Cb_ItemsType", 4772_tag, form.Items({{181_tag, AnyState}, {8349_tag, 0}, {6471_tag, Done}}, {AnyState}));
    form.Integer("Edt_BillTid", 176_tag, 0, {.Level = 5});
    form.Integer("Edt_OrderTid", 3743_tag, 0, {.Level = 5});
}

ReportColumns Columns(const ReportValues&)
{
    return {KeyColumn("io_status"),
            KeyColumn("io_id"),
            TextColumn("io_tid", 3743_tag).AtLevel(5),
            DateColumn("io_date", 24_tag).AtLevel(5),
            TextColumn("Client_Name", 134_tag).AtLevel(5),
            TextColumn("bill_tid", 176_tag).AtLevel(5),
            TextColumn("btype_name", 178_tag).AtLevel(5),
            TextColumn("orderstat", 4772_tag).AtLevel(5)};
}

// An order is listed even where its bill is hidden from the user; the bill's figures are then left out.
ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    ReportPlan plan;
    plan.Select =
        Sql(R"(select io_id, io_tid, io_date, io_status, bill.bill_tid, {} as btype_name,
                                {} as Client_Name, if(io_status = {}, {}, {}) as orderstat
                         from industry_order
                         left join bill on bill.Bill_ID = industry_order.io_OrginId and io_Orgin = {} {}
                         left join bill_type on bill_type.BType_ID = bill.Bill_Type_ID {}
                         {}
                         where io_id != 0)",
            session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName"),
            session.NameColumn("client.Client_Name", "client.Client_EName"), Done, session.Text(6471_tag),
            session.Text(8349_tag), FromBill, RightsConditions(session, {RowsOf::Bills}, {.AnyBillType = true}),
            session.Functions->AddBranshBill({.Sqlfieldname = "bill_type.BType_ID"}), JoinBillClient(session));
    plan.Select += Dates.Read(values).Where("io_date");
    if (const int client = values.Integer(Client.Name))
        plan.Select += Sql("and io_Client_ID = {}", client);
    if (const int bill = values.Integer("Edt_BillTid"))
        plan.Select += Sql("and io_Orgin = {} and bill.bill_tid = {}", FromBill, bill);
    if (const int order = values.Integer("Edt_OrderTid"); order > 0)
        plan.Select += Sql("and io_tid = {}", order);
    if (const int state = values.Integer("Cb_ItemsType", AnyState); state != AnyState)
        plan.Select += Sql("and io_status = {}", state);
    plan.Select += "order by io_tid";
    return plan;
}

}  // namespace

ReportUnit IndustryOrderReport()
{
    return {.Id = 871, .Name = 8350_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
