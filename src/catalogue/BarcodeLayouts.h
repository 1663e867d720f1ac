// The layouts of barcodes that scales and labelling machines print, which carry a weight, a price, a date and more
// beside the material's code. The company's are in session.Options->BarcodeSection.
#pragma once

#include "catalogue/stock/StockKey.h"
#include "platform/DateTime.h"

#include <QList>

class Tu_session;

enum class BarcodePart
{
    None = 0,
    MaterialCode = 1,
    Weight = 2,
    Price = 3,
    SerialNumber = 5,
    Reference = 6,
    ExpiryYear = 8,
    ExpiryMonth = 9,
    ExpiryDay = 10,
    Color = 11,
    Size = 12,
    Source = 13,
    Percent = 14,
    WeightDecimals = 15,
    PriceDecimals = 16,
    Quantity = 17,
    Length = 18,
    Width = 19,
    Height = 20,
    Total = 21,
    TotalDecimals = 22,
};

// Where one value lies: between separator codes, or else at fixed positions, which count from 1.
struct TDc_BarcodeItem
{
    BarcodePart Fieldtype = BarcodePart::None;
    QString StartCode;
    QString EndCode;
    int StartIndex = 0;
    int EndIndex = 0;
    int Length = 0;  // at most; 0 for no limit
    int Order = 0;   // which occurrence of its codes is meant

    QString Extract(const QString& barcode) const;
};

struct TDc_BarcodeCompination
{
    int bgroup_id = 0;
    QString bgroup_name;
    QString bgroup_startcode;  // empty: the layout of whatever no other one claims
    QList<TDc_BarcodeItem> Items;
};

struct ScannedLabel
{
    bool Matched = false;  // a layout gave a material code, and no number was malformed
    QString CurBarcode;    // that code, or else the scanned text
    Extended CurWieght = 1;
    Extended Price = -1;  // -1: none
    Extended totalPrice = 0;
    Extended SQuan = 0;
    DateTime ExpireDate;
    QString Sn;
    QString refval;
    TMatSpec MatSpec;
    TMatDiminstion MatDiminstion;

    explicit operator bool() const { return Matched; }
};

class TDc_BarcodeCompinationList
{
public:
    explicit TDc_BarcodeCompinationList(Tu_session& session) : FSession(session) {}

    // With `manipulateMutilRecords`, neighbouring parts share their separators, and parts that have only a length
    // follow each other.
    void LoadAll(bool manipulateMutilRecords = true);
    void Clear() { FList.clear(); }
    int Count() const { return int(FList.size()); }
    const TDc_BarcodeCompination& GetItem(int index) const { return FList.at(index); }

    // The first layout whose start code begins the text, else the last one without a start code, else null.
    const TDc_BarcodeCompination* GetCompinationForBarcode(const QString& barcode) const;
    bool CheckIfBarcodeHaveCompination(const QString& barcode) const { return GetCompinationForBarcode(barcode); }
    // What the label does not say of the specification stays as in `spec`.
    ScannedLabel sparateMat_wigth(const QString& barcode, const TMatSpec& spec = {}) const;

private:
    Tu_session& FSession;
    QList<TDc_BarcodeCompination> FList;
};
