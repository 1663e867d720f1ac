#include "documents/saving/BillSaver.h"

#include "accounts/AccFunctions.h"
#include "accounts/papers/GetPaper.h"
#include "accounts/vouchers/Bond.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/sql/Fields.h"
#include "core/sql/WorkTables.h"
#include "documents/BillType.h"
#include "documents/header/BillClient.h"
#include "documents/header/BillRowFields.h"
#include "documents/lines/BillDetail.h"
#include "documents/parts/BillOrigins.h"
#include "documents/parts/BillPayments.h"
#include "documents/queries/ReferenceQuery.h"
#include "documents/saving/BillVoucher.h"
#include "documents/saving/LinesAlike.h"
#include "server/sync/ChangeLog.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"
#include "session/writers/BillDeletes.h"

namespace {

// The members of a line that a save writes to.
auto SavedMembers(TDc_bill_detail& line)
{
    return std::tie(line.Bill_Detail_ID, line.Process_Id, line.Store_From_ID, line.Store_To_ID, line.bd_delvstor,
                    line.bd_delvtostor, line.Fbd_ccid, line.costBuyprice, line.continuousinv_price, line.OldAmount,
                    line.Delper);
}

auto SavedValues(TDc_bill_detail& line)
{
    return std::apply([](auto... values) { return std::tuple(values...); }, SavedMembers(line));
}

// A point-of-sale bill is named as an origin by the header alone, and never by a row of the references.
class PosOriginInHeader
{
public:
    explicit PosOriginInHeader(TBC_bill& bill) : FBill(bill)
    {
        if (bill.Bill_Orgin != BillOrigin::PosBill)
            return;
        bill.Bill_OrginId = bill.BillOriginList->GetBillorigin(0);
        if (bill.Bill_OrginId == 0)
            bill.Bill_Orgin = BillOrigin::None;
        bill.BillOriginList->clearOrgins();
    }

    ~PosOriginInHeader()
    {
        if (FBill.Bill_Orgin == BillOrigin::PosBill)
            FBill.BillOriginList->Add(FBill.Bill_OrginId);
    }
    Q_DISABLE_COPY_MOVE(PosOriginInHeader)

private:
    TBC_bill& FBill;
};

}  // namespace

Sql CommonHeaderAssignments(const BillRow& row)
{
    return AssignUpdatedFields(row, BillRowColumns);
}

std::unique_ptr<TDC_GetPaper> PaperCollection(const TBC_bill& bill, const TPaymentType& payment)
{
    auto paper = std::make_unique<TDC_GetPaper>(bill.Session(), PaperOperation{.NoteNumber = payment.CardSn});
    paper->SetPaymentVal(payment.PayVal);
    paper->SetAccID(bill.Session().AccFunctions->GetClientAccid(bill.Client_ID()));
    return paper;
}

bool TBC_bill::SaveData(const BillSaving& saving)
{
    const bool repeated = Saver::AdoptStoredBill(*this);
    if (saving.GroupSameData)
        GroupSameBillDetails();
    if (saving.CheckDataVaildation &&
        !CheckData({.AGenerateBond = saving.AGenerateBond, .ACheckHAveItems = saving.ACheckHAveItems}))
        return false;
    WriteBill({.GenerateNewBillTid = saving.GenerateNewBillTid,
               .SetAlterUser = saving.SetAlterUser,
               .RetransFerBillDetails = saving.ARetransFerBillDetails || repeated,
               .ARetransFerBillPoints = saving.ARetransFerBillPoints,
               .AGenerateBond = saving.AGenerateBond,
               .GenerateNewRid = saving.GenerateNewRid,
               .HoldToOpenAmounts = saving.CheckDataVaildation,
               .AlsoWrite = repeated ? TProc() : saving.AlsoWrite},
              true);
    return true;
}

bool TBC_bill::InsUpBill(const BillWriting& writing)
{
    WriteBill(writing, false);
    return true;
}

void TBC_bill::WriteBill(const BillWriting& asked, bool storedLookedFor)
{
    FSession.Functions->CheckReadOnlymod();
    WriteWhole(FSession, [&] {
        BillWriting writing = asked;
        // A try that is run again looks anew, since the one before it was rolled back.
        if (!std::exchange(storedLookedFor, false) && Saver::AdoptStoredBill(*this)) {
            writing.RetransFerBillDetails = true;
            writing.AlsoWrite = {};
        }
        Saver(*this, writing).Save();
    });
    // What the returns of its sales took, and what its lines were stored with, are read again once it is written.
    FReturnedLines.clear();
    FStoredReturnedLines.clear();
    FStoredWithFiguresOfItsOwn = ReturnHasFiguresOfItsOwn();
    FReturnedInsurance.clear();
    FStoredReturnedInsurance.clear();
    // What it booked now is what it keeps while it stands so.
    if (FKeptReturn) {
        KeepReturnFiguresAsStored();
        FKeptReturn->Typed = AsTyped();
    }
    if (FKeptCostsAtNoRate) {
        FKeptCostsAtNoRate = StoredReturnFigures();
        FKeptCostsAtNoRate->Typed = AsTyped();
    }
    if (FRoundingsAsStored)
        KeepRoundingsOfOriginsAsStored();
}

