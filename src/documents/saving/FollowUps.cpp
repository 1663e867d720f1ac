// What must follow, in the same transaction, when a bill has been written or deleted.
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanGlobalProcs.h"
#include "documents/BillType.h"
#include "documents/lines/BillDetail.h"
#include "documents/parts/BillOrigins.h"
#include "documents/parts/OtherAccounts.h"
#include "documents/queries/ReferenceQuery.h"
#include "documents/saving/SystemBills.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/options/Options.h"

namespace {

void UpdateReservationsOfOrigins(const TBC_bill& bill, OPerationMode mode)
{
    IdList origins;
    if (mode != MyInsert)
        origins.Add(bill.BillOriginList->BillOldOriginList);
    if (mode != MyDel)
        origins.Add(bill.BillOriginList->BillOriginList);
    for (const int origin : origins)
        bill.CheckBillReversation(
            {.ABill_Id = origin,
             .AGeneratedBillUseReservation = mode == MyInsert && bill.bill_type->btype_usestockres});
}

void UpdateRelatedBills(TBC_bill& bill, const BillChange& change)
{
    const bool deleted = change.Mode == MyDel;
    if (bill.bill_type->btype_usestockres)
        bill.CheckBillReversation(
            {.ABill_Id = bill.bill_id, .ABilltypeid = bill.Bill_Type_ID(), .AFordelete = deleted});
    bill.CheckDiscount(deleted);
    UpdateReservationsOfOrigins(bill, change.Mode);
    bill.SyncExchangeInBill(deleted, change.AExchangeUUid);
    if (!bill.UPdateRefrenceStatus)
        return;
    bill.BillOriginList->CheckRefrenceifClosed(true, change.Mode);
    // Where the points of sale post their bills at once, a bill made of one names it in its header alone, which its
    // save leaves out of the origins meanwhile (and a delete out of those it had as loaded).
    if (bill.Bill_Orgin == BillOrigin::PosBill && bill.Bill_OrginId != 0 && !bill.UsePos_bill() &&
        bill.Options().AutoPostPosBills)
        bill.BillOriginList->UpdateStatus({bill.Bill_OrginId}, change.Mode);
}

void UpdatePricesAndStatus(TBC_bill& bill, OPerationMode mode)
{
    const TDC_bill_type& type = *bill.bill_type;
    if (mode != MyDel && type.btype_refupdatesourceprice) {
        for (const int origin : bill.BillOriginList->BillOriginList)
            if (bill.GetBillBondId(origin) == 0)
                bill.UpdateSourceBillPricess(origin, bill.bill_id, true);
    }
    if (mode != Myedit)
        return;
    if (!type.BType_RefLockWhenLoadedByRef)
        bill.BillOriginList->CheckRefrenceifClosedForBillTypes({.bill_id = bill.bill_id});
    if (TBC_bill::CheckIFBillEffectCost(bill.Session(), type.BType_iO, type.WorkasResturn))
        bill.Session().StorFunctions->UpdateMatLastCostForBill({.bill_id = bill.bill_id});
}

void CopyHeaderToHalf(const TBC_bill& exchange, TBC_bill& half)
{
    half.Setbill_brid(exchange.ShowToBranch() ? exchange.bill_tobrid() : exchange.bill_brid());
    if (exchange.ShowToBranch() && half.bill_type->BType_Has_Bond) {
        if (const int current = exchange.Session().Branch->GetBranchCurrentID(exchange.bill_brid()))
            half.SetClient(current, 0, {.CheckCLientValidation = false});
        half.Setpay_type(false);
    }
    // After the branch and the client, which bring their own defaults.
    half.SetCC_ID(exchange.CC_ID());
    half.SetDel_id(exchange.Del_id());
    half.SetMovement_Date(exchange.Movement_Date());
    half.SetStorId(exchange.ToStorId());
    half.Setcur_id(exchange.cur_id());
    half.SetCur_Equal(exchange.Cur_Equal());
    half.SetR_ID(exchange.R_ID());
    half.SetNotes(exchange.Notes());
}

void AssignLineToDeliveryStore(const TDc_bill_detail& from, TDc_bill_detail& to)
{
    to.DoSetStor_Id(from.bd_delvtostor != 0 ? from.bd_delvtostor : from.ToStor_Id());
    to.FToStor_Id = to.bd_delvtostor = 0;
}

void CopyLinesToHalf(const TBC_bill& exchange, TBC_bill& half)
{
    const CalcBracket bracket(half);
    for (const auto& line : *exchange.bill_detailsList) {
        auto copy = half.bill_detailsList->CreateBillDetail();
        copy->Assgin(*line, AssignLineToDeliveryStore);
        copy->ResetCreateData();
        // The half's lines are written anew at every save, with the moments of the lines that they mirror.
        copy->Create_Date = line->Create_Date;
        copy->Bill_CreateTime = line->Bill_CreateTime;
        copy->Bill_DelivTime = line->Bill_DelivTime;
        copy->DoSetbd_dicountper(0);
        copy->DoSetbd_dicountper2(0);
        copy->DoSetMatAddPer(0);
        const Extended vat = exchange.bill_type->btype_usettc ? line->bd_vatval() : 0;
        if (line->Amount() != 0)
            copy->DoSetPrice((line->costprice() * line->UnitTotalAmount() + vat) / line->UnitAmount());
        half.bill_detailsList->Add(std::move(copy));
    }
}

}  // namespace

int FindSystemBill(const TBC_bill& source, int origin, int originId)
{
    return source.Connection().RunSelect(
        Sql("select Bill_ID from bill where Bill_Orgin = {} and Bill_OrginId = {}", origin, originId), 0);
}

