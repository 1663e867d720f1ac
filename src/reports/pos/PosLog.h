// What happened at the points of sale, from their activity log (pos_activitylog): one description for five reports.
#pragma once

#include "reports/ReportUnit.h"

// The kinds of log row (pml_recordtype).
namespace PosAction {
enum Code
{
    PriceChanged = 2,
    QuantityChanged = 3,
    LineDeleted = 4,
    BillReturned = 5,       // pml_matid holds the returned bill's id, pml_bill2_uuid the replacement's uuid
    OperationApproved = 6,  // pml_matid holds the privilege that the administrator granted
};
}

// The operation of approving an item discount.
inline constexpr int ItemDiscountPrivilege = 821;

ReportUnits PosLogReports();
