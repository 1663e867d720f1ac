// The columns of the bill editor's lines grid: what each shows of a line, and the line event after which it shows it
// again.
#pragma once

#include "core/Tag.h"
#include "platform/Numbers.h"

#include <QString>
#include <span>

class TDc_bill_detail;

struct LineColumn
{
    enum Kinds
    {
        Name,
        Code,
        Barcode,
        Unit,
        Amount,
        Count,
        Price,
        Vat,
        Total,
        Gift,
        Discount,
        DiscountPercent,
        Length,
        Width,
        Height,
        Color,
        Size,
        Source,
        Caliber,
        Sn,
    };

    Kinds Kind;
    const char* Id;
    Tag Title;
    int Share;  // of the width
    int Event;  // none: -1
    QString (*Text)(const TDc_bill_detail&) = nullptr;
    Extended (*Value)(const TDc_bill_detail&) = nullptr;  // for the columns without a text

    // Shown in the company's picture of amounts.
    bool IsMoney() const { return Kind == Price || Kind == Total || Kind == Discount; }
};

// In the order of the grid.
std::span<const LineColumn> LineColumns();
