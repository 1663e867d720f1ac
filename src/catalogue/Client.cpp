#include "catalogue/Client.h"

#include "accounts/AccFunctions.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/MereonRtti.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

namespace {

constexpr auto LinkMembers = std::tuple{
    Field{"id", &ClientAccountLink::id},
    Field{"client_id", &ClientAccountLink::client_id},
    Field{"acc_id", &ClientAccountLink::acc_id},
    Field{"Manipulate_Name", &ClientAccountLink::Manipulate_Name},
    Field{"IsSuplier", &ClientAccountLink::IsSuplier},
    Field{"client_accs_uuid", &ClientAccountLink::client_accs_uuid},
};

constexpr auto SpecialPriceMembers = std::tuple{
    Field{"id", &TDC_ClientSpecialPrice::id},
    Field{"mat_id", &TDC_ClientSpecialPrice::mat_id},
    Field{"unit_id", &TDC_ClientSpecialPrice::unit_id},
    Field{"client_id", &TDC_ClientSpecialPrice::client_id},
    Field{"group_id", &TDC_ClientSpecialPrice::group_id},
    Field{"price", &TDC_ClientSpecialPrice::price},
};

constexpr auto CardMembers = std::tuple{
    Field{"FatherAccId", &TDC_Client::FatherAccId},
    Field{"AutoGenerateClientAccount", &TDC_Client::AutoGenerateClientAccount},
    Field{"PaymentCondition", &TDC_Client::PaymentCondition},
    Field{"Manipulate_List", &TDC_Client::Manipulate_List},
    Field{"ClientSpecialPrice_List", &TDC_Client::ClientSpecialPrice_List},
};

}  // namespace

QJsonValue TDC_Manipulate::MembersToJson() const
{
    return FieldsToJson(*this, LinkMembers);
}

void TDC_Manipulate_List::Load(int clientId)
{
    for (const Row& row : FSession->Connection->Query(Sql("select * from client_accs {} order by Client_accId",
                                                          SqlIf(clientId != 0, Sql("where Client_Id = {}", clientId)))))
        emplace_back().ReadColumns(row);
}

QJsonValue TDC_ClientSpecialPrice::MembersToJson() const
{
    return FieldsToJson(*this, SpecialPriceMembers);
}

void TDC_ClientSpecialPrice_List::Load(int clientId, int groupId)
{
    const Sql select(R"(select cps_id as id, cps_matid as mat_id, cps_utid as unit_id, cps_clientid as client_id,
                               cps_groupid as group_id, cps_price as price
                        from clientspecialpr {} order by cps_id)",
                     Clause("where", AllOf({SqlIf(clientId != 0, Sql("cps_clientid = {}", clientId)),
                                            SqlIf(groupId != 0, Sql("cps_groupid = {}", groupId))})));
    for (const Row& row : FSession->Connection->Query(select))
        LoadFields(emplace_back(), row, SpecialPriceMembers);
}

TDC_Client::TDC_Client(Tu_session& session, int clientId, ClientLists lists)
    : CLientCustomField(LoadCustomFields(session, CustomCard::Client)), PaymentCondition(session), FUsersession(session)
{
    if (lists.LoadManipulateList)
        Manipulate_List.emplace(session);
    if (lists.LoadClientSpecialPriceList)
        ClientSpecialPrice_List.emplace(session);
    if (clientId == 0 || !Load(clientId))
        Clear();
}

TDC_Client::TDC_Client(Tu_session& session, const Row& row, ClientLists lists) : TDC_Client(session, 0, lists)
{
    if (!row["Client_ID"].IsNull())
        Load(row);
}

void TDC_Client::Clear()
{
    const TBC_Options& options = *FUsersession.Options;
    ClientRecord::operator=({});
    Create_Date = Now();
    Cur_Id = FUsersession.AccFunctions->GetBasicCurrencyId();
    client_uuid = FUsersession.Functions->GetNewUuid(true);
    Client_Acc_ID = options.UseSameAccForClients ? options.AllClientsAcc : 0;
    AutoGenerateClientAccount = !options.UseSameAccForClients;
    FatherAccId = FOldClient_Acc_ID = 0;
    FOld_IsSuplier = false;
    PaymentCondition.Clear();
    ClientCustomFieldsVal = StrArray(CLientCustomField->Count);
    CLientCustomField->SetCustomFieldsDefaluts(ClientCustomFieldsVal);
    if (Manipulate_List)
        Manipulate_List->clear();
    if (ClientSpecialPrice_List)
        ClientSpecialPrice_List->clear();
}

bool TDC_Client::Load(int id)
{
    const TQuery rows = FUsersession.Connection->Query(Sql("select * from client where Client_ID = {}", id));
    if (!rows.IsEmpty())
        Load(rows.Current());
    return !rows.IsEmpty();
}

void TDC_Client::Load(const Row& row)
{
    ReadColumns(row);
    // Else the next save would move a client without a list to the basic currency.
    if (client_curlist.isEmpty() && Cur_Id > 0)
        client_curlist = {Cur_Id};
    FOldClient_Acc_ID = Client_Acc_ID;
    FOld_IsSuplier = IsSuplier;
    AutoGenerateClientAccount = !FUsersession.Options->UseSameAccForClients;
    FatherAccId = FUsersession.Connection->RunSelect(
        Sql("select Acc_FatherAcc from acc_account where Acc_Id = {}", Client_Acc_ID), 0);
    CLientCustomField->FillCustomFieldsArrayFrmQry(ClientCustomFieldsVal, row);
    PaymentCondition.SetPaymentConditionVal({client_pc_type, client_pc_count, client_pc_datetype,
                                             client_pc_disdayscount, client_pc_disper, client_pc_disval,
                                             client_pc_AllowPaperNote, client_pc_PaperNoteDayslimit});
    if (Manipulate_List)
        Manipulate_List.emplace(FUsersession).Load(Client_ID);
    if (ClientSpecialPrice_List)
        ClientSpecialPrice_List.emplace(FUsersession).Load(Client_ID);
}

int TDC_Client::GetDefAccFatherId(bool isSupplier) const
{
    return isSupplier ? FUsersession.Options->SupAcc : FUsersession.Options->ClientAcc;
}

void TDC_Client::UpdateClientAddress()
{
    if (!(Client_street + Client_region + Client_city + Client_country).isEmpty() || Client_Latitude.isEmpty() ||
        Client_Longitude.isEmpty())
        return;
    if (const auto address = FUsersession.Functions->CoordinatesToAddress(Client_Latitude, Client_Longitude)) {
        Client_country = address->Country;
        Client_city = address->City;
        Client_street = address->Street;
        Client_region = address->Region;
    }
}

QString TDC_Client::ShownName() const
{
    return FUsersession.Name(Client_Name, Client_EName);
}

QJsonValue TDC_Client::MembersToJson() const
{
    QJsonObject json = WithMembers(ColumnsToJson(), TMereonRtti::WriteMembers(*this, CardMembers));
    json["ClientCustomFieldsVal"] = QJsonArray::fromStringList(ClientCustomFieldsVal);
    return json;
}

TBC_Client::TBC_Client(Tu_session& session, int clientId, ClientLists lists) : TDC_Client(session, clientId, lists)
{
    if (Client_ID != clientId)
        session.Refuse(1200, 3807_tag);
}

void TBC_Client::LoadClient(int id)
{
    if (!Load(id))
        FUsersession.Refuse(1200, 3807_tag);
}
