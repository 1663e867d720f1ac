// A point-of-sale bill goes into the twin tables. It moves no stock and has no voucher until it is posted.
#include "documents/header/BillParts.h"
#include "documents/parts/SideRecords.h"
#include "documents/saving/BillSaver.h"
#include "documents/saving/BillVoucher.h"
#include "server/sync/ChangeLog.h"
#include "session/writers/BillDeletes.h"
#include "session/writers/RowWriter.h"

void TBC_bill::Saver::DeletePosDependants(const TBC_bill& bill)
{
    const int id = bill.bill_id;
    bill.Connection().Execute(Sql(R"(delete from pos_bill_references where billref_subbillid = {};
                                     delete from pos_bill_detail where Bill_ID = {};
                                     delete from pos_add_tb where Bill_ID = {})",
                                  id, id, id));
    DeletePoints(bill);
    Del_pos_bill_addmmdetails(bill.Session(), id);
    Del_pos_bill_Delivery(bill.Session(), id);
    Del_pos_bill_paymentsdet(bill.Session(), id);
}

void TBC_bill::Saver::WritePosBill()
{
    const std::vector<LineShare> stored = FRun.IsEdit ? StoredLineShares(FBill) : std::vector<LineShare>();
    if (FRun.IsEdit)
        FBill.KeepOwnSharesAsStored();
    else
        FBill.ForgetOwnSharesAsStored();
    if (FRun.IsEdit)
        DeletePosDependants(FBill);
    WritePosHeader();
    {
        FBill.ShowProgress({}, FBill.bill_detailsList->Count());
        const auto closeProgress = qScopeGuard([this] { FBill.CloseProgress(); });
        for (const auto& line : *FBill.bill_detailsList) {
            WritePosLine(*line);
            FBill.IncProgress();
        }
    }
    // Its lines book what its voucher will book of them at the cent once it is posted.
    FBill.WriteLineShares(PointOfSaleCents(FBill, FRun, stored));
    WritePosPayments();
    WritePosSideRows();
    // An edit has just deleted the stored ones.
    FBill.RecordPoints(FRun, PointsOrigin::PosBill);
}

void TBC_bill::Saver::WritePosHeader()
{
    const TBc_StorFunctions& stock = *FSession.StorFunctions;
    const bool isNew = !FRun.IsEdit;
    if (isNew && FNewTid)
        FBill.Setbill_tid(stock.GetNewPOsBillTId(FBill.Bill_Type_ID(), FBill.bill_brid()));
    if (isNew && FWriting.GenerateNewRid)
        FBill.SetR_ID(FConnection.RunSelect(stock.GetNewPOsBillRIdSql(FBill.Bill_Type_ID(), FBill.bill_brid()), "1"));
    if (AsksForNewUuid(FBill.bill_uuid))
        FBill.bill_uuid = FSession.Functions->GetNewUuid();

    const BillRow row = HeaderRow();
    Sql columns("{}, {}, Is_Audit = {}, Bill_Orgin = {}, Bill_OrginId = {}, Pos_id = {}", CommonHeaderAssignments(row),
                PercentAssignments(), row.Is_Audit, row.Bill_Orgin, row.Bill_OrginId, row.Pos_id);
    columns += SqlIf(isNew || !FWriting.SetAlterUser, Sql(", User_ID = {}", row.User_ID));
    columns += SqlIf(isNew || FBill.UpdateCreateTime, Sql(", Create_Date = {}, Create_Time = {}",
                                                          DateToSql(row.Create_Date), TimeToSql(row.Create_Time)));
    columns += SqlIf(isNew || FType.btype_showRdate, Sql(", Bill_CheckTime = {}", row.Bill_CheckTime));
    columns += FBill.BillCustomField->GetColsSaveSqlString(FBill.BillCustomFieldsVal, {.AddComma = true});
    FBill.bill_id = WriteRow(FConnection, {"pos_bill", "Bill_ID", FBill.bill_id}, columns,
                             Sql("bill_cdatetime = now(), bill_status = 0, bill_uuid = {}", FBill.bill_uuid));
}

void TBC_bill::Saver::WritePosLine(TDc_bill_detail& line)
{
    if (line.Material_ID <= 0)
        return;
    FBill.PlaceLineInStores(line, FRun.HasStore);
    if (!FBill.Options().MakeBond4mat)
        FRun.GiftSaleValue += line.TotalGiftPrice() * FBill.Cur_Equal();
    FRun.Points += FBill.PointsOf(line);

    line.Bill_Detail_ID = insert_bill_detail(FSession, FBill.RowOf(line, FRun.HasStore), "pos_bill_detail");
    if (const Sql custom = FBill.BillDetCustomField->GetColsSaveSqlString(line.BdDetailsFieldsVal); !custom.IsEmpty())
        FConnection.Execute(
            Sql("update pos_bill_detail set {} where Bill_Detail_ID = {}", custom, line.Bill_Detail_ID));
    line.OldAmount = line.Amount();
    for (const auto& component : line.ProcessDetails)
        WritePosLine(*component);
}

void TBC_bill::Saver::WritePosPayments()
{
    QList<TPaymentType> payments = FBill.banklpayinfo->Items();
    for (TPaymentType& payment : payments)
        if (payment.pay_type == PaymentKind::Cash)
            payment.Acc_id = PaymentAccountOf(FBill);
    TBillPayments booked(FSession);
    booked.SetItems(payments);
    booked.insup_PtArr(MyInsert, FBill.bill_id, "pos_bill_paymentsdet");
}

void TBC_bill::Saver::WritePosSideRows()
{
    const Sql id("{}", FBill.bill_id);
    for (const int origin : FBill.BillOriginList->BillOriginList)
        FConnection.Execute(
            Sql("insert into pos_bill_references set billref_orginbillid = {}, billref_subbillid = {}", origin, id));

    AddTbInfoRec& table = FBill.AddTbInfo;
    FBill.KeepLateCharge();
    const bool hasTableRow =
        FBill.TB_ID != 0 || ((table.Addtb_id != 0 || table.havetax) && (table.TaxValue != 0 || table.garcon_id != 0));
    table.Addtb_id =
        hasTableRow ? FConnection.Insert(insert_pos_add_tb(id, FBill.TableRow(), FConnection.NowServer())) : 0;

    FBill.DelivryRec.bdel_id = FBill.Operation_Kind() == OperationKind::Delivery
                                   ? FConnection.Insert(insup_pos_bill_Delivery(MyInsert, id, FBill.DelivryRec))
                                   : 0;
    for (const ExtraPostingRow& row : FBill.ExtraPostingRows())
        FConnection.Execute(insup_pos_bill_addmmdetails(MyInsert, id, row));
}
