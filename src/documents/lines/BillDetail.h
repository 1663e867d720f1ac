// One line of a bill. Its writers apply the bill's permissions, keep the dependent values in step, report each change
// and each refusal as a LineEvent, and have the bill recalculated. The bodies lie beside this header, by subject.
#pragma once

#include "catalogue/stock/StockTypes.h"
#include "documents/lines/BillDetailsList.h"
#include "documents/lines/CustomBillDetails.h"
#include "documents/parts/ProcessAccounts.h"

#include <functional>

class TBC_Options;
class TBc_Functions;
class TBc_StorFunctions;
class TDC_bill_type;

using TOnAssginBdetPro = std::function<void(const TDc_bill_detail& from, TDc_bill_detail& to)>;

class TDc_bill_detail : public TDC_CustomBillDetails
{
public:
    // Lines are made by TDc_bill_detailsList::CreateBillDetail.
    TDc_bill_detail(Tu_session& session, TDc_bill_detailsList* list, TBC_bill& bill);
    ~TDc_bill_detail();
    Q_DISABLE_COPY_MOVE(TDc_bill_detail)

    void Clear();
    // Forgets that the line and its sub-lines were ever stored.
    void ResetCreateData();
    using TDC_CustomBillDetails::Assgin;
    // The whole line with its sub-lines; the callback sees each of them.
    void Assgin(const TDc_bill_detail& from, const TOnAssginBdetPro& onAssign = {});
    void SetBDval(const StoredBillLine& stored);
    // Adds a copy to the end of the line's list; null for a line without one.
    TDc_bill_detail* duplicate(bool executeAddEvent = true);
    // Whether the two may be merged into one line.
    bool Compare(const TDc_bill_detail& other) const;

    TBC_bill& Bill() const { return FBill; }
    TDc_bill_detailsList* ParentList() const { return FParentList; }
    int ItemIndex() const;
    qint64 ObjectId() const { return FObjectId; }
    QJsonObject AsMereonJson() const;

    // Quantities. Amount, Mat_Gift and TotalAmount are in base units, the Unit... ones in the line's unit.
    Extended Amount() const { return FAmount; }
    Extended Mat_Gift() const { return FMat_Gift; }
    Extended TotalAmount() const { return FAmount + FMat_Gift; }
    Extended UnitAmount() const { return InUnits(FAmount); }
    Extended UnitGift() const { return InUnits(FMat_Gift); }
    Extended UnitTotalAmount() const { return UnitAmount() + UnitGift(); }
    Extended Statistics_Amount() const { return FStatistics_Amount; }
    // Only the first two ask for a permission. All four may split the line over batches.
    void SetUnitAmount(Extended value);
    void SetUnitGift(Extended value);
    void SetAmount(Extended value);
    void SetMat_Gift(Extended value);
    void SetStatistics_Amount(Extended value);
    void CalcMaterialGifts();

    // Prices and values, in the bill's currency.
    Extended Price() const { return FPrice; }
    Extended TotalPrice() const { return FTotalPrice; }
    Extended TotalGiftPrice() const { return UnitGift() * FPrice; }
    Extended NetPrice() const { return FNetPrice; }
    Extended costprice() const { return Fcostprice; }
    Extended DelCostPrice() const { return FDelCostPrice; }
    Extended DelPercentVal() const { return FDelCostPrice * Delper * UnitAmount() / 100; }
    Extended CostCalcMeasure() const;
    Extended bd_sellprice() const { return Fbd_sellprice; }
    Extended bd_buynewval() const { return Fbd_buynewval; }
    void SetPrice(Extended value);
    void SetTotalPrice(Extended value);
    void SetNetPrice(Extended value);
    void Setcostprice(Extended value);
    void Setbd_sellprice(Extended value);
    void Setbd_buynewval(Extended value);
    void SetDefaultPrice();
    // First in, first out gives one line for each batch that the quantity draws from.
    void ApplyPriceStrategy(int kind);
    void CorrectFifo();
    bool CheckIfAutoBringSellPr() const;
    void SetAutoSellPrice();

