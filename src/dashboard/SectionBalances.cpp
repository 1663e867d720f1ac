// The grids of balances: chosen accounts with their stored balances, and the posted balances of clients and suppliers
// as the clients' balance report counts them.
#include "accounts/AccFunctions.h"
#include "core/QorvanConnection.h"
#include "dashboard/Sections.h"
#include "documents/queries/ReadRights.h"
#include "reports/accounts/PostingSource.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"
#include "session/options/Options.h"

#include <QJsonArray>

namespace {

constexpr int AccountsOption = 114;
constexpr auto DefaultColour = "5e4242";

QString AccountName(Tu_session& session, int id)
{
    return Sections::NameOf(session, "acc_account", "Acc_Id", "Acc_Name", "Acc_ename", id);
}

QString ClientName(Tu_session& session, int id)
{
    return Sections::NameOf(session, "client", "Client_ID", "Client_Name", "Client_EName", id);
}

QString CurrencyName(Tu_session& session, int id)
{
    return Sections::NameOf(session, "currency", "Cur_id", "Cur_Name", "Cur_Name", id);
}

ReportColumns BalanceColumns(const char* name, const char* value, const char* link)
{
    return {TextColumn(name, 134_tag), AmountColumn(value, 82_tag), TextColumn(link, 2591_tag).NoFilter()};
}

}  // namespace

void TDC_CompSnapShot_AccBalance::Setuser_func_params(const QString& value)
{
    TDC_section::Setuser_func_params(value);
    const QJsonObject params = Params();
    acc_list = IdsOf(params["ids"]);
    color_list.clear();
    for (const QJsonValue& colour : params["colors"].toArray())
        color_list << colour.toString();
}

void TDC_CompSnapShot_AccBalance::DoReport()
{
    acc_list = IdList::Parse(FSession.Options->ReadUserOption(AccountsOption, {}, FSession.user->UserID));
    Do_new_Report();
}

void TDC_CompSnapShot_AccBalance::Do_new_Report()
{
    QList<int> ids;
    for (const int id : acc_list) {
        if (id != 0)
            ids << id;
    }
    if (ids.isEmpty())
        return;
    // An account's stored totals hold what the user may not see of other branches and cost centres.
    const Sql balance = MaySeeStoredBalances(FSession)
                            ? Sql("if(acc_balance > 0 and acc_balance < 0.0000001, 0, acc_balance)")
                            : Sql("null");
    Tq.SQL = Sql("select {} as acc_balance, {} as acnc, acc_id, Cur_Code", balance,
                 FSession.NameColumn("Acc_Name", "Acc_ename"));
    Tq.SQL += "from acc_account join currency on acc_account.Cur_id = currency.Cur_id";
    Tq.SQL += WhereVisible(FSession, {RowsOf::Accounts});
    Tq.SQL += Sql("and acc_id in {} order by acc_code", ids);
    Tq.Open();
}

QString TDC_CompSnapShot_AccBalance::AsJson() const
{
    return Sections::GridJson(
        FSession, "id", BalanceColumns("accname", "accbal", "ledgeroperation"), [&](QList<QJsonObject>& rows) {
            for (int at = 0; Tq.Active() && at < Tq.RecordCount(); ++at) {
                const Row row = Tq.RowAt(at);
                const int id = row["acc_id"].AsInteger();
                const qsizetype position = acc_list.indexOf(id);
                const QString colour =
                    position >= 0 && position < color_list.size() ? color_list[position] : QString(DefaultColour);
                QJsonObject written{{"id", id},
                                    {"accname", row["acnc"].AsString()},
                                    {"Cur_Code", row["Cur_Code"].AsString()},
                                    {"color", colour},
                                    {"ledgeroperation", QString::number(id)}};
                if (!row["acc_balance"].IsNull())
                    written["accbal"] = double(FSession.Functions->RoundVal(row["acc_balance"].AsFloat()));
                rows << written;
            }
        });
}

QString TDC_CompSnapShot_AccBalance::get_params_as_JSstring() const
{
    return TDC_section::get_params_as_JSstring() +
           Sections::JsList("list1", acc_list, [&](int id) { return AccountName(FSession, id); });
}

void TDC_CompSnapShot_ClientsBalance::Setuser_func_params(const QString& value)
{
    TDC_section::Setuser_func_params(value);
    const QJsonObject params = Params();
    cur_id = params["cur"].toVariant().toInt();
    client_list = IdsOf(params[FSuppliers ? "vendors" : "clients"]);
    group_list = FSuppliers ? QList<int>() : IdsOf(params["groups"]);
}

void TDC_CompSnapShot_ClientsBalance::DoReport()
{
    Run(false);
}

void TDC_CompSnapShot_ClientsBalance::Do_new_Report()
{
    Run(!FSuppliers);
}

// The posted balance of each client in the basic currency, as the clients' balance report counts it.
void TDC_CompSnapShot_ClientsBalance::Run(bool chosen)
{
    const PostingSource postings{.State = PostedState::Posted};
    IdList groups;
    for (const int group : chosen ? group_list : QList<int>())
        groups << FSession.Functions->GetBranch(group, Tree::ClientGroups);
    Tq.SQL = Sql("select sum({}) as TotBal, {} as cname, client.client_id", postings.Value(FSession),
                 FSession.NameColumn("Client_Name", "Client_EName"));
    Tq.SQL += postings.From();
    Tq.SQL += FSession.Options->UseSameAccForClients
                  ? Sql(R"(join client_accs on client_accs.Client_accId = acc_moneymoves.Client_accid
                           join client on client.client_id = client_accs.client_id)")
                  : Sql("join client on client.client_acc_id = MM_Acc_Id");
    Tq.SQL += postings.Where(FSession) + RightsConditions(FSession, {RowsOf::Clients});
    Tq.SQL += Sql("and client.IsSuplier = {}", FSuppliers);
    if (chosen && !client_list.isEmpty())
        Tq.SQL += Sql("and client.client_id in {}", client_list);
    if (!groups.isEmpty())
        Tq.SQL += Sql("and client.ID_GROUP in {}", QList<int>(groups));
    Tq.SQL += Sql("group by client.client_id having {} <> 0 order by client.client_id",
                  TDc_Functions::RoundValSql("TotBal", 2));
    Tq.Open();
}

QString TDC_CompSnapShot_ClientsBalance::AsJson() const
{
    return Sections::GridJson(
        FSession, "id", BalanceColumns("clientname", "balance", "statmentoperation"), [&](QList<QJsonObject>& rows) {
            for (int at = 0; Tq.Active() && at < Tq.RecordCount(); ++at) {
                const Row row = Tq.RowAt(at);
                const int id = row["client_id"].AsInteger();
                rows << QJsonObject{{"id", id},
                                    {"clientname", row["cname"].AsString()},
                                    {"balance", double(FSession.Functions->RoundVal(row["TotBal"].AsFloat()))},
                                    {"statmentoperation", QString::number(id)}};
            }
        });
}

QString TDC_CompSnapShot_ClientsBalance::get_params_as_JSstring() const
{
    QString text = TDC_section::get_params_as_JSstring() + JsAssign("sec_cur_id", qint64(cur_id)) +
                   JsAssign("sec_cur_name", CurrencyName(FSession, cur_id));
    const auto name = [&](int id) { return ClientName(FSession, id); };
    if (FSuppliers)
        return text + Sections::JsList("list1", client_list, name);
    return text + Sections::JsList("list1", client_list, name) + Sections::JsList("list2", group_list, [&](int id) {
               return Sections::NameOf(FSession, "cust_group", "ID", "Group_Name", "Group_Name", id);
           });
}