void TBC_bill::GroupSameBillDetails()
{
    const auto mayMerge = [this](const TDc_bill_detail& line) {
        return !GroupJustUnSavedItems || line.Bill_Detail_ID == 0;
    };
    std::optional<CalcBracket> bracket;
    for (int index = bill_detailsList->Count() - 1; index > 0; --index) {
        if (index >= bill_detailsList->Count())
            continue;
        TDc_bill_detail& line = bill_detailsList->GetItem(index);
        const auto end = bill_detailsList->begin() + index;
        const auto equal = std::find_if(bill_detailsList->begin(), end, [&](const auto& earlier) {
            return mayMerge(line) && mayMerge(*earlier) && earlier->Compare(line);
        });
        if (equal == end)
            continue;
        if (!bracket)
            bracket.emplace(*this);
        TDc_bill_detail& kept = **equal;
        kept.SetAmount_DB(kept.Amount() + line.Amount());
        kept.SetMat_Gift_DB(kept.Mat_Gift() + line.Mat_Gift());
        kept.SetStatistics_Amount(kept.Statistics_Amount() + line.Statistics_Amount());
        bill_detailsList->Delete(&line, true);
    }
}

TBC_bill::Saver::Saver(TBC_bill& bill, const BillWriting& writing)
    : FBill(bill), FSession(bill.Session()), FConnection(bill.Connection()), FType(*bill.bill_type), FWriting(writing)
{
}

bool TBC_bill::Saver::AdoptStoredBill(TBC_bill& bill)
{
    if (bill.bill_id != 0)
        return false;
    const TQuery stored = bill.Connection().Query(
        Sql("select Bill_ID, Bill_Type_ID, bill_tid, R_ID, Movement_Date from {} where bill_uuid = {}",
            bill.GetBillTb(), bill.bill_uuid));
    if (stored.IsEmpty())
        return false;

    ShiftToBusinessDay(bill);
    bill.bill_id = stored["Bill_ID"].AsInteger();
    bill.FOld_Bill_Type_ID = stored["Bill_Type_ID"].AsInteger();
    bill.AMovement_Date = stored["Movement_Date"].AsDateTime();
    bill.Setbill_tid(stored["bill_tid"].AsInt64());
    if (bill.R_ID().isEmpty())
        bill.SetR_ID(stored["R_ID"].AsString());
    bill.Bill_Bonds_ID = bill.GetBillBondId(bill.bill_id);
    bill.BillOriginList->CopyOriginListtoOldOriginList();
    bill.SetEditMode(true);
    // The first save has collected them.
    RemovePaperPayments(bill);
    return true;
}

void TBC_bill::Saver::ShiftToBusinessDay(TBC_bill& bill)
{
    const int hours = bill.Options().HoursShift;
    if (hours == 0)
        return;
    const DateTime now = bill.Connection().NowServer();
    if (bill.Movement_Date().Date() == now.Date())
        bill.SetMovement_Date(now.AddMinutes(-60 * hours).Date());
}

void TBC_bill::Saver::RemovePaperPayments(TBC_bill& bill, const std::function<void(int)>& before)
{
    TBillPayments& payments = *bill.banklpayinfo;
    if (!bill.bill_type->IsOutBill())
        return;
    for (int index = payments.Count() - 1; index >= 0; --index) {
        if (payments.GetItem(index).pay_type != PaymentKind::PaperNote)
            continue;
        if (before)
            before(index);
        payments.Delete(index);
        bill.UpdatePayment_Val(payments.CalcTotalPaid());
    }
}

void TBC_bill::Saver::DeletePoints(const TBC_bill& bill)
{
    bill.Connection().Execute(Sql("delete from client_points where cp_origin_id = {} and cp_origin = {}", bill.bill_id,
                                  bill.UsePos_bill() ? PointsOrigin::PosBill : PointsOrigin::Bill));
}

