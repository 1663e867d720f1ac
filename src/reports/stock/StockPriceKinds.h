// The price kinds at which stock is valued, and where each takes its price from. The valuation and the reports that
// build on it (ageing, profit) dispatch on this table rather than on the kinds one by one.
#pragma once

#include "catalogue/stock/prices/PriceTypes.h"
#include "core/sql/Sql.h"

class Tu_session;

enum class PriceSource
{
    UnitCard,        // the unit's price, or the branch's: per unit of the row
    LastLine,        // of the latest line of a kind of bill
    BalanceAverage,  // kept in mat_balancing
    ActualAverage,   // the last costs of mat_balancing, weighed by their quantities
    Extreme,         // the highest or lowest over the lines that set prices
    LineCosts,       // a value, not a price: the sum of the lines' own costs
    LastCost,        // of the latest line of each key
};

// The cost-buy price of the latest line of each key; it has no place in the price lists.
inline constexpr int LastCostKind = 19;

struct StockPriceKind
{
    int Kind;
    PriceSource Source;
};

// All nineteen, in the order of the report's list.
const QList<StockPriceKind>& StockPriceKinds();
// Null for a kind that values no stock (FIFO, the client prices, none).
const StockPriceKind* FindStockPriceKind(int kind);
// Whether the user may see stock valued at it; the kinds that stand for costs take the cost right.
bool MayValueStockAt(const Tu_session& session, int kind);
// The line cost becomes the last cost-buy price where the company keeps no cost of its own on the lines.
int ValuedKind(const Tu_session& session, int kind);

// The prices of a kind whose price comes from a list, in MatPr_temp: MP for one base unit in the filter's currency.
PriceListSql StockPriceList(const Tu_session& session, int kind, const PriceListFilter& filter, DateTime upTo);
