// The writers of the header's properties.
#include "documents/header/BillParts.h"

int TBC_bill::Bill_Type_ID() const
{
    return bill_type->BType_ID;
}

void TBC_bill::SetBill_Type_ID(int id)
{
    if (id == Bill_Type_ID())
        return;
    LoadBillType(id);
    FireBillEvent(BillEvent::Type);
    if (bill_id == 0)
        return;
    Bill_Madeen_Acc = bill_type->BType_Madeen_Acc;
    Bill_Dean_Acc = bill_type->BType_Daen_Acc;
    SetBillCashAcc();
}

void TBC_bill::Setbill_tid(qint64 number)
{
    Change(FBill_tid, number, BillEvent::Number);
}

void TBC_bill::SetR_ID(const QString& reference)
{
    Change(FR_ID, reference, BillEvent::ReferenceNumber);
}

void TBC_bill::Setbill_resdetid(int id)
{
    Change(Fbill_resdetid, id, BillEvent::ReservationLine);
}

void TBC_bill::Setbill_brid(int id)
{
    if (Change(Fbill_brid, id, BillEvent::Branch))
        ApplyBranchRules();
}

void TBC_bill::Setbill_tobrid(int id)
{
    if (id == Fbill_tobrid)
        return;
    Fbill_tobrid = id;
    SetDefaultsForToBransh(true);
    FireBillEvent(BillEvent::ToBranch);
}

void TBC_bill::SetMovement_Date(DateTime date)
{
    if (date.Date() == FMovement_Date.Date())
        return;
    const CalcBracket bracket(*this);
    if (FBill_CheckTime == FMovement_Date)
        SetBill_CheckTime(date);
    FMovement_Date = date;
    SetCur_Equal(FSession.AccFunctions->GetCurEqual(FCur_Id, date));
    OtherAccountsList->AdjustCurEqualsToBillDate();
    CalcMaturityDate();
    FireBillEvent(BillEvent::MovementDate);
}

void TBC_bill::SetBill_CheckTime(DateTime moment)
{
    Change(FBill_CheckTime, moment, BillEvent::CheckTime);
}

void TBC_bill::SetNotes(const QString& notes)
{
    Change(FNotes, notes, BillEvent::Notes);
}

void TBC_bill::Setper_level(int level)
{
    if (level == Fper_level)
        return;
    if (Permission_AllowPerLevelChange())
        Fper_level = level;
    FireBillEvent(BillEvent::Level);
}

void TBC_bill::SetOperation_Kind(int kind)
{
    if (std::exchange(FOperation_Kind, kind) != kind && PosMode && Options().ResVatPer != 0)
        ReloadItemsVat(true);
}

void TBC_bill::SetDel_id(int id)
{
    if (Change(FDel_id, id, BillEvent::Delegate))
        SetDel_Pers(FSession.AccFunctions->GetDelPercent(id));
}

void TBC_bill::SetDel_Pers(Extended percent)
{
    Change(FDel_Pers, percent, BillEvent::DelegatePercent);
}

void TBC_bill::SetCC_ID(int id)
{
    Change(Fcc_id, id, BillEvent::CostCentre);
}

int TBC_bill::PackageAcc() const
{
    return bill_type->IsInBill() ? Bill_Madeen_Acc : Bill_Dean_Acc;
}

void TBC_bill::SetPackageAcc(int account)
{
    Change(bill_type->IsInBill() ? Bill_Madeen_Acc : Bill_Dean_Acc, account, BillEvent::PackageAccount);
}

int TBC_bill::CashAcc() const
{
    return bill_type->IsInBill() ? Bill_Dean_Acc : Bill_Madeen_Acc;
}

void TBC_bill::SetCashAcc(int account)
{
    Change(bill_type->IsInBill() ? Bill_Dean_Acc : Bill_Madeen_Acc, account, BillEvent::CashAccount);
}

void TBC_bill::Setcur_id(int id)
{
    if (!Change(FCur_Id, id, BillEvent::Currency))
        return;
    const CalcBracket bracket(*this);
    Change(FCur_Equal, FSession.AccFunctions->GetCurrencyEqual(id, FMovement_Date), BillEvent::Rate);
    ReloadItemsVat(true);
    RefreshPaid();
    OtherAccountsList->ResetCurrenciesToBill();
}

void TBC_bill::SetCur_Equal(Extended rate)
{
    if (!Change(FCur_Equal, rate, BillEvent::Rate))
        return;
    RefreshPaid();
    // Extra postings in another currency count at this rate.
    CalcBill();
}

void TBC_bill::Setpay_type(bool cash)
{
    if (std::exchange(Fpay_type, cash) == cash)
        return;
    SetBillCashAcc();
    for (int event : {BillEvent::PayType, BillEvent::Remaining, BillEvent::PayTypePayment, BillEvent::PayTypeCondition})
        FireBillEvent(event);
}

void TBC_bill::SetPayment_Val(Extended value)
{
    // One too large to keep is refused by the save, which names it.
    value = FSession.Functions->StoredAmount(value);
    if (value == FPayment_Val)
        return;
    const Extended before = FPayment_Val;
    banklpayinfo->AddPaymentToPt({FCur_Id, FCur_Equal, FSession.AccFunctions->GetCurrencyName(FCur_Id)}, value);
    // A value that was not taken is reported too, so that the screen shows the one that stays.
    if (FPayment_Val == before) {
        FireBillEvent(BillEvent::Paid);
        FireBillEvent(BillEvent::Remaining);
    }
}

void TBC_bill::UpdatePayment_Val(Extended value)
{
    if (Change(FPayment_Val, value, BillEvent::Paid))
        FireBillEvent(BillEvent::Remaining);
}

void TBC_bill::RefreshPaid()
{
    UpdatePayment_Val(banklpayinfo->ReCalcPtArrTotal());
}

void TBC_bill::Setbill_vatstat(int state)
{
    if (state == Fbill_vatstat)
        return;
    if (bill_type->WorkasResturn && Options().CheckBillMatReturn) {
        ShowErrorMsg(FSession.Text(3148_tag));
    } else {
        Fbill_vatstat = state;
        ReloadItemsVat(true);
    }
    FireBillEvent(BillEvent::VatState);
}