void TBC_bill::Saver::Save()
{
    BooksTransaction transaction(FConnection);
    RestoreOnRollback(transaction);
    // What was remembered before the lock was taken may be out of date.
    FSession.StorFunctions->ForgetRecentCosts();

    FRun.IsEdit = FBill.bill_id != 0;
    FRun.RetransFerBillDetails = FWriting.RetransFerBillDetails || !FRun.IsEdit;
    FNewTid = FWriting.GenerateNewBillTid && !(FBill.BillOriginList->Count() > 0 && FType.BType_refUseOrginid);
    if (FRun.IsEdit) {
        TakeStoredState();
        RefuseLinesHiddenFromTheUser(FBill);
    } else {
        RequireNotDeletedSince(FSession, FBill.UsePos_bill() ? ChangeOrigin::PosBill : ChangeOrigin::Bill,
                               FBill.bill_uuid, FBill.FUnconfirmedStamps);
        ShiftToBusinessDay(FBill);
    }
    if (FWriting.HoldToOpenAmounts)
        RefuseLinesBeyondWhatOriginsHaveOpen(transaction);
    RemoveWhatWasAgreed();
    // The materials that an edit takes off the bill cost otherwise after it as well.
    const IdList stored =
        FRun.IsEdit && !FBill.UsePos_bill()
            ? FConnection.SelectIds(
                  Sql("select distinct Process_Material_ID from bill_detail where Bill_ID = {}", FBill.bill_id))
            : IdList{};
    const bool heldToFollowUps = FRun.IsEdit && !FBill.ReftransFer;
    const ItemsLeft leftBefore = heldToFollowUps ? LeftOfFollowUpsOrigins(FBill) : ItemsLeft{};
    {
        const PosOriginInHeader origin(FBill);
        Plan();
        SettlePayments();
        ChargeHotelStay();
        if (FBill.UsePos_bill())
            WritePosBill();
        else
            WriteOrdinaryBill();
        if (!leftBefore.empty())
            RefuseLinesBelowWhatFollowUpsTook(FBill, leftBefore);
        FBill.EndOfBillInsertUpdateDelete({.Mode = FRun.IsEdit ? Myedit : MyInsert,
                                           .ReCalcCost = !FBill.ReftransFer,
                                           .AddToPtpLog = FWriting.AddToPtpLog,
                                           .BillMatList = stored});
        // Its first save costs it as of its day, as its edit does, and so sets the last costs as its edit does.
        if (FRun.SetsLastCostsFromLines)
            FSession.StorFunctions->UpdateMatLastCostForBill({.bill_id = FBill.bill_id});
        FBill.BillOriginList->CopyOriginListtoOldOriginList();
    }
    FBill.AMovement_Date = FBill.Movement_Date();
    if (FWriting.AlsoWrite)
        FWriting.AlsoWrite();
    FSession.StorFunctions->ForgetRecentCosts();
    FBill.FOpenedStamp =
        WriteChangeStamp(FSession, BillStampsOf(FBill.UsePos_bill()), FBill.bill_id, FBill.FUnconfirmedStamps);
    transaction.Commit();
}

void TBC_bill::Saver::RestoreOnRollback(Transaction& transaction)
{
    TBC_bill& bill = FBill;
    transaction.OnRollback([&session = FSession] { session.StorFunctions->ForgetRecentCosts(); });
    bill.FUndo.Restore(transaction, static_cast<BillHeaderFields&>(bill), static_cast<BillHeaderValues&>(bill),
                       static_cast<BillClientRecord&>(*bill.FClient), *bill.BillOriginList, *bill.PaymentCondition,
                       bill.FAgreedRemovals);

    QHash<qint64, decltype(SavedValues(std::declval<TDc_bill_detail&>()))> lines;
    for (TDc_bill_detail* line : bill.bill_detailsList->ItemsWithProcessDetails())
        lines.insert(line->ObjectId(), SavedValues(*line));
    bill.FUndo.OnRollback(transaction, [&bill, lines, payments = bill.banklpayinfo->Items()] {
        for (TDc_bill_detail* line : bill.bill_detailsList->ItemsWithProcessDetails())
            if (lines.contains(line->ObjectId()))
                SavedMembers(*line) = lines[line->ObjectId()];
        bill.banklpayinfo->SetItems(payments);
    });
}

// Another device may have changed or deleted the bill since it was loaded.
void TBC_bill::Saver::TakeStoredState()
{
    const TQuery stored = FConnection.Query(
        Sql("select Bill_Bonds_ID, Bill_Type_ID, bill_brid, Cur_Equal from {} where Bill_ID = {} for update",
            FBill.GetBillTb(), FBill.bill_id));
    if (stored.IsEmpty())
        FSession.Refuse(1404, 9821_tag);
    // One that a person opened for a change is saved only over what was opened.
    FBill.RequireAsOpened();
    FBill.Bill_Bonds_ID = stored["Bill_Bonds_ID"].AsInteger();
    FBill.FOld_Bill_Type_ID = stored["Bill_Type_ID"].AsInteger();

    // The stock balances were posted under these three.
    FRun.RetransFerBillDetails |= FBill.FOld_Bill_Type_ID != FBill.Bill_Type_ID() ||
                                  stored["bill_brid"].AsInteger() != FBill.bill_brid() ||
                                  FBill.RoundExt(stored["Cur_Equal"].AsFloat() - FBill.Cur_Equal()) != 0;
}

void TBC_bill::Saver::RemoveWhatWasAgreed()
{
    const AgreedRemovals agreed = std::exchange(FBill.FAgreedRemovals, {});
    if (agreed.BillUuid != FBill.bill_uuid)
        return;
    if (agreed.SettlementsOfVoucher != 0)
        TDC_Bond::DeleteBOndRealtionsByBnid(FSession, {.Bn_id = agreed.SettlementsOfVoucher});
    if (agreed.ConformityRows)
        FSession.StorFunctions->DeleteBillMatsConfirmity(FBill.bill_id);
}

bool TBC_bill::Saver::WaitsForDelivery(bool paymentsCount) const
{
    return FBill.PosMode && ::WaitsForDelivery(FBill, paymentsCount);
}

