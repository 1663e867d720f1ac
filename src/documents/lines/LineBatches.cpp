// Serial numbers and expiry batches.
#include "documents/lines/LineContext.h"
#include "documents/lines/LineSplitter.h"

void TDc_bill_detail::Setm_sn(QString value)
{
    if (Type().IsBuy())
        value = value.trimmed();
    if (value == Fm_sn)
        return;
    DoSetm_sn(value);
    if (Material_HasExpiredDate)
        CorrectExpdate({.AShowExpitList = true});
}

void TDc_bill_detail::DoSetm_sn(const QString& value)
{
    if (!Change(Fm_sn, value, LineEvent::Serial))
        return;
    RefreshPriceBySpec();
    if (IsOutBill()) {
        if (Options().UseSnBuyPrice || Options().SetSnPriceFromBuyBills)
            SetDefaultPrice();
        LoadSpecFromSn();
    }
    SetAutoSellPrice();
}

void TDc_bill_detail::LoadSpecFromSn()
{
    if (Material_ID < 1 || Fm_sn.isEmpty() ||
        !(Options().EnabelMultiItemSpecification || Options().ISThereMeasurementUnit))
        return;
    const std::optional<SerialMatch> match = Stock().GetMatBySn(Fm_sn, Material_ID);
    if (!match)
        return;
    for (int section = 0; section < SpecSection::Specifications; ++section)
        SetSpec(section, match->MatSpec.Ids()[section]);
    if (!match->MatExpDate.IsZero())
        DoSetExpire_Date(match->MatExpDate);
    Setm_length(match->MatDiminstion.Length);
    Setm_width(match->MatDiminstion.Width);
    Setm_height(match->MatDiminstion.Height);
}

void TDc_bill_detail::LoadSnList(const QStringList& serials, const QStringList& amounts)
{
    if (!FParentList)
        return;
    CalcBracket bracket(FBill);
    LineSplitter splitter(*this);
    for (int index = 0; index < serials.size(); ++index) {
        splitter.Next();
        splitter.Give(InBaseUnits(Options().UniqSn ? 1 : StrToIntDef(amounts.value(index), 0)));
    }
    // Only now, since a serial is looked up in the batches at the quantity that its line has.
    for (int index = 0; index < serials.size(); ++index) {
        splitter.Parts()[index]->Setm_sn(serials[index]);
        splitter.Parts()[index]->CheckWarnings({.Amount = true});
    }
    splitter.Finish();
}

QStringList TDc_bill_detail::GetSnList() const
{
    QStringList serials;
    if (material_hassn && Options().UniqSn && FParentList)
        for (const auto& other : *FParentList)
            if (other.get() != this && other->Material_ID == Material_ID)
                serials << other->Fm_sn.trimmed();
    return serials;
}

void TDc_bill_detail::SetExpire_Date(DateTime value)
{
    if (value == FExpire_Date)
        return;
    if (!Material_HasExpiredDate)
        return Fire(LineEvent::Expiry);
    // An issue takes its date from the stock; a typed one counts only where there is none.
    if (!IsOutBill() || (!CorrectExpdate({.AShowExpitList = true, .AClearSn = true}) && !Options().PreventNegSell))
        DoSetExpire_Date(value);
}

void TDc_bill_detail::DoSetExpire_Date(DateTime value)
{
    Change(FExpire_Date, value, LineEvent::Expiry);
}

TMatDividArr TDc_bill_detail::GetMatArr(bool matchSn) const
{
    TMatDividArr taken;
    for (const TDc_bill_detail* other : FBill.bill_detailsList->ItemsWithProcessDetails()) {
        if (other == this || other->Material_ID != Material_ID || (matchSn && material_hassn && other->Fm_sn != Fm_sn))
            continue;
        Mat_Amt part;
        part.Storage_ID = other->Stor_Id();
        part.Material_ID = Material_ID;
        part.Expire_Date = Material_HasExpiredDate ? other->FExpire_Date.Date() : DateTime();
        part.m_Sn = material_hassn ? other->Fm_sn : QString();
        const auto batch = std::ranges::find_if(taken, [&](const Mat_Amt& known) {
            return known.Storage_ID == part.Storage_ID && known.Expire_Date == part.Expire_Date &&
                   known.m_Sn == part.m_Sn;
        });
        (batch != taken.end() ? *batch : taken.emplace_back(part)).Material_Amount += other->TotalAmount();
    }
    return taken;
}