std::unique_ptr<TBC_bill> NewSystemBill(const TBC_bill& source, int typeId)
{
    auto bill = source.CreateSiblingBill(typeId);
    bill->ReftransFer = true;
    bill->CheckPermissions = false;
    return bill;
}

void SaveSystemBill(TBC_bill& bill, int origin, int originId)
{
    bill.Bill_Orgin = origin;
    bill.Bill_OrginId = originId;
    bill.CalcBill();
    bill.InsUpBill();
}

void TBC_bill::EndOfBillInsertUpdateDelete(const BillChange& change)
{
    if (bill_id == 0)
        return;
    if (!FUsePos_bill)
        UpdateRelatedBills(*this, change);
    if (change.AddToPtpLog)
        FSession.Ptp->AddBillToTransactions_log(
            {change.Mode, bill_id, bill_uuid, Bill_Type_ID(), Bill_Orgin, change.TransActionLogUuid}, FUsePos_bill);
    if (FUsePos_bill)
        return;
    UpdatePricesAndStatus(*this, change.Mode);
    if (change.ReCalcCost || FroceRecalcCost)
        CheckCostRecalcing(change.Mode == MyDel ? 0 : bill_id, change.BillMatList);
}

void TBC_bill::SyncExchangeInBill(bool forDelete, const QString& halfUuid) const
{
    if (!bill_type->BType_exchange || FUsePos_bill)
        return;
    const int stored = FindSystemBill(*this, BillOrigin::ExchangeHalf, bill_id);
    if (forDelete) {
        DeleteBillById(stored);
        return;
    }
    const auto half = NewSystemBill(*this, bill_type->BType_inbillid);
    half->LinesOfEveryStore = true;
    if (stored != 0)
        half->LoadBill(stored, {.FillBillOtherAccs = false, .FillBillDetails = false});
    else if (!halfUuid.isEmpty())
        half->bill_uuid = halfUuid;
    CopyHeaderToHalf(*this, *half);
    CopyLinesToHalf(*this, *half);
    half->FroceRecalcCost = ReCalcCostForExchangeBills;
    SaveSystemBill(*half, BillOrigin::ExchangeHalf, bill_id);
}

void TBC_bill::CheckDiscount(bool forDelete) const
{
    if (!bill_type->BType_workasdiscountbill || FUsePos_bill)
        return;
    DeleteBillById(FindSystemBill(*this, BillOrigin::DiscountBill, bill_id));
    // A discount bill gets none of its own.
    if (forDelete || bill_type->BType_discountbilltypeid == 0 || Bill_Orgin == BillOrigin::DiscountBill)
        return;
    const auto discount = NewSystemBill(*this, bill_type->BType_discountbilltypeid);
    if (!discount->LoadBill(bill_id, {.JustReload = true}))
        return;
    // It carries the VAT that this bill was stored with, as this bill opened does.
    discount->KeepVatOnTopAsStored(bill_id);
    if (discount->BillDetialsTotalAmt() > 0)
        SaveSystemBill(*discount, BillOrigin::DiscountBill, bill_id);
}

void TBC_bill::UpdateSourceBillPricess(int sourceBillId, int subBillId, bool updateOrginFromSub) const
{
    if (FUsePos_bill)
        return;
    // The prefixes of the columns of the side that gives the cost, and of the side that takes it.
    const QString from = updateOrginFromSub ? "Sub" : "orgin", to = updateOrginFromSub ? "orgin" : "Sub";
    const int updatedId = updateOrginFromSub ? sourceBillId : subBillId;
    const Sql update = "update bill_detail join units on Unit_ID = Ut_Id "
                       "set MatDiscount = 0, MatAdd = 0, bd_dicountper = 0, MatDiscount2 = 0, bd_dicountper2 = 0,";

    BooksTransaction transaction(Connection());
    IdList repriced;
    for (const Row& row : GetRefReportSql(FSession, {.OrgBillId = sourceBillId,
                                                    .Sub = {.Bills = {subBillId}},
                                                    .NoRemainFilter = true,
                                                    .WithLineLists = true,
                                                    .WithCosts = true,
                                                    .WithCurrencies = true})) {
        const IdList lines = IdList::Parse(row[updateOrginFromSub ? "orginbdlist" : "bdlist"].AsString());
        if (lines.isEmpty() || row["submittedAmt"].AsFloat() == 0)
            continue;
        Extended cost = row[from + "Cost"].AsFloat();
        if (row[from + "CurId"].AsInteger() != row[to + "CurId"].AsInteger())
            cost = Round(cost * row[from + "CurEqual"].AsFloat() / SafeDivisor(row[to + "CurEqual"].AsFloat()));
        Connection().Execute(
            update +
            Sql("Price = {} * if(Amount = 0, 1, (Amount + Mat_Gift) / Amount) * Ut_Equal where Bill_Detail_ID in {}",
                cost, lines));
        repriced.Add(lines);
    }
    if (!repriced.isEmpty()) {
        Connection().Execute(
            update + Sql("Price = costprice where Bill_ID = {} and {}", updatedId, NotIn("Bill_Detail_ID", repriced)));
        const auto updated = NewSystemBill(*this, FSession.StorFunctions->GetBillBillTypeId(updatedId));
        updated->LoadBill(updatedId);
        updated->OtherAccountsList->Clear();
        SaveSystemBill(*updated, updated->Bill_Orgin, updated->Bill_OrginId);
    }
    transaction.Commit();
}