    // Discounts and the addition. A group offer that holds the line locks them.
    Extended MatDiscount() const { return FMatDiscount; }
    Extended bd_dicountper() const { return Fbd_dicountper; }
    Extended MatDiscount2() const { return FMatDiscount2; }
    Extended bd_dicountper2() const { return Fbd_dicountper2; }
    Extended MatAdd() const { return FMatAdd; }
    Extended MatAddPer() const { return FMatAddPer; }
    Extended SingelMatDiscount() const { return PerUnit(FMatDiscount); }
    Extended SingelMatDiscount2() const { return PerUnit(FMatDiscount2); }
    Extended SingelMatAdd() const { return PerUnit(FMatAdd); }
    void SetMatDiscount(Extended value);
    void Setbd_dicountper(Extended value);
    void SetMatDiscount2(Extended value);
    void Setbd_dicountper2(Extended value);
    void SetMatAdd(Extended value);
    void SetMatAddPer(Extended value);
    DefaultDiscount GetDefaultDiscount(Extended initial, int clientId, Extended clientDiscount) const;
    void SetDefaultDiscount(Extended initial = 0);

    // Hands each stored value that the bill's totals and the line's own costing are worked out from, and what the
    // costing gave, to the visitor, in one fixed order.
    template <class Visitor>
    void VisitFigures(Visitor&& visit) const
    {
        for (const Extended* value :
             {&FAmount,       &FMat_Gift, &FUt_Equal,  &FPrice,       &FTotalPrice,    &FNetPrice,       &FMatDiscount,
              &FMatDiscount2, &FMatAdd,   &Fbd_vatper, &FVatFixedVal, &Material_Point, &Material_pointG, &Fm_length,
              &Fm_width,      &Fm_height, &Fm_count,   &Fcostprice,   &FDelCostPrice,  &Fbd_vatval})
            visit(*value);
    }
    static constexpr int FigureCount = 20;
    // Asks for those values to be brought near, ahead of reading them.
    void PrefetchFigures() const
    {
        __builtin_prefetch(&Material_ID);
        __builtin_prefetch(&Is_Process);
        __builtin_prefetch(&ProcessParent);
        VisitFigures([](const Extended& value) { __builtin_prefetch(&value); });
    }

    // VAT and insurance.
    Extended bd_vatper() const { return Fbd_vatper; }
    Extended bd_vatval() const { return Fbd_vatval; }
    // Where the prices include the VAT, what the VAT of the line's share of the bill's addition comes to beyond the
    // line's price: the line cannot carry it, and the addition itself does.
    Extended VatFixedVal() const;  // for one base unit, rounded
    Extended bd_insurper() const { return Fbd_insurper; }
    Extended bd_insurval() const { return Fbd_insurval; }
    void Setbd_vatper(Extended value);
    // Also sets FVatFixedVal; a line without a quantity counts as one base unit.
    void Setbd_vatval(Extended value);
    void ClearVat();
    // Taken from a bill whose prices included the VAT onto one that adds it on top: the price and the line's own
    // discounts and addition come without the VAT that they held.
    void TakeOutIncludedVat();
    // Taken from a bill that added the VAT on top onto one whose prices include it: they come with the VAT on top.
    void PutInVatOnTop();
    // A price without the VAT as this line, whose prices include it, states it.
    Extended PriceWithVatOnTop(Extended price) const;
    // A price with the VAT in it, as this line states it without: a fixed amount a unit taken out as such.
    Extended PriceWithoutVat(Extended price) const;
    // `deduction` is the line's share of the bill's discount.
    void CalcVat(Extended deduction);
    void SetDefaultInsurance();
    void CalcInsuranceVal();

