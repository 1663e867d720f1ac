// What the material finder is asked for, and the statements that answer it.
#pragma once

#include "core/sql/Sql.h"

#include <functional>

class TBC_bill;
class TBillMatList;

enum class TextMatch
{
    Contains,  // the words, in their order
    StartsWith,
    EndsWith,
};

enum class MaterialOrder
{
    Code,
    Name,
    Color,
    Size,
    Source,
    Percent,
    Chemical,
    Note,
};

// A material is found when any of the chosen fields matches. Codes and barcodes must be equal to the text.
struct SearchedFields
{
    bool All = false;  // the whole card instead; only then does the second text count
    bool Name = false;
    bool Barcode = false;
    bool Code = false;
    bool Chemical = false;
    bool Percent = false;
    bool Comp = false;
    bool Color = false;
    bool Size = false;
    bool Source = false;
    bool Note = false;
};

// What is left out sets no limit.
struct MaterialSearch
{
    QString Text = {};
    QString Text2 = {};
    SearchedFields SearchBy = {.All = true};
    bool UseLikeForMatName = true;
    bool TryToMatch = false;              // of several rows, the only one whose code, name or barcode is the text stays
    bool SeperateTextForBarcode = false;  // the text may be a scale's label
    bool TryMatBySn = false;              // or, when nothing is found, a serial number

    int ClassId = 0;
    bool GetSubClassItems = false;
    IdList Matclasslist = {};  // with their sub-classes
    IdList Matlist = {};
    int MatGroupId = 0;
    int SpecialItemId = 0;
    int ExceptMatId = 0;
    QString MatAlternatCode = {};  // the alternatives of the next one
    int BasciAlternatMatId = 0;
    bool Mat_Only = false;
    bool Process_Only = false;
    Extended UtEqual = 0;                       // the units of this factor, not the default ones
    const TBillMatList* BillMatList = nullptr;  // these materials, with the values chosen for them

    bool GetAllMat = false;  // else the first 50
    bool GetMatBalance = false;
    bool ShowAllSotrList = false;  // a row for each store
    MaterialOrder StorBy = MaterialOrder::Code;
    bool ClearSelected = false;  // else the selected rows stay, and are not found again
    std::function<void()> AfterExecProc = {};
};

Sql LikePattern(const QString& text, TextMatch match);

class MaterialQuery
{
public:
    MaterialQuery(const TBC_bill& bill, const MaterialSearch& search, TextMatch match, bool withPictures,
                  const IdList& leftOut);

    Sql ByText() const { return Select(TextCondition() + Limits()); }
    Sql ByMaterials(const IdList& materials) const;
    Sql ByUnits(const IdList& units) const;
    // The result columns in which the text would be an exact match.
    QStringList MatchColumns() const;
    bool WithBalances() const;

private:
    Sql Select(const Sql& conditions) const;
    Sql CardColumns() const;
    Sql VatColumns() const;
    Sql WithStock(const Sql& found) const;
    Sql Order() const;
    Sql TextCondition() const;
    Sql WholeCardCondition() const;
    Sql BarcodeIs(const Sql& column) const;
    Sql CommonLimits() const;
    Sql Limits() const;
    Sql UnitCondition() const;
    Sql InClasses(const IdList& classes) const;
    Sql TypeLists() const;

    const TBC_bill& FBill;
    const MaterialSearch& FSearch;
    TextMatch FMatch;
    bool FWithPictures;
    IdList FLeftOut;
};
