// Stock quantities: the balance before a period, its movements and the balance after it, under any grouping.
#pragma once

#include "reports/stock/StockLines.h"

struct ReportUnit;

ReportUnit MatBalReport();

// What the form and the query of the report share.
namespace MatBal {

// The items of ch_GroupBy.
enum Grouping
{
    Material,
    Class,
    Store,
    Unit,
    Expiry,
    Serial,
    Color,
    Size,
    Source,
    Percent,
    Dimensions,
    Branch,
    Supplier,
};

inline constexpr StockFilterControls Filters{.Materials = Lookups::Materials.AtLevel(5),
                                             .Class = Lookups::MaterialClass.AtLevel(20)};
inline constexpr UnitControl ShownUnit{.Level = 20};
inline constexpr const char* WithoutPrevious = "Ch_withoutPrev";
inline constexpr const char* NonZeroOnly = "Ch_zeromat";
inline constexpr GroupingControl GroupingList{.Text = 195_tag, .Group = nullptr, .Style = 4};

// Grouping by unit includes grouping by material.
bool IsGroupedBy(const ReportValues& values, int grouping);
ReportPlan Plan(const ReportValues& values);

}  // namespace MatBal