bool TDc_bill_detail::CorrectExpdate(ExpiryCorrection correction)
{
    if (!FBill.CorrectExpirDate)
        return true;
    QList<TDc_bill_detail*> touched{this};
    const bool allocated = !Material_HasExpiredDate || !IsOutBill() || AllocateBatches(correction, touched);
    for (TDc_bill_detail* line : touched) {
        line->CheckWarnings({.Expiry = true});
        for (TDc_bill_detail* component : line->ProcessDetails.Items())
            component->CorrectExpdate(correction);
    }
    return allocated;
}

bool TDc_bill_detail::AllocateBatches(ExpiryCorrection correction, QList<TDc_bill_detail*>& touched)
{
    FHaveExpiraionError = false;
    if (correction.AClearSn)
        DoSetm_sn({});
    if (TotalAmount() <= 0)
        return true;

    const TMatDividArr batches =
        Stock().Amount_Divider({.Batches = {.Mat_ID = Material_ID,
                                            .Expire = true,
                                            .UpDate = FBill.Movement_Date(),
                                            .brid = FBill.bill_brid(),
                                            .SpecialStorId = FBill.Permission_AllowStorageChange() ? 0 : Stor_Id(),
                                            .ExceptBillId = FBill.IdElsewhere(),
                                            .HasSn = material_hassn},
                                .Store_ID = Stor_Id(),
                                .Amount = TotalAmount(),
                                .UtEqual = FUt_Equal,
                                .MAtAr = GetMatArr(correction.AShowExpitList),
                                .AmDiv = true,
                                .CurMatSn = Fm_sn,
                                .CurMatExp = FExpire_Date,
                                .CheckIfamountAvilable = !correction.AShowExpitList,
                                .JustSn = correction.AShowExpitList});
    if (batches.isEmpty())
        return true;
    if (correction.AShowExpitList && FBill.FShowStorListFunc) {
        AskForStore();
        FHaveExpiraionError = batches.size() == 1 && batches.first().Storage_ID == Mat_Amt::NoStore;
        return !FHaveExpiraionError;
    }
    if (batches.size() == 1 || !FParentList) {
        TakeFirstBatch(batches.first());
        return true;
    }

    CalcBracket bracket(FBill);
    LineSplitter splitter(*this);
    for (const Mat_Amt& batch : batches) {
        TDc_bill_detail& part = splitter.Next();
        &batch != &batches.last() ? splitter.Give(batch.Material_Amount) : splitter.GiveRest();
        part.FHaveExpiraionError = batch.Storage_ID == Mat_Amt::NoStore;
        part.DoSetExpire_Date(part.FHaveExpiraionError ? Now() : batch.Expire_Date);
        part.DoSetm_sn(batch.m_Sn);
        // A component's parts keep following the quantity of their parent, each with its own share.
        if (ProcessParent)
            part.ProcessDetAmount = part.TotalAmount() / SafeDivisor(ProcessParent->TotalAmount());
    }
    touched = splitter.Parts();
    splitter.Finish();
    return true;
}

void TDc_bill_detail::TakeFirstBatch(const Mat_Amt& batch)
{
    if (batch.Storage_ID != Mat_Amt::NoStore) {
        DoSetExpire_Date(batch.Expire_Date);
        if (material_hassn)
            DoSetm_sn(batch.m_Sn);
    } else if (FBill.ReftransFer || !FBill.FShowStorListFunc) {
        FHaveExpiraionError = true;
    } else {
        AskForStore();
        FHaveExpiraionError = FExpire_Date.IsZero();
    }
}

void TDc_bill_detail::AskForStore()
{
    FBill.FShowStorListFunc(FBill, *this, {});
}
