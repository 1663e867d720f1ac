// The material finder of a bill: it searches under the rules of the bill's type and the user's rights, keeps what it
// found with prices in the bill's currency, and turns the selected rows into lines.
//
//     finder.GetMats({.Text = typed, .GetMatBalance = true});
//     finder.GetItem(0).SetWantedAmt(3);
//     finder.AddItemsToBillDetails();
#pragma once

#include "documents/finder/BillMaterials.h"
#include "documents/finder/MaterialSearch.h"

#include <QImage>

class DataSet;
class TDc_bill_detail;
class TFindBillMatList;
struct ScannedLabel;

// A combination of specifications that is, or was, in stock.
struct TFindBillMatSpec
{
    bool Selected() const { return Amount != 0; }
    void SetSelected(bool selected) { Amount = selected ? 1 : 0; }
    void ReverseSelection() { SetSelected(!Selected()); }

    TMatSpec MatSpec;
    Extended StorBal = 0;  // both in base units
    Extended AllStorBal = 0;
    Extended Amount = 0;  // wanted
};
using TFindBillMatSpecList = QList<TFindBillMatSpec>;

// A unit of a material, in one store when all are listed.
class TFindBillMat : public TBillMat
{
public:
    explicit TFindBillMat(TFindBillMatList& finder);

    // While combinations are wanted it is their sum, and cannot be set.
    Extended WantedAmt() const;
    void SetWantedAmt(Extended amount);
    bool Selected() const { return WantedAmt() > 0; }
    void SetSelected(bool selected) { selected ? Select() : UnSelect(); }
    void ReverseSelection() { SetSelected(!Selected()); }
    void Select();
    // Its combinations too.
    void UnSelect();

    // Read at the first call; null unless the company shows specifications in the search.
    TFindBillMatSpecList* GetMatSpecList();
    Extended GetTotalMatSpecAMount() const;
    // Takes only the sections that the company uses and the material requires.
    void AssginMatSpec(const TMatSpec& spec);

    QString Material_Class_Name;
    QString material_note;
    QString Material_Chemical;
    QString Manufactured_BY;
    QString mat_alternatecode;
    Extended StrBal = 0;  // in the bill's store and those below it, in the row's unit
    Extended AllStrBal = 0;
    QImage Material_Pic;

private:
    friend class TFindBillMatList;

    TFindBillMatList& FFinder;
    std::optional<TFindBillMatSpecList> FMatSpecList;
};

struct FinderSetup
{
    bool SelectOneItem = false;
    bool FillItemsDefaluts = true;  // new lines take the bill's default price, discount, gifts and insurance
    bool LoadPicture = false;
};

// A reference to a row holds until a search or Clear drops that row.
class TFindBillMatList
{
public:
    explicit TFindBillMatList(TBC_bill& bill, FinderSetup setup = {});
    Q_DISABLE_COPY_MOVE(TFindBillMatList)

    void GetMats(MaterialSearch search);
    TextMatch SearchMatch() const { return FSearchMatch; }
    // Remembered for the user.
    void SetSearchMatch(TextMatch match);
    Sql AddLikeStatment(const QString& text) const { return LikePattern(text, FSearchMatch); }

    int Count() const { return int(FList.size()); }
    bool IsEmpty() const { return FList.empty(); }
    TFindBillMat& GetItem(int index) const { return *FList.at(index); }
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }
    TFindBillMat& Add() { return *FList.emplace_back(std::make_unique<TFindBillMat>(*this)); }
    void Clear(bool clearSelectedItems = true);
    int SelectedCount() const;
    IdList GetSelectedMats() const;
    void UNSelectAll();

    // As lines of the bill, or as components of the given line. No line event fires, and the rows stay.
    void AddItemsToBillDetails(TDc_bill_detail* processParent = nullptr);
    // Looks the materials up again, and adds a line for each that may be used.
    void LoadFromBillMatList(const TBillMatList& materials);

private:
    friend class TFindBillMat;

    MaterialQuery QueryFor(const MaterialSearch& search) const;
    void FindChosen(const MaterialSearch& search);
    void FindText(MaterialSearch& search);
    TFindBillMat& AddFound(const Row& row);
    void TakeChosenValues(TFindBillMat& found, const TBillMat& chosen) const;
    void TakeLabel(TFindBillMat& found, const ScannedLabel& label, bool isOnlyRow) const;
    Extended DefaultPriceOf(const TFindBillMat& found) const;
    TFindBillMatSpecList LoadMatSpecList(int materialId) const;

    void Refresh(TFindBillMat& found) const;
    std::unique_ptr<TDc_bill_detail> StartLine(const TFindBillMat& found) const;
    void PriceLine(TDc_bill_detail& line, const TFindBillMat& found, Extended amount) const;
    void DiscountLine(TDc_bill_detail& line, const TFindBillMat& found) const;
    void DescribeLine(TDc_bill_detail& line, const TFindBillMat& found) const;
    void AddLine(TFindBillMat& found, Extended amount, TDc_bill_detail* processParent) const;

    TBC_bill& FBill;
    Tu_session& FSession;
    FinderSetup FSetup;
    TextMatch FSearchMatch;
    bool FLoadSelectedItems = true;  // else the rows came from a list, and all of them count
    std::vector<std::unique_ptr<TFindBillMat>> FList;
};
