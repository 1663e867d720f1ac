// Clients with their account kinds, delegates, and the groups and targets of both.
#include "accounts/AccFunctions.h"
#include "find/Lookup.h"
#include "session/writers/ClientWriters.h"

namespace {

// A client has one row for each of its account kinds.
Sql ClientAccounts()
{
    return R"(client
              join client_accs on client_accs.client_id = client.Client_ID
              join acc_account on acc_account.Acc_ID = client_accs.Acc_ID)";
}

Sql VisibleClients(const Search& search, bool onlyActiveAccounts = false)
{
    return search.WithinLevel("client.per_level") +
           search.Functions.AddGeneralAccCondtions({.FilterDisActiveItems = onlyActiveAccounts});
}

Sql UnderGroups(const Search& search, const IdList& groups)
{
    if (groups.isEmpty())
        return {};
    return Sql("and client.ID_GROUP in {}", search.Session.AccFunctions->Get_ClientGorupssons(groups));
}

// The group that this computer or user is bound to limits too.
Sql UnderGroup(const Search& search, int group)
{
    Sql filter;
    for (const int limit : {search.Company.Cur_PosCustGrp, group}) {
        if (limit != 0)
            filter += UnderGroups(search, {limit});
    }
    return filter;
}

// In the screen's language where the program wrote it.
Sql AccountKind(const Search& search)
{
    return Sql("{} as client_acc_type", ClientAccountKindShown(search.Session, "client_accs.client_acc_type"));
}

// An account that all clients share says nothing about one of them.
LookupColumn ClientBalance(const Search& search, const Sql& expression, int width)
{
    LookupColumn balance = search.Balance(Sql("{} as acc_balance", expression), width);
    balance.Visible = balance.Visible && !search.Company.UseSameAccForClients;
    return balance;
}

QList<LookupColumn> ClientColumns(const Search& search, const Sql& name, const Sql& balance)
{
    return {
        Shown("client.Client_ID", 3613_tag, 35), Shown(name, 220_tag, 150),    Shown(AccountKind(search), 607_tag, 50),
        ClientBalance(search, balance, 65),      Hidden("client_accs.Acc_ID"), Hidden("client_accs.client_accid"),
        Hidden("client.Client_DisAcc_Acc")};
}

QList<LookupColumn> ContactColumns(bool wanted)
{
    if (!wanted)
        return {};
    return {Shown("if(Client_Mobile = '', Client_TEL, Client_Mobile) as Client_TEL", 2654_tag),
            Shown("Client_Address", 239_tag)};
}

Lookup FindClientsAdvanced(const Search& search)
{
    const auto& options = search.Options.Clients;
    return {
        .Keys = {"Client_ID", "Client_Name", {}, "acc_balance"},
        .Columns = ClientColumns(search, search.Name("Client_Name", "Client_EName"), RoundedAccountBalance())
                   << Hidden("client.pr_type") << ContactColumns(options.GetClientAddress),
        .From = ClientAccounts(),
        .Match = search.Like({R"(concat_ws(' ', Client_Name, Client_EName, client_f_name, client.Client_ID,
                                           ClientBarcode, Client_TEL, Client_Mobile, Client_tel2))"}),
        .Filter = VisibleClients(search, options.justactiveclients) +
                  SqlIf(options.JustClients, "and client.IsSuplier = 'N'") +
                  SqlIf(options.JustSup, "and client.IsSuplier = 'Y'") + UnderGroup(search, options.ClientGroup) +
                  OnlyIds("client.Client_ID", options.ClientList),
        .Order = search.ExactFirst({"client.Client_Name", "client.Client_ID", "Client_EName", "ClientBarcode"},
                                   "client.Client_ID, client_accs.client_accid"),
        .NarrowBy = {"Client_Name"},
        .SelectionId = "client.Client_ID",
    };
}

Lookup FindClients(const Search& search)
{
    return {
        .Keys = {"client_ID", "Client_Name", {}, "acc_balance"},
        .Columns = {Shown("client.client_ID", 537_tag, 25),
                    Shown(search.Name("Client_Name", "Client_EName"), 535_tag, 150),
                    Shown(AccountKind(search), 607_tag, 40), ClientBalance(search, RoundedAccountBalance(), 100),
                    Hidden("client_accs.Acc_ID"), Hidden("client_accs.client_accid")},
        .From = ClientAccounts(),
        .Match = search.Like({R"(concat_ws(' ', ClientBarcode, Client_Name, Client_EName, client_f_name, Client_TEL,
                                           Client_Mobile, Client_tel2))",
                              "client.Client_ID"}),
        .Filter =
            VisibleClients(search) + "and client.Is_Active = 'Y'" + UnderGroups(search, search.Options.ClientGoupList),
        .Order = search.ExactFirst({"client.Client_Name", "Client_EName", "client.Client_ID"},
                                   "client.Client_ID, client_accs.client_accid"),
        .NarrowBy = {"Client_Name"},
        .SelectionId = "client.Client_ID",
    };
}

