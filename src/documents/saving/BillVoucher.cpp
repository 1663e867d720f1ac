#include "documents/saving/BillVoucher.h"

#include "accounts/functions/AccFunctionTypes.h"
#include "accounts/vouchers/BondRelations.h"
#include "documents/Bill.h"
#include "documents/BillType.h"
#include "documents/header/BillHeader.h"
#include "documents/lines/BillDetail.h"
#include "documents/lines/BillDetailsList.h"
#include "documents/parts/BillOrigins.h"
#include "documents/parts/BillPayments.h"
#include "documents/saving/BillSaveRun.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"
#include "session/writers/PaymentConditions.h"
#include "session/writers/VoucherDeletes.h"

#include <optional>

namespace {

// What a bill's voucher books of its bill, kept in its header's second reference. One stored before it was kept
// holds 0.
namespace Books {
constexpr int Unknown = 0;
constexpr int StockCostAlone = 1;  // what continuous books post of the stock's cost, and nothing else
constexpr int Whole = 2;
}  // namespace Books

VoucherHeader HeaderOf(const TBC_bill& bill, bool setAlterUser, bool whole)
{
    const Tu_session& session = bill.Session();
    const bool existing = bill.Bill_Bonds_ID > 0;
    // In one language: the type's name goes by the language of its words.
    const QString type = session.Name(bill.bill_type->BType_Name, bill.bill_type->BType_EName);
    QString note =
        session.Text(4709_tag) + u' ' + type + u' ' + session.Text(4710_tag) + u' ' + QString::number(bill.bill_tid());
    if (!bill.Notes().isEmpty())
        note += " (" + bill.Notes() + u')';
    return {.Bn_Id = bill.Bill_Bonds_ID,
            .Bn_Date = bill.Movement_Date(),
            .Bn_Note = note,
            .Bn_CTime = existing ? bill.Create_Date.At(bill.Create_Time) : bill.Connection().NowServer(),
            .Bn_UserId = existing && setAlterUser && bill.User_ID != 0 ? bill.User_ID : session.user->UserID,
            .Cur_Id = bill.cur_id(),
            .Cur_Equal = bill.Cur_Equal(),
            .Bn_Orgin2 = VoucherOrigin::Bill,
            .Bn_OrginId = bill.bill_id,
            .bond_r_id = bill.R_ID(),
            .per_level = bill.per_level(),
            .bond_brid = bill.bill_brid(),
            .bn_extref1 = bill.Bill_Type_ID(),
            .bn_extref2 = whole ? Books::Whole : Books::StockCostAlone};
}

void DeleteTerms(const TBC_bill& bill)
{
    Del_PaymentCondition(bill.Session(), 0, ConditionOrigin::Bill, bill.bill_id);
}

void WriteTerms(const TBC_bill& bill, const BillSaveRun& run, int voucherId)
{
    const Extended owed = bill.RoundExt(bill.BillTotal() - bill.Payment_Val());
    if (bill.CashAcc() == 0 || owed == 0) {
        if (run.IsEdit)
            DeleteTerms(bill);
        return;
    }
    const TDC_PaymentCondition& terms = *bill.PaymentCondition;
    const TDC_bill_type& type = *bill.bill_type;
    insup_payment_conditions(bill.Session(), {.pc_Orginid = bill.bill_id,
                                              .pc_value = -owed * type.BType_iO,
                                              .pc_MaturityDate = terms.MaturityDate,
                                              .pc_CreateDate = bill.Create_Date,
                                              .pc_Date = bill.Movement_Date(),
                                              .pc_type = terms.pc_type,
                                              .pc_count = terms.pc_count,
                                              .pc_datetype = terms.pc_datetype,
                                              .pc_disdayscount = terms.pc_daycount,
                                              .pc_disper = terms.pc_disper,
                                              .pc_disval = terms.pc_disval,
                                              .pc_note = bill.Notes(),
                                              .pc_Clientid = bill.Client_ID(),
                                              .pc_raccid = bill.PackageAcc(),
                                              .pc_ccid = type.CC_const4client ? bill.CC_ID() : 0,
                                              .pc_per_level = bill.per_level(),
                                              .pc_brid = bill.bill_brid(),
                                              .pc_uid = bill.Session().user->UserID,
                                              .pc_Cur_id = bill.cur_id(),
                                              .pc_Cur_equal = bill.Cur_Equal(),
                                              .pc_Bnid = voucherId,
                                              .pc_accid = bill.CashAcc()});
}

// A voucher stored with postings a fraction of a cent off in the basic currency, before they were brought to the cent
// there, keeps them while its bill would post again exactly what it holds.
bool KeepsFractionsAsStored(const TBC_bill& bill, const TDC_Bond& built)
{
    if (bill.Bill_Bonds_ID <= 0)
        return false;
    Tconnection& connection = bill.Connection();
    if (connection.CheckIfQueryHaveResult(
            Sql("select 1 from acc_moneymoves where MM_Bn_Id = {} and mm_curdiff = 'Y' limit 1", bill.Bill_Bonds_ID)))
        return false;
    const auto text = [](int account, Extended value, Extended rate) {
        return QString::number(account) + u' ' + QString::number(double(value), 'f', 6) + u' ' +
               QString::number(double(rate), 'f', 6);
    };
    QStringList stored, wanted;
    for (const Row& posting : connection.Query(
             Sql("select MM_Acc_Id, MM_Val, Cur_Equal from acc_moneymoves where MM_Bn_Id = {} and MM_Val <> 0",
                 bill.Bill_Bonds_ID)))
        stored << text(posting[0].AsInteger(), posting[1].AsFloat(), posting[2].AsFloat());
    for (const auto& entry : built.Acc_moneymovesList.PartsToWrite())
        wanted << text(entry.second.FMM_Acc_Id, entry.second.FMM_Val, entry.second.FCur_Equal);
    stored.sort();
    wanted.sort();
    return stored == wanted;
}

// So for a point-of-sale bill, which has no voucher: its lines stored hold what they would hold without the cents.
bool LinesKeepFractionsAsStored(const TBC_bill& bill, const std::vector<LineShare>& stored)
{
    if (stored.empty())
        return false;
    const BillShares exact = ShareOutBill(bill, bill.MustCalcContinuousinv_Price());
    if (exact.Lines.size() != stored.size())
        return false;
    for (const LineShare& share : exact.Lines) {
        const auto found = std::ranges::find_if(stored, [&](const LineShare& line) { return line.Line == share.Line; });
        if (found == stored.end() || std::abs(found->Net - share.Net) > 1e-9L ||
            std::abs(found->Vat - share.Vat) > 1e-9L)
            return false;
    }
    return true;
}

}  // namespace