void TBC_bill::Saver::Plan()
{
    const int origin = FBill.Bill_Orgin;
    const bool stockWanted =
        origin != BillOrigin::VoucherOnly && origin != BillOrigin::WithoutEffect && FType.BType_Has_Store;
    const bool waits = WaitsForDelivery(true);
    const bool voucherAutomatic = (FType.BType_autogeneratebn || FWriting.TransferBond) && !waits;
    const bool stockAutomatic = (FType.BType_autoeffectstor || FWriting.TransFerStor) && !WaitsForDelivery(false);

    // What does not come by itself stays with a bill that has it already. An order that waits for its delivery
    // charges its client only once it is delivered or paid: a voucher that a save wrote for its stock's cost alone
    // does not make its next save write the voucher whole.
    const bool hasVoucher =
        FRun.IsEdit && FBill.Bill_Bonds_ID > 0 && (!waits || PostsMoreThanStockCost(FBill, FRun, FBill.Bill_Bonds_ID));
    FRun.GenerateBond = WritesWholeVoucher(origin, FType, voucherAutomatic, hasVoucher, FWriting.AGenerateBond);
    FRun.HasStore = stockWanted && (stockAutomatic || (FRun.IsEdit && FSession.StorFunctions->CheckIFBillHasStorMoves(
                                                                          FBill.bill_id, FBill.UsePos_bill())));
    // Nor does it post the cost of goods that have not left the store.
    FRun.PostsStockCost = !(FBill.PosMode && HoldsGoodsForDelivery(FBill, FRun.HasStore));
    FRun.BriefNet = FType.BType_tranmatnet && FType.BType_briefbill;
    FRun.ARetransFerBillPoints = FWriting.ARetransFerBillPoints || FRun.RetransFerBillDetails;
    if (FType.Bill_AddAcc_Acc == 0)
        FType.Bill_AddAcc_Acc = FType.Bill_DisAcc_Acc;
}

void TBC_bill::Saver::SettlePayments()
{
    TBillPayments& payments = *FBill.banklpayinfo;
    payments.CompressPayments(FBill.TotalWithInsur());
    if (payments.Count() == 0)
        FBill.UpdatePayment_Val(0);
    if (FRun.IsEdit)
        return;
    RemovePaperPayments(FBill, [&](int index) {
        const auto paper = PaperCollection(FBill, payments.GetItem(index));
        paper->MaturityDate = FBill.Movement_Date().Date();
        paper->SetCcId(FBill.CC_ID());
        paper->SetClientAccId(FBill.ClientManipulateId());
        paper->Save();
    });
}

void TBC_bill::Saver::ChargeHotelStay()
{
    if (FBill.bill_resdetid() == 0)
        return;
    FBill.SetClient(0);
    FBill.SetCashAcc(FBill.Options().HOtelLaterRoomAcc);
}

void TBC_bill::Saver::WriteOrdinaryBill()
{
    // Before the lines are written anew: what they keep in the bill's currency may stand.
    if (FRun.IsEdit)
        FBill.KeepOwnSharesAsStored();
    else
        FBill.ForgetOwnSharesAsStored();
    if (FRun.IsEdit) {
        TakeBackStoredLastCosts();
        FBill.BillOriginList->DeleteFrmDb(FBill.bill_id);
        // Before the header changes: the stock is taken back as it was posted.
        if (FRun.RetransFerBillDetails) {
            FRun.StoredCosts = StoredLineCosts(FBill);
            Del_BillDetails(FSession, FBill.bill_id, bool(FBill.Callbacks().ShowProgress));
        }
        if (FRun.ARetransFerBillPoints)
            DeletePoints(FBill);
        if (FBill.DelivryRec.bdel_id == 0)
            Del_bill_Delivery(FSession, FBill.bill_id);
        RenumberEditedBill();
        UpdateHeader();
    } else {
        InsertHeader();
    }
    FBill.WriteLines(FRun);
    // The lines book what the voucher books of them at the cent.
    FBill.WriteLineShares(WriteVoucher());
    FBill.WriteTableRow(FRun);
    FBill.WriteHotelOperation(FRun);
    FBill.WriteDeliveryRow(FRun);
    FBill.WriteOtherAccountRows(FRun);
    FBill.banklpayinfo->insup_PtArr(FRun.IsEdit ? Myedit : MyInsert, FBill.bill_id);
    FBill.BillOriginList->AddTODB(FBill.bill_id, false);
    FBill.BillCustomField->SaveRecord(FBill.bill_id, FBill.BillCustomFieldsVal);
    if (FBill.Bill_Orgin == BillOrigin::CustomerOrder)
        FBill.CheckOrderReversation(FBill.Bill_OrginId);
    FBill.FOld_Bill_Type_ID = FBill.Bill_Type_ID();
}

namespace {

// Marks the kinds counted by their expiry where the follow-ups do not all take it.
const QString ExpiryTag = QStringLiteral("expiry") + QChar(0x1e);
// And those counted by their price where the follow-ups do not all take it.
const QString PriceTag = QStringLiteral("price") + QChar(0x1e);

// The kind of a line that takes of another is the bill it names and what the matching of the two keeps apart: what is
// left of an item of one kind, or on one origin, does not cover a line of another. `values` is a row of the
// references or one of their follow-up lines.
QString KindOf(const Tu_session& session, const Row& values, bool ofFollowUp, AlikeBy by)
{
    const QString origin = values[ofFollowUp ? "Subbd_Ref_uuid" : "bill_uuid"].AsString().trimmed().toCaseFolded();
    return origin + QChar(0x1f) +
           KindOf(session, ofFollowUp ? AlikeValues::OfFollowUp(values) : AlikeValues::OfOrigin(values), by);
}

// The types of bill held to what their origins have open, of a bill `b` of the type `t`.
const Sql HeldTypes = "(t.WorkasResturn = 'Y' or t.BType_checkref = 'Y')";

}  // namespace

