#include "reports/sales/VisitActivityReport.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/queries/ReadRights.h"
#include "find/SearchTag.h"
#include "reports/controls/Controls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"

namespace {

constexpr PeriodControls Dates{
    .From = "DatetimeFrom", .To = "DateTimeTo", .Start = PeriodStart::Today, .Group = "GroupBox2"};
constexpr CurrencyControl Currency;
constexpr auto User = Lookups::User.Named("frm_user");
constexpr auto Client = Lookups::Client.Named("frm_client").Searching(9);
constexpr auto ClientGroup = Lookups::ClientGroup.Named("frm_clientGroup").Captioned(136_tag);

// The kinds of event, and of what was not sold; the values of cb_OPType.
constexpr int BillEvent = 1;
constexpr int BondEvent = 2;
constexpr int PaymentEvent = 3;
constexpr int PaperNoteEvent = 4;
constexpr int ActivityEvent = 5;
constexpr int NotSold = 6;

enum Grouping
{
    ByVisit = 1,
    ByDevice,
    ByUser,
    ByClient,
};

enum Order
{
    DeviceAndVisit = 0,
    VisitOnly,
    UserAndVisit,
};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    form.Time("Dtp_FrmTme", 5253_tag, Now(), {.Level = 20, .Enabled = false});
    form.Time("Dtp_Totime", 812_tag, Now(), {.Level = 20, .Enabled = false});
    form.Frame("frm_pocket", 2418_tag, SearchTag::Devices, {.Level = 10, .Id = 0});
    User.Add(form);
    Client.Add(form);
    ClientGroup.Add(form);
    Currency.Add(form);
    form.CheckList("cb_OPType", 2288_tag,
                   form.Items({{1418_tag, BillEvent},
                               {1417_tag, BondEvent},
                               {1929_tag, PaymentEvent},
                               {432_tag, PaperNoteEvent},
                               {9077_tag, ActivityEvent},
                               {4544_tag, NotSold}},
                              {BillEvent, BondEvent, PaymentEvent, PaperNoteEvent, ActivityEvent}));
    form.Text("EAcc_Notes", 105_tag);
    GroupByList.Add(form, form.Items({{8741_tag, ByVisit}, {2418_tag, ByDevice}, {60_tag, ByUser}, {134_tag, ByClient}},
                                     {ByVisit}));
    form.OpenGroup("GroupBox30", GroupLayout::Box);
    form.List(
        "ch_OrderBy", 1364_tag,
        form.Items({{2418_tag, DeviceAndVisit}, {2699_tag, VisitOnly}, {60_tag, UserAndVisit}}, {DeviceAndVisit}));
    form.CloseGroup();
}

