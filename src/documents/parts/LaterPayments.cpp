#include "documents/parts/LaterPayments.h"

#include "accounts/AccFunctions.h"
#include "accounts/papers/PaperNote.h"
#include "accounts/types/BondType.h"
#include "accounts/types/PaperNoteType.h"
#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/BondRelations.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/Bill.h"
#include "documents/BillType.h"
#include "documents/header/BillClient.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"

namespace {

bool Missing(const TBC_bill& bill, Tag what, int code)
{
    return bill.ShowException(bill.Session().Text(3019_tag, what), code);
}

bool CheckPayable(const TBC_bill& bill, int typeId, int missingTypeCode)
{
    if (typeId == 0)
        return Missing(bill, 586_tag, missingTypeCode);
    if (bill.bill_id == 0)
        return Missing(bill, 165_tag, 1383);
    if (bill.Client_ID() == 0)
        return Missing(bill, 1125_tag, 1383);
    return bill.Bill_Bonds_ID != 0 || bill.ShowException(bill.Session().Text(3752_tag), 1383);
}

bool CheckDirection(const TBC_bill& bill, const TDC_bond_type& voucherType)
{
    const TDC_bill_type& type = *bill.bill_type;
    if (type.FIsExchange)
        return true;
    if (type.IsOutBill())
        return voucherType.IsReciveBond() || Missing(bill, 156_tag, 1380);
    return voucherType.IsPayBond() || Missing(bill, 157_tag, 1380);
}

Extended InPaymentCurrency(const TBC_bill& bill, const LaterPayment& payment, Extended value)
{
    return payment.CurId == bill.cur_id() ? value : value * bill.Cur_Equal() / payment.CurEqual;
}

// Fills in what the caller left out, and checks the value.
bool Complete(const TBC_bill& bill, LaterPayment& payment, BranchRecordType kind)
{
    Tu_session& session = bill.Session();
    if (payment.CurId == 0)
        payment.CurId = bill.cur_id();
    if (payment.CurEqual == 0)
        payment.CurEqual = session.AccFunctions->GetCurrencyEqual(payment.CurId);
    payment.Value = payment.Value == 0 ? bill.Round(InPaymentCurrency(bill, payment, bill.BillTotal()))
                                       : session.Functions->StoredAmount(payment.Value, 1381, 529_tag);
    if (payment.Value <= 0)
        return Missing(bill, 529_tag, 1381);

    const Extended open = bill.BillTotalRemainToPay();
    if (payment.CurId == bill.cur_id()
            ? bill.Round(payment.Value) > bill.Round(open)
            : bill.Round(payment.Value * payment.CurEqual) > bill.Round(open * bill.Cur_Equal()))
        return bill.ShowException(session.Text(3409_tag), 1381);

    if (payment.Branch == LaterPayment::DefaultBranch)
        payment.Branch = session.StorFunctions->GetDefBranshForType(kind, payment.TypeId);
    if (payment.Date == DateTime())
        payment.Date = session.Connection->NowServer();
    return true;
}

QString PaymentNote(const TBC_bill& bill)
{
    return QStringLiteral("%1 (%2 : %3)")
        .arg(bill.Session().Text(2147_tag), bill.bill_type->Display_Name, QString::number(bill.bill_tid()));
}

void AddPostings(TDC_Bond& bond, const TBC_bill& bill, const LaterPayment& payment, int cashAccount)
{
    const TDC_bond_type& type = *bond.bond_type;
    const PostingValues common{.FMM_Note = PaymentNote(bill),
                               .FCur_Id = payment.CurId,
                               .FCur_Equal = payment.CurEqual,
                               .Fmm_date = payment.Date,
                               .Fmm_pr_level = bond.per_level};

    TDc_Acc_moneymoves& client = bond.Acc_moneymovesList.Add(common);
    client.FMM_Acc_Id = bill.ClientAccId();
    client.FMM_Val = type.IsReciveBond() ? -payment.Value : payment.Value;
    client.FMM_CC = type.Bntype_Defcc;
    client.FClient_accid = bill.ClientManipulateId();
    client.Fmm_Rid = payment.Reference;
    client.Fmm_RAcc_id = cashAccount;
    client.Fmm_mm_delid =
        payment.Delegate == 0 && type.Bntype_addclientdel ? bill.FClient->salesman_id : payment.Delegate;

    TDc_Acc_moneymoves& cash = bond.Acc_moneymovesList.Add(common);
    cash.FMM_Acc_Id = cashAccount;
    cash.FMM_Val = -client.FMM_Val;
    cash.FMM_CC = type.bn_cost4allacc ? type.Bntype_Defcc : 0;
    cash.FIS_Basic = QStringLiteral("Y");
    cash.Fmm_RAcc_id = client.FMM_Acc_Id;
}

}  // namespace