// Those of the follow-ups that take the expiry of what they take back, and so hold a line to its expiry.
IdList TBC_bill::Saver::TakingTheExpiry(const TBC_bill& bill, const FollowUpBills& followUps)
{
    if (followUps.Bills.isEmpty())
        return {};
    return bill.Connection().SelectIds(Sql(R"(select b.Bill_ID from {} b join bill_type t on t.BType_ID = b.Bill_Type_ID
                                              where b.Bill_ID in {} and t.BType_RefloadLoasdExp = 'Y')",
                                           followUps.BillTable, followUps.Bills));
}

// Those of the follow-ups that take the price of what they take back, and so hold a line to its price where the
// company keeps the prices apart.
IdList TBC_bill::Saver::TakingThePrice(const TBC_bill& bill, const FollowUpBills& followUps)
{
    if (followUps.Bills.isEmpty() || !bill.Options().GroupRefPrice)
        return {};
    return bill.Connection().SelectIds(Sql(R"(select b.Bill_ID from {} b join bill_type t on t.BType_ID = b.Bill_Type_ID
                                              where b.Bill_ID in {} and t.BType_RefLoadPrice = 'Y')",
                                           followUps.BillTable, followUps.Bills));
}

// Adds what the references of `origins` and the lines of the follow-ups of all parts leave of each kind of item. The
// parts are the follow-ups kept in other tables, and count as one: the first that has lines counts what the origins
// hold less what its lines took, those after it only what theirs took, as a negative. A follow-up that does not take
// the expiry of what it takes back takes of a line of any expiry; where some do and others do not, all are held to the
// kind without the expiry, and those that take it to the expiry besides.
void TBC_bill::Saver::AddLeftOfFollowUps(const TBC_bill& bill, const IdList& origins, const QList<FollowUpBills>& parts,
                                         ItemsLeft& left)
{
    QList<FollowUpBills> byExpiry;
    bool allByExpiry = true;
    for (const FollowUpBills& part : parts) {
        byExpiry.append({TakingTheExpiry(bill, part), part.RefTable, part.BillTable, part.DetailTable});
        allByExpiry &= byExpiry.back().Bills.size() == part.Bills.size();
    }
    AddLeftByPrice(bill, origins, parts, allByExpiry, {}, left);
    if (!allByExpiry)
        AddLeftByPrice(bill, origins, byExpiry, true, ExpiryTag, left);
}

// The same for the price, over the follow-ups of all parts: a follow-up that does not take the price takes of a line at
// any price; where some do and others do not, all are held to the kind without the price, and those that take it to
// the price besides. With `byExpiry` the expiry counts in the kind, and `tag` keeps the kinds of one count apart from
// another's.
void TBC_bill::Saver::AddLeftByPrice(const TBC_bill& bill, const IdList& origins, const QList<FollowUpBills>& parts,
                                     bool byExpiry, const QString& tag, ItemsLeft& left)
{
    QList<FollowUpBills> byPrice;
    bool allByPrice = true, anyByPrice = false;
    for (const FollowUpBills& part : parts) {
        byPrice.append({TakingThePrice(bill, part), part.RefTable, part.BillTable, part.DetailTable});
        allByPrice &= byPrice.back().Bills.size() == part.Bills.size();
        anyByPrice |= !byPrice.back().Bills.isEmpty();
    }
    allByPrice &= anyByPrice;
    const auto addAll = [&](const QList<FollowUpBills>& counted, bool withPrice, const QString& kinds) {
        bool heldCounted = false;
        for (const FollowUpBills& part : counted)
            if (!part.Bills.isEmpty() &&
                AddLeftOfKinds(bill, origins, part, heldCounted, byExpiry, withPrice, kinds, left))
                heldCounted = true;
    };
    addAll(parts, allByPrice, tag);
    if (!allByPrice && anyByPrice)
        addAll(byPrice, true, tag + PriceTag);
}

