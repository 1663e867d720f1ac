// The conditions on bill lines that the quantity, cost and FIFO statements have in common. They begin with "and", or
// are empty, and name the tables bill_detail, bill and bill_type.
#pragma once

#include "catalogue/stock/StockTypes.h"
#include "session/functions/FunctionTypes.h"

class Tu_session;

// The serial number, cost centre and specification of the key, each where the company separates costs by it.
Sql SeparatedLineConditions(const Tu_session& session, const StockKey& key);
// The same on mat_balancing.
Sql SeparatedBalanceConditions(const Tu_session& session, const StockKey& key);
// The key's specification alone.
Sql SeparatedSpecCondition(const Tu_session& session, const StockKey& key,
                           const SpecColumns& columns = LineSpecColumns());
// Lines that leave or enter the store; nothing for store 0.
Sql TouchesStoreCondition(int storeId);
// Bills of an earlier day, and those of that day with a lower id.
Sql BeforeBillCondition(BillPosition position);
// The bills of the login branch and of the given one, each with its sub-branches, of the types that the user may use.
Sql VisibleBillsCondition(const Tu_session& session, int branchId);
// The same bills of whatever type. What the goods cost does not depend on the types that the user or the branch
// writes: the goods of a sale may have come in on any of them.
Sql BranchBillsCondition(const Tu_session& session, int branchId);

// The balance rows in the stores of a branch (0: the login branch), whatever the limits of the user.
inline StoreScope BalanceStores(int branchId = 0)
{
    return {.Tbname = "mat_balancing", .fieldname = "storage_id", .AddPerLevelCondition = false, .Brid = branchId};
}

// Joins bill_detail to its bill, the bill's type and the currency's rate on the bill's day.
Sql LinesWithTypeAndRate(int currencyId);
