#include "core/sql/Fields.h"
#include "documents/header/BillParts.h"
#include "documents/saving/BillSaver.h"
#include "session/writers/ClientWriters.h"

namespace {

using Client = BillClientRecord;

constexpr auto ClientColumns = std::tuple{
    Field{"clientId", &Client::clientId},
    Field{"ClientName", &Client::ClientName},
    Field{"ClientAccId", &Client::ClientAccId},
    Field{"ClientDisAcc_Acc", &Client::ClientDisAcc_Acc},
    Field{"ClientPrType", &Client::ClientPrType},
    Field{"client_vatstat", &Client::client_vatstat},
    Field{"HaveSpecialPriceId", &Client::HaveSpecialPriceId},
    Field{"ClientManipulateId", &Client::ClientManipulateId},
    Field{"CLientManipulateCap", &Client::CLientManipulateCap},
    Field{"Client_MaxVal", &Client::Client_MaxVal},
    Field{"client_CreditLimit", &Client::client_CreditLimit},
    Field{"cur_id", &Client::cur_id},
    Field{"Cur_Equal", &Client::Cur_Equal},
    Field{"salesman_id", &Client::salesman_id},
    Field{"client_StorId", &Client::client_StorId},
    Field{"Client_cc_id", &Client::Client_cc_id},
    Field{"ID_GROUP", &Client::ID_GROUP},
};

constexpr auto DerivedClientFields = std::tuple{
    Field{"HaveDisAcc", &Client::HaveDisAcc},
    Field{"ShowJustClientItems", &Client::ShowJustClientItems},
    Field{"CurClientpoints", &Client::CurClientpoints},
};

constexpr auto InsuranceFields = std::tuple{
    Field{"Fic_ID", &InsuranceRecord::ic_ID},
    Field{"Finscomp_id", &InsuranceRecord::inscomp_id},
    Field{"Finscomp_name", &InsuranceRecord::inscomp_name},
    Field{"Fic_Name", &InsuranceRecord::ic_Name},
    Field{"Finscomp_accid", &InsuranceRecord::inscomp_accid},
    Field{"FinsCardno", &InsuranceRecord::insCardno},
    Field{"FIns_Percent", &InsuranceRecord::Ins_Percent},
};

}  // namespace

void TBillClient::SetClient(int id, int manipulateId)
{
    if (id == clientId && manipulateId == ClientManipulateId)
        return;
    Clear();
    if (id <= 0)
        return;

    Tconnection& connection = *FSession.Connection;
    const TQuery client = connection.Query(Sql(
        R"(select client.Client_ID as clientId, {} as ClientName, client.Client_Acc_Id as ClientAccId,
                  Client_DisAcc_Acc as ClientDisAcc_Acc, pr_type as ClientPrType, client_vatstat,
                  if(exists(select 1 from clientspecialpr where cps_clientid = client.Client_ID), 'Y', 'N') as HaveSpecialPriceId,
                  client_accid as ClientManipulateId, {} as CLientManipulateCap, Client_MaxVal, client_CreditLimit,
                  client.Cur_Id, currency.Cur_Equal, salesman_id, client_StorId, Client_cc_id, ID_GROUP
           from client join client_accs on client_accs.client_id = client.Client_ID
                       join currency on client.Cur_Id = currency.Cur_id
           where client.Client_ID = {} and client.per_level <= {} {}
           order by client_accid limit 1)",
        FSession.NameColumn("Client_Name", "Client_EName"),
        manipulateId > 0 ? ClientAccountKindShown(FSession, "client_acc_type") : Sql("''"), id,
        FSession.user->per_level, SqlIf(manipulateId > 0, Sql("and client_accid = {}", manipulateId))));
    if (client.IsEmpty())
        return;

    LoadFields<Client>(*this, *client.begin(), ClientColumns);
    HaveDisAcc = ClientDisAcc_Acc != 0;
    ClientGroupList = FSession.AccFunctions->Get_ClientGorupsFatherList(ID_GROUP);
    ShowJustClientItems = FBill.bill_type->IsBuy() && FSession.AccFunctions->CheckIFClientHaveSpeicalItems(id);
    // Those that this bill gave bear its origin: a bill elsewhere may bear the number of one at the point of sale.
    const int origin = FBill.UsePos_bill() ? PointsOrigin::PosBill : PointsOrigin::Bill;
    if (FBill.GetClientPoints)
        CurClientpoints = connection.RunSelect(Sql(R"(select sum(Point_Num) from client_points
                                                      where client_id = {} and not (cp_origin_id = {} and cp_origin = {}))",
                                                   id, FBill.bill_id, origin),
                                               0.0L);
}

QJsonObject TBillClient::ToJson() const
{
    QJsonObject json = FieldsToJson<Client>(*this, std::tuple_cat(ClientColumns, DerivedClientFields));
    json["ClientGroupList"] = ClientGroupList.ToText();
    return json;
}

void TInsurance::Fill_InsuranceInfoRec(const InsuranceRecord& insurance)
{
    if (insurance.ic_ID == 0)
        return Clear();
    static_cast<InsuranceRecord&>(*this) = insurance;
    Hidden = false;
    insCardno = insCardno.trimmed();
    if (!inscomp_name.isEmpty() && !ic_Name.isEmpty())
        return;
    const InsuranceInfo stored = FSession.StorFunctions->GetInsuranceCompNameWithLCalss(inscomp_id, ic_ID);
    if (stored.ic_ID == 0 && inscomp_id != 0) {
        // An insurer above the user's level is not shown to him, but the bill stays his: it keeps its insurer and
        // books his part where it was booked, or the lines' parts would go to the client on the next save. Where only
        // the class is gone, the insurer is still the user's to see, by its name and ids; the class keeps its id.
        const std::optional<QString> insurer = FSession.StorFunctions->GetShownInsurerName(inscomp_id);
        inscomp_name = insurer.value_or(QString());
        ic_Name.clear();
        inscomp_accid = FSession.StorFunctions->GetInsurerAccount(inscomp_id);
        Hidden = !insurer;
        return;
    }
    inscomp_name = stored.insur_compName;
    ic_Name = stored.Insur_classname;
    inscomp_accid = stored.inscomp_accid;
    ic_ID = stored.ic_ID;
}

void TInsurance::Setic_ID(int id)
{
    if (std::exchange(ic_ID, id) != id)
        FBill.InsuranceChanged();
}

void TInsurance::SetIns_Percent(Extended percent)
{
    if (std::exchange(Ins_Percent, percent) != percent)
        FBill.InsuranceChanged();
}

QJsonObject TInsurance::ToJson() const
{
    if (!Hidden)
        return FieldsToJson<InsuranceRecord>(*this, InsuranceFields);
    InsuranceRecord shown = *this;
    shown.ic_ID = shown.inscomp_id = shown.inscomp_accid = 0;
    return FieldsToJson<InsuranceRecord>(shown, InsuranceFields);
}
