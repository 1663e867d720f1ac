// First in, first out: the goods that leave a store are those that came in earliest and are still there. One pass
// over the lines of the chosen materials, in the order of their bills, keeps the layers that each receipt leaves and
// gives every line of the period the cost of one base unit of what it moved.
//
//     AddFifoCosts(plan, session, {.Table = "fifo_costs", .Materials = "sold_materials", .Currency = currency,
//                                  .Dates = {from, to}});
//     ... join fifo_costs on fifo_costs.Bill_Detail_ID = bill_detail.Bill_Detail_ID
//                           and fifo_costs.Storage_ID = storage.Storage_ID
#pragma once

#include "documents/queries/ReportCurrency.h"
#include "reports/ReportPlan.h"
#include "reports/controls/Filters.h"

#include <deque>

class Tu_session;

// The layers of one material and cost key. Quantities are in base units, costs of one base unit.
class FifoLayers
{
public:
    // Goods in at a cost. A receipt first makes up what was issued beyond the stock.
    void Receive(Extended quantity, Extended cost);
    // Goods out: the cost of one unit of them, the oldest layers first. What the layers lack costs as the newest
    // goods did, and is made up by the next receipts.
    Extended Issue(Extended quantity);
    // What one unit taken now would cost, without taking it.
    Extended NextCost() const;

private:
    struct Layer
    {
        Extended Quantity;
        Extended Cost;
    };
    std::deque<Layer> FLayers;
    Extended FShort = 0;     // issued beyond the stock
    Extended FLastCost = 0;  // of the newest goods
};

struct FifoCosting
{
    Sql Table;      // made with Bill_Detail_ID, Storage_ID and unit_cost
    Sql Materials;  // a work table of material_id whose lines are followed
    ReportCurrency Currency = {};
    DateRange Dates = {};  // costs are written for the lines within; the layers grow from the first line on
};

// On the stock lines that the books see, each material kept apart by the keys along which the company keeps its
// costs. A purchase comes in at its net price, a return from a client at what an issue would have cost just before
// it (the cost that it takes back), and a transfer where the company keeps stores apart at what it took out of the
// other store; across all stores a transfer moves nothing. The assembled lines of recipes come in no layer: their
// parts do.
void AddFifoCosts(ReportPlan& plan, const Tu_session& session, const FifoCosting& costing);