    // The unit, the dimensions and the formula.
    int Unit_ID() const { return FUnit_ID; }
    Extended ut_equal() const { return FUt_Equal; }
    const QString& Ut_Name() const { return FUt_Name; }
    int Ut_Count() const { return FUt_Count; }
    const QString& Material_BarCode() const { return FMaterial_BarCode; }
    int CalcUt_id() const { return FCalcUt_id; }
    Extended m_length() const { return Fm_length; }
    Extended m_width() const { return Fm_width; }
    Extended m_height() const { return Fm_height; }
    Extended m_count() const { return Fm_count; }
    // Keeps the number of units; false when the line has that unit already.
    bool SetUnitItem(const TBillMatUnit& unit);
    void SetUt_Name(const QString& value);
    void SetUt_Count(int value) { FUt_Count = value; }
    void SetMaterial_BarCode(const QString& value);
    void SetCalcUt_id(int value);
    void Setm_length(Extended value) { SetDimension(Fm_length, value, LineEvent::Length); }
    void Setm_width(Extended value) { SetDimension(Fm_width, value, LineEvent::Width); }
    void Setm_height(Extended value) { SetDimension(Fm_height, value, LineEvent::Height); }
    void Setm_count(Extended value) { SetDimension(Fm_count, value, LineEvent::Count); }
    void SetBdDetailsFieldsVal(const QString& value, int index);
    void SetCalcUtName();
    void SetDefaultForCalcUt();
    void ApplyCalcEquation();

    // What describes the goods. Sections count from 1 to 6.
    const SectionValues& Sections() const { return FMat_col; }
    const QString& Mat_col(int section) const { return FMat_col.at(section - 1); }
    int Colorid() const { return FColorid; }
    int Sizeid() const { return FSizeid; }
    int Sourceid() const { return FSourceid; }
    int Percentid() const { return FPercentid; }
    const QString& color() const { return Fcolor; }
    const QString& Size() const { return Fsize; }
    const QString& Source() const { return Fsource; }
    const QString& Percent() const { return Fpercent; }
    int bd_ccid() const { return Fbd_ccid; }
    int cc_id() const;  // its own, else the bill's
    const QString& CC_name() const { return FCCName; }
    int Mat_serviceId() const { return FMat_serviceId; }
    const QString& Mat_ServiceName() const { return FMatServiceName; }
    const QString& RefId() const { return FRefId; }
    const QString& Acc_Notes() const { return FAcc_Notes; }
    const QString& bd_Ref_uuid() const { return Fbd_Ref_uuid; }
    void SetMat_col(int section, const QString& value);
    void SetSpec(int section, int id);  // a SpecSection
    void SetColorid(int id) { SetSpec(SpecSection::Color, id); }
    void SetSizeid(int id) { SetSpec(SpecSection::Size, id); }
    void SetSourceid(int id) { SetSpec(SpecSection::Source, id); }
    void SetPercentid(int id) { SetSpec(SpecSection::Percent, id); }
    void Setbd_ccid(int value);
    void SetCcName();
    void SetMat_serviceId(int value);
    void SetMatServiceName();
    void SetRefId(const QString& value);
    void SetAcc_Notes(const QString& value);

    // Stores, serial numbers and expiry batches.
    int Stor_Id() const;  // its own, else the bill's
    int ToStor_Id() const;
    const QString& Stor_Name() const { return FStor_Name; }
    const QString& ToStor_Name() const { return FToStor_Name; }
    const QString& m_sn() const { return Fm_sn; }
    DateTime Expire_Date() const { return FExpire_Date; }
    // The line's lot in its store, at the bill's branch.
    StockKey Key() const;
    void SetStor_Id(int id);
    void SetToStor_Id(int id);
    void SetStor_Name(const QString& value);
    void SetToStor_Name(const QString& value);
    void SetStor(const LineStores& stores, StoreUpdate update);
    void SetBillStor(StoreUpdate update);
    bool SetMatDefaultStor();
    // Whether a choice from the list is a choice of a batch.
    bool CheckStorLotSplit(const TBillMatStorList& list) const;
    void SetStorItem(const TBillMatStor& chosen, const TBillMatStorList& list, bool setFromStor = true);
    void Setm_sn(QString value);
    // One line for each serial.
    void LoadSnList(const QStringList& serials, const QStringList& amounts = {});
    // The unique serials that the material's other lines have taken.
    QStringList GetSnList() const;
    void SetExpire_Date(DateTime value);
    // Takes an issue from the batches in stock, the earliest first, with a line for each.
    bool CorrectExpdate(ExpiryCorrection correction = {});
    // What the bill's other lines take of the material.
    TMatDividArr GetMatArr(bool matchSn) const;
    Extended GetAvilabelAmount() const;  // in the line's unit
    bool AddToRequiredList(Extended amount) const;
    void CheckWarnings(WarningChecks checks);

