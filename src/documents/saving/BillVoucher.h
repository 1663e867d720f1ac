// The voucher that books a bill.
#pragma once

#include "core/sql/Sql.h"
#include "documents/header/BillShares.h"

#include <QList>

#include <functional>
#include <utility>
#include <vector>

class TBC_bill;
class TDC_Bond;
class TDC_bill_type;
struct BillSaveRun;

// Whether a bill of this origin and type posts a voucher of its own, where its save is not asked to leave it out.
bool PostsVoucher(int origin, const TDC_bill_type& type, bool asked = true);
// Whether a save writes the bill's voucher whole, not only what continuous books post of its stock's cost: where the
// bill posts a voucher, and it comes by itself or stays with a bill that has one already.
bool WritesWholeVoucher(int origin, const TDC_bill_type& type, bool automatic, bool hasVoucher, bool asked = true);
// Whether an order for delivery or collection waits for its goods to go out, where the company holds such orders'
// stock and, unless something is paid on them (where `paymentsCount`), their voucher until then. Such orders are taken
// at the point of sale.
bool WaitsForDelivery(const TBC_bill& bill, bool paymentsCount);
// Whether such an order's goods are still in the store, where they leave it by themselves once it goes out: until then
// its voucher posts nothing of their cost, as nothing has left the stock. `stockMoved` is whether its lines move stock.
bool HoldsGoodsForDelivery(const TBC_bill& bill, bool stockMoved);

// The postings of a voucher that post its bill's stock's cost on the pairs of a cost and a stock account that
// `BuildBillStockCostPostings` answers, or on their sons, each against the other of its pair.
Sql StockCostPostingsSql(int voucher, const QList<std::pair<int, int>>& accounts);
// Whether a stored voucher of the bill was written whole, posting more than its stock's cost alone. Each voucher of a
// bill says which it is; of one stored before that, what it posts tells.
bool PostsMoreThanStockCost(TBC_bill& bill, const BillSaveRun& run, int voucher);

// Writes, rewrites or removes the voucher and the payment terms of a bill whose lines are written. Answers the
// voucher's id, or 0 when the bill has none. With `cents`, a voucher whose rate leaves its postings a fraction of a
// cent in the basic currency comes to the cent there, and `cents` gets what that adds to the lines' net and VAT; a
// stored one written so before, which the bill would write again as it is, keeps its fractions.
int WriteBillVoucher(TBC_bill& bill, const BillSaveRun& run, bool setAlterUser, BasicCents* cents = nullptr);
// What the voucher that WriteBillVoucher would write now books of the lines' net and VAT in the basic currency beside
// their value at the rate, without writing it.
BasicCents VoucherCents(TBC_bill& bill, const BillSaveRun& run);

// A point-of-sale bill has no voucher until it is posted: what that voucher, written whole, books of its lines' net and
// VAT in the basic currency beside their value at the rate, brought to the cent there as a bill's own voucher is. One
// whose lines were stored at the fractions before (`stored`, as StoredLineShares read them) keeps them while its lines
// would be stored again as they are.
BasicCents PointOfSaleCents(TBC_bill& bill, const BillSaveRun& run, const std::vector<LineShare>& stored);
// The sales a return takes back from, by their uuids, in the order of its lines: none where it has no priced line, or
// one that names no sale.
QStringList SalesTakenBack(const TBC_bill& bill);
// What the stored lines of the bill hold of their net and VAT, read before its save rewrites them.
std::vector<LineShare> StoredLineShares(const TBC_bill& bill);

// The postings of the bill; where `settles` answers true of them, brought to the cent in the basic currency.
BasicCents BuildBillPostings(TBC_bill& bill, const BillSaveRun& run, TDC_Bond& voucher,
                             const std::function<bool(const TDC_Bond&)>& settles = {});
// What a save of a stored bill as it is hands on to its voucher of its costs: what each line books, as stored, and
// what the bill gives away at what its goods now cost.
BillSaveRun StoredCostsRun(TBC_bill& bill, bool generateBond);
// Only the postings of what a stored bill gives away, as a save of it as it is would post them.
void BuildBillGiftPostings(TBC_bill& bill, const BillSaveRun& run, TDC_Bond& voucher);
// Only the postings of its stock's cost that continuous books post, likewise. Answers each pair of the cost and the
// stock account that its lines post on, whatever they cost.
QList<std::pair<int, int>> BuildBillStockCostPostings(TBC_bill& bill, const BillSaveRun& run, TDC_Bond& voucher);
// Where cash that is paid with the bill goes: for a credit bill, the type's cash account at its branch.
int PaymentAccountOf(const TBC_bill& bill);
// The credit bill, among a credit return's first origin and those above it, whose debt the return lowers; else 0.
int BillSettledByReturn(const TBC_bill& bill);
