// Spreads one line over several, for batches or serial numbers. The quantity is handed out first and then the gift, so
// that the parts add up to both.
#pragma once

#include "platform/Numbers.h"

#include <QList>

class TDc_bill_detail;

class LineSplitter
{
public:
    // Until Finish, the bill's offers wait: they would count the copies at the full quantity.
    explicit LineSplitter(TDc_bill_detail& line);
    ~LineSplitter();
    Q_DISABLE_COPY_MOVE(LineSplitter)

    // The line itself at first, then each time a new copy.
    TDc_bill_detail& Next();
    // Both give the latest part its quantities, in base units.
    void Give(Extended amount);
    void GiveRest() { Give(FAmountLeft + FGiftLeft); }
    void Finish();

    const QList<TDc_bill_detail*>& Parts() const { return FParts; }

private:
    TDc_bill_detail& FLine;
    Extended FAmountLeft;
    Extended FGiftLeft;
    bool FOffersWerePaused;
    QList<TDc_bill_detail*> FParts;
};
