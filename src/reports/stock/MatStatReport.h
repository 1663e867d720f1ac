// Stock status and reorder levels: the balance of each item against its limits, its sales of a period with their
// averages, and the quantity to order. The dashboard asks for the same rows:
//
//     ReportPlan plan = GetMatStatReport(session, {.Status = StockStatus::BelowMinimum});
//
// Its rows carry Material_id, Mat_NAme, St_Amount, Mat_min, Mat_Max, Mat_required and matstat, in the chosen unit.
#pragma once

#include "catalogue/stock/StockTypes.h"
#include "reports/ReportPlan.h"
#include "reports/controls/Filters.h"

struct ReportUnit;

ReportUnit MatStatReport();

// The items of cb_status.
enum class StockStatus
{
    BelowMinimum = 0,
    AboveMaximum = 1,
    Negative = 2,
    ToReorder = 3,
    InRange = 4,
    ByConsumption = 5,  // the average daily sale covers fewer days than asked
};

struct StockStatusGroups
{
    bool Store = true;
    bool Color = false;
    bool Size = false;
    bool Source = false;
    bool Percent = false;
    bool Expiry = false;
    bool Serial = false;  // only of the items that keep serial numbers
};

struct StockStatusRequest
{
    int Store = 0;         // with its sub-stores
    DateRange Dates = {};  // of the sales; an end after today is today
    int MaterialGroup = 0;
    IdList Materials = {};  // also the order of the rows
    int CostCentre = 0;
    int Branch = 0;  // with its sub-branches
    IdList ExcludedStores = {};
    IdList Classes = {};  // with their sub-classes
    StockStatusGroups Groups = {};
    SpecFilter Specifications = {};
    int Unit = 0;  // as UnitControl reads it; 0 the first unit
    StockStatus Status = StockStatus::Negative;
    std::optional<IdList> BillTypes = {};  // of the lines counted as sales; none: every type
    Extended From = 0;  // the range of InRange, and the level that ToReorder fills up to; in base units
    Extended To = 0;
    bool ShowEmptyItems = false;  // items without any line
    bool ShowZeroItems = false;
    int Days = 0;          // that ByConsumption covers
    Extended RoundTo = 0;  // the required quantity goes up to a multiple of it
};

ReportPlan GetMatStatReport(Tu_session& session, const StockStatusRequest& request);