QStringList SalesTakenBack(const TBC_bill& bill)
{
    QStringList sales;
    for (const auto& line : *bill.bill_detailsList) {
        if (line->Material_ID == 0 || line->ProcessParent)
            continue;
        if (line->bd_Ref_uuid().isEmpty())
            return {};
        if (!sales.contains(line->bd_Ref_uuid()))
            sales << line->bd_Ref_uuid();
    }
    return sales;
}

namespace {

// A return at the point of sale takes back what its sales booked as a bill's return does (its voucher once posted
// settling so): what the sales' returns come to together at the cent less what the others booked, of what the client
// is charged and of the VAT, the lines' net taking the rest; the one that gives them back in whole what they booked.
// Its sales and their other returns have no vouchers: their headers hold what they came to at the rate, their lines
// what they booked. None for a bill that is no such return, or whose figures leave no fraction of a cent.
std::optional<BasicCents> PointOfSaleReturnCents(const TBC_bill& bill)
{
    if (!bill.bill_type->WorkasResturn || bill.cur_id() == BasicCurrencyId || bill.Cur_Equal() == 1)
        return std::nullopt;
    const QStringList sales = SalesTakenBack(bill);
    if (sales.isEmpty())
        return std::nullopt;
    const Extended rate = bill.Cur_Equal();
    const Extended total = bill.TotalWithInsur() * rate, vat = bill.BillVat() * rate;
    const auto fraction = [&](Extended value) { return std::abs(value - bill.Round(value)) > 1e-9L; };
    if (!fraction(total) && !fraction(vat))
        return std::nullopt;
    struct Figures
    {
        Extended Total = 0, Vat = 0, BookedTotal = 0, BookedVat = 0;
    };
    Tconnection& connection = bill.Connection();
    const auto figures = [&](const Sql& which) {
        Figures read;
        const Sql bills("select Bill_ID from pos_bill where Cur_Id = {} and Cur_Equal = {} and {}", bill.cur_id(),
                        bill.Cur_Equal(), which);
        for (const Row& row : connection.Query(
                 Sql("select sum(total * Cur_Equal), sum(Bill_VAtVal * Cur_Equal) from pos_bill where Bill_ID in ({})",
                     bills)))
            read = {.Total = row[0].AsFloat(), .Vat = row[1].AsFloat()};
        for (const Row& row : connection.Query(Sql("select sum(bd_booknet + bd_bookvat), sum(bd_bookvat) "
                                                   "from pos_bill_detail where Process_Id = 0 and Bill_ID in ({})",
                                                   bills))) {
            read.BookedTotal = row[0].AsFloat();
            read.BookedVat = row[1].AsFloat();
        }
        return read;
    };
    const Figures sold = figures(Sql("bill_uuid in {}", sales));
    const Figures others = figures(Sql(R"(Bill_ID <> {} and Bill_Type_ID = {}
                                          and exists (select 1 from pos_bill_detail
                                                      where pos_bill_detail.Bill_ID = pos_bill.Bill_ID
                                                        and pos_bill_detail.bd_Ref_uuid in {}))",
                                       bill.bill_id, bill.Bill_Type_ID(), sales));
    const auto booked = [&](Extended exact, Extended othersExact, Extended othersBooked, Extended soldExact,
                            Extended soldBooked) {
        const Extended all = exact + othersExact;
        return bill.RoundExt((std::abs(all - soldExact) < 1e-9L && soldExact != 0 ? soldBooked : bill.Round(all)) -
                             othersBooked);
    };
    const Extended totalBooked = booked(total, others.Total, others.BookedTotal, sold.Total, sold.BookedTotal);
    const Extended vatBooked = booked(vat, others.Vat, others.BookedVat, sold.Vat, sold.BookedVat);
    return BasicCents{.Net = bill.RoundExt(totalBooked - vatBooked - (total - vat)),
                      .Vat = bill.RoundExt(vatBooked - vat)};
}

