#include "reports/sales/DeviceRouteReport.h"

#include "core/QorvanConnection.h"
#include "documents/queries/ReadRights.h"
#include "find/SearchTag.h"
#include "server/sync/Pocket.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

namespace {

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    form.Frame("Frm_Dev", 2418_tag, SearchTag::Devices, {.Level = 10, .MultiSelect = true});
    form.Date("DT", 24_tag, Today(), {.Level = 10, .WithCheck = false});
}

ReportColumns Columns(const ReportValues& values)
{
    const auto shown = [](const char* field, Tag caption) { return TextColumn(field, caption); };
    const auto hidden = [](const char* field, Tag caption) { return TextColumn(field, caption).Hidden(); };
    // With one account shared by all clients, its balance is no client's own.
    const bool balances = MaySeeBalances(values.Session) && !values.Session.Options->UseSameAccForClients;
    return {KeyColumn("Client_ID"),
            KeyColumn("Client_Acc_ID"),
            shown("Client_Name", 535_tag).AtLevel(5),
            hidden("ClientBarcode", 275_tag),
            hidden("Client_F_Name", 295_tag),
            shown("Group_Name", 552_tag),
            hidden("Client_TEL", 3568_tag),
            hidden("Client_tel2", 3569_tag),
            shown("Client_Mobile", 3570_tag),
            hidden("Client_fax", 621_tag),
            hidden("Client_website", 622_tag),
            hidden("Client_email", 623_tag),
            shown("Client_region", 625_tag),
            shown("Client_street", 627_tag),
            hidden("Client_city", 628_tag).CheckedList(),
            hidden("Client_country", 626_tag).CheckedList(),
            hidden("Client_Address", 239_tag),
            hidden("Client_Notes", 494_tag),
            hidden("del_Name", 190_tag),
            hidden("CC_Name", 43_tag),
            AmountColumn("Client_MaxVal", 78_tag).Hidden(),
            AmountColumn("Client_Balance", 11_tag).AtLevel(5).OnlyIf(balances),
            shown("visit_done", 221_tag).AtLevel(5)};
}

// The stops are read here, on the session's connection, and enter the run as rows of their own.
ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const int device = values.Integer("Frm_Dev");
    const DateTime day = values.Date("DT", Today());

    QList<Sql> stops;
    TDC_Pocket pocket(session);
    if (device != 0 && pocket.Load(device)) {
        for (const Row& stop : pocket.GetDevSchedule(day))
            stops << Sql("({}, {})", stop["Client_ID"].AsInteger(), stop["detid"].AsInteger());
    }
    ReportPlan plan;
    plan.EmptyTable("route_stops", "client_id int not null, detid int not null, key (client_id)");
    if (!stops.isEmpty())
        plan.Execute(Sql("insert into route_stops values {}", Sql::Join(stops)));
    plan.Select = Sql(R"(select client.Client_ID, {} as Client_Name, client.Client_F_Name, client.Client_Address,
                                client.Client_Job, client.Client_TEL, client.Client_Mobile, client.Client_fax,
                                client.Client_website, client.Client_email, client.Client_Acc_ID, client.Client_Notes,
                                client.IsSuplier, client.ID_GROUP, client.Client_tel2, client.Client_street,
                                client.Client_region, client.Client_city, client.Client_country, client.ClientBarcode,
                                ifnull(cust_group.Group_Name, '') as Group_Name, {} as del_Name,
                                acc_costcenter.CC_Name, client.Client_MaxVal, acc_account.Acc_Balance as Client_Balance,
                                if(count(tarvo_visits.vst_id) = 0, 'N', 'Y') as visit_done
                         from client
                         join route_stops on route_stops.client_id = client.Client_ID
                         left join tarvo_visits on tarvo_visits.cli_id = client.Client_ID and tarvo_visits.dev_id = {}
                                                   and date(tarvo_visits.vst_indate) = {}
                         left join cust_group on cust_group.ID = client.ID_GROUP
                         left join delegate on delegate.del_ID = client.salesman_id
                         left join acc_costcenter on acc_costcenter.CC_Id = client.Client_cc_id
                         left join acc_account on acc_account.Acc_Id = client.Client_Acc_ID
                         where client.Client_ID <> -1 {}
                         group by client.Client_ID
                         order by min(route_stops.detid))",
                      session.NameColumn("client.Client_Name", "client.Client_EName"),
                      session.NameColumn("delegate.del_Name", "delegate.del_EName"), device, DateToSql(day),
                      RightsConditions(session, {{RowsOf::Clients, "client"}}));
    return plan;
}

}  // namespace

ReportUnit DeviceRouteReport()
{
    return {.Id = 780, .Name = 2866_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