    // Recipes. The answers to select questions and the modifiers are kept in the note, as its two lines.
    TDc_bill_detail& AddProcessDetail(std::unique_ptr<TDc_bill_detail> item);
    void SetDefaultProcessDetails(RecipeKinds kinds = {});
    void AddProcessDetails(int processId, Extended multiplier, RecipeKinds kinds = {});
    void UpdateProcessDetailsTypes();
    bool AddSelectQuestion(int questionDetailId);
    QString SelectQuestions() const;
    QString Modifiers() const;
    void SetSelectQuestions(const QString& value);
    void SetModifierStr(const QString& value);
    void SetModifiers(const TModifiersArr& modifiers, const QString& note);
    void LoadModifiersFromNotes();

    // Group offers.
    int bd_pofferid() const { return Fbd_pofferid; }
    bool HaveMatOffer() const;
    void LoadMatGroupId();
    // Undoes what an offer did to the line; false when none held it.
    bool CancelGroupOffer();
    TAvilableOffersArr GetOfferGiftItems() const;

    // The program's own writers: no permission is asked, no offer or batch is looked at again.
    void DoSetPrice(Extended value);
    void SetAmount_DB(Extended value);
    void SetMat_Gift_DB(Extended value);
    void DoSetAmount(Extended value);
    void DoSetMat_Gift(Extended value);
    void DoSetUnitAmount(Extended value) { DoSetAmount(InBaseUnits(value)); }
    void DoSetUnitGift(Extended value) { DoSetMat_Gift(InBaseUnits(value)); }
    void DoSetMatDiscount(Extended value);
    void DoSetbd_dicountper(Extended value);
    void DoSetMatDiscount2(Extended value);
    void DoSetbd_dicountper2(Extended value);
    void DoSetMatAdd(Extended value);
    void DoSetMatAddPer(Extended value);
    void DoSetbd_insurper(Extended value);
    void DoSetbd_insurval(Extended value);
    void DoSetbd_vatper(Extended value);
    void DoSetbd_sellprice(Extended value);
    void DoSetExpire_Date(DateTime value);
    void DoSetm_sn(const QString& value);
    void DoSetStor_Id(int id);
    void DoSetToStor_Id(int id);
    void CalcTotalPrice();
    void CalcNetPrice();

    int Bill_Detail_ID = 0;  // 0: not stored
    int User_ID = 0;
    bool Is_Active = true;
    DateTime Create_Date;
    bool Is_Process = false;
    int Process_Id = 0;
    DateTime Bill_CreateTime;
    DateTime Bill_DelivTime;
    Extended costBuyprice = 0;
    int per_level = 0;
    QString mat_col;  // the sections as they were stored
    Extended continuousinv_price = 0;
    // What the line's units changed the stock's value by, at the cent of the company's currency, as it was written;
    // nothing for a line not written by this save.
    std::optional<Extended> BookedCost;
    Extended OldAmount = 0;
    Extended Delper = 0;
    int Store_From_ID = 0;
    int Store_To_ID = 0;
    QString WarningMsg;
    TDc_bill_detailsList ProcessDetails;
    TDc_bill_detail* ProcessParent = nullptr;
    Extended ProcessDetAmount = 0;  // for one base unit of the parent
    int ProcessDetType = RecipeRow::General;
    TDC_ProcessAccountsList ProcessAccounts;
    TDc_bill_detailsList SnList;  // the lines that this one stands for while grouped
    IntArray SelectQuestionArr;
    TModifiersArr ModifiersArr;
    QString ModifiersNote;

