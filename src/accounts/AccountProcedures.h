// Small routines of the books that need a connection but no session. A failure raises.
#pragma once

#include "core/sql/Sql.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

class Tconnection;

// One of the ways in which a bill was paid: a row of bill_paymentsdet.
struct BillPaymentDet
{
    int bp_bill_id = 0;
    Extended bp_val = 0;
    int bp_curid = 1;
    Extended bp_cur_equal = 1;
    QString bp_cardSn;
    DateTime bp_expdate;
    QString bp_cardowner;
    int bp_type = 0;
    Extended bp_per = 0;  // the charge
    int bp_acc_id = 0;
    Extended bp_limit = 0;
};
int InsertBillPaymentDet(Tconnection& connection, const BillPaymentDet& payment, const Sql& table = "bill_paymentsdet");

// A button of a point of sale's task menu.
struct PosTask
{
    int id = 0;
    int taskid = 0;
    int posid = 0;
    QString task_shortcut;
    QString taskgroup;
    int task_color = 0;  // 0 leaves the stored colour
};
// A task without an id is inserted. Answers the id.
int InsUpPosTaskMenu(Tconnection& connection, const PosTask& task);
// Colours are red + 256 * green + 65536 * blue.
int GetDefaultTaskColor(int taskNumber, int otherwise);

// Works out the paths and son counts of the chart anew, and with `recountBalances` its totals too.
void RebuildAccountDomains(Tconnection& connection, bool recountBalances);
// On how many accounts the voucher is reconciled.
int GetBondConformityCount(Tconnection& connection, int bondId);