ReportColumns Columns(const ReportValues& values)
{
    const auto by = [&](int grouping) { return GroupByList.By(values, ByVisit) || GroupByList.By(values, grouping); };
    const bool visit = GroupByList.By(values, ByVisit);
    return {KeyColumn("bill_id"),
            KeyColumn("pn_id"),
            KeyColumn("MM_Bn_Id"),
            KeyColumn("logtype"),
            TextColumn("pocket_name", 2418_tag).AtLevel(5).ShowIf(by(ByDevice)),
            TextColumn("Client_Name", 134_tag).ShowIf(by(ByClient)),
            TextColumn("Name", 60_tag).AtLevel(5).CheckedList().ShowIf(by(ByUser)),
            DateColumn("indate", 2734_tag).Hidden().ShowIf(visit),
            DateColumn("outdate", 2735_tag).Hidden().ShowIf(visit),
            TextColumn("intime", 2736_tag).Hidden().ShowIf(visit),
            TextColumn("outtime", 2737_tag).Hidden().ShowIf(visit),
            TextColumn("period", 130_tag).AtLeast(5).ShowIf(visit),
            AmountColumn("BillTotal", 3639_tag).AtLeast(5),
            AmountColumn("ReturnBillTotal", 1110_tag).AtLeast(5),
            AmountColumn("bn_value", 1417_tag).AtLeast(5),
            AmountColumn("pn_value", 432_tag).AtLeast(5),
            TextColumn("vst_notsalereasons", 4544_tag).AtLeast(5).ShowIf(visit),
            TextColumn("note", 9077_tag).AtLeast(5).ShowIf(visit),
            TextColumn("vst_note", 105_tag).AtLeast(5).ShowIf(visit)};
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const ReportCurrency currency = Currency.Read(values);
    // Each event joins the one document of its kind, and only where the user may see it.
    const Sql bill = currency.OfBill(session.StorFunctions->CorrectBilltotalPrivilage());
    ReportPlan plan;
    plan.Select = Sql(
        R"(select tbl_pockets.pocket_name, {} as Client_Name, {} as Name,
                  date(tarvo_visits.vst_indate) as indate, date(tarvo_visits.vst_outdate) as outdate,
                  time(tarvo_visits.vst_indate) as intime, time(tarvo_visits.vst_outdate) as outtime,
                  cast(timediff(vst_outdate, vst_indate) as char(15)) as period, eve_type as logtype,
                  vst_notsalereasons, vst_note,
                  group_concat(if(eve_note = '', null, replace(replace(eve_note, '"', ''), '^', ','))) as note,
                  bill.bill_id, paper_note.pn_id, acc_moneymoves.MM_Bn_Id,
                  sum({} * if(bill_type.WorkasResturn = 'Y', 0, 1)) as BillTotal,
                  sum({} * if(bill_type.WorkasResturn = 'Y', 1, 0)) as ReturnBillTotal,
                  sum({}) as pn_value, sum({}) as bn_value
           from tarvo_visits
           join tbl_pockets on tarvo_visits.dev_id = tbl_pockets.id
           join client on tarvo_visits.cli_id = client.Client_ID
           join user_permissions on tarvo_visits.usr_id = user_permissions.User_Permissions_ID
           left join tarvo_events on tarvo_events.vst_id = tarvo_visits.vst_id
           left join bill on eve_type = {} and eve_orgin_id = bill.bill_id {}
           left join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
           left join paper_note on eve_type = {} and eve_orgin_id = paper_note.pn_id {}
           left join acc_bonds on eve_type in ({}, {}) and acc_bonds.Bn_Id = eve_orgin_id {}
           left join acc_moneymoves on acc_moneymoves.MM_Bn_Id = acc_bonds.Bn_Id and MM_Val > 0 {}
           {}
           where tarvo_visits.vst_id > 0)",
        session.NameColumn("client.Client_Name", "client.Client_EName"), TBC_user::ShownNameColumn(session), bill, bill,
        currency.Of({"pn_value", "pn_curid", "pn_curequal"}),
        TDc_AccFunctions::CorrectMMValForCurrency(currency.Target(), {.CurBullTbl = "Currency_Bulletin"}), BillEvent,
        RightsConditions(session, {RowsOf::Bills}), PaperNoteEvent, RightsConditions(session, {RowsOf::PaperNotes}),
        BondEvent, PaymentEvent, RightsConditions(session, {RowsOf::Vouchers}),
        RightsConditions(session, {RowsOf::Postings}), currency.Join("tarvo_visits.vst_indate"));
    if (const int device = values.Integer("frm_pocket"))
        plan.Select += Sql("and tbl_pockets.id = {}", device);
    if (const int user = values.Integer(User.Name))
        plan.Select += Sql("and user_permissions.User_Permissions_ID = {}", user);
    if (const int client = values.Integer(Client.Name))
        plan.Select += Sql("and client.Client_ID = {}", client);
    plan.Select += ClientGroup.Read(values).Where("client.ID_GROUP");
    const DateRange dates = Dates.Read(values);
    plan.Select += dates.WhereFrom("date(tarvo_visits.vst_indate)") + dates.WhereUpTo("date(tarvo_visits.vst_outdate)");
    if (const DateTime from = values.Time("Dtp_FrmTme"); !from.IsZero())
        plan.Select += Sql("and time(tarvo_visits.vst_indate) >= {}", TimeToSql(from));
    if (const DateTime to = values.Time("Dtp_Totime"); !to.IsZero())
        plan.Select += Sql("and time(tarvo_visits.vst_outdate) <= {}", TimeToSql(to));
    if (const QString notes = values.Text("EAcc_Notes"); !notes.isEmpty())
        plan.Select +=
            Sql("and concat(tarvo_visits.vst_note, ' ', tarvo_visits.vst_notsalereasons) like {}", SqlLikeStr(notes));

    // Only the events of the chosen kinds count.
    QList<Sql> kinds;
    for (int kind = BillEvent; kind <= ActivityEvent; ++kind) {
        if (values.IsChecked("cb_OPType", kind))
            kinds << Sql("eve_type = {}", kind);
    }
    if (values.IsChecked("cb_OPType", NotSold))
        kinds << "vst_notsalereasons != ''";
    plan.Select += Clause("and", AnyOf(kinds));

    const GroupKey keys[] = {{ByVisit, "tarvo_visits.vst_id"},
                             {ByDevice, "tarvo_visits.dev_id"},
                             {ByUser, "tarvo_visits.usr_id"},
                             {ByClient, "tarvo_visits.cli_id"}};
    plan.Select += Clause("group by", Sql::Join(GroupByList.Keys(values, keys)));
    switch (values.Integer("ch_OrderBy", DeviceAndVisit)) {
    case VisitOnly:
        plan.Select += "order by tarvo_visits.vst_id";
        break;
    case DeviceAndVisit:
        plan.Select += "order by tarvo_visits.dev_id, tarvo_visits.vst_id";
        break;
    case UserAndVisit:
        plan.Select += "order by tarvo_visits.usr_id, tarvo_visits.vst_id";
        break;
    }
    return plan;
}

}  // namespace

ReportUnit VisitActivityReport()
{
    return {.Id = 475, .Name = 8741_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