    // For the bill and its offers.
    bool FEnabelEvent = false;
    Extended FVatFixedVal = 0;  // for one base unit
    Extended FDelCostPrice = 0;
    QString Fbd_Ref_uuid;  // of the bill that the line was taken from
    int FMG_ID = 0;        // the offer's key: a group, or for a material's own offer its unit
    bool FISGroup = false;
    bool FMG_IsGiftItem = false;
    bool FMG_IsGroupItem = false;
    bool FHaveGroupOffer = false;
    bool FHaveExpiraionError = false;

private:
    friend class LineReader;
    friend class LineSplitter;
    friend class OfferCheck;
    struct Adjustment;
    // Where the gift of a line that an offer holds came from.
    enum class OfferGift
    {
        None,
        OutOfAmount,
        Added
    };

    const TBC_Options& Options() const;
    const TBc_Functions& Functions() const;
    const TBc_StorFunctions& Stock() const;
    const TDC_bill_type& Type() const;
    bool IsOutBill() const;
    Extended InUnits(Extended baseAmount) const;
    // The price and the line's own discounts and addition with the VAT put in on top, or taken out.
    void StatePriceOfOtherVatKind(bool withVat);
    Extended InBaseUnits(Extended unitAmount) const;
    Extended PerUnit(Extended value) const;
    PriceBasis Basis() const;

    void Fire(int event);
    // Stores and reports a new value; false when it is the one held.
    template <class T>
    bool Change(T& field, const T& value, int event)
    {
        if (field == value)
            return false;
        field = value;
        Fire(event);
        return true;
    }

    void SetDimension(Extended& field, Extended value, int event);
    void EditAdjustment(const Adjustment& which, Extended value);
    void EditAdjustmentPercent(const Adjustment& which, Extended percent);
    void StoreAdjustment(const Adjustment& which, Extended value);
    void StoreAdjustmentPercent(const Adjustment& which, Extended percent);
    void DeriveAdjustment(const Adjustment& which);
    void UpdateProcessAmounts();
    void CalcAutoGift();
    Extended InsuranceBase() const;
    bool LoadOriginPrice();
    Extended SelectQuestionsPrice() const;
    void RefreshPriceBySpec();
    void RemoveIncludedVat();
    void LoadSpecFromSn();
    bool AllocateBatches(ExpiryCorrection correction, QList<TDc_bill_detail*>& touched);
    void TakeFirstBatch(const Mat_Amt& batch);
    void AskForStore();
    void AddRecipe(int processId, Extended multiplier, RecipeKinds kinds, IdList within);
    void AddProcessMaterial(const Row& component, Extended quantity, int kind);
    Sql ComponentColumns() const;
    void SetNoteParts(const QString& questions, const QString& modifiers);
    void CorrectBatches();
    void CheckOffers();

    TBC_bill& FBill;
    TDc_bill_detailsList* FParentList;
    qint64 FObjectId;
    Extended FAmount = 0;
    Extended FMat_Gift = 0;
    Extended FNetPrice = 0;
    Extended FTotalPrice = 0;
    Extended Fbd_vatper = 0;
    Extended Fbd_vatval = 0;
    Extended Fcostprice = 0;
    Extended Fbd_buynewval = 0;
    // The percentage before an offer took the line. Unlike a value, it stays right when the offer changes the quantity.
    Extended FOrginalDIscount = 0;
    OfferGift FOfferGift = OfferGift::None;
    QString FCCName;
    QString FMatServiceName;
};
