// What each line of a bill books, in the company's currency: its net after its share of the bill's discount, addition
// and rounding, its VAT and its cost. The postings are their sums, and the reports read them as the save stores them.
#pragma once

#include "platform/Numbers.h"

#include <map>
#include <optional>
#include <vector>

class TBC_bill;
class TBc_Functions;
class TDc_bill_detail;

struct LineShare
{
    const TDc_bill_detail* Line = nullptr;
    Extended Net = 0;  // signed as the line's own value
    Extended Vat = 0;
    Extended Cost = 0;
};

struct BillShares
{
    std::vector<LineShare> Lines;  // the lines that take part in the totals, in the bill's order
    Extended Net = 0;              // what the lines' nets add up to
    Extended Vat = 0;
    Extended Cost = 0;
    // Of a return whose every line with VAT takes back the rest of its sale's lines, what those rests booked of the
    // VAT, in the company's currency.
    std::optional<Extended> VatOfRests;
};

// What a voucher in another currency books in the basic currency of the lines' net and of their VAT beside their
// value at the bill's rate, where it brings its accounts to the cent there; signed as the lines' own values.
struct BasicCents
{
    Extended Net = 0;
    Extended Vat = 0;
};

// The shares of the bill as its totals stand. With the stock cost known (after the lines moved the stock), each line's
// cost is that of its units: at the continuous price where the bill books it, else at the price the stock gave; goods
// bought cost what the stock took them at (BoughtLineValues). The print shares them out in the bill's own currency
// instead. The net and the VAT in the company's currency take what the voucher booked of them at the cent (`cents`).
BillShares ShareOutBill(const TBC_bill& bill, bool continuousCost, bool inCompanyCurrency = true,
                        const BasicCents& cents = {});

// A stored taxed bill whose lines stand as stored with the table's charges by their prices, as its returns then share
// theirs; one stored before the lines carried them so still has them by weight. Where the prices leave the VAT out a
// line weighs what it comes to after its share of the bill's discount and addition, so its lines stand alike under
// either sharing, and its returns share by price.
bool LinesCarryChargesByPrice(const TBC_bill& bill);

// What each line of goods bought brings into the stock, in the bill's currency: its cost at the cent, the last line
// with a cost taking what the rounding leaves of the whole at the cent, so that the stock takes what the purchase
// booked. Empty for a bill that buys nothing.
std::map<const TDc_bill_detail*, Extended> BoughtLineValues(const TBC_bill& bill);

// What `units` of a lot of the stock, each costing `unitCost`, take out of its value or bring back into it, in the
// company's currency: the value of the `onHand` units before less their value after, each at the cent. So the costs of
// the lines that move a lot at one cost add up to what the lot is worth, which a cost worked out line by line at the
// cent would miss by a cent for every few lines. Quantities in base units, the cost of a base unit.
Extended StockValueChange(const TBc_Functions& functions, Extended onHand, Extended units, Extended unitCost,
                          bool leaves);
