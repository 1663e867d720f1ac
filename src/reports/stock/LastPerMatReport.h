// Stock valued at a price kind, grouped as the user asks. The valuation itself is StockValuation.h.
#pragma once

struct ReportUnit;

ReportUnit LastPerMatReport();

// The items of report 10's ch_GroupBy, which the ageing reports built on its valuation share.
namespace ValuationGrouping {
enum Grouping
{
    Material = 0,
    Class = 1,
    Store = 2,
    Expiry = 3,
    Serial = 4,
    Color = 5,
    Size = 6,
    Source = 7,
    Percent = 8,
    Branch = 9,
    Unit = 10,
    CostCentre = 11,
    Supplier = 12,
};
}  // namespace ValuationGrouping
