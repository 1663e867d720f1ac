// Stock age by purchase bill: the balance of each item at a date spread over its incoming bill lines, the newest
// first, with the value and the age in days of what each line still holds. Sales by supplier makes a work table of
// the same rows, with the movements of the period:
//
//     plan.Table("MatAgelist_TEMP", GetInBillAgesReport(session, {.Balance = valuation, .LeaveOutEmpty = false}));
//
// Each row is an incoming line (for a store, when the balance is by store) with the columns of the balance (Mat_NAme,
// material_id, storage_id, St_TotAmount, ItemsPr ...) and BillAmount, BillPrice, MatAgeAmount, MatAgeOriginAmount,
// MatAgeSPrice, MatAgePrice, Mat_Age_Movement_Date, Movement_Date, bill_id, bill_tid, BType_Name, Client_ID,
// Client_Name. With the balance's movements also MatOutAmount (what the line gave out), MatOutPrice, MatInPrice and
// MatOutCost.
#pragma once

#include "reports/stock/StockValuation.h"

struct ReportUnit;

ReportUnit InBillAgesReport();

struct InBillAgesRequest
{
    // Its groups are the keys over which the balance is spread; the material is always one. Its bill types, branch
    // and rights also choose the incoming lines.
    StockValuation Balance;
    int Client = 0;                // of the lines shown; the balance is spread over those of every client
    bool LeaveOutEmpty = true;     // the lines that hold nothing
    bool LeaveOutNegative = true;  // the store that a transfer leaves
};

ReportPlan GetInBillAgesReport(Tu_session& session, InBillAgesRequest request);
