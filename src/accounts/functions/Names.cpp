// Single values of accounts, vouchers and types, and the checks of a document's date.
#include "accounts/AccFunctions.h"
#include "accounts/AccountChart.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

// The pc_Orgin of payment conditions that belong to no document.
constexpr int StandAloneCondition = 3;

}  // namespace

QString TDc_AccFunctions::NameOf(const Sql& table, const Sql& idColumn, int id, const Sql& name,
                                 const Sql& latinName) const
{
    if (id == 0)
        return {};
    return Connection().RunSelect(
        Sql("select {} from {} where {} = {}", FSession.NameColumn(name, latinName), table, idColumn, id), "");
}

QString TDc_AccFunctions::GetAccName(int accId, bool justAccName) const
{
    const TQuery account = Connection().Query(Sql("select {}, Acc_Code from acc_account where Acc_Id = {} {}",
                                                  FSession.NameColumn("Acc_Name", "Acc_ename"), accId,
                                                  FSession.Functions->AddGeneralAccCondtions()));
    if (account.IsEmpty())
        return {};
    return justAccName ? account[0].AsString() : GeneratName(account[0].AsString(), account[1].AsString());
}

QString TDc_AccFunctions::getacccode(int accId) const
{
    return TDC_acc_chart::get_acc_Code(accId, Connection());
}

int TDc_AccFunctions::GetAccBranch(int accId) const
{
    return Connection().RunSelect(Sql("select acc_brid from acc_account where Acc_Id = {}", accId), 0);
}

int TDc_AccFunctions::GetAccType(int accId) const
{
    return Connection().RunSelect(Sql("select Acc_Type from acc_account where Acc_Id = {}", accId), -1);
}

QString TDc_AccFunctions::GetAccountUUid(int accId) const
{
    return FSession.Functions->GetGuidByid({"acc_account", "acc_uuid", "Acc_Id"}, accId);
}

QString TDc_AccFunctions::Getccname(int ccId) const
{
    return NameOf("acc_costcenter", "CC_Id", ccId, "CC_Name", "CC_eName");
}

QString TDc_AccFunctions::GetPnname(int paperTypeId) const
{
    return NameOf("paper_notetype", "pnt_id", paperTypeId, "pnt_name", "pnt_ename");
}

QString TDc_AccFunctions::GetPnOPname(int operationTypeId) const
{
    return NameOf("paper_operationtype", "Pnop_id", operationTypeId, "Pnop_name", "Pnop_ename");
}

QString TDc_AccFunctions::GetBondUUid(int bondId) const
{
    return FSession.Functions->GetGuidByid({"acc_bonds", "bn_uuid", "Bn_Id"}, bondId);
}

qint64 TDc_AccFunctions::GetBondOriginid(int bondId, bool getSeriesId) const
{
    const Sql column = getSeriesId ? Sql("bn_series") : Sql("Bn_Origin");
    return Connection().RunSelect(Sql("select {} from acc_bonds where Bn_Id = {}", column, bondId), qint64(0));
}

int TDc_AccFunctions::GetNewPcId() const
{
    return int(Connection().maxindex("payment_conditions", "pc_Orginid", "pc_Orgin", StandAloneCondition)) + 1;
}

bool TDc_AccFunctions::CheckIfThereIsPaymentOverBn(int bondId) const
{
    return !FSession.Options->AutoLinkePayments &&
           Connection().CheckIfQueryHaveResult(
               Sql("select 1 from bond_relations where (br_fbn_id = {} or br_sbn_id = {}) and br_autorec = 'N' limit 1",
                   bondId, bondId));
}

int TDc_AccFunctions::GetDtSampleArrColINdexByName(const TAccAgeDtSampleArr& columns, const QString& fieldName)
{
    for (int index = 0; index < columns.size(); ++index)
        if (columns[index].FldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

bool TBc_AccFunctions::CheckEditPermissionByPeriod(DateTime& createdAt, DateTime transactionDate,
                                                   OPerationMode mode) const
{
    const auto& options = *FSession.Options;
    if (options.User_RestrictTransActions && (mode == Myedit || mode == MyDel)) {
        const DateTime now = Connection().NowServer();
        if (createdAt.IsZero())
            createdAt = now;
        if (now > createdAt.AddMinutes(qint64(options.User_RestrictTransActionsHoursPeriod) * 60))
            FSession.Refuse(1403, 4679_tag);
    }
    return CheckLockDate(transactionDate.Date());
}

bool TBc_AccFunctions::CheckLockDate(DateTime transactionDate) const
{
    const auto& functions = *FSession.Functions;
    if (!functions.CheckLockDate(transactionDate))
        FSession.Refuse(1404, FSession.Text(4812_tag) + u' ' + functions.Date2Str(FSession.Options->AccFileLockDate));
    return true;
}
