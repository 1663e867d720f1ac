// Deleting a bill with all that hangs on it. Every rule is checked and every question asked before anything is written.
#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/BillType.h"
#include "documents/parts/BillOrigins.h"
#include "documents/saving/BillSaver.h"
#include "plugins/PluginCalls.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/records/Attachments.h"
#include "session/records/DocSignIn.h"
#include "session/writers/BillDeletes.h"
#include "session/writers/PaymentConditions.h"
#include "session/writers/VoucherDeletes.h"

namespace {

constexpr int PluginOrigin = 14;
constexpr int EditWithinPeriodRight = 25;
constexpr int BillInstallments = 3;

SignedDocument SignedAs(const TBC_bill& bill)
{
    return {SignKind::Bill, bill.Bill_Type_ID(), bill.bill_id};
}

bool PluginAllowsDelete(const TBC_bill& bill)
{
    if (bill.Bill_Orgin != PluginOrigin)
        return true;
    const QVariantMap values{{"param1", bill.bill_extref1}, {"param2", bill.bill_extref2}, {"billid", bill.bill_id}};
    QVariant objection;
    const TCallResult result = bill.Session().Plugins->DllGetDataVar(
        "allowdatadelete", bill.Bill_OrginId,
        [&](const QString& name, TValueType, const TSQlValue& fallback) { return values.value(name, fallback); },
        objection);
    return result != crOk || objection.toString().isEmpty() || bill.ShowException(objection.toString(), 1365);
}

// What stands in the way of a delete, and what the person wants done with it.
class Obstacles
{
public:
    Obstacles(TBC_bill& bill, const BillDeleting& deleting)
        : FBill(bill), FSession(bill.Session()), FStock(*FSession.StorFunctions), FDeleting(deleting),
          FForced(deleting.ForceDelBill)
    {
    }

    bool Settle()
    {
        if (FBill.UsePos_bill())
            return CheckSubBills();
        if (!SettleRecords() || !CheckSubBills())
            return false;
        FHasNotes = FDeleting.DeletePaperNote &&
                    FStock.CheckIFThereIsPaperForOrgin(int(PaperOrigin::BillPayment), FBill.bill_id);
        if (FHasNotes && !Agrees(FSession.Text(4728_tag)))
            return false;
        if (!FDeleting.JustRelease)
            FInstallments = FBill.Connection().SelectIds(
                Sql("select Ins_id from installment where Ins_Orgin = {} and Ins_OrginId = {}", BillInstallments,
                    FBill.bill_id));
        FDeletesInstallments =
            !FInstallments.isEmpty() && !FForced && FBill.DialogMsg(FSession.Text(4729_tag, 4726_tag) + "؟", false);
        return true;
    }

    void Remove() const
    {
        // Another device may have made a bill from this one while the person was being asked.
        if (IsHeldBySubBills())
            FSession.Refuse(1364, 4727_tag);
        const int id = FBill.bill_id;
        if (const int to = FDeleting.ReDirectRealtedBillToBillID; to != 0) {
            FBill.BillOriginList->ReDirectRealtedBillToBillID(id, to);
            // Those made elsewhere from a point-of-sale bill name it in their header.
            if (FBill.UsePos_bill())
                FBill.Connection().Execute(
                    Sql("update bill set Bill_OrginId = {} where Bill_Orgin = {} and Bill_OrginId = {}", to,
                        BillOrigin::PosBill, id));
        } else if (FForced && FDeleting.DeleteBillHeader)
            FBill.BillOriginList->DeleteRealtedBillToBillID(id);
        if (FBill.UsePos_bill())
            return;
        if (FHasConformityRows)
            FStock.DeleteBillMatsConfirmity(id);
        if (FForced)
            Del_PackingLists(FSession, 0, id);
        TDC_DocSignIn::DeleteDocSignIn(FSession, SignedAs(FBill));
        if (FHasNotes)
            RequireOriginPaperNotesDeleted(FSession,
                                           {.Origin = PaperOrigin::BillPayment, .OriginId = id, .AllNotes = true});
        for (const int installment : FInstallments)
            Del_Installments(FSession, installment, !FDeletesInstallments, [](const QString&, bool) { return true; });
    }

private:
    bool Agrees(const QString& question) const { return FForced || FBill.DialogMsg(question, false); }

