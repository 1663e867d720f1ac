// A light bill held in memory: an ordered list of items (material, unit, count, price, discount, gift) with running
// totals, apart from the database and from the bill's business classes.
#pragma once

#include "platform/Numbers.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TBill;

struct TBillItem
{
    Extended GetTotalPrice() const { return MatCount * MatPrice; }
    Extended GetClearPrice() const { return GetTotalPrice() - MatDiscount; }
    // Works the item's two prices out again, then the bill's totals.
    void CalcTotalPrice();
    // A negative count is ignored. These four always answer true.
    bool SetMatCount(Extended count);
    bool SetMatGiftCount(Extended count);
    bool SetMatDiscount(Extended discount);
    bool SetMatPrice(Extended price);
    // A count of 0 or less is ignored. True when anything changed.
    bool SetValues(Extended quantity, Extended price, Extended discount, Extended gift);

    TBill* Bill = nullptr;
    int BIId = 0;
    int MatId = 0;
    int UntId = 0;
    QString MatName;
    QString UntName;
    Extended MatCount = 0;
    Extended MatGiftCount = 0;
    Extended MatPrice = 0;
    Extended MatDiscount = 0;
    Extended MatTotalPrice = 0;  // count × price
    Extended MatClearPrice = 0;  // less the discount
    QString MatModifiers;
    bool IsSaved = false;  // cleared by every change of the values
};

struct BillItemValues
{
    int BI_Id = 0;
    int Mat_Id = 0;
    int Unt_Id = 0;
    QString Mat_Name = {};
    QString Unt_Name = {};
    Extended Mat_Count = 0;
    Extended Mat_GiftCount = 0;
    Extended Mat_Price = 0;
    Extended Mat_Discount = 0;
    QString Mat_Modifiers = {};
};

// It owns its items; one that is removed is freed.
class TBill
{
public:
    explicit TBill(int id = 0) : FBillId(id) {}
    TBill(const TBill&) = delete;
    TBill& operator=(const TBill&) = delete;

    // The totals follow only when asked.
    TBillItem& AddFromValues(const BillItemValues& values, bool refreshData = true);
    // One more of each item of that unit, or an empty item when there is none.
    void AddFromMat(int unitId);
    void UpdateSums();
    void NotifyDataChange();
    // It is kept nowhere: loading finds nothing, and saving gives the bill no id.
    void LoadFromDb(int billId);
    int SaveToDb();

    int GetItemsCount() const { return int(FItems.size()); }
    Extended GetItemsSum() const;
    TBillItem& Item(int index) const { return *FItems.at(index); }
    void RemoveAllItems();
    bool RemoveItem(const TBillItem& item);
    void RemoveItemByIndex(int index);

    void SetBillDescount(Extended value);
    void SetBillTax(Extended value);
    void SetBillAdds(Extended value);

    int BillId() const { return FBillId; }
    int BillType() const { return FBillType; }
    Extended BillDescount() const { return FBillDescount; }
    Extended BillMatsDiscSum() const { return FBillMatsDiscSum; }
    Extended BillTotal() const { return FBillTotal; }
    Extended BillClear() const { return FBillClear; }
    Extended BillTax() const { return FBillTax; }
    Extended BillAdds() const { return FBillAdds; }
    bool Empty() const { return FEmpty; }
    bool IsSaved() const { return FIsSaved; }

    std::function<void(TBill&)> FDataChange;  // after every change of the totals
    int tbl_id = 0;
    int tbl_client_no = 0;

private:
    void CalcClear();

    std::vector<std::unique_ptr<TBillItem>> FItems;
    int FBillId = 0;
    int FBillType = 1;
    Extended FBillDescount = 0;
    Extended FBillMatsDiscSum = 0;
    Extended FBillTotal = 0;
    Extended FBillClear = 0;
    Extended FBillTax = 0;
    Extended FBillAdds = 0;
    bool FEmpty = true;
    bool FIsSaved = false;
};

// The program's bills of this kind; empty at the start.
std::vector<std::unique_ptr<TBill>>& Bills();
