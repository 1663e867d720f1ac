#include "documents/queries/ReferenceSql.h"

#include "catalogue/stock/StockSqlText.h"
#include "core/QorvanConnection.h"
#include "core/sql/Conditions.h"
#include "core/sql/QueryPlan.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"

Sql MayTakeOver(const Sql& taker, const Sql& typeId)
{
    return Sql(R"(find_in_set({}, replace({}.btype_refbills, '"', '')))", typeId, taker);
}

IdList ReferableBillTypes(const Tu_session& session)
{
    return session.Connection->SelectIds(
        Sql("select distinct bill_type.BType_ID from bill_type join bill_type taker on {}",
            MayTakeOver("taker", "bill_type.BType_ID")));
}

Sql WhereEquals(const Sql& column, qint64 value)
{
    return SqlIf(value != 0, Sql("and {} = {}", column, value));
}

Sql WhereEquals(const Sql& column, const QString& text)
{
    return NoteFilter{text.trimmed(), NoteFilter::Equals}.Where({column});
}

Sql WhereContains(const Sql& column, const QString& text)
{
    return NoteFilter{text.trimmed()}.Where({column});
}

Sql WhereAmong(const Sql& column, const IdList& ids)
{
    return SqlIf(!ids.isEmpty(), Sql("and {} in {}", column, ids));
}

Sql WhereTypeAmong(const Sql& column, const std::optional<IdList>& types)
{
    return types ? Sql("and {} in {}", column, *types) : Sql();
}

Sql WherePayType(int payType)
{
    return SqlIf(payType == 1 || payType == 2, Sql("and bill.Pay_Type = {}", payType == 1));
}

Sql WhereOfOrToBranch(const Tu_session& session, int branchId)
{
    if (branchId == 0)
        return {};
    const IdList branches = session.Branch->GetBranchSonList(branchId);
    return Sql("and (bill.bill_brid in {} or bill.bill_tobrid in {})", branches, branches);
}

void AddBillsOfAccount(QueryPlan& plan, VoucherOrigin kind, int accountId)
{
    if (accountId != 0)
        plan.Stage(
            [=](WorkTables& tables) { CreateBondBillsTempSql(tables, "ref_account_bills", int(kind), accountId); });
}

Sql WhereBillsOfAccount(int accountId)
{
    return SqlIf(accountId != 0, "and bill.Bill_ID in (select bill_id from ref_account_bills)");
}