int TBC_bill::AddBondPayment(LaterPayment payment, int cashAccount) const
{
    if (!CheckPayable(*this, payment.TypeId, 1380))
        return 0;
    TBC_Bond bond(FSession);
    bond.Clear();
    bond.SetBond_Type_ID(payment.TypeId);
    if (!CheckDirection(*this, *bond.bond_type) || !Complete(*this, payment, BranchRecordType::Bond))
        return 0;
    if (cashAccount == 0)
        cashAccount = FSession.Branch->GetDefaultCashAccForBranch(
            payment.Branch, FSession.Functions->GetspecialCashID(bond.bond_type->bn_defacc));
    if (cashAccount <= 0)
        return Missing(*this, 2157_tag, 1382);

    bond.Bn_Date = payment.Date;
    bond.Cur_Id = payment.CurId;
    bond.Cur_Equal = payment.CurEqual;
    bond.Bn_Orgin2 = VoucherOrigin::BillPayment;
    bond.Bn_OrginId = bill_id;
    bond.per_level = bond.bond_type->bn_DefPerlevel;
    bond.bond_brid = payment.Branch;
    bond.Bn_Note = payment.Note;
    bond.bond_r_id = payment.Reference;
    AddPostings(bond, *this, payment, cashAccount);

    TDC_BondReleationsList settles(FSession);
    settles.Add({.Bn_ID = Bill_Bonds_ID,
                 .Bn_CurID = payment.CurId,
                 .Bn_CurEqual = payment.CurEqual,
                 .Bn_Date = Movement_Date(),
                 .Bn_OrginVal = InPaymentCurrency(*this, payment, BillTotal()),
                 .Bn_PaymentVal = payment.Value,
                 .Bn_RemainVal = InPaymentCurrency(*this, payment, BillTotalRemainToPay()),
                 .Bn_AccId = ClientAccId(),
                 .Bn_Client_accId = ClientManipulateId(),
                 .CheckPaymentdiscount = true});
    return bond.CheckData() && bond.SaveData({.FixAgainstAcc = true, .SpecialBondRelationList = &settles}) ? bond.Bn_Id
                                                                                                           : 0;
}

int TBC_bill::AddPaperPayment(LaterPayment payment, const PaperDetails& paper) const
{
    if (!CheckPayable(*this, payment.TypeId, 1385))
        return 0;
    TBC_PaperNote note(FSession);
    note.SetPaperTypeId(payment.TypeId);
    note.Clear();
    if (!Complete(*this, payment, BranchRecordType::PaperNote))
        return 0;

    note.pn_number = paper.Number;
    note.pn_releasedate = payment.Date;
    note.pn_MaturityDate = paper.MaturityDate;
    note.pn_InOut = bill_type->IsOutBill() ? PaperNoteRecord::Received : PaperNoteRecord::Paid;
    note.pn_fto_accid = ClientAccId();
    note.pn_value = payment.Value;
    note.pn_curid = payment.CurId;
    note.pn_curequal = payment.CurEqual;
    note.pn_note = payment.Note.isEmpty() ? PaymentNote(*this) : payment.Note;
    note.pn_prelevel = note.PaperNoteType->pnt_DefPerlevel;
    note.pn_brid = payment.Branch;
    note.pn_Cdatetime = Now();
    note.pn_payee = ClientName();
    note.pn_delid = payment.Delegate;
    note.pn_ClientId = Client_ID();
    note.pn_Client_accid = ClientManipulateId();
    note.pn_orgin = PaperOrigin::BillPayment;
    note.pn_orginid = bill_id;
    note.pn_drawer = paper.Drawer;
    note.pnt_bankid = paper.BankId;
    note.pnt_exporterbankid = paper.ExportBankId;
    note.pnt_enternalnum = payment.Reference;
    return note.SaveData() ? note.pn_id : 0;
}
