// What each line of a bill last gave its totals and its costing, so that a change works out again only the lines that
// it touched. The totals are still summed over every line in order, from the kept figures, so that they come out the
// same, bit for bit, as when every line is worked out again.
#pragma once

#include "platform/Numbers.h"

#include <QString>

#include <array>
#include <vector>

class TDc_bill_detail;

// The stored values of a line from which its part in the totals and its own costing are worked out, with the cost,
// the delegate's cost and the VAT that the costing gave it.
struct LineSnapshot
{
    static LineSnapshot Of(const TDc_bill_detail& line);
    // Bit for bit: a value that moved only from 0 to -0 counts as a change too.
    bool Holds(const TDc_bill_detail& line) const;
    // Whether the values that the line's part in the sums comes from are the same in both.
    bool SameShareOf(const LineSnapshot& other) const;

    static constexpr unsigned HasParent = 4;  // of the flags
    static constexpr size_t Vat = 19;         // of the values

    // The value at that place, as it was.
    Extended Value(size_t index) const;

    const TDc_bill_detail* Line = nullptr;
    // The ten bytes that hold each value, so that they compare without any arithmetic.
    std::array<std::array<unsigned char, 10>, 20> Values{};
    int Material = 0;
    unsigned Flags = 0;
    // The sale that a line taken back is of: its VAT is what the sale booked for it, which a type of its own may
    // work out otherwise.
    QString Origin;
};

// A line's part in the sums of the totals, and whether it has been costed as it stands.
struct LineTotalsShare
{
    LineSnapshot State;
    bool Costed = false;  // where no share of the bill's discount or addition reached it
    Extended Quantity = 0;
    Extended Gifts = 0;
    Extended Measure = 0;
    Extended Total = 0;
    Extended Discount = 0;
    Extended Addition = 0;
    Extended DiscountVat = 0;  // what they carry of the VAT that the prices include
    Extended AdditionVat = 0;
    Extended PointsEarned = 0;
    Extended PointsSpent = 0;
};

// What the bill's rules for its lines were when they were last worked out; when any of them differs, every line is
// worked out again.
struct LineFigureRules
{
    bool operator==(const LineFigureRules&) const = default;

    const void* Type = nullptr;
    bool UseVat = false;
    bool UseTtc = false;
    int CostType = 0;
    bool SecondDiscount = false;
    bool DelegateFromNet = false;
    bool EnableVat = false;
    bool VatOnCost = false;
    int VatState = 0;
    bool VatOnTop = false;      // of prices that include it, on a bill stored so
    bool VatOfOrigins = false;  // that the origins booked, on a bill that stands as loaded from them
    int PriceDigits = 0;
    int ExtendedDigits = 0;
};

struct KeptLineFigures
{
    LineFigureRules Rules;
    std::vector<LineTotalsShare> Lines;  // in the order of the bill's lines
    std::vector<int> Uncosted;           // the lines that the last sum found changed or not yet costed
};