// Adds what the references of `origins` and the lines of those follow-ups leave of each kind of item, or, with
// `takenOnly`, what those lines took, as a negative. Their lines that took of other bills than these count for those.
// False where the follow-ups have no line that takes of these origins.
bool TBC_bill::Saver::AddLeftOfKinds(const TBC_bill& bill, const IdList& origins, const FollowUpBills& followUps,
                                     bool takenOnly, bool byExpiry, bool byPrice, const QString& tag, ItemsLeft& left)
{
    Tconnection& connection = bill.Connection();
    Tu_session& session = bill.Session();
    const Sql linesOfOrigins(R"(select d.Bill_Detail_ID from {} d
                                where d.Bill_ID in {}
                                  and (d.bd_Ref_uuid in (select bill_uuid from {} where Bill_ID in {})
                                       or (d.bd_Ref_uuid = '' and not exists (
                                           select 1 from {} r
                                           where r.billref_subbillid = d.Bill_ID
                                             and r.billref_orginbillid not in {}))))",
                             followUps.DetailTable, followUps.Bills, bill.GetBillTb(), origins, followUps.RefTable,
                             origins);
    const IdList lines = connection.SelectIds(linesOfOrigins);
    if (lines.isEmpty())
        return false;
    WorkTables tables(connection);
    const bool movesStock = bill.bill_type->BType_Has_Store || bill.bill_type->btype_usestockres;
    // A bill that reserves its goods to be delivered from the stores of its lines, or from its own, is taken of store
    // by store by the bills that take its stores.
    const bool byStore = bill.bill_type->btype_usestockres;
    const TQuery rows = GetRefReportSql(tables, session,
                                        {.OrgBillList = origins,
                                         .Sub = {.Bills = followUps.Bills},
                                         .SubLineIds = lines,
                                         .NoRemainFilter = true,
                                         .ShowUnused = true,
                                         .ShowUnmatched = true,
                                         .MatchPrice = byPrice,
                                         .MatchSpec = true,
                                         .MatchDelvStore = true,
                                         .StoresOfOwnLines = byStore,
                                         .WithLineLists = true,
                                         .WithDelvStore = byStore,
                                         .BillTable = bill.GetBillTb(),
                                         .DetailTable = bill.GetBillDetTb(),
                                         .RefTable = followUps.RefTable,
                                         .SubBillTable = followUps.BillTable,
                                         .SubDetailTable = followUps.DetailTable});
    for (const Row& row : rows) {
        // A line that finds none of the origin's lines to take of counts as of its own kind.
        QString kind;
        if (row["OrginBillid"].IsNull()) {
            const TQuery line = connection.Query(Sql("select * from tblsubbills where bill_detail_id in {} limit 1",
                                                     IdList::Parse(row["bdlist"].AsString())));
            kind = KindOf(session, line, true,
                          {.Batch = movesStock, .Expiry = byExpiry, .Price = byPrice, .Store = byStore});
        } else {
            kind = KindOf(session, row, false,
                          {.Batch = row["orginhasstor"].AsInteger() != 0,
                           .Expiry = byExpiry,
                           .Price = byPrice,
                           .Store = byStore});
        }
        ItemLeft& item = left[{row["mid1"].AsInteger(), tag + kind}];
        item.Left += takenOnly ? row["submittedAmt"].AsFloat() : row["subMat"].AsFloat();
        item.Name = row["matname"].AsString().trimmed();
    }
    return true;
}

// The bills made from this one that are held to what their origins have open, its returns first of all: of each kind
// of item, what this bill holds beyond what they took of it. A return of several bills would take what one of them no
// longer holds from another when it is saved again, and so change as it is stored; so each origin counts alone. Empty
// where no such bill was made from this one.
TBC_bill::Saver::ItemsLeft TBC_bill::Saver::LeftOfFollowUpsOrigins(const TBC_bill& bill)
{
    if (bill.UsePos_bill())
        return LeftOfPosFollowUps(bill);
    Tconnection& connection = bill.Connection();
    const auto heldOf = [&](const IdList& origins, const Sql& references) {
        return connection.SelectIds(Sql(R"(select distinct r.billref_subbillid
                                           from {} r
                                           join bill b on b.Bill_ID = r.billref_subbillid
                                           join bill_type t on t.BType_ID = b.Bill_Type_ID
                                           where r.billref_orginbillid in {}
                                             and b.Bill_Orgin not in ({}, {}) and {})",
                                        references, origins, BillOrigin::Reservation, BillOrigin::DiscountBill,
                                        HeldTypes));
    };
    // Where the points of sale post their bills at once, their bills are ordinary ones, and a bill made of one as of a
    // point-of-sale bill names it in its header alone.
    const auto namedInHeader = [&](const IdList& origins) {
        if (!bill.Options().AutoPostPosBills)
            return IdList{};
        return connection.SelectIds(Sql(R"(select b.Bill_ID from bill b
                                           join bill_type t on t.BType_ID = b.Bill_Type_ID
                                           where b.Bill_Orgin = {} and b.Bill_OrginId in {} and {})",
                                        BillOrigin::PosBill, origins, HeldTypes));
    };
    IdList mine = heldOf({bill.bill_id}, "bill_references");
    mine.Add(namedInHeader({bill.bill_id}));
    if (mine.isEmpty())
        return {};
    IdList origins = connection.SelectIds(
        Sql("select distinct billref_orginbillid from bill_references where billref_subbillid in {}", mine));
    origins.Add(bill.bill_id);
    WorkTables tables(connection);
    Sql references = "bill_references";
    if (const IdList named = namedInHeader(origins); !named.isEmpty()) {
        references = "posted_origin_references";
        tables.Create(references, Sql(R"(select billref_orginbillid, billref_subbillid from bill_references
                                         where billref_subbillid in (select billref_subbillid from bill_references
                                                                     where billref_orginbillid in {})
                                         union select Bill_OrginId, Bill_ID from bill where Bill_ID in {})",
                                      origins, named));
    }
    ItemsLeft left;
    AddLeftOfFollowUps(bill, origins, {{heldOf(origins, references), references, "bill", "bill_detail"}}, left);
    // An item that no follow-up line takes counts as left, whatever it is.
    if (left.empty())
        left[{}] = {};
    return left;
}

