#include "reports/accounts/ClientSearchReport.h"

#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Lookups.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

namespace {

constexpr auto Clients = Lookups::Client.Named("Frm_Client").AtLevel(10).Multi().WithCompanion("F_MultiClient");
constexpr auto Group = Lookups::ClientGroup.Named("Fram_Group").AtLevel(5);
constexpr auto CostCentre = Lookups::CostCentre.Named("Frm_CC");
constexpr auto Delegate = Lookups::Delegate.Named("frm_del");

enum Kind
{
    AnyKind,
    ClientsOnly,
    SuppliersOnly,
};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Clients.Add(form);
    Group.Add(form);
    CostCentre.Add(form);
    Delegate.Add(form);
    form.Text("Edt_clientname", 629_tag);
    form.List("cb_type", 3008_tag,
              form.Items({{23_tag, AnyKind}, {132_tag, ClientsOnly}, {131_tag, SuppliersOnly}}, {AnyKind}));
    form.CheckBox("Ch_ShowOverLimitClients", 8303_tag);
    form.Page("TabSheet3", 132_tag);
    Clients.Captioned(132_tag).AtLevel(20).AddCompanion(form);
    form.Page("Tab_MatSction", 239_tag);
    AddAddressFrames(form);
}

ReportColumns Columns(const ReportValues& values)
{
    const auto hidden = [](const char* field, Tag caption) { return TextColumn(field, caption).Hidden(); };
    return {KeyColumn("Client_ID"),
            KeyColumn("Client_Acc_ID"),
            TextColumn("Client_Name", 535_tag).AtLevel(5),
            hidden("ClientBarcode", 275_tag),
            TextColumn("Client_F_Name", 295_tag),
            TextColumn("Client_TEL", 3568_tag),
            hidden("Client_tel2", 3569_tag),
            TextColumn("Client_Mobile", 3570_tag).AtLevel(5),
            hidden("Client_fax", 621_tag),
            hidden("Client_website", 622_tag),
            TextColumn("Client_email", 623_tag),
            TextColumn("Group_Name", 552_tag).AtLevel(20),
            TextColumn("Client_region", 625_tag),
            TextColumn("Client_street", 627_tag),
            TextColumn("Client_city", 628_tag).CheckedList(),
            TextColumn("Client_country", 626_tag).CheckedList(),
            TextColumn("Client_Address", 239_tag),
            hidden("Client_Notes", 494_tag),
            hidden("del_Name", 190_tag),
            hidden("CC_Name", 43_tag),
            hidden("ClientPoints", 3710_tag),
            AmountColumn("Client_MaxVal", 78_tag).Hidden(),
            AmountColumn("Client_Balance", 11_tag).AtLevel(5).Hidden().OnlyIf(ShowsClientBalance(values.Session))};
}

ReportPlan Plan(const ReportValues& values)
{
    const int kind = values.Integer("cb_type");
    return GetClientSearchReport(values.Session, {.Clients = Clients.Read(values).Chosen,
                                                  .CostCentres = CostCentre.Read(values).Ids,
                                                  .Name = values.Text("Edt_clientname"),
                                                  .Groups = Group.Read(values).Ids,
                                                  .Delegate = Delegate.Read(values).Id(),
                                                  .OnlyClients = kind == ClientsOnly,
                                                  .OnlySuppliers = kind == SuppliersOnly,
                                                  .OnlyOverLimit = values.Flag("Ch_ShowOverLimitClients"),
                                                  .Street = values.Text("frm_street"),
                                                  .Region = values.Text("frm_region"),
                                                  .City = values.Text("frm_city"),
                                                  .Country = values.Text("frm_country")});
}

Sql WhereText(const char* column, const QString& text)
{
    const QString trimmed = text.trimmed();
    return SqlIf(!trimmed.isEmpty(), Sql("and {} = {}", Identifier("client", column), trimmed));
}

}  // namespace

bool ShowsClientBalance(const Tu_session& session)
{
    return session.Options->Permission_ShowAccBalance && !session.Options->UseSameAccForClients &&
           MaySeeBalances(session);
}

ReportPlan GetClientSearchReport(const Tu_session& session, const ClientSearchFilter& filter)
{
    const auto ids = [](const IdList& list) { return list.isEmpty() ? IdList{-1} : list; };
    Sql select(R"(select client.Client_ID, {} as Client_Name, client.Client_F_Name, client.Client_Address,
                         client.Client_Job, client.Client_TEL, client.Client_Mobile, client.Client_fax,
                         client.Client_website, client.Client_email, client.Client_Acc_ID, client.Client_Notes,
                         client.IsSuplier, client.ID_GROUP, client.Client_tel2, client.Client_street,
                         client.Client_region, client.Client_city, client.Client_country, client.ClientBarcode,
                         ifnull(cust_group.Group_Name, '') as Group_Name, {} as del_Name, {} as CC_Name,
                         (select sum(Point_Num) from client_points where client_points.Client_Id = client.Client_ID)
                             as ClientPoints,
                         client.Client_MaxVal, if(client.IsSuplier = 'Y', {}, {}) as ClientAccType {}
                  from client
                  left join cust_group on cust_group.ID = client.ID_GROUP
                  left join delegate on delegate.del_ID = client.salesman_id
                  left join acc_costcenter on acc_costcenter.cc_id = client.Client_cc_id
                  left join acc_account on acc_account.acc_id = client.Client_Acc_ID
                  where client.client_id <> -1)",
               session.NameColumn("Client_Name", "Client_EName"), session.NameColumn("del_Name", "del_EName"),
               session.NameColumn("acc_costcenter.CC_Name", "acc_costcenter.CC_eName"), session.Text(3291_tag),
               session.Text(1421_tag),
               SqlIf(ShowsClientBalance(session), ", acc_account.acc_balance as Client_Balance"));
    select += RightsConditions(session, {RowsOf::Clients});
    select += SqlIf(!filter.Clients.isEmpty(), Sql("and client.client_id in {}", filter.Clients));
    select += SqlIf(!filter.CostCentres.isEmpty(), Sql("and client.Client_cc_id in {}", ids(filter.CostCentres)));
    if (const QString name = filter.Name.trimmed(); !name.isEmpty())
        select += Sql("and client.Client_F_Name like {}", u'%' + name + u'%');
    select += SqlIf(!filter.Groups.isEmpty(), Sql("and client.ID_GROUP in {}", ids(filter.Groups)));
    select += SqlIf(filter.Delegate != 0, Sql("and client.salesman_id = {}", filter.Delegate));
    select += SqlIf(filter.OnlyClients, "and client.IsSuplier = 'N'");
    select += SqlIf(filter.OnlySuppliers, "and client.IsSuplier = 'Y'");
    select += SqlIf(filter.OnlyOverLimit, R"(and client.Client_MaxVal <> 0
        and client.Client_MaxVal < (acc_madeanBal + acc_daenBal) * if(client.IsSuplier = 'Y', -1, 1))");
    select += WhereText("Client_street", filter.Street) + WhereText("Client_region", filter.Region);
    select += WhereText("Client_city", filter.City) + WhereText("Client_country", filter.Country);
    ReportPlan plan;
    plan.Select = select + "order by client.Client_ID";
    return plan;
}

ReportUnit ClientsearchReport()
{
    return {.Id = 186, .Name = 8943_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
