// The voucher that books a bill.
#pragma once

class TBC_bill;
class TDC_Bond;
class TDC_bill_type;
struct BillSaveRun;

// Whether a bill of this origin and type posts a voucher of its own, where its save is not asked to leave it out.
bool PostsVoucher(int origin, const TDC_bill_type& type, bool asked = true);

// Writes, rewrites or removes the voucher and the payment terms of a bill whose lines are written. Answers the
// voucher's id, or 0 when the bill has none.
int WriteBillVoucher(TBC_bill& bill, const BillSaveRun& run, bool setAlterUser);

void BuildBillPostings(TBC_bill& bill, const BillSaveRun& run, TDC_Bond& voucher);
// Only the postings of what a stored bill gives away, as a save of it as it is would post them.
void BuildBillGiftPostings(TBC_bill& bill, bool generateBond, TDC_Bond& voucher);
// Where cash that is paid with the bill goes: for a credit bill, the type's cash account at its branch.
int PaymentAccountOf(const TBC_bill& bill);
// The credit bill, among a credit return's first origin and those above it, whose debt the return lowers; else 0.
int BillSettledByReturn(const TBC_bill& bill);
