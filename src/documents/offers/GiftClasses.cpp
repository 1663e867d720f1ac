#include "documents/offers/GiftClasses.h"

#include "documents/lines/LineContext.h"

void TGiftClassList::DistributionGiftCost()
{
    if (!FSession.Options->EffectGiftFroMAtClass)
        return;

    struct ClassSums
    {
        Extended Cost = 0;
        Extended Quantity = 0;
        bool HasGiftLine = false;
    };
    QHash<int, ClassSums> classes;
    for (const auto& line : *FBill.bill_detailsList) {
        ClassSums& sums = classes[line->Material_Class_ID];
        sums.Cost += line->Amount() != 0 ? line->UnitTotalAmount() * line->costprice() : 0;
        sums.Quantity += line->TotalAmount();
        sums.HasGiftLine |= line->Amount() == 0 && line->Mat_Gift() > 0;
    }
    for (const auto& line : *FBill.bill_detailsList)
        if (const ClassSums& sums = classes[line->Material_Class_ID]; sums.HasGiftLine)
            line->Setcostprice(FBill.RoundExt(sums.Cost / SafeDivisor(sums.Quantity) * line->ut_equal()));
}
