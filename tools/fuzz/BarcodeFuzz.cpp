// Labels of scales: where a layout's part lies in a scanned text, and the numbers read from it.
#include "FuzzInput.h"

#include "catalogue/BarcodeLayouts.h"
#include "platform/Numbers.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Taker input(data, size);
    TDc_BarcodeItem item;
    item.StartIndex = input.Byte() - 8;
    item.EndIndex = input.Byte() - 8;
    item.Length = input.Byte() - 8;
    item.Order = input.Byte() % 8 - 2;
    item.StartCode = QString::fromUtf8(input.Piece());
    item.EndCode = QString::fromUtf8(input.Piece());
    const QString barcode = QString::fromUtf8(input.Rest());

    const QString part = item.Extract(barcode);
    fuzz::Check(barcode.contains(part), "a part is not from the scanned text");
    fuzz::Check(item.Length <= 0 || part.size() <= item.Length, "a part is longer than its layout allows");
    const Extended number = StrToFloatDef(part, -1);
    fuzz::Check(std::isfinite(number), "a scanned number is not finite");
    StrToIntDef(part, 0);
    return 0;
}