int RemoveVoucher(const TBC_bill& bill)
{
    if (bill.Bill_Bonds_ID > 0) {
        DeleteTerms(bill);
        Del_BondById(bill.Session(), bill.Bill_Bonds_ID);
    }
    return 0;
}

}  // namespace

int PaymentAccountOf(const TBC_bill& bill)
{
    if (bill.pay_type())
        return bill.CashAcc();
    const TDC_bill_type& type = *bill.bill_type;
    return type.IsOutBill()
               ? TBC_bill::GetBillMadeanAcc(bill.Session(), type.BType_iO, type.BType_Madeen_Acc, bill.bill_brid())
               : TBC_bill::GetBillDaenAcc(bill.Session(), type.BType_iO, type.BType_Daen_Acc, bill.bill_brid());
}

int BillSettledByReturn(const TBC_bill& bill)
{
    Tconnection& connection = bill.Connection();
    int origin = bill.BillOriginList->GetBillorigin(0);
    if (!bill.bill_type->WorkasResturn || bill.pay_type() || origin == 0 || bill.Bill_Orgin == BillOrigin::PosBill ||
        connection.RunSelect(Sql("select Pay_Type from bill where Bill_ID = {}", origin), true))
        return 0;

    // A sale deleted by force takes the settlement of its returns with it. A stored return that still holds lines of
    // such a sale settles the sale that it now comes from only if it settled it before: saved again, it must not put
    // its credit on another sale in the gone one's stead. Once it holds nothing of the sale that is gone, it settles as
    // any return does.
    const auto holdsLinesOfASaleGone = [&] {
        for (const auto& line : *bill.bill_detailsList)
            if (!line->bd_Ref_uuid().isEmpty() &&
                !connection.CheckIfQueryHaveResult(
                    Sql("select 1 from bill where bill_uuid = {} limit 1", line->bd_Ref_uuid())))
                return true;
        return false;
    };
    const auto settledBefore = [&](int found) {
        return connection.CheckIfQueryHaveResult(
            Sql("select 1 from bond_relations join bill on br_sbn_id = Bill_Bonds_ID "
                "where br_fbn_id = {} and Bill_ID = {} limit 1",
                bill.Bill_Bonds_ID, found));
    };

    IdList seen;
    while (origin != 0 && !seen.contains(origin)) {
        if (connection.CheckIfQueryHaveResult(
                Sql("select 1 from bill where Bill_Bonds_ID != 0 and Pay_Type != 'Y' and Bill_ID = {}", origin)))
            return bill.Bill_Bonds_ID > 0 && holdsLinesOfASaleGone() && !settledBefore(origin) ? 0 : origin;
        seen << origin;
        origin = connection.RunSelect(
            Sql("select billref_orginbillid from bill_references where billref_subbillid = {}", origin), 0);
    }
    return 0;
}

