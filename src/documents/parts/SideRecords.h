// The writers of the rows that are stored beside a bill's header. A failure raises. Those for point-of-sale bills
// answer a statement for the bill's script, in which the bill's id may be a variable.
#pragma once

#include "core/sql/Sql.h"
#include "documents/header/BillHeader.h"
#include "documents/lines/LineTypes.h"

class Tu_session;

struct BillDetailRow
{
    int Bill_ID = 0;
    StoredBillLine Line = {};  // its mat_col comes from PackSections
    QString bd_Ref_uuid = {};
    int BillCostCentre = 0;  // for a line without its own

    // As they are stored, and as the line's cost must be worked out. A line of gifts alone costs nothing.
    Extended CostPrice() const { return Line.Amount == 0 && Line.Mat_Gift != 0 ? 0 : Line.costprice; }
    int CostCentre() const { return Line.bd_ccid != 0 ? Line.bd_ccid : BillCostCentre; }
};
// Answers the line's id.
int insert_bill_detail(Tu_session& session, BillDetailRow row, const Sql& table = "bill_detail");
// New lines of one bill, without keys of their own, in one statement: answers their ids in their order.
QList<int> insert_bill_details(Tu_session& session, QList<BillDetailRow> rows);

// An extra posting of a bill that has no voucher to hold it.
struct ExtraPostingRow
{
    int bamm_id = 0;
    int bamm_acc_id = 0;
    int bamm_cc_id = 0;
    Extended bamm_val = 0;  // debit is positive
    bool bamm_effect_cost = false;
    DateTime bamm_date = {};
    int bamm_racc_id = 0;
    int bamm_cur_id = 1;
    Extended bamm_cur_Equal = 1;
    QString bamm_note = {};
    int bamm_origin = 0;
};
int insup_bill_addmmdetails(Tu_session& session, OPerationMode mode, int billId, const ExtraPostingRow& row);
Sql insup_pos_bill_addmmdetails(OPerationMode mode, const Sql& billId, const ExtraPostingRow& row);

// The column discount_val takes table.discount_val, which is stored as a percentage.
void update_add_tb(Tu_session& session, const AddTbInfoRec& table);
int insert_add_tb(Tu_session& session, int billId, const AddTbInfoRec& table, DateTime opened);
Sql insert_pos_add_tb(const Sql& billId, const AddTbInfoRec& table, DateTime opened);

// A charge on a hotel stay.
struct HotelOperationRow
{
    int ho_id = 0;
    int ho_fid = 0;  // the folio
    int ho_resdetid = 0;
    DateTime ho_date = {};
    Extended ho_value = 0;
    int ho_curid = 1;
    Extended ho_CurEqual = 1;
    int ho_type = 0;
    int ho_orginid = 0;
    QString ho_Note = {};
    Extended ho_percentage = 0;
    int ho_uId = 0;
    DateTime ho_create_datetime = {};
};
// A new charge without a value is not written, and answers 0.
int insup_hotel_operation(Tu_session& session, OPerationMode mode, const HotelOperationRow& row);

int insup_bill_Delivery(Tu_session& session, OPerationMode mode, int billId, const TDelivryRec& delivery);
Sql insup_pos_bill_Delivery(OPerationMode mode, const Sql& billId, const TDelivryRec& delivery);
