// Materials on their way into a bill, with the line values that were chosen for them, and the units to choose from.
#pragma once

#include "documents/lines/CustomBillDetails.h"
#include "session/records/CustomFields.h"

#include <memory>
#include <vector>

class Row;
class TBC_bill;

// It may be copied. Its F members are written directly: nothing follows from them until it becomes a line.
struct TBillMat : TDC_CustomBillDetails
{
    static constexpr int ProcessItem = -1, PlainMaterial = -2;  // Quoi

    using TDC_CustomBillDetails::TDC_CustomBillDetails;

    int Quoi = ProcessItem;
    Extended Mat_WantedAmt = 0;  // in the row's unit, like the next two
    Extended Material_Amt = 0;
    Extended Material_giftAmount = 0;
    Extended Mat_totalPrice = 0;  // above 0, it sets the price
    Extended mat_vatper = 0;
    Extended mat_vatval = 0;  // a fixed VAT, in the bill's currency
    DateTime Mat_ScanDate;
    DateTime Mat_ScanTime;
    RecipeKinds ProcessDetailsAdd;
    IntArray SelectQuestions;
    QString Modifiers;
    TModifiersArr ModifiersArr;
    QString ModifiersNote;
};

// A reference to an item holds until that item is deleted.
class TBillMatList
{
public:
    explicit TBillMatList(Tu_session& session);

    TBillMat& Add() { return Add(TBillMat(FSession, &MatCustomField)); }
    TBillMat& Add(const TBillMat& item) { return *FList.emplace_back(std::make_unique<TBillMat>(item)); }
    void Delete(const TBillMat& item);
    void Clear() { FList.clear(); }
    int Count() const { return int(FList.size()); }
    TBillMat& GetItem(int index) const { return *FList.at(index); }
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

    TCustomField MatCustomField;

private:
    Tu_session& FSession;
    std::vector<std::unique_ptr<TBillMat>> FList;
};

// The units of a material in their order; none for a user who may not change units.
class TBillMatUnitList : public QList<TBillMatUnit>
{
public:
    TBillMatUnitList(const TBC_bill& bill, const TDC_CustomBillDetails& line);

    const TBillMatUnit* GetUnit(int unitId) const;
};

// What the lists of this folder read of a unit: the columns, over units, material and the material's currency; the
// join that must follow those tables; and the unit in such a row. The query adds Ut_Name, Ut_Count and Ut_Equal.
struct PricedUnitSql
{
    // A unit or a material that has the scanned barcode among several shows that one.
    explicit PricedUnitSql(const TBC_bill& bill, const QString& scanned = {});
    static TBillMatUnit Read(const Row& row);

    Sql Columns;
    Sql Join;
};
