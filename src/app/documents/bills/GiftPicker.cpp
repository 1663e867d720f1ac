#include "app/documents/bills/GiftPicker.h"

#include "platform/Exception.h"

bool ShowSelectOfferMats(TDataModule1&, TBC_bill&, const QString&, const TAvilableOffer&, TBillMatList&)
{
    throw Exception("The gift picker is not finished yet");
}

void CheckMatOffers(TDataModule1&, TBC_bill&, const TDc_bill_detail&, TBillMatList&)
{
    throw Exception("The gift picker is not finished yet");
}

bool CheckGroupOffers(TDataModule1&, TBC_bill&, TBillMatList&)
{
    throw Exception("The gift picker is not finished yet");
}
