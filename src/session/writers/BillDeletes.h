// Deleting the rows that belong to a bill. Each call is all or nothing, and raises when it fails.
#pragma once

#include "core/sql/IdList.h"

class Tu_session;

void Del_bill_Delivery(Tu_session& session, int billId);
void Del_bill_paymentsdet(Tu_session& session, int billId);
void Del_pos_bill_Delivery(Tu_session& session, int billId);
void Del_pos_bill_addmmdetails(Tu_session& session, int billId);
void Del_pos_bill_paymentsdet(Tu_session& session, int billId);

// The list with that id, or else the bill's; false when the bill has none.
bool Del_PackingLists(Tu_session& session, int listId, int billId = 0);
void Del_PackingListDetails(Tu_session& session, int listId);

struct StockReversal
{
    int BillId = 0;
    std::optional<IdList> LineIds = {};  // these lines in place of the whole bill
    bool WorksAsReturn = false;
    bool WriteTotals = false;  // the bill type affects the average cost
    bool WithProgress = false;
    bool PutBack = false;  // the lines' movements go back into the balances, as their save made them
};

// Takes the stored lines' movements back out of the stock balances. The lines stay.
void Rebalance_BillDetails(Tu_session& session, const StockReversal& reversal);
// Reverses the stock of all the lines as the bill's stored type says, and deletes them.
void Del_BillDetails(Tu_session& session, int billId, bool withProgress = false);
