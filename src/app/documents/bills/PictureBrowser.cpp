#include "app/documents/bills/PictureBrowser.h"

#include "platform/Exception.h"

void ShowMatImageView(TDataModule1&, TBC_bill&, TFindBillMatList&, TBillMatList&)
{
    throw Exception("The picture browser is not finished yet");
}