    bool SettleRecords()
    {
        FHasConformityRows = FStock.CheckIFBillMatsConfermity(FBill.bill_id);
        if (FHasConformityRows && !Agrees(FSession.Text(4775_tag)))
            return FBill.ShowException(FSession.Text(8458_tag), 1362);
        if (FForced)
            return true;
        if (FStock.get_pack_list(FBill.bill_id) != 0)
            return FBill.ShowException(FSession.Text(4718_tag), 1363);
        return !TDC_DocSignIn::checkSignExist(FSession, SignedAs(FBill), true);
    }

    bool IsHeldBySubBills() const
    {
        if (FDeleting.ReDirectRealtedBillToBillID != 0 || (FForced && FDeleting.DeleteBillHeader) ||
            FDeleting.JustRelease)
            return false;
        // The bills made at the point of sale from one of its bills name it in its own references; those made
        // elsewhere name it as their origin.
        if (FBill.UsePos_bill())
            return FBill.Connection().RunSelect(
                       Sql(R"(select exists(select 1 from pos_bill_references where billref_orginbillid = {})
                                     or exists(select 1 from bill where Bill_Orgin = {} and Bill_OrginId = {}))",
                           FBill.bill_id, BillOrigin::PosBill, FBill.bill_id),
                       0) != 0;
        TDC_BillOriginList links(FSession);
        links.Fillbill_Subs(FBill.bill_id);
        return links.SubsCount() > 0;
    }

    bool CheckSubBills() const { return !IsHeldBySubBills() || FBill.ShowException(FSession.Text(4727_tag), 1364); }

    TBC_bill& FBill;
    Tu_session& FSession;
    const TBc_StorFunctions& FStock;
    const BillDeleting& FDeleting;
    const bool FForced;
    bool FHasConformityRows = false;
    bool FHasNotes = false;
    IdList FInstallments;
    bool FDeletesInstallments = false;
};

void DeleteDependants(TBC_bill& bill, const BillDeleting& deleting)
{
    Tu_session& session = bill.Session();
    const TDC_bill_type& type = *bill.bill_type;
    const int id = bill.bill_id;
    if (deleting.DeleteBillHeader && TBC_bill::CheckIFBillEffectCost(session, type.BType_iO, type.WorkasResturn))
        session.StorFunctions->UpdateMatLastCostForBill({.bill_id = id, .ExceptBill = id});
    bill.BillOriginList->DeleteFrmDb(id);
    Del_PaymentCondition(session, 0, ConditionOrigin::Bill, id);
    Del_BondById(session, bill.GetBillBondId(id), {.ForeceDelete = deleting.ForceDelBill});
    TDC_Attachments::Del_Attachments(session, {AttachmentOrigin::Bill, id});
    Del_BillDetails(session, id, bool(bill.Callbacks().ShowProgress));
    bill.DeleteHotelOperation();
    Del_bill_Delivery(session, id);
    Del_bill_paymentsdet(session, id);
    bill.Connection().Execute(Sql(R"(delete from add_tb where Bill_ID = {};
                                     delete from bill_addmmdetails where bamm_bill_id = {};
                                     update bill set Bill_Bonds_ID = 0 where Bill_ID = {})",
                                  id, id, id));
}

}  // namespace

bool TBC_bill::CheckDelete()
{
    const TBc_StorFunctions& stock = *FSession.StorFunctions;
    const TBc_AccFunctions& accounts = *FSession.AccFunctions;
    if (!Permission_AllowDelete())
        return ShowException(FSession.Text(2924_tag), 1403);
    FSession.Functions->CheckReadOnlymod();
    if (FUsePos_bill && bill_id <= stock.GetLastPosPOstedBill())
        return ShowException(FSession.Text(4811_tag, 7685_tag), 1376);
    if (!CheckIfTbBillEditable())
        return ShowException(FSession.Text(3000_tag), 1366);
    CheckEditAfterPrintPer(FSession, bill_id, TB_ID, GetBillTb());
    if (FSession.user->Check_user_privileges_spec(DocumentKind::Bill, Bill_Type_ID(), EditWithinPeriodRight) &&
        !accounts.CheckEditPermissionByPeriod(bill_cdatetime, Movement_Date(), MyDel))
        return false;
    if (!FSession.Ptp->CheckTrasferdEditPer(bill_id, ChangeOrigin::Bill))
        return false;
    if (FUsePos_bill)
        return true;

    if (!PluginAllowsDelete(*this) || !stock.CheckCashClose({.CurBill_Id = bill_id}))
        return false;
    if (accounts.CheckIfThereIsPaymentOverBn(Bill_Bonds_ID) && !DialogMsg(FSession.Text(4663_tag), false))
        return false;
    return !TDC_DocSignIn::checkSignExist(FSession, SignedAs(*this), true) ||
           ShowException(FSession.Text(2906_tag), 901);
}

