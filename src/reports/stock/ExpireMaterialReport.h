// What is left of each expiry date of a material in a store, its value at cost and the days until it expires. The
// dashboard asks for the same rows:
//
//     ReportPlan plan = GetExpireMaterialReport(session, {.Dates = {.To = Today().AddDays(30)}});
//
// Its rows carry process_material_id, Mat_NAme, Storage_Name, St_Amount, Expire_Date and Expire_dayes.
#pragma once

#include "catalogue/stock/StockTypes.h"
#include "reports/ReportPlan.h"
#include "reports/controls/Filters.h"

struct ReportUnit;

ReportUnit ExpireMaterialReport();

struct ExpiryRequest
{
    int Material = 0;
    DateRange Dates = {};  // of the expiry, not of the movements
    int Class = 0;         // with its sub-classes
    int Store = 0;         // with its sub-stores
    int Client = 0;        // of the incoming bills
    QString Serial = {};
    int Branch = 0;  // with its sub-branches
    SpecFilter Specifications = {};
    std::optional<IdList> BillTypes = {};  // none: every type
    int Unit = 1;                          // as UnitControl reads it
};

ReportPlan GetExpireMaterialReport(Tu_session& session, const ExpiryRequest& request);