Lookup FindClientsOfAccount(const Search& search)
{
    const auto& options = search.Options.ClientsOfAccount;
    return {
        .Keys = {"client_accid", "Client_Name", {}, "acc_balance"},
        .Columns = {Hidden("client_accs.client_accid"), Shown(search.Name("Client_Name", "Client_EName"), 220_tag, 150),
                    Shown(AccountKind(search), 607_tag, 50),
                    search.Balance(Sql("{} as acc_balance", AccountBalance()), 65), Hidden("client.salesman_id")},
        .From = ClientAccounts(),
        .Match = search.Like({"concat_ws(' ', Client_Name, client_acc_type, Client_EName)"}),
        .Filter = Sql("and client_accs.Acc_ID = {}", options.Acc_Id) +
                  OnlyId("client_accs.client_accid", options.SpeicalClientAccId) + VisibleClients(search),
    };
}

Lookup FindClientByBarcode(const Search& search)
{
    const auto& options = search.Options.ClientByBarcode;
    // Card readers send one of these before the number.
    const bool hasSentinel = !search.Text.isEmpty() && QStringView(u"%^?").contains(search.Text.front());
    const Sql name("concat({}, if(client_f_name in ('', '-'), '', concat(' - ', client_f_name))) as Client_Name",
                   search.Session.NameColumn("Client_Name", "Client_EName"));
    return {
        .Keys = {"Client_ID", "Client_Name", {}, "acc_balance"},
        .Columns = ClientColumns(search, name, AccountBalance())
                   << ContactColumns(options.GetClientAddress) << Hidden("client.pr_type"),
        .From = ClientAccounts(),
        .Match = Sql("ClientBarcode = {} and ClientBarcode <> ''", QuotedSqlStr(search.Text.mid(hasSentinel))),
        .Filter = VisibleClients(search, options.justactiveclients) +
                  SqlIf(options.JustClients, "and client.IsSuplier = 'N'") + UnderGroup(search, options.ClientGroup),
    };
}

Lookup FindClientEmails(const Search& search)
{
    return {
        .Keys = {"Client_ID", "Client_email", "Client_Name"},
        .Columns = {Hidden("Client_ID"), Shown(search.Name("Client_Name", "Client_EName"), 134_tag, 65),
                    Shown("Client_email", 879_tag, 200)},
        .From = "client",
        .Match = search.Like({"concat_ws(' ', Client_Name, Client_EName, Client_email, ClientBarcode)"}),
        .Filter = search.WithinLevel() + "and trim(Client_email) <> ''",
        .Order = search.ExactFirst({"client.Client_Name", "Client_email", "Client_EName", "ClientBarcode"}),
    };
}

Lookup FindAccountKinds(const Search& search)
{
    return Named(search, {.Table = "client_accs",
                          .Id = "client_accid",
                          .Name = "client_acc_type",
                          .Caption = 607_tag,
                          .Filter = Sql("and client_id = {}", search.Options.AccountKindsClientId),
                          .NameFirst = true});
}

Lookup FindClientGroups(const Search& search)
{
    const auto& options = search.Options.ClientGroups;
    Lookup lookup = CodedGroups(search, "cust_group", "grpname", options.ExceptGroupId);
    lookup.Columns[1].Width = 255;
    lookup.Filter += OnlyIds("ID", options.GruopList);
    return lookup;
}

Lookup FindDelegates(const Search& search)
{
    return {
        .Keys = {"Del_ID", "del_Name"},
        .Columns = {Shown("Del_ID", 3765_tag, 50), Shown(search.Name("del_Name", "del_EName"), 358_tag, 150),
                    Hidden("del_Acc_ID"), Hidden("Del_Pers")},
        .From = "delegate",
        .Match = AnyOf({search.Contains("del_Name", "del_EName"), search.Like({"concat(Del_ID, ' ', Del_Barcode)"})}),
        .Filter = search.Functions.AddGeneralDelegateCondtions() + "and del_IsActive = 'Y'",
        .Order = "Del_ID",
        .SelectionId = "Del_ID",
        .AllFieldsOf = "delegate",
    };
}

// The three tables of targets name their columns after the owner.
Lookup Targets(const Search& search, const Sql& owner, const FindParams::Targets& options)
{
    const Sql ofOwner("and {}_id = {} and IS_{} = {}", owner, options.OwnerId, owner, !options.IsGroup);
    return NamedExactly(search, {.Table = Sql("{}_target", owner),
                                 .Id = "ID",
                                 .Name = Sql("{}_target_name", owner),
                                 .Caption = 535_tag,
                                 .Filter = SqlIf(options.OwnerId != 0, ofOwner)});
}

}  // namespace

TagTable ClientTags()
{
    return {
        {SearchTag::ClientsAdvanced, FindClientsAdvanced},
        {SearchTag::Clients, FindClients},
        {SearchTag::ClientsOfAccount, FindClientsOfAccount},
        {SearchTag::ClientByBarcode, FindClientByBarcode},
        {SearchTag::ClientEmails, FindClientEmails},
        {SearchTag::AccountKindsOfClient, FindAccountKinds},
        {SearchTag::ClientGroups, FindClientGroups},
        {SearchTag::Delegates, FindDelegates},
        {SearchTag::DelegateGroups,
         [](const Search& s) { return CodedGroups(s, "del_group", "Group_Name", s.Options.ExceptDelegateGroupId); }},
        {SearchTag::DelegateTargets, [](const Search& s) { return Targets(s, "del", s.Options.DelegateTargets); }},
        {SearchTag::DriverTargets, [](const Search& s) { return Targets(s, "driver", s.Options.DriverTargets); }},
        {SearchTag::ClientTargets, [](const Search& s) { return Targets(s, "Client", s.Options.ClientTargets); }},
    };
}
