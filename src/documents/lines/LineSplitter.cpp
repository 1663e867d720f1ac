#include "documents/lines/LineSplitter.h"

#include "documents/lines/LineContext.h"

LineSplitter::LineSplitter(TDc_bill_detail& line)
    : FLine(line), FAmountLeft(line.Amount()), FGiftLeft(line.Mat_Gift()),
      FOffersWerePaused(std::exchange(line.Bill().FPauseGroupOffer, true))
{
}

LineSplitter::~LineSplitter()
{
    FLine.Bill().FPauseGroupOffer = FOffersWerePaused;
}

TDc_bill_detail& LineSplitter::Next()
{
    FParts << (FParts.isEmpty() ? &FLine : FParts.last()->duplicate());
    return *FParts.last();
}

void LineSplitter::Give(Extended amount)
{
    const TBc_Functions& functions = FLine.Functions();
    const Extended paid = std::min(amount, FAmountLeft);
    const Extended gift = std::min(functions.RoundValExt(amount - paid), FGiftLeft);
    FAmountLeft = functions.RoundValExt(FAmountLeft - paid);
    FGiftLeft = functions.RoundValExt(FGiftLeft - gift);
    FParts.last()->DoSetAmount(paid);
    FParts.last()->DoSetMat_Gift(gift);
}

void LineSplitter::Finish()
{
    FLine.Bill().FPauseGroupOffer = FOffersWerePaused;
    if (FParts.size() < 2)
        return;
    // A line that is still being made has no offer key yet, and so its copies got none.
    for (TDc_bill_detail* part : FParts)
        if (part->FMG_ID == 0)
            part->LoadMatGroupId();
    // Adding the line checks the offers, over all its parts.
    if (FLine.FEnabelEvent)
        FLine.CheckOffers();
}
