// What the steps of one save of a bill hand on to each other.
#pragma once

#include "platform/Numbers.h"

#include <QList>

class TDc_bill_detail;

struct BillSaveRun
{
    // Settled before anything is written.
    bool IsEdit = false;
    bool GenerateBond = false;
    bool HasStore = false;
    bool BriefNet = false;
    bool PostsStockCost = true;  // in continuous books; not while an order's goods wait in the store for its delivery
    bool RetransFerBillDetails = true;
    bool ARetransFerBillPoints = true;
    // A first save of a receipt that moves the average, dated before other bills: the later lines of its goods took
    // them out at the average that it changes.
    bool RecostsLaterBills = false;
    // Off, new lines go one by one even where they could go together; both ways write the same rows.
    static inline bool LinesMayGoTogether = true;

    // Summed over the lines.
    Extended Points = 0;
    Extended GiftSaleValue = 0;  // in the basic currency
    Extended GiftCostValue = 0;
    Extended ContinuousTotal = 0;
    Extended CommissionTotal = 0;
    QList<TDc_bill_detail*> ProcessLines = {};
    int LastLineId = 0;
    bool PerMaterialCommission = false;
};
