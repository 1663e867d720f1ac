// The pieces that the queries of this folder share. Conditions begin with "and", and are empty for 0.
#pragma once

#include "core/sql/Sql.h"
#include "session/records/VoucherOrigin.h"

class QueryPlan;
class Tu_session;

// Without "and": bills of the type `taker`, a row of bill_type, may take over those of the type with this id.
Sql MayTakeOver(const Sql& taker, const Sql& typeId);
// The types that some type may take over.
IdList ReferableBillTypes(const Tu_session& session);

Sql WhereEquals(const Sql& column, qint64 value);
Sql WhereEquals(const Sql& column, const QString& text);
Sql WhereContains(const Sql& column, const QString& text);
// An empty list sets no limit.
Sql WhereAmong(const Sql& column, const IdList& ids);
// Here it keeps nothing.
Sql WhereTypeAmong(const Sql& column, const std::optional<IdList>& types);

// On `bill`.
Sql WherePayType(int payType);  // 1 cash, 2 credit
Sql WhereOfOrToBranch(const Tu_session& session, int branchId);
// The bills whose voucher posts to the account: the stage that finds them, and the condition that reads it.
void AddBillsOfAccount(QueryPlan& plan, VoucherOrigin kind, int accountId);
Sql WhereBillsOfAccount(int accountId);
