// Stock valued at a price kind: the balance of each material and key over a range of days, shown in a unit and
// multiplied by a price of that kind in a currency. Report 10 shows it, and the final accounts take their opening and
// closing stock from it:
//
//     const Extended closing = StockValue(session, {.Dates = {.To = lastDay}, .PriceKind = PriceKind::Cost});
//
// The rows carry Mat_Amount (the value), St_TotAmount (the quantity in the row's unit) and, with any grouping, the
// keys and names of MatLast_TEMP and unitlast_temp and ItemsPr, the value of one unit. A report that goes on from the
// balances makes a work table of them: plan.Table("LastPeriod_TEMP", GetLastPerMatReport(session, valuation)).
#pragma once

#include "catalogue/stock/StockTypes.h"
#include "catalogue/stock/prices/PriceTypes.h"
#include "reports/ReportPlan.h"
#include "reports/controls/Filters.h"
#include "reports/stock/StockLines.h"

class Tu_session;

struct ValuationGroups
{
    bool Material = false;
    bool Class = false;
    bool Store = false;
    bool Serial = false;
    bool Expiry = false;
    bool Color = false;
    bool Size = false;
    bool Source = false;
    bool Percent = false;
    bool Branch = false;
    bool Reference = false;
    bool Unit = false;  // a row for each unit of a material, the largest first; it implies Material
    bool CostCentre = false;
    bool Supplier = false;

    bool Any() const;
};

struct StockValuation
{
    DateRange Dates = {};  // an open end sets no limit
    int PriceKind = PriceKind::Cost;
    int CurrencyId = 0;  // 0: the basic one
    Extended Rate = 0;   // 0: of the currency at the to-date, or today without one
    int Material = 0;
    IdList Classes = {};  // with their sub-classes
    IdList Stores = {};   // with their sub-stores
    int CostCentre = 0;   // with the centres below it
    int Branch = 0;       // with its sub-branches
    int MaterialGroup = 0;
    IdList Materials = {};  // also the order of the rows
    // The stores whose final account is this one or one below it; the code wins over the id.
    int FinalAccount = 0;
    QString FinalAccountCode = {};
    std::optional<IdList> BillTypes = {};  // none: every type
    ValuationGroups Groups = {};
    int GiftMode = 0;  // 0 quantity and gift, 1 the quantity, 2 the gift
    SpecFilter Specifications = {};
    bool IgnoreSellReservations = false;  // their receiving side counts nothing
    bool IgnoreBuyReservations = false;
    bool IgnoreReservationBills = false;
    bool LeaveOutZero = true;
    bool LeaveOutNegative = false;
    bool OneResult = false;         // one row of totals, without grouping or unit split
    int Unit = 1;                   // as UnitControl reads it
    bool Movements = false;         // OutAmount, InAmount, OutPrice, InPrice of the period
    bool OnlyAverageTypes = false;  // in the movements
    bool MovementDates = false;     // MinMovement_Date, MaxMovement_Date
    bool SerialPrice = false;       // sellprice
    bool WithEmptyMaterials = false;
    Sql MaterialCondition = {};  // on material, such as custom fields
    int Delegate = 0;
    // OfUser for a report's own entry; the books keep to levels and branch and value every store and type.
    StockLineRights Rights = StockLineRights::LevelsAndBranch;
};

ReportPlan GetLastPerMatReport(Tu_session& session, const StockValuation& valuation);
// The value of the one row of totals, rounded as the company rounds.
Extended StockValue(Tu_session& session, StockValuation valuation);
