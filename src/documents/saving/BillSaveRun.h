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
    // A first save of a receipt that moves the average, dated before other bills, costed from the bills before it: the
    // balance rows' last costs follow its lines once they are written, as on its edit, whether or not the user lets
    // the later lines be costed again.
    bool SetsLastCostsFromLines = false;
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
