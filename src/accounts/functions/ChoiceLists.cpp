// The lists that fill choice boxes.
#include "accounts/AccFunctions.h"
#include "core/IniOption.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

Sql OnlyThese(const Sql& column, const IdList& ids)
{
    return SqlIf(!ids.isEmpty(), Sql("and {} in {}", column, ids));
}

}  // namespace

Sql TDc_AccFunctions::NameItem(const Sql& name, const Sql& latinName) const
{
    return Sql("{} as {}", FSession.NameColumn(name, latinName), name);
}

QList<AccountChoice> TDc_AccFunctions::VisibleAccounts(const IdList& accounts) const
{
    QList<AccountChoice> choices;
    for (const Row& row :
         Connection().Query(Sql("select Acc_Id, Cur_Id from acc_account where Acc_Id in {} {} order by 1", accounts,
                                FSession.Functions->AddGeneralAccCondtions())))
        choices.append({row[0].AsInteger(), row[1].AsInteger()});
    return choices;
}

QList<AccountChoice> TDc_AccFunctions::GetCashAccList() const
{
    IdList candidates{FSession.Options->CashAccId, FSession.ini_option->PosCash(), FSession.Options->User_PosCash};
    candidates << Connection().SelectIds(R"(select cash_accid from pos
                                            union select bn_defacc from bond_type
                                            union select br_cashacc from comp_branchs)");
    return VisibleAccounts(candidates);
}

QList<AccountChoice> TDc_AccFunctions::GetBanksAccList() const
{
    return VisibleAccounts(Connection().SelectIds("select bank_accid from banks"));
}

QList<AccountChoice> TDc_AccFunctions::GetSalesAccList() const
{
    QMap<int, int> firstBillTypeOf;
    for (const Row& row : Connection().Query(R"(select BType_Daen_Acc, min(BType_ID) from bill_type
                                                where BType_iO = -1 and WorkasResturn = 'N'
                                                group by BType_Daen_Acc)"))
        firstBillTypeOf.insert(row[0].AsInteger(), row[1].AsInteger());

    const QList<AccountChoice> accounts = VisibleAccounts(firstBillTypeOf.keys());
    if (!FSession.Branch->IsThereBranches())
        return accounts;

    QList<AccountChoice> choices;
    for (const AccountChoice& account : accounts) {
        const Sql offering("select br_id from comp_branchs where locate({}, br_bills) <> 0 order by br_id",
                           IdList{firstBillTypeOf[account.AccId]}.ToQuotedText());
        for (const int branch : Connection().SelectIds(offering))
            choices.append({account.AccId, account.CurId, branch});
    }
    return choices;
}

TQuery TDc_AccFunctions::GetCurrencyList() const
{
    return Connection().Query(
        Sql("select BType_ID, {} from bill_type order by BType_ID", NameItem("BType_Name", "BType_EName")));
}

TQuery TDc_AccFunctions::GePaperNoteList(const IdList& specialIds) const
{
    return Connection().Query(
        Sql("select pnt_id, {}, pnt_recacc, pnt_payacc from paper_notetype where pnt_id <> -1 {} {} order by pnt_id",
            NameItem("pnt_name", "pnt_ename"), FSession.Functions->AddBranshPn("paper_notetype.pnt_id"),
            OnlyThese("pnt_id", specialIds)));
}

TQuery TDc_AccFunctions::GePaperOperationsList(bool addNotCollect) const
{
    return Connection().Query(
        SqlIf(addNotCollect, Sql("select 0 as Pnop_id, {} as Pnop_name union", FSession.Text(2668_tag))) +
        Sql("select Pnop_id, {} from paper_operationtype order by Pnop_id", NameItem("Pnop_name", "Pnop_ename")));
}

TQuery TDc_AccFunctions::GeUsersList() const
{
    return Connection().Query(
        Sql("select User_Permissions_ID, Name from user_permissions where per_level <= {} order by 1",
            FSession.user->per_level));
}

TQuery TDc_AccFunctions::GeCompanyList() const
{
    return FSession.MConnection->Query(
        "select Comp_Id, Comp_Name from company where comp_AlternateDb = 'N' order by Comp_Id");
}

TQuery TDc_AccFunctions::GetBondtypesList(const IdList& specialIds) const
{
    // The stored row 0 is the journal entry, which heads the list already.
    return Connection().Query(Sql(R"(select 0 as bn_typeid, {} as bn_name, -2 as bondType_order
                                     union all select -10, {}, -1
                                     union all select bn_typeid, {}, bondType_order from bond_type
                                               where bn_typeid > 0 {} {}
                                     order by bondType_order, bn_typeid)",
                                  FSession.Text(99_tag), FSession.Text(1926_tag),
                                  FSession.NameColumn("bn_name", "bn_Ename"), FSession.Functions->AddBranshBn(),
                                  OnlyThese("bn_typeid", specialIds)));
}

IdList TDc_AccFunctions::GetBeginningBondtypesList() const
{
    const auto typesWith = [&](const Sql& flag) {
        return Connection().SelectIds(Sql("select bn_typeid from bond_type where {} = 'Y' order by bn_typeid", flag));
    };
    const IdList opening = typesWith("Bntype_WorkAsBeginningBn");
    return opening.isEmpty() ? typesWith("WorkAsGeneralBn") : opening;
}

QList<NamedId> TDc_AccFunctions::GetGeneratBondtype() const
{
    QList<NamedId> types;
    for (const Row& row : Connection().Query(Sql(
             "select bn_typeid, {} from bond_type where WorkAsGeneralBn = 'Y' and bn_typeid <> 0 order by bn_typeid",
             FSession.NameColumn("bn_name", "bn_Ename"))))
        types.append({row[0].AsInteger(), row[1].AsString()});
    types.append({0, FSession.Text(99_tag)});
    return types;
}
