#include "documents/queries/ReadRights.h"

#include "accounts/vouchers/VoucherOrigin.h"
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"

namespace {

constexpr int ShowBalancesPrivilege = 371;

Sql NameOf(const ReadTable& table)
{
    // By RowsOf.
    static const QList<Sql> names{"bill",        "bill_detail",    "acc_bonds", "acc_moneymoves",
                                  "acc_account", "client",         "storage",   "acc_costcenter",
                                  "material",    "material_class", "delegate",  "paper_note"};
    return table.Alias.IsEmpty() ? names[int(table.Kind)] : table.Alias;
}

Sql ConditionsOf(const Tu_session& session, const ReadTable& read, RightsOptOut optOut)
{
    const TBc_Functions& functions = *session.Functions;
    const Sql table = NameOf(read);
    const auto column = [&](const Sql& name) { return Sql("{}.{}", table, name); };
    const auto branch = [&](const Sql& name) {
        return SqlIf(!optOut.AnyBranch, session.Branch->addbranshConditionToSql(column(name)));
    };
    const Sql level("and {}.per_level <= {}", table, session.user->per_level);

    switch (read.Kind) {
    case RowsOf::Bills:
        return session.StorFunctions->AddBillGeneralConDtions({.TblName = table}) + branch("bill_brid") +
               SqlIf(!optOut.AnyBillType, functions.AddBranshBill({.Sqlfieldname = column("Bill_Type_ID")}));
    case RowsOf::BillLines:
        return level + SqlIf(!optOut.AnyLineStore, functions.AddGeneralBillDetailsCondtions(table));
    case RowsOf::Vouchers:
        // A bill's voucher is seen with the bill: not where its type is not.
        return level + branch("bond_brid") +
               SqlIf(!optOut.AnyBillType, Sql("and ({} != {} or true {})", column("Bn_Orgin2"), VoucherOrigin::Bill,
                                              functions.AddBranshBill({.Sqlfieldname = column("bn_extref1")})));
    case RowsOf::Postings:
        return level;
    case RowsOf::Accounts:
        return functions.AddGeneralAccCondtions({.Tbname = table});
    case RowsOf::Clients:
        return functions.AddGeneralCLientCondtions({.Tbname = table});
    case RowsOf::Materials:
        return functions.AddGeneralMatCondtions();
    case RowsOf::MaterialClasses:
        return functions.AddGeneralClassCondtions();
    case RowsOf::Stores:
        return functions.AddGeneralStorCondtions({.Tbname = table});
    case RowsOf::CostCentres:
        return functions.AddGeneralCCCondtions({.Tbname = table});
    case RowsOf::Delegates:
        return functions.AddGeneralDelegateCondtions();
    case RowsOf::PaperNotes:
        return Sql("and {} <= {}", column("pn_prelevel"), session.user->per_level) + branch("pn_brid");
    }
    return "and false";
}

}  // namespace

Sql RightsConditions(const Tu_session& session, const QList<ReadTable>& tables, RightsOptOut optOut)
{
    Sql sql;
    for (const ReadTable& table : tables)
        sql += ConditionsOf(session, table, optOut);
    return sql;
}

Sql WhereVisible(const Tu_session& session, const QList<ReadTable>& tables, RightsOptOut optOut)
{
    return "where true" + RightsConditions(session, tables, optOut);
}

Sql SeenClientConditions(const Tu_session& session, const Sql& client)
{
    const TBC_user& user = *session.user;
    return Sql("and {}.per_level <= {}", client, user.per_level) +
           SqlIf(!user.Perm_AccCard.isEmpty(), Sql("and {}.Client_Acc_ID in {}", client, user.Perm_AccCard));
}

Sql BillClientCondition(const Tu_session& session, const Sql& bill)
{
    const TBC_user& user = *session.user;
    const bool seesEveryClient =
        user.Perm_AccCard.isEmpty() && !session.Connection->CheckIfQueryHaveResult(
                                           Sql("select 1 from client where per_level > {} limit 1", user.per_level));
    if (seesEveryClient)
        return {};
    return Sql(R"(and ({}.Client_ID = 0 or exists (select 1 from client bill_client
                                                where bill_client.Client_ID = {}.Client_ID {})))",
               bill, bill, SeenClientConditions(session, "bill_client"));
}

Sql JoinBillClient(const Tu_session& session, const Sql& bill)
{
    return Sql("left join client on client.Client_ID = {}.Client_ID {}", bill, SeenClientConditions(session, "client"));
}

Sql JoinMaterialSupplier(const Tu_session& session, const Sql& supplier, const Sql& material)
{
    return Sql("left join client {} on {}.Client_ID = {}.Material_SupId {}", supplier, supplier, material,
               SeenClientConditions(session, supplier));
}

Sql SeenClientId(const Sql& client)
{
    return Sql("ifnull({}.Client_ID, 0)", client);
}

Sql UnseenBillClient(const Sql& bill, const Sql& client)
{
    return Sql("({}.Client_ID <> 0 and {}.Client_ID is null)", bill, client);
}

Sql WholeBillConditions(const Tu_session& session, const Sql& bill, const Sql& lines)
{
    Sql sql = BillClientCondition(session, bill);
    if (const Sql stores = session.Functions->AddGeneralBillDetailsCondtions("bill_detail", StorelessLines::Shown);
        !stores.IsEmpty())
        sql += Sql("and not exists (select 1 from {} where bill_detail.Bill_ID = {}.Bill_ID and not (true {}))", lines,
                   bill, stores);
    return sql;
}

bool MaySeeCosts(const Tu_session& session)
{
    return session.user->Check_privileges(Privilege::ShowCostPrices);
}

bool MaySeeBalances(const Tu_session& session)
{
    return session.user->Check_privileges(ShowBalancesPrivilege);
}

bool MaySeeStoredBalances(const Tu_session& session)
{
    const TBC_user& user = *session.user;
    return user.user_brid == 0 && user.Perm_BranchCard.isEmpty() && user.Perm_CcCard.isEmpty() &&
           user.Perm_AccCard.isEmpty();
}