bool PostsVoucher(int origin, const TDC_bill_type& type, bool asked)
{
    return origin == BillOrigin::VoucherOnly || (origin != BillOrigin::WithoutEffect && asked && type.BType_Has_Bond);
}

bool WritesWholeVoucher(int origin, const TDC_bill_type& type, bool automatic, bool hasVoucher, bool asked)
{
    return PostsVoucher(origin, type, asked) && (automatic || hasVoucher);
}

bool WaitsForDelivery(const TBC_bill& bill, bool paymentsCount)
{
    const int kind = bill.Operation_Kind();
    return (kind == OperationKind::Delivery || kind == OperationKind::Collection) &&
           bill.Options().TraferDeliveronDel && !(paymentsCount && bill.banklpayinfo->CalcTotalPaid() != 0);
}

bool HoldsGoodsForDelivery(const TBC_bill& bill, bool stockMoved)
{
    const int origin = bill.Bill_Orgin;
    const TDC_bill_type& type = *bill.bill_type;
    return !stockMoved && origin != BillOrigin::VoucherOnly && origin != BillOrigin::WithoutEffect &&
           type.BType_Has_Store && type.BType_autoeffectstor && WaitsForDelivery(bill, false);
}

Sql StockCostPostingsSql(int voucher, const QList<std::pair<int, int>>& accounts)
{
    constexpr int StockCostLink = -2;  // as of the bill's other own postings
    QList<Sql> sides;
    for (const auto& [cost, stock] : accounts)
        for (const auto& [account, against] : {std::pair{cost, stock}, std::pair{stock, cost}})
            sides << Sql("(MM_Acc_Id in (select {} union select Acc_Id from acc_sons where Acc_FId = {}) "
                         "and MM_RAcc_Id = {})",
                         account, account, against);
    return Sql("MM_Bn_Id = {} and MM_BD_ID = {} and ({})", voucher, StockCostLink,
               sides.isEmpty() ? Sql("false") : Sql::Join(sides, " or "));
}

bool PostsMoreThanStockCost(TBC_bill& bill, const BillSaveRun& run, int voucher)
{
    // What it posts cannot tell it where the accounts that a whole voucher posts on have all changed since, nor where
    // the bill's figures beside its cost come to nothing and it gives away goods.
    switch (bill.Connection().RunSelect(Sql("select bn_extref2 from acc_bonds where Bn_Id = {}", voucher),
                                        Books::Unknown)) {
    case Books::StockCostAlone:
        return false;
    case Books::Whole:
        return true;
    default:
        break;
    }
    // The accounts that the voucher written whole posts on beside its stock's cost and its gifts. A voucher written
    // for the stock's cost alone posts on none of them, whatever pair of accounts its cost went on when it was
    // written: the type's or the goods' accounts may have changed since.
    constexpr int GiftLink = 0;
    BillSaveRun whole = run;
    whole.GenerateBond = true;
    TBC_Bond built(bill.Session());
    BuildBillPostings(bill, whole, built);
    TBC_Bond costs(bill.Session());
    QSet<int> costAccounts;
    for (const auto& [cost, stock] : BuildBillStockCostPostings(bill, whole, costs))
        costAccounts << cost << stock;
    for (const auto& entry : costs.Acc_moneymovesList.PartsToWrite())
        costAccounts << entry.second.FMM_Acc_Id;
    IdList accounts;
    for (const auto& entry : built.Acc_moneymovesList.PartsToWrite())
        if (entry.second.FMM_BD_ID != GiftLink && !costAccounts.contains(entry.second.FMM_Acc_Id))
            accounts.Add(entry.second.FMM_Acc_Id);
    return !accounts.isEmpty() &&
           bill.Connection().CheckIfQueryHaveResult(Sql(
               "select 1 from acc_moneymoves where MM_Bn_Id = {} and MM_Val <> 0 and MM_BD_ID <> {} and MM_Acc_Id in {} "
               "limit 1",
               voucher, GiftLink, accounts));
}

