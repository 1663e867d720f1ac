// What writing a bill line does to the stock balances, and what its goods cost.
#pragma once

#include "catalogue/stock/StockKey.h"
#include "catalogue/stock/StockTypes.h"

class Tu_session;

struct LineMovement
{
    // Costs come from the balances, whose last cost is kept up; else from the bills before this one.
    bool BalanceMode = true;
    // And the quantity on hand before it from the bills before, as an edit reads it: the balances also hold the bills
    // dated after it.
    bool QuantityFromBills = false;
    BillPosition Bill = {};
    StockKey Key = {};  // its store is not looked at
    int Process_Id = 0;
    Extended Amount = 0;  // both in base units
    Extended Mat_Gift = 0;
    Extended Statistics_Amount = 0;
    int Store_From_ID = 0;
    int Store_To_ID = 0;
    Extended costprice = 0;  // of one unit of the line
    // What the whole line brings into the stock, in the bill's currency, where it is not its units at `costprice`:
    // goods bought come in at what their purchase booked.
    std::optional<Extended> Value = std::nullopt;
    PriceBasis Basis = {};  // a currency or rate of -1 is read from the stored bill
    int BType_iO = 0;
    bool WorkasResturn = false;
    bool effect_avg = false;
};

// What a line's goods cost, and what the lot of its average held before it. Goods moved into a store that keeps its
// own cost take on that store's average, which the line keeps; `Left` is then what a unit of them cost in the store
// that they leave, which is what they take out of it and bring into the other.
struct LineCost : CostAndAmount
{
    std::optional<Extended> Left;
};

// Posts the movement, and answers the cost of one unit of the line in the bill's currency. Under manufacturing a
// component is not posted, and costs 0.
Extended CalcBillDetailCostPrice(Tu_session& session, LineMovement line);
// The same, with the base quantity that the line's lot of the average held before it: from the balances where the
// cost comes from them, else from the bills before and the lines of this bill written so far.
LineCost CalcBillDetailCost(Tu_session& session, LineMovement line);
// The same for lines of different materials, which do not depend on one another, in a few statements in all: answers
// their costs and quantities in turn. Nothing, and nothing written, where one of them must go alone: then each goes
// through CalcBillDetailCost.
std::optional<QList<CostAndAmount>> CalcBillDetailCostPrices(Tu_session& session, QList<LineMovement> lines);
