// The stores of a line, and what they have available.
#include "documents/lines/LineContext.h"
#include "session/writers/StockWriters.h"

int TDc_bill_detail::Stor_Id() const
{
    return FStor_Id != 0 ? FStor_Id : FBill.StorId();
}

int TDc_bill_detail::ToStor_Id() const
{
    return FToStor_Id != 0 ? FToStor_Id : FBill.ToStorId();
}

void TDc_bill_detail::DoSetStor_Id(int id)
{
    if (Change(FStor_Id, id, LineEvent::Store))
        RefreshPriceBySpec();
}

void TDc_bill_detail::DoSetToStor_Id(int id)
{
    Change(FToStor_Id, id, LineEvent::ToStore);
}

void TDc_bill_detail::SetStor_Name(const QString& value)
{
    Change(FStor_Name, value, LineEvent::StoreName);
}

void TDc_bill_detail::SetToStor_Name(const QString& value)
{
    Change(FToStor_Name, value, LineEvent::ToStoreName);
}

void TDc_bill_detail::SetStor_Id(int id)
{
    if (id != FStor_Id)
        SetStor({.StrId = id, .StrName = Stock().GetStoragename(id)}, {.UpdatfrmStor = true});
}

void TDc_bill_detail::SetToStor_Id(int id)
{
    if (id != FToStor_Id)
        SetStor({.ToStrId = id, .ToStrName = Stock().GetStoragename(id)}, {.Updatetostor = true});
}

void TDc_bill_detail::SetStor(const LineStores& stores, StoreUpdate update)
{
    if (update.UpdatfrmStor) {
        DoSetStor_Id(stores.StrId);
        SetStor_Name(stores.StrName);
    }
    if (update.Updatetostor) {
        DoSetToStor_Id(stores.ToStrId);
        SetToStor_Name(stores.ToStrName);
    }
    if (update.UpdateProcessItems && Is_Process)
        for (const auto& component : ProcessDetails)
            component->SetStor(stores, update);
}

void TDc_bill_detail::SetBillStor(StoreUpdate update)
{
    SetStor({FBill.StorId(), FBill.ToStorId(), FBill.StorName, FBill.ToStorName}, update);
}

bool TDc_bill_detail::SetMatDefaultStor()
{
    if (!Type().UseClassStr)
        SetBillStor({.UpdatfrmStor = true});
    else if (const int store = Stock().GetClassDefStor(Material_Class_ID))
        SetStor_Id(store);
    return Stor_Id() != 0;
}

bool TDc_bill_detail::CheckStorLotSplit(const TBillMatStorList& list) const
{
    return list.BatchMode && IsOutBill() && Material_HasExpiredDate;
}

void TDc_bill_detail::SetStorItem(const TBillMatStor& chosen, const TBillMatStorList& list, bool setFromStor)
{
    const bool batch = CheckStorLotSplit(list);
    const Extended wanted = UnitTotalAmount();
    const bool covered = !batch || wanted <= chosen.Amount;
    if (covered) {
        SetStor({chosen.Stor_Id, chosen.Stor_Id, chosen.Stor_Name, chosen.Stor_Name},
                {setFromStor, !setFromStor, true});
        CheckWarnings({.Amount = true});
    }
    if (!batch)
        return;
    if (covered) {
        DoSetExpire_Date(chosen.Expire_Date);
        return DoSetm_sn(chosen.m_sn);
    }

    FBill.ShowErrorMsg(Session().Text(3195_tag));
    if (std::ranges::any_of(list.Items, [&](const TBillMatStor& other) { return other.Amount >= wanted; }))
        CorrectExpdate({.AShowExpitList = true, .AClearSn = true});
    else
        DoSetExpire_Date({});
}

Extended TDc_bill_detail::GetAvilabelAmount() const
{
    StockKey key = Key();
    key.CostCentre = 0;
    if (!Options().EnabelMultiItemSpecification)
        key.Spec = {};
    Extended available = Stock().Material_Amount_In_Storage(key, FBill.getstorBillId());

    const TDc_bill_detailsList& lines = *FBill.bill_detailsList;
    for (int index = lines.Count() - 1; index >= 0 && &lines[index] != this; --index)
        if (lines[index].Material_ID == Material_ID && lines[index].Stor_Id() == key.Store)
            available -= lines[index].TotalAmount();
    return Functions().RoundCount(available / SafeDivisor(FUt_Equal), true);
}

bool TDc_bill_detail::AddToRequiredList(Extended amount) const
{
    if (Material_ID < 1)
        return false;
    insup_required_mat(Session(), {Material_ID, FUnit_ID, Stor_Id(), FBill.bill_brid(), amount, FColorid, FSizeid,
                                   FSourceid, FPercentid});
    return true;
}
