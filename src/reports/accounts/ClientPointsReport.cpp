#include "reports/accounts/ClientPointsReport.h"

#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"

namespace {

constexpr PeriodControls Dates{.Level = 2};
constexpr auto Client = Lookups::Client.Named("F_Client");
constexpr auto ClientGroup = Lookups::ClientGroup;
constexpr Tag Origins[] = {1418_tag, 432_tag, 1505_tag, 1419_tag, 6019_tag};

enum Grouping
{
    AllDetails,
    ByClient,
    ByOrigin,
    ByBranch,
};

void Form(ReportForm& form)
{
    form.Page("PageSearchOts", 133_tag);
    Client.Add(form);
    ClientGroup.Add(form);
    BranchControl{.Level = 1}.Add(form);
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
    QList<ReportChoice> groupings{{4397_tag, AllDetails}, {134_tag, ByClient}, {253_tag, ByOrigin}};
    if (form.Session.Branch->br_count > 0)
        groupings.append({61_tag, ByBranch});
    form.CheckList("ch_GroupBy", 195_tag, form.Items(groupings, {ByClient}), {.Style = GroupLayout::Box});
}

bool Groups(const ReportValues& values, Grouping grouping)
{
    return values.IsChecked("ch_GroupBy", AllDetails) || values.IsChecked("ch_GroupBy", grouping);
}

ReportColumns Columns(const ReportValues& values)
{
    return {KeyColumn("Client_Id"),
            TextColumn("Client_Name", 220_tag).ShowIf(Groups(values, ByClient)),
            TextColumn("cp_originName", 253_tag).ShowIf(Groups(values, ByOrigin)),
            DateColumn("cp_date", 24_tag).ShowIf(values.IsChecked("ch_GroupBy", AllDetails)),
            TextColumn("br_name", 61_tag).ShowIf(Groups(values, ByBranch)),
            AmountColumn("ClientPoints", 3710_tag)};
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    QList<Sql> items{"cp_date", "sum(Point_Num) as ClientPoints"};
    QList<Sql> groups;
    Sql joins;
    if (Groups(values, ByClient)) {
        items << Sql("client_points.Client_Id, {} as Client_Name", session.NameColumn("Client_Name", "Client_EName"));
        joins += "join client on client.client_id = client_points.client_id";
        groups << "client_points.Client_Id";
    }
    if (Groups(values, ByOrigin)) {
        Sql names;
        for (int kind = 0; kind < int(std::size(Origins)); ++kind)
            names += Sql("when {} then {}", kind, session.Text(Origins[kind]));
        items << Sql("cp_origin, case cp_origin {} end as cp_originName", names);
        groups << "client_points.cp_origin";
    }
    if (Groups(values, ByBranch)) {
        items << Sql("br_id, ifnull({}, {}) as br_name", session.NameColumn("br_name", "br_latinname"),
                     session.Text(2929_tag));
        joins += "left join comp_branchs on comp_branchs.br_id = client_points.cp_brid";
        groups << "client_points.cp_brid";
    }
    Sql select("select {} from client_points {} where true", Sql::Join(items), joins);
    select += session.Branch->addbranshConditionToSql("cp_brid") + BranchControl().Read(values).Where("cp_brid");
    // Only the points of the clients that the user may see.
    select += Sql("and exists (select 1 from client where client.Client_ID = client_points.Client_Id {})",
                  RightsConditions(session, {RowsOf::Clients}));
    if (const IdFilter group = ClientGroup.Read(values))
        select += Sql("and client_points.Client_ID in (select Client_ID from client where ID_GROUP in {})",
                      group.Ids.isEmpty() ? IdList{-1} : group.Ids);
    select += Client.Read(values).Where("client_points.Client_ID") + Dates.Read(values).Where("client_points.cp_date");
    // Every movement is a row of its own when all details are asked for.
    if (values.IsChecked("ch_GroupBy", AllDetails))
        groups = {"client_points.Client_PointId"};
    const QList<Sql> order = values.IsChecked("ch_GroupBy", AllDetails) ? QList<Sql>() : groups;
    ReportPlan plan;
    plan.Select =
        select + Clause("group by", Sql::Join(groups)) +
        Clause("order by",
               Sql::Join(order + QList<Sql>{"min(client_points.cp_date)", "min(client_points.Client_PointId)"}));
    plan.Filling.columnsumtotal = {{"ClientPoints", 3710_tag}};
    return plan;
}

}  // namespace

ReportUnit ClientsPointsReport()
{
    return {.Id = 844, .Name = 8951_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