// A point-of-sale bill is taken from by the returns at the point of sale, which name it in their references, and by
// the bills made elsewhere, which name it in their header while the points of sale keep their bills apart (else they
// name the bill that it is posted as). Both take of what it holds, and count together as the returns of one bill.
TBC_bill::Saver::ItemsLeft TBC_bill::Saver::LeftOfPosFollowUps(const TBC_bill& bill)
{
    Tconnection& connection = bill.Connection();
    const IdList atPoint = connection.SelectIds(Sql(R"(select distinct r.billref_subbillid
                                                      from pos_bill_references r
                                                      join pos_bill b on b.Bill_ID = r.billref_subbillid
                                                      join bill_type t on t.BType_ID = b.Bill_Type_ID
                                                      where r.billref_orginbillid = {} and {})",
                                                    bill.bill_id, HeldTypes));
    const IdList elsewhere = bill.Options().AutoPostPosBills
                                 ? IdList{}
                                 : connection.SelectIds(Sql(R"(select b.Bill_ID from bill b
                                          join bill_type t on t.BType_ID = b.Bill_Type_ID
                                          where b.Bill_Orgin = {} and b.Bill_OrginId = {} and {})",
                                                            BillOrigin::PosBill, bill.bill_id, HeldTypes));
    if (atPoint.isEmpty() && elsewhere.isEmpty())
        return {};
    WorkTables tables(connection);
    if (!elsewhere.isEmpty())
        tables.Create("pos_origin_references",
                      Sql("select Bill_OrginId as billref_orginbillid, Bill_ID as billref_subbillid from bill "
                          "where Bill_ID in {}",
                          elsewhere));
    ItemsLeft left;
    AddLeftOfFollowUps(bill, {bill.bill_id},
                       {{atPoint, "pos_bill_references", "pos_bill", "pos_bill_detail"},
                        {elsewhere, "pos_origin_references", "bill", "bill_detail"}},
                       left);
    if (left.empty())
        left[{}] = {};
    return left;
}

// An edit may not leave less of an item than the bills made from this one took of it, where it held enough before:
// it is refused, with the item named, and nothing is written.
void TBC_bill::Saver::RefuseLinesBelowWhatFollowUpsTook(const TBC_bill& bill, const ItemsLeft& before)
{
    constexpr Extended Tolerance = 0.0000005L;
    for (const auto& [item, now] : LeftOfFollowUpsOrigins(bill)) {
        const auto was = before.find(item);
        const Extended held = was == before.end() ? 0 : was->second.Left;
        if (now.Left < -Tolerance && now.Left < held - Tolerance)
            bill.Session().Refuse(1392, bill.Session().Labelled(now.Name, bill.Session().Text(10002_tag)));
    }
}

// What the origins had open when the rules checked the lines, another save may have taken since, before this one had
// the lock: a return of 2 of a sale that is cut to 1 meanwhile. Held again to what is committed now, before anything
// is written, with the same refusal; the bill's own stored lines count for nothing against it, as before.
void TBC_bill::Saver::RefuseLinesBeyondWhatOriginsHaveOpen(Transaction& transaction)
{
    if (!FBill.MatchWithOrgin())
        return;
    // Held again, lines may be tied to another of the origins or split over them, before one is refused or the save
    // is undone otherwise: the person then still has them as typed, and the screen its rows of them.
    const auto typed = std::make_shared<LinesSnapshot>(*FBill.bill_detailsList);
    const auto before = FBill.bill_detailsList->Items();
    FBill.FUndo.OnRollback(transaction, [&bill = FBill, typed, before] {
        // The lines are worked out again as they are put back, which reads the books: where the server is gone, they
        // stay as the try left them, which holds as much of each item as was typed.
        try {
            TDc_bill_detailsList& lines = *bill.bill_detailsList;
            for (const TDc_bill_detail* line : lines.Items())
                if (!before.contains(line))
                    lines.Delete(line, true);
            typed->Restore();
            for (TDc_bill_detail* line : lines.Items())
                for (const int event : {LineEvent::Amount, LineEvent::Gift, LineEvent::Count, LineEvent::Reference})
                    bill.FireBillEvent(line, event);
        } catch (...) {
        }
    });
    // Nothing may be written of a bill that its origins no longer cover, whether or not the bill raises its refusals.
    const bool raised = std::exchange(FBill.EnavelExceptions, true);
    const auto restore = qScopeGuard([&] { FBill.EnavelExceptions = raised; });
    IntArray origins;
    // A copy that the system makes is refused in silence by the rules, and here in the same words as a person's bill.
    if (!FBill.CheckReturnedAmmounts(origins))
        FSession.Refuse(1311, FSession.Text(3139_tag));
}

// A user kept to some stores loads only their lines. An edit rewrites the bill's lines from what it holds and a
// delete takes them all: either way the lines of the other stores would go.
void TBC_bill::Saver::RefuseLinesHiddenFromTheUser(const TBC_bill& bill)
{
    // A bill that the system writes anew for another, a reservation, is no person's edit. One that it loads and
    // writes back, an origin repriced by its follow-up, holds only what the user may see, as the user's own would.
    if (bill.LinesOfEveryStore)
        return;
    Tu_session& session = bill.Session();
    const Sql stored("select count(*) from {} bill_detail where Bill_ID = {}", bill.GetBillDetTb(), bill.bill_id);
    const Sql visible =
        stored + session.Functions->AddGeneralBillDetailsCondtions("bill_detail", StorelessLines::Shown);
    if (bill.Connection().RunSelect(visible, 0) != bill.Connection().RunSelect(stored, 0))
        session.Refuse(2010, 9452_tag);
}

