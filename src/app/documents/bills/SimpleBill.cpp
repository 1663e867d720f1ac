#include "app/documents/bills/SimpleBill.h"

#include <algorithm>

void TBillItem::CalcTotalPrice()
{
    MatTotalPrice = GetTotalPrice();
    MatClearPrice = GetClearPrice();
    if (Bill)
        Bill->UpdateSums();
}

bool TBillItem::SetMatCount(Extended count)
{
    if (count == MatCount || count < 0)
        return true;
    MatCount = count;
    IsSaved = false;
    CalcTotalPrice();
    return true;
}

bool TBillItem::SetMatGiftCount(Extended count)
{
    MatGiftCount = count;
    return true;
}

bool TBillItem::SetMatDiscount(Extended discount)
{
    if (discount != MatDiscount) {
        MatDiscount = discount;
        IsSaved = false;
        CalcTotalPrice();
    }
    return true;
}

bool TBillItem::SetMatPrice(Extended price)
{
    if (price != MatPrice) {
        MatPrice = price;
        IsSaved = false;
        CalcTotalPrice();
    }
    return true;
}

bool TBillItem::SetValues(Extended quantity, Extended price, Extended discount, Extended gift)
{
    bool changed = false;
    const auto take = [&](Extended& field, Extended value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    if (quantity > 0)
        take(MatCount, quantity);
    take(MatPrice, price);
    take(MatDiscount, discount);
    take(MatGiftCount, gift);
    if (changed) {
        IsSaved = false;
        CalcTotalPrice();
    }
    return changed;
}

TBillItem& TBill::AddFromValues(const BillItemValues& values, bool refreshData)
{
    TBillItem& item = *FItems.emplace_back(std::make_unique<TBillItem>(TBillItem{
        .Bill = this,
        .BIId = values.BI_Id,
        .MatId = values.Mat_Id,
        .UntId = values.Unt_Id,
        .MatName = values.Mat_Name,
        .UntName = values.Unt_Name,
        .MatCount = values.Mat_Count,
        .MatGiftCount = values.Mat_GiftCount,
        .MatPrice = values.Mat_Price,
        .MatDiscount = values.Mat_Discount,
        .MatModifiers = values.Mat_Modifiers,
    }));
    item.MatTotalPrice = item.GetTotalPrice();
    item.MatClearPrice = item.GetClearPrice();
    if (refreshData)
        UpdateSums();
    return item;
}

void TBill::AddFromMat(int unitId)
{
    bool found = false;
    for (const auto& item : FItems)
        if (item->UntId == unitId) {
            found = true;
            item->MatCount += 1;
            item->IsSaved = false;
            item->MatTotalPrice = item->GetTotalPrice();
            item->MatClearPrice = item->GetClearPrice();
        }
    if (!found)
        FItems.push_back(std::make_unique<TBillItem>(TBillItem{.Bill = this}));
    UpdateSums();
}

void TBill::UpdateSums()
{
    FBillTotal = 0;
    FBillMatsDiscSum = 0;
    for (const auto& item : FItems) {
        FBillTotal += item->GetTotalPrice();
        FBillMatsDiscSum += item->MatDiscount;
    }
    CalcClear();
    NotifyDataChange();
}

void TBill::CalcClear()
{
    FBillClear = FBillTotal + FBillTax + FBillAdds - FBillDescount - FBillMatsDiscSum;
}

void TBill::NotifyDataChange()
{
    if (FDataChange)
        FDataChange(*this);
}

void TBill::LoadFromDb(int) {}

int TBill::SaveToDb()
{
    FBillId = 0;
    return 0;
}

Extended TBill::GetItemsSum() const
{
    Extended sum = 0;
    for (const auto& item : FItems)
        sum += item->MatCount;
    return sum;
}

void TBill::RemoveAllItems()
{
    FItems.clear();
    UpdateSums();
}

bool TBill::RemoveItem(const TBillItem& item)
{
    const auto found =
        std::find_if(FItems.rbegin(), FItems.rend(), [&](const auto& held) { return held.get() == &item; });
    if (found == FItems.rend())
        return false;
    FItems.erase(std::next(found).base());
    UpdateSums();
    return true;
}

void TBill::RemoveItemByIndex(int index)
{
    if (index < 0 || index >= GetItemsCount())
        return;
    FItems.erase(FItems.begin() + index);
    UpdateSums();
}

void TBill::SetBillDescount(Extended value)
{
    if (std::exchange(FBillDescount, value) == value)
        return;
    CalcClear();
    NotifyDataChange();
}

void TBill::SetBillTax(Extended value)
{
    if (std::exchange(FBillTax, value) == value)
        return;
    CalcClear();
    NotifyDataChange();
}

void TBill::SetBillAdds(Extended value)
{
    if (std::exchange(FBillAdds, value) == value)
        return;
    CalcClear();
    NotifyDataChange();
}

std::vector<std::unique_ptr<TBill>>& Bills()
{
    static std::vector<std::unique_ptr<TBill>> bills;
    return bills;
}
