// What the steps of one save of a bill hand on to each other.
#pragma once

#include "platform/Numbers.h"

#include <QList>
#include <QString>

#include <array>
#include <map>

class TBC_bill;
class TDc_bill_detail;

// A line of a stored bill as its stock moved and what it was costed at, as an edit finds it before the stock is taken
// back.
struct StoredLineCost
{
    int Material = 0;
    bool Is_Process = false;
    int Process_Id = 0;
    Extended Amount = 0;
    Extended Mat_Gift = 0;
    int Unit_ID = 0;
    Extended ut_equal = 1;
    int Store_From_ID = 0;
    int Store_To_ID = 0;
    QString mat_col = {};
    QString m_sn = {};
    std::array<int, 4> Spec = {};
    int CostCentre = 0;
    Extended costprice = 0;
    Extended costBuyprice = 0;
    Extended continuousinv_price = 0;
    Extended BookedCost = 0;
};

// The stored lines of the bill by their ids, where its header still moves the stock as it was stored: the same day,
// type, branch, currency and rate. Empty where it does not.
std::map<int, StoredLineCost> StoredLineCosts(const TBC_bill& bill);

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
    // On an edit, what its lines were stored with (StoredLineCosts).
    std::map<int, StoredLineCost> StoredCosts = {};
    // Off, new lines go one by one even where they could go together; both ways write the same rows.
    static inline bool LinesMayGoTogether = true;

    // Summed over the lines.
    Extended Points = 0;
    Extended GiftSaleValue = 0;  // in the basic currency
    Extended GiftCostValue = 0;
    // What a unit that each line gives away costs, priced before the line moves the stock: the bill's gift posting and
    // its materials' own both read it.
    std::map<const TDc_bill_detail*, Extended> GiftCosts = {};
    Extended ContinuousTotal = 0;
    Extended CommissionTotal = 0;
    QList<TDc_bill_detail*> ProcessLines = {};
    int LastLineId = 0;
    bool PerMaterialCommission = false;
};