std::vector<LineShare> StoredLineShares(const TBC_bill& bill)
{
    std::vector<LineShare> shares;
    if (bill.bill_id <= 0)
        return shares;
    std::map<int, std::pair<Extended, Extended>> stored;
    for (const Row& row : bill.Connection().Query(Sql("select Bill_Detail_ID, bd_booknet, bd_bookvat from {} "
                                                      "where Bill_ID = {} and Process_Id = 0",
                                                      bill.GetBillDetTb(), bill.bill_id)))
        stored[row[0].AsInteger()] = {row[1].AsFloat(), row[2].AsFloat()};
    for (const auto& line : *bill.bill_detailsList)
        if (const auto found = stored.find(line->Bill_Detail_ID); line->Bill_Detail_ID != 0 && found != stored.end())
            shares.push_back({.Line = line.get(), .Net = found->second.first, .Vat = found->second.second});
    return shares;
}

BasicCents PointOfSaleCents(TBC_bill& bill, const BillSaveRun& run, const std::vector<LineShare>& stored)
{
    BillSaveRun whole = run;
    whole.GenerateBond = true;
    TBC_Bond voucher(bill.Session());
    const bool settles = !LinesKeepFractionsAsStored(bill, stored);
    const BasicCents cents = BuildBillPostings(bill, whole, voucher, [&](const TDC_Bond&) { return settles; });
    if (!settles)
        return cents;
    return PointOfSaleReturnCents(bill).value_or(cents);
}

BasicCents VoucherCents(TBC_bill& bill, const BillSaveRun& run)
{
    if (!run.GenerateBond && !bill.Gen_ConBonds())
        return {};
    TBC_Bond voucher(bill.Session());
    return BuildBillPostings(bill, run, voucher,
                             [&](const TDC_Bond& built) { return !KeepsFractionsAsStored(bill, built); });
}

int WriteBillVoucher(TBC_bill& bill, const BillSaveRun& run, bool setAlterUser, BasicCents* cents)
{
    if (!run.GenerateBond && !bill.Gen_ConBonds())
        return RemoveVoucher(bill);

    TBC_Bond voucher(bill.Session());
    const BasicCents booked = BuildBillPostings(
        bill, run, voucher, [&](const TDC_Bond& built) { return cents && !KeepsFractionsAsStored(bill, built); });
    if (cents)
        *cents = booked;
    if (!voucher.Acc_moneymovesList.CheckIfTherNonZeroValues())
        return RemoveVoucher(bill);
    voucher.Set_acc_bonds_Variables(HeaderOf(bill, setAlterUser, run.GenerateBond), bill.bill_type->BType_bntype);

    TDC_BondReleationsList settled(bill.Session());
    if (const int origin = run.GenerateBond ? BillSettledByReturn(bill) : 0)
        settled.FillBondRealationForBillPayment({.BillId = origin,
                                                 .CurId = bill.cur_id(),
                                                 .CurEqual = bill.Cur_Equal(),
                                                 .Value = bill.TotalWithInsur() - bill.Payment_Val(),
                                                 .AccId = bill.CashAcc()});
    voucher.SaveData({.Mode = bill.Bill_Bonds_ID > 0 ? Myedit : MyInsert,
                      .SpecialBondRelationList = bill.bill_type->WorkasResturn ? &settled : nullptr,
                      .KeepSettlementsOfUnchanged = bill.bill_type->WorkasResturn});
    WriteTerms(bill, run, voucher.Bn_Id);
    return voucher.Bn_Id;
}
