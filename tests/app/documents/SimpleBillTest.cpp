#include "app/documents/bills/SimpleBill.h"

#include <gtest/gtest.h>

namespace {

struct Totals
{
    Extended Total, ItemDiscounts, Clear;
    bool operator==(const Totals&) const = default;
};

Totals Of(const TBill& bill)
{
    return {bill.BillTotal(), bill.BillMatsDiscSum(), bill.BillClear()};
}

void PrintTo(const Totals& totals, std::ostream* out)
{
    *out << double(totals.Total) << " / " << double(totals.ItemDiscounts) << " / " << double(totals.Clear);
}

}  // namespace

TEST(SimpleBill, TotalsFollowItemsAndBillValues)
{
    TBill bill(7);
    int notices = 0;
    bill.FDataChange = [&](TBill&) { ++notices; };
    EXPECT_TRUE(bill.Empty());
    EXPECT_EQ(bill.BillType(), 1);

    TBillItem& tea =
        bill.AddFromValues({.Mat_Id = 1, .Unt_Id = 11, .Mat_Count = 3, .Mat_Price = 12.5, .Mat_Discount = 2});
    EXPECT_EQ(tea.MatTotalPrice, 37.5);
    EXPECT_EQ(tea.MatClearPrice, 35.5);
    bill.AddFromValues({.Mat_Id = 2, .Unt_Id = 21, .Mat_Count = 2, .Mat_Price = 8}, false);
    EXPECT_EQ(Of(bill), (Totals{37.5, 2, 35.5})) << "not refreshed";
    bill.UpdateSums();
    EXPECT_EQ(Of(bill), (Totals{53.5, 2, 51.5}));

    bill.SetBillTax(5);
    bill.SetBillAdds(1.5);
    bill.SetBillDescount(10);
    EXPECT_EQ(bill.BillClear(), 53.5 + 5 + 1.5 - 10 - 2);
    const int before = notices;
    bill.SetBillDescount(10);
    EXPECT_EQ(notices, before) << "an equal value changes nothing";

    tea.IsSaved = true;
    EXPECT_TRUE(tea.SetMatCount(-1));
    EXPECT_TRUE(tea.IsSaved);
    tea.SetMatCount(4);
    EXPECT_FALSE(tea.IsSaved);
    EXPECT_EQ(bill.BillTotal(), 66);
    tea.SetMatGiftCount(1);
    EXPECT_EQ(tea.MatGiftCount, 1);

    EXPECT_FALSE(tea.SetValues(0, 12.5, 2, 1)) << "a count of 0 is ignored, the rest is the same";
    EXPECT_TRUE(tea.SetValues(2, 10, 0, 0));
    EXPECT_EQ(Of(bill), (Totals{36, 0, 36 + 5 + 1.5 - 10}));
    EXPECT_EQ(bill.GetItemsSum(), 4);
}

TEST(SimpleBill, AddingAUnitCountsOneMoreOfEachItemOfIt)
{
    TBill bill;
    bill.AddFromValues({.Unt_Id = 11, .Mat_Count = 1, .Mat_Price = 4});
    bill.AddFromValues({.Unt_Id = 11, .Mat_Count = 2, .Mat_Price = 4});
    bill.AddFromMat(11);
    EXPECT_EQ(bill.GetItemsCount(), 2);
    EXPECT_EQ(bill.GetItemsSum(), 5);
    EXPECT_EQ(bill.BillTotal(), 20);
    bill.AddFromMat(12);
    EXPECT_EQ(bill.GetItemsCount(), 3);
    EXPECT_EQ(bill.Item(2).UntId, 0) << "an empty item";
}

TEST(SimpleBill, RemovalsUpdateTheTotals)
{
    TBill bill(3);
    TBillItem& first = bill.AddFromValues({.Mat_Count = 1, .Mat_Price = 10});
    bill.AddFromValues({.Mat_Count = 1, .Mat_Price = 20, .Mat_Discount = 5});
    bill.AddFromValues({.Mat_Count = 1, .Mat_Price = 40});

    bill.RemoveItemByIndex(5);
    EXPECT_EQ(bill.GetItemsCount(), 3);
    bill.RemoveItemByIndex(1);
    EXPECT_EQ(Of(bill), (Totals{50, 0, 50}));
    EXPECT_TRUE(bill.RemoveItem(first));
    TBillItem stranger;
    EXPECT_FALSE(bill.RemoveItem(stranger));
    EXPECT_EQ(bill.BillTotal(), 40);
    bill.RemoveAllItems();
    EXPECT_EQ(Of(bill), (Totals{0, 0, 0}));

    bill.LoadFromDb(9);
    EXPECT_EQ(bill.SaveToDb(), 0);
    EXPECT_EQ(bill.BillId(), 0);
    EXPECT_TRUE(Bills().empty());
}
