// The lookups that answer several values of a record at once.
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/ClientWriters.h"

namespace {

// The values of insurance_class_det.mat_type.
constexpr int CoverOfMaterial = 1;
constexpr int CoverOfClass = 2;

}  // namespace

ClientInfo TBc_StorFunctions::GetClientName(int clientId, int clientAccId) const
{
    ClientInfo info;
    info.CLientManipulateCap = FSession.Text(134_tag);
    if (clientId == 0)
        return info;

    const TQuery row = Connection().Query(
        Sql(R"(select {} as name, Client_Acc_ID, Client_DisAcc_Acc, pr_type, Client_accId, {} as Client_acc_Type,
                      (select min(cps_id) from clientspecialpr where cps_clientid = client.Client_ID) as special_price
               from client
               join client_accs on client_accs.Client_Id = client.Client_ID
               where client.Client_ID = {} and client.per_level <= {} and {} in (0, Client_accId)
               order by Client_accId
               limit 1)",
            FSession.NameColumn("Client_Name", "Client_EName"), ClientAccountKindShown(FSession, "Client_acc_Type"),
            clientId, FSession.user->per_level, clientAccId));
    info.ClientName = row["name"].AsString();
    info.ClientAccID = row["Client_Acc_ID"].AsInteger();
    info.ClientDisAcc_Acc = row["Client_DisAcc_Acc"].AsFloat();
    info.PrType = row["pr_type"].AsInteger();
    info.SpecialPriceId = row["special_price"].AsString();
    info.CLientManipulateId = clientAccId != 0 ? clientAccId : row["Client_accId"].AsInteger();
    if (clientAccId != 0)
        info.CLientManipulateCap = FSession.Text(1715_tag) + u' ' + row["Client_acc_Type"].AsString() + " :";
    return info;
}

PayTypeInfo TBc_StorFunctions::GetPayTypeInfo(int payTypeId) const
{
    const TQuery row = Connection().Query(
        Sql("select pt_name, pt_accid, pt_chargeaccid, pt_type, pt_chargeper, pt_chargelimit from paytype where pt_id = {}",
            payTypeId) +
        Functions().AddGeneralPayTypeCondtions());
    return {row["pt_name"].AsString(),  row["pt_accid"].AsInteger(),   row["pt_chargeaccid"].AsInteger(),
            row["pt_type"].AsInteger(), row["pt_chargeper"].AsFloat(), row["pt_chargelimit"].AsFloat()};
}

TransactionActivity TBc_StorFunctions::GetTransactionActivity(const QString& uuid, int windowId, int activityType) const
{
    const TQuery row = Connection().Query(Sql(R"(select ID, Name, Activety_Date, Activety_Time
                                                 from activety
                                                 join user_permissions on User_Permissions_ID = User_Num
                                                 where Window_Num = {} and Activety_Type = {} and activety_Tran_uuid = {}
                                                 order by ID desc
                                                 limit 1)",
                                              windowId, activityType, QuotedSqlStr(uuid)));
    if (row.IsEmpty())
        return {};
    return {row["ID"].AsInteger(), row["Name"].AsString(),
            Functions().Date2Str(row["Activety_Date"].AsDateTime()) + u' ' +
                Functions().Time2Str(row["Activety_Time"].AsDateTime())};
}

InsuranceInfo TBc_StorFunctions::GetInsuranceCompNameWithLCalss(int companyId, int insuranceClassId) const
{
    const TQuery row = Connection().Query(Sql(R"(select {}, {}, inscomp_accid, ic_ID
                                                 from insurance_comp
                                                 join insurance_class on ic_inscomp_id = inscomp_id
                                                 where {} in (0, inscomp_id) and {} in (0, ic_ID) and per_level <= {}
                                                 order by inscomp_id, ic_ID
                                                 limit 1)",
                                              FSession.NameColumn("inscomp_name", "inscomp_ename"),
                                              FSession.NameColumn("ic_Name", "ic_eName"), companyId, insuranceClassId,
                                              FSession.user->per_level));
    if (row.IsEmpty())
        return {};
    const QString company = row[0].AsString();
    const QString cover = row[1].AsString();
    return {company + u' ' + cover, row["inscomp_accid"].AsInteger(), row["ic_ID"].AsInteger(), company, cover};
}

int TBc_StorFunctions::GetInsurerAccount(int companyId) const
{
    return Connection().RunSelect(Sql("select inscomp_accid from insurance_comp where inscomp_id = {}", companyId), 0);
}

std::optional<QString> TBc_StorFunctions::GetShownInsurerName(int companyId) const
{
    const TQuery row = Connection().Query(Sql("select {} from insurance_comp where inscomp_id = {} and per_level <= {}",
                                              FSession.NameColumn("inscomp_name", "inscomp_ename"), companyId,
                                              FSession.user->per_level));
    if (row.IsEmpty())
        return std::nullopt;
    return row[0].AsString();
}

Extended TBc_StorFunctions::GetMatInsurance(int materialId, int insuranceClassId, int matClassId) const
{
    return Connection().RunSelect(Sql(R"(select icd_discountval from insurance_class_det
                                         where ic_ID = {} and (mat_type, mat_id) in (({}, {}), ({}, {}))
                                         order by mat_type
                                         limit 1)",
                                      insuranceClassId, CoverOfMaterial, materialId, CoverOfClass,
                                      matClassId != 0 ? matClassId : GetMatClassID(materialId)),
                                  0.0L);
}

TMatSecAr TBc_StorFunctions::GetAddMatSec(bool ignorcheckut) const
{
    const bool asQuantities = Options().MatSecAsVariableut;
    TMatSecAr sections;
    if (asQuantities && !ignorcheckut)
        return sections;
    for (const Row& row : Connection().Query(Sql("select Mat_SecId, {}, Sec_Type from mat_sections order by Mat_SecId",
                                                 FSession.NameColumn("Sec_Name", "Sec_EName"))))
        sections.append({row[0].AsInteger(), row[1].AsString(), QString("Mat_Col%1").arg(sections.size() + 1),
                         asQuantities ? QString("N") : row[2].AsString()});
    return sections;
}