// The stored lines' keys go back to the cost of the other receipts, as if the bill were deleted: a key that the edit
// leaves, a line moved to another material or store, keeps no cost from it. The keys that stay get it again after the
// lines are written.
void TBC_bill::Saver::TakeBackStoredLastCosts()
{
    const bool sameType = FBill.FOld_Bill_Type_ID == FBill.Bill_Type_ID();
    if (sameType && !CheckIFBillEffectCost(FSession, FType.BType_iO, FType.WorkasResturn))
        return;
    FSession.StorFunctions->UpdateMatLastCostForBill({.bill_id = FBill.bill_id, .ExceptBill = FBill.bill_id});
}

void TBC_bill::Saver::RenumberEditedBill()
{
    if (FBill.Bill_Type_ID() != FBill.FOld_Bill_Type_ID) {
        FBill.TakeNewBillTid();
        return;
    }
    if (FBill.Options().ReleaseBillIds &&
        checkIfBillTIdAvilable(FConnection, FBill.Bill_Type_ID(), FBill.bill_tid(), FBill.bill_brid(), FBill.bill_id))
        return;
    FBill.Setbill_tid(
        FConnection.RunSelect(Sql("select bill_tid from bill where Bill_ID = {}", FBill.bill_id), qint64(0)));
}

BillRow TBC_bill::Saver::HeaderRow() const
{
    const TBC_bill& bill = FBill;
    BillRow row{.Client_ID = bill.Client_ID(),
                .Bill_Type_ID = bill.Bill_Type_ID(),
                .Total = bill.TotalWithInsur(),
                .User_ID = FSession.user->UserID,
                .Client_AccId = bill.Client_ID() != 0 ? bill.ClientManipulateId() : 0,
                .bill_tid = bill.bill_tid(),
                // The bill's own discount, as a point of sale's header keeps it, so that the restaurant's reports read
                // it in a company that posts its tables' bills at once too.
                .bill_disc = bill.BillDiscount(),
                .Del_Per = bill.Del_id() != 0 ? bill.Del_Pers() : 0,
                // The lines' own additions as they were typed on them, with any VAT that the prices include.
                .BillAdd = bill.LinesAddAsPriced(),
                .bill_vatval = bill.BillVat(),
                .bill_inscomp_id = bill.InsuranceInfo->inscomp_id,
                .bill_insCardno = bill.InsuranceInfo->insCardno,
                .bill_insclass_id = bill.InsuranceInfo->ic_ID,
                .bill_insval = bill.BillDetialsInsurance()};
    CopyBillToRow(bill, bill, row);
    return row;
}

// The percents as the bill shows them, which its values do not give back once rounded. One that the column cannot
// hold is left for the value to give again.
Sql TBC_bill::Saver::PercentAssignments() const
{
    const auto kept = [](Extended percent) { return std::abs(percent) < 1e17L ? percent : 0; };
    return Sql("bill_discountper = {}, bill_addper = {}", kept(FBill.BillDiscountPercent()),
               kept(FBill.BillAddPercent()));
}

void TBC_bill::Saver::InsertHeader()
{
    const WrittenBillRow written =
        insert_bill(FSession, HeaderRow(), {.GenerateNewBillTid = FNewTid, .GenerateNewRid = FWriting.GenerateNewRid});
    FBill.bill_id = written.bill_id;
    FBill.Bill_Bonds_ID = 0;
    FBill.Setbill_tid(written.bill_tid);
    FBill.SetR_ID(written.R_ID);
    if (FBill.BillDiscountPercent() != 0 || FBill.BillAddPercent() != 0)
        FConnection.Execute(Sql("update bill set {} where Bill_ID = {}", PercentAssignments(), FBill.bill_id));
}

void TBC_bill::Saver::UpdateHeader()
{
    const BillRow row = HeaderRow();
    Sql sql("update bill set {}, {}", CommonHeaderAssignments(row), PercentAssignments());
    sql += FWriting.SetAlterUser ? Sql(", alteruid = {}, alterdatetime = now()", row.User_ID)
                                 : Sql(", User_ID = {}", row.User_ID);
    sql += SqlIf(FType.btype_showRdate, Sql(", Bill_CheckTime = {}", row.Bill_CheckTime));
    sql += SqlIf(FBill.UpdateCreateTime, Sql(", Create_Time = {}", TimeToSql(row.Create_Time)));
    FConnection.Execute(sql + Sql("where Bill_ID = {}", FBill.bill_id));
}

BasicCents TBC_bill::Saver::WriteVoucher()
{
    BasicCents cents;
    const int voucher = WriteBillVoucher(FBill, FRun, FWriting.SetAlterUser, &cents);
    if (std::exchange(FBill.Bill_Bonds_ID, voucher) != voucher)
        FConnection.Execute(Sql("update bill set Bill_Bonds_ID = {} where Bill_ID = {}", voucher, FBill.bill_id));
    return cents;
}