bool TBC_bill::DelBill(const BillDeleting& deleting)
{
    if (bill_id == 0)
        return false;
    FSession.Functions->CheckReadOnlymod();
    // Before any question: a delete would remove, unseen, what another saved after the person opened the bill.
    const Meant meant = deleting.JustRelease ? Meant::Saving : Meant::Deleting;
    RequireAsOpened(meant);
    Obstacles obstacles(*this, deleting);
    if (deleting.CheckDelVaildation && !CheckDelete())
        return false;
    if (!deleting.JustRelease)
        Saver::RefuseLinesHiddenFromTheUser(*this);
    if (!obstacles.Settle())
        return false;

    WriteWhole(FSession, [&] {
        BooksTransaction transaction(Connection());
        FUndo.Restore(transaction, *BillOriginList);
        RequireAsOpened(meant);
        obstacles.Remove();
        IdList materials;
        if (deleting.JustRelease) {
            Connection().Execute(Sql("update {} set Bill_Orgin = {}, Bill_OrginId = {} where Bill_ID = {}", GetBillTb(),
                                     deleting.RedirectReleasedOrgin, deleting.RedirectReleasedOrginId, bill_id));
            BillOriginList->DeleteFrmDb(bill_id);
        } else {
            if (deleting.SendToRecycle)
                deleting.SendToRecycle();
            if (FUsePos_bill) {
                Saver::DeletePosDependants(*this);
            } else {
                materials = Connection().SelectIds(
                    Sql("select distinct Process_Material_ID from bill_detail where Bill_ID = {}", bill_id));
                DeleteDependants(*this, deleting);
                Saver::DeletePoints(*this);
            }
            if (deleting.DeleteBillHeader)
                Connection().Execute(Sql("delete from {} where Bill_ID = {}", GetBillTb(), bill_id));
        }

        if (Bill_Orgin == BillOrigin::CustomerOrder) {
            FSession.StorFunctions->CheckOrderStatus(Bill_OrginId);
            CheckOrderReversation(Bill_OrginId);
        }
        if (deleting.JustRelease) {
            // The bill lives on: its own follow-ups stay, and the other sites learn of an edit.
            FUndo.Restore(transaction, Bill_Orgin, Bill_OrginId);
            Bill_Orgin = deleting.RedirectReleasedOrgin;
            Bill_OrginId = deleting.RedirectReleasedOrginId;
            BillOriginList->clearOrgins();
        }
        if (deleting.DeleteBillHeader)
            EndOfBillInsertUpdateDelete({.Mode = deleting.JustRelease ? Myedit : MyDel,
                                         .ReCalcCost = deleting.ReCalcCost && !deleting.JustRelease,
                                         .AddToPtpLog = deleting.AddToPtpLog,
                                         .TransActionLogUuid = deleting.TransActionLogUuid,
                                         .BillMatList = materials});
        if (deleting.AlsoWrite)
            deleting.AlsoWrite();
        FSession.StorFunctions->ForgetRecentCosts();
        transaction.Commit();
    });
    return true;
}

std::unique_ptr<TBC_bill> TBC_bill::CreateSiblingBill(int typeId) const
{
    auto sibling = std::make_unique<TBC_bill>(FSession, typeId, BillSetup{.AUsePos_bill = FUsePos_bill});
    BillCallbacks callbacks = FCallbacks;
    callbacks.BillEvent = {};
    sibling->SetClassExternalEvents(callbacks);
    return sibling;
}

void TBC_bill::DeleteBillById(int billId) const
{
    if (billId == 0)
        return;
    const auto sibling = CreateSiblingBill(Bill_Type_ID());
    // The bills deleted so are those the system wrote for this one: not the person's, whatever the person may see.
    sibling->CheckPermissions = false;
    sibling->LinesOfEveryStore = true;
    // No lock may wait for a person.
    if (Connection().InTransaction())
        sibling->FCallbacks.DialogMsg = {};
    try {
        if (sibling->LoadBill(billId))
            sibling->DelBill({.CheckDelVaildation = false, .ReCalcCost = false});
    } catch (const EAccountException& refusal) {
        ShowErrorMsg(refusal.Message());
    }
}
