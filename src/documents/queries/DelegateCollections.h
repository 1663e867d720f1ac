// What a delegate and those under him have collected, and the commission that he was paid: the base of his credit
// limit and of his commission.
#pragma once

#include "core/sql/Query.h"

class Tu_session;

// A payment that settles a voucher of this age earns the commission entry dcp_daycount.
struct TCollectDayRang
{
    int frmdaycount = 0;
    int todaycount = 0;
    int dcp_daycount = 0;
    Extended TotalPayment = 0;  // for the caller
};

struct DelegateCollectionFilter
{
    int DelId = 0;
    DateTime FromDate = {};
    DateTime ToDate = {};
    int CurId = 1;
    bool SinceLastCommission = false;
    bool GroupByAccountOnly = false;  // else a row for each account and voucher
    int ExcludedBillId = 0;
    bool WithBranchCondition = false;
    QList<TCollectDayRang> Ranges = {TCollectDayRang()};  // this single one stands for none
};

bool CollectDayRangesUsed(const QList<TCollectDayRang>& ranges);

// MM_Val is the sum of a row, a credit counting positive; DelCommPer is its share of commission settlements and
// DelCommVal the rest. With day ranges a row stands for the settled vouchers of one range, and has Daycount and
// dcp_daycount (-1 outside every range). It may be called inside a Transaction.
TQuery GetDelCollReport(Tu_session& session, const DelegateCollectionFilter& filter);
