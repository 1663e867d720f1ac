#include "app/documents/bills/BillColumns.h"

#include "documents/lines/BillDetail.h"

namespace {

using Line = TDc_bill_detail;

const LineColumn Columns[] = {
    {LineColumn::Name, "ColMatName", 52_tag, 30, -1, [](const Line& line) { return line.Material_AName; }},
    {LineColumn::Code, "ColMatCode", 243_tag, 10, -1, [](const Line& line) { return line.Material_Code; }},
    {LineColumn::Barcode, "ColMatBarcode", 275_tag, 10, LineEvent::Barcode,
     [](const Line& line) { return line.Material_BarCode(); }},
    {LineColumn::Unit, "ColMatUnit", 501_tag, 9, LineEvent::Unit, [](const Line& line) { return line.Ut_Name(); }},
    {LineColumn::Amount, "ColMatAmount", 128_tag, 11, LineEvent::Amount, nullptr,
     [](const Line& line) { return line.UnitAmount(); }},
    {LineColumn::Count, "ColMatCount", 278_tag, 10, LineEvent::Count, nullptr,
     [](const Line& line) { return line.m_count(); }},
    {LineColumn::Price, "ColMatPrice", 127_tag, 10, LineEvent::Price, nullptr,
     [](const Line& line) { return line.Price(); }},
    {LineColumn::Vat, "ColMatVat", 3745_tag, 8, LineEvent::VatPercent, nullptr,
     [](const Line& line) { return line.bd_vatper(); }},
    {LineColumn::Total, "ColTotalPrice", 7741_tag, 12, LineEvent::TotalPrice, nullptr,
     [](const Line& line) { return line.TotalPrice(); }},
    {LineColumn::Gift, "ColMatGift", 582_tag, 8, LineEvent::Gift, nullptr,
     [](const Line& line) { return line.UnitGift(); }},
    {LineColumn::Discount, "ColMatDiscount", 613_tag, 11, LineEvent::Discount, nullptr,
     [](const Line& line) { return line.MatDiscount(); }},
    {LineColumn::DiscountPercent, "ColMatDisPercent", 6094_tag, 10, LineEvent::DiscountPercent, nullptr,
     [](const Line& line) { return line.bd_dicountper(); }},
    {LineColumn::Length, "ColMatLength", 506_tag, 10, LineEvent::Length, nullptr,
     [](const Line& line) { return line.m_length(); }},
    {LineColumn::Width, "ColMatWidth", 508_tag, 10, LineEvent::Width, nullptr,
     [](const Line& line) { return line.m_width(); }},
    {LineColumn::Height, "ColMatHeight", 509_tag, 10, LineEvent::Height, nullptr,
     [](const Line& line) { return line.m_height(); }},
    {LineColumn::Color, "ColMatColor", 556_tag, 10, LineEvent::Color, [](const Line& line) { return line.color(); }},
    {LineColumn::Size, "ColMatSize", 557_tag, 10, LineEvent::Size, [](const Line& line) { return line.Size(); }},
    {LineColumn::Source, "ColMatSource", 253_tag, 10, LineEvent::Source,
     [](const Line& line) { return line.Source(); }},
    {LineColumn::Caliber, "ColMatCaliber", 558_tag, 10, LineEvent::Percent,
     [](const Line& line) { return line.Percent(); }},
    {LineColumn::Sn, "ColMatSn", 248_tag, 10, LineEvent::Serial, [](const Line& line) { return line.m_sn(); }},
};

}  // namespace

std::span<const LineColumn> LineColumns()
{
    return Columns;
}
