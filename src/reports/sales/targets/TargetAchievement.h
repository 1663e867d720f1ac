// How far a holder's sales reach each line of his target in each period, and what that earns.
#pragma once

#include "reports/sales/targets/Targets.h"

// A bill line. Sales count positive and what comes back negative; values are in the bill's currency.
struct SoldLine
{
    int BillId = 0;
    int LineId = 0;
    DateTime Day;
    int MaterialId = 0;
    Extended Quantity = 0;   // in base units
    Extended UnitPrice = 0;  // net, of a paid base unit
    Extended BillTotal = 0;
    int CurrencyId = 0;
    Extended Rate = 1;
};

// Quantities are in the unit of the line, values in the holder's currency.
struct Achievement
{
    const TargetLine* Line = nullptr;
    Extended Quantity = 0;
    Extended Value = 0;
    Extended CappedValue = 0;  // of the sales up to the line's maximum quantity
};

// The part of an achievement that counts for its bracket.
struct TargetReward
{
    const TargetLine* Line = nullptr;
    Extended Quantity = 0;
    Extended Value = 0;
    // What was sold, of which the bracket counts the part above; a sale beyond its maximum counts nothing.
    Extended SoldQuantity = 0;
    Extended SoldValue = 0;
    std::optional<Extended> TierValue = {};  // of this tier's own sales, where that is not the whole value
    Extended Amount = 0;
};

// By the index of the period, in the order of the lines. `sales` is in the order in which they were written. A line
// that sold nothing stands in the first period; `onlyReached` leaves out all that lie outside their bracket.
std::map<int, QList<Achievement>> MeasureSales(const TargetHolder& holder, const QList<SoldLine>& sales,
                                               bool onlyReached);

// For the lines of one period.
QList<TargetReward> RewardsOf(const QList<Achievement>& achievements, bool isAccumulated);
