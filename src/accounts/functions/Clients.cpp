// Clients: their accounts and groups, and the discount that their turnover earns.
#include "accounts/AccFunctions.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"
#include "session/options/Options.h"

namespace {

// The value of the option CalcDisType that counts sales and payments; the others count loyalty points.
constexpr int DiscountByTurnover = 0;

// Debits and credits in the basic currency. A cash bill is a sale and its payment at once.
Sql TurnoverSelect(const ClientTurnover& client, int days, int digits)
{
    using Library = TDc_AccFunctions;
    const TargetCurrency basic{BasicCurrencyId, 1};
    const Sql period("between {} and {}", DateToSql(client.CurDate.AddDays(-days)), DateToSql(client.CurDate));
    const Sql posting = TDc_Functions::RoundValSql(Library::CorrectMMValForCurrency(basic, WithoutBulletin), digits);
    const Sql total = TDc_Functions::RoundValSql(
        Library::CorrectFieldCurrency({"Total", "bill.Cur_Id", "bill.Cur_Equal"}, basic, WithoutBulletin), digits);
    return Sql(R"(select sum(abs(debit)), sum(abs(credit))
                  from (select sum(greatest({}, 0)) as debit, sum(least({}, 0)) as credit from acc_moneymoves
                        where MM_Acc_Id = {} and mm_Date {} {}
                        union all
                        select sum({}), sum({}) from bill
                        where Client_ID = {} and Movement_Date {} and Pay_Type = 'Y' {}) sides)",
               posting, posting, client.Acc_id, period,
               SqlIf(client.CurBond != 0, Sql("and MM_Bn_Id < {}", client.CurBond)), total, total, client.Client_id,
               period, SqlIf(client.CurBill != 0, Sql("and Bill_ID < {}", client.CurBill)));
}

}  // namespace

int TDc_AccFunctions::GetClientAccid(int clientId) const
{
    return Connection().RunSelect(Sql("select Client_Acc_ID from client where Client_ID = {}", clientId), 0);
}

int TDc_AccFunctions::GetClientId(int accId) const
{
    return Connection().RunSelect(Sql("select min(Client_ID) from client where Client_Acc_ID = {}", accId), 0);
}

int TDc_AccFunctions::GetClientGroupId(int clientId) const
{
    return Connection().RunSelect(Sql("select ID_GROUP from client where Client_ID = {}", clientId), 0);
}

QString TDc_AccFunctions::GetClientGroup(int groupId) const
{
    return Connection().RunSelect(Sql("select Group_Name from cust_group where ID = {}", groupId), "");
}

int TDc_AccFunctions::GetClientManipulateId(int clientId, int accId) const
{
    if (clientId <= 0 && accId <= 0)
        return 0;
    return Connection().RunSelect(
        Sql("select min(Client_accId) from client_accs where {}",
            AllOf({SqlIf(clientId > 0, Sql("Client_Id = {}", clientId)), SqlIf(accId > 0, Sql("Acc_Id = {}", accId))})),
        0);
}

QString TDc_AccFunctions::GetClientName(int clientId, int clientManipulateId) const
{
    if (clientManipulateId != 0)
        clientId = Connection().RunSelect(
            Sql("select Client_Id from client_accs where Client_accId = {}", clientManipulateId), 0);
    return NameOf("client", "Client_ID", clientId, "Client_Name", "Client_EName");
}

bool TDc_AccFunctions::CheckIFAccForClient(int accId) const
{
    return FSession.Options->UseSameAccForClients && GetClientManipulateId(0, accId) != 0;
}

bool TDc_AccFunctions::CheckIFClientHaveMultiManipulate(int clientId) const
{
    return Connection().RunSelect(Sql("select count(*) from client_accs where Client_Id = {}", clientId), 0) > 1;
}

bool TDc_AccFunctions::CheckIFClientHaveSpeicalItems(int clientId) const
{
    return Connection().CheckIfQueryHaveResult(
        Sql("select 1 from material where Material_SupId = {} limit 1", clientId));
}

bool TDc_AccFunctions::ISThereClientRegion() const
{
    return Connection().CheckIfQueryHaveResult(Sql(R"(select 1 from client
                                                      join client_accs on client_accs.Client_Id = client.Client_ID
                                                      join acc_account on acc_account.Acc_Id = client_accs.Acc_Id
                                                      where trim(Client_region) <> '' and client.per_level <= {}
                                                        and acc_account.Acc_IsFreez = 'N' and client.IsSuplier = 'N' {}
                                                      limit 1)",
                                                   FSession.user->per_level,
                                                   FSession.Functions->AddGeneralAccCondtions()));
}

bool TDc_AccFunctions::IsClientinMonyMove(int clientId) const
{
    return Connection().CheckIfQueryHaveResult(
        Sql(R"(select 1 from client_accs join acc_moneymoves on acc_moneymoves.Client_accid = client_accs.Client_accId
               where client_accs.Client_Id = {} limit 1)",
            clientId));
}

IdList TDc_AccFunctions::Get_ClientGorupsFatherList(int groupId) const
{
    return groupId == 0 ? IdList() : GetFatherList(groupId, Tree::ClientGroups);
}

IdList TDc_AccFunctions::Get_ClientGorupssons(const IdList& groups) const
{
    return GetTreeSonsList(Connection(), groups, Tree::ClientGroups);
}

IdList TDc_AccFunctions::GetClients(const ClientFilter& filter) const
{
    Sql select("select {} from client where Client_ID > 0",
               filter.GetClientAccId ? Sql("Client_Acc_ID") : Sql("Client_ID"));
    if (filter.GroupId > 0)
        select += Sql("and ID_GROUP in {}", Get_ClientGorupssons(filter.GroupId));
    select += filter.ClientCustomFieldsCondition;
    select += SqlIf(filter.DelId != 0, Sql("and salesman_id = {}", filter.DelId));
    select += SqlIf(filter.ClientId != 0, Sql("and Client_ID = {}", filter.ClientId));
    select += SqlIf(!filter.ClientList.isEmpty(), Sql("and Client_ID in {}", filter.ClientList));
    const IdList ids = Connection().SelectIds(select + "order by Client_ID");
    return ids.isEmpty() ? IdList{-1} : ids;
}

Extended TDc_AccFunctions::GetClientDisCountByClasses(const ClientTurnover& client) const
{
    const auto& options = *FSession.Options;
    if (!options.ClientDisok || !Connection().CheckIfQueryHaveResult("select 1 from clientdsiclass limit 1"))
        return 0;

    Extended turnover = client.CurClientPOints;
    Sql collectedEnough;
    if (options.CalcDisType == DiscountByTurnover) {
        const TQuery sums = Connection().Query(
            TurnoverSelect(client, options.NumOfCollectionDays, FSession.Functions->GetRoundPriceDigits()));
        turnover = sums[0].AsFloat();
        const Extended collected = sums[1].AsFloat();
        const Extended percent = turnover != 0 ? collected * 100 / turnover : collected != 0 ? 100 : 0;
        collectedEnough = Sql("and cdc_collection <= {}", percent);
    }
    return Connection().RunSelect(Sql(R"(select cdc_per from clientdsiclass
                                         where {} between cdc_FromVal and cdc_ToVal {}
                                         order by cdc_collection desc limit 1)",
                                      turnover, collectedEnough),
                                  0.0L);
}
