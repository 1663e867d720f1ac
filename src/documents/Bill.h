// A bill: a sale, purchase, return, transfer, order or point-of-sale document, with its lines, extra postings and
// payments. Every change goes through a writer that applies the rules, keeps the totals and tells the screen.
// The bodies lie by subject in header/, saving/ and the folders beside them.
#pragma once

#include "accounts/vouchers/Undo.h"
#include "catalogue/stock/lookups/LookupTypes.h"
#include "documents/BillEvents.h"
#include "documents/header/BillArguments.h"
#include "documents/header/BillHeader.h"
#include "documents/header/LineFigures.h"
#include "documents/saving/SaveArguments.h"

#include <QJsonObject>
#include <any>
#include <array>
#include <bitset>
#include <map>
#include <memory>

class Row;
struct BasicCents;
struct LineShare;
class TBC_Options;
class TBillClient;
class TBillPayments;
class Tconnection;
class TCustomField;
class TDc_bill_detailsList;
class TDC_bill_type;
class TDC_BillOriginList;
class TDC_OtherAccounts;
class TDC_OtherAccountsList;
class TDC_PaymentCondition;
class TGiftClassList;
class TInsurance;
class TMatGrouOfferList;
class Tu_session;
struct BillClientRecord;
struct BillDetailRow;
struct BillSaveRun;
struct ExtraPostingRow;
struct FormattedNumber;
struct LaterPayment;
struct PaperDetails;

class TBC_bill : public BillHeaderFields, private BillHeaderValues
{
public:
    TBC_bill(Tu_session& session, int BType_ID, const BillSetup& setup = {});
    ~TBC_bill();
    Q_DISABLE_COPY_MOVE(TBC_bill)

    void Clear(const BillClearing& clearing = {});
    // Turns a loaded bill into a copy that has not been saved.
    void InitForRepeatBill();
    // Takes a whole header row without applying any rule.
    void Set_Bill_Variables(const BillRow& row);
    QJsonObject AsMereonJson() const;
    QJsonObject ToJson() const;

    Tu_session& Session() const { return FSession; }
    Tconnection& Connection() const;
    const TBC_Options& Options() const;
    // To the price decimals, and to the extended ones.
    Extended Round(Extended value) const;
    Extended RoundExt(Extended value) const;

    // ---- Identity, branch and dates ----
    int Bill_Type_ID() const;
    void SetBill_Type_ID(int id);
    qint64 bill_tid() const { return FBill_tid; }
    void Setbill_tid(qint64 number);
    const QString& R_ID() const { return FR_ID; }
    void SetR_ID(const QString& reference);
    int bill_resdetid() const { return Fbill_resdetid; }
    void Setbill_resdetid(int id);
    int bill_brid() const { return Fbill_brid; }
    void Setbill_brid(int id);
    int bill_tobrid() const { return Fbill_tobrid; }
    void Setbill_tobrid(int id);
    bool ShowToBranch() const { return !ToBrArr.isEmpty(); }
    IdList ToBranchSpecialBrList() const { return ToBrArr; }
    DateTime Movement_Date() const { return FMovement_Date; }
    void SetMovement_Date(DateTime date);
    DateTime Bill_CheckTime() const { return FBill_CheckTime; }
    void SetBill_CheckTime(DateTime moment);
    const QString& Notes() const { return FNotes; }
    void SetNotes(const QString& notes);
    int per_level() const { return Fper_level; }
    void Setper_level(int level);
    int Operation_Kind() const { return FOperation_Kind; }
    void SetOperation_Kind(int kind);

    // ---- Client and delegate ----
    int Client_ID() const;
    QString ClientName() const;
    int ClientAccId() const;
    int ClientManipulateId() const;
    bool ClientHaveDisAcc() const;
    bool ShowJustClientItems() const;
    Extended ClientOrginalPoints() const;
    Extended ClientDiscountPercent() const;
    void SetClientDiscountPercent(Extended percent);
    // A client that fails the validation is not taken, and the person is told why.
    void SetClient(int clientId, int manipulateId = 0, ClientChoice choice = {});
    // The credit limits (1323) and overdue payments (1324). Without `raise` the failure is shown as a warning.
    bool ClientValidation(bool raise);
    int Del_id() const { return FDel_id; }
    void SetDel_id(int id);
    Extended Del_Pers() const { return FDel_Pers; }
    void SetDel_Pers(Extended percent);

    // ---- Stores, accounts and cost centre ----
    int StorId() const { return FStorId; }
    void SetStorId(int id);
    int ToStorId() const { return FToStorId; }
    void SetToStorId(int id);
    int CC_ID() const { return Fcc_id; }
    void SetCC_ID(int id);
    // The goods side of the posting, and the side that pays or owes.
    int PackageAcc() const;
    void SetPackageAcc(int account);
    int CashAcc() const;
    void SetCashAcc(int account);
    int Bill_DisAcc_Acc() const;
    int Bill_AddAcc_Acc() const;

    // ---- Currency and payment ----
    int cur_id() const { return FCur_Id; }
    void Setcur_id(int id);
    Extended Cur_Equal() const { return FCur_Equal; }
    void SetCur_Equal(Extended rate);
    bool pay_type() const { return Fpay_type; }  // true for cash
    void Setpay_type(bool cash);
    Extended Payment_Val() const { return FPayment_Val; }
    // Books a cash payment in the bill's currency.
    void SetPayment_Val(Extended value);
    // For the list of payments, which reports its sum here.
    void UpdatePayment_Val(Extended value);
    Extended Remain_Val() const { return Fpay_type ? 0 : FBillTotal - FPayment_Val; }
    Extended BillRemainVal() const { return Remain_Val(); }
    // As GetBillStat last read them.
    Extended BillTotalPayments() const { return Round(FtotalPymentVal); }
    Extended BillTotalRemainToPay() const { return Fpay_type ? 0 : Round(FBillTotal) - BillTotalPayments(); }
    int bill_vatstat() const { return Fbill_vatstat; }  // 0: VAT applies
    void Setbill_vatstat(int state);

    // ---- Totals ----
    // Does nothing while it is disabled; see CalcBracket.
    void CalcBill();
    void DisAbleCalcBill() { ++FDisableCalcBillStack; }
    void EnableCalcBill() { FDisableCalcBillStack = std::max(0, FDisableCalcBillStack - 1); }
    bool IsCalcDisabled() const { return FDisableCalcBillStack > 0; }

    Extended BillTotal() const { return FBillTotal; }
    Extended BillTotalB4Vat() const { return FBillTotalB4Vat; }
    Extended TotalWithInsur() const { return FBillTotal + FBillInsuranceVal; }
    Extended BillVat() const { return FBillVat; }
    // The part of the VAT that the bill's addition carries, where the prices include the VAT and the lines cannot
    // carry all of the addition's: the addition is booked and printed without it.
    Extended AdditionVat() const { return FAdditionVat; }
    const std::vector<RateVat>& AdditionVatByRate() const { return FAdditionVatByRate; }
    Extended LinesVat() const { return FBillVat - FAdditionVat + FDiscountVat; }
    Extended DiscountVat() const { return FDiscountVat; }
    const std::vector<RateVat>& DiscountVatByRate() const { return FDiscountVatByRate; }
    // Of a return of several sales whose prices include the VAT, what of the parts above each sale's own lines carry:
    // its addition positive and its discount negative, at each rate of its lines.
    struct OriginRateVat
    {
        QString Uuid;
        RateVat Part;
    };
    const std::vector<OriginRateVat>& AdjustmentVatOfOrigins() const { return FAdjustmentVatOfOrigins; }
    // Of a return of several sales that follows them, what its lines that name none of them take of its discount and
    // its addition stands there under this in place of a sale's uuid, to fall on those lines alone.
    static const QString LinesOfNoSale;
    bool IsLineOfNoSale(const TDc_bill_detail& line) const;
    // Without VAT, of a return of several sales, or of one beside lines of no sale: what each priced line weighs in its
    // booked net. Following them, its price less its own sale's share of the return's discount and addition, the lines
    // of no sale taking the rest; stored and standing as stored, the net that it booked (`AsStored`). Empty where a
    // line's share is not known, or where every line is of one sale.
    struct NetsAtNoRate
    {
        std::map<const TDc_bill_detail*, Extended> Lines;
        bool AsStored = false;
    };
    NetsAtNoRate NetsOfLinesAtNoRate() const;
    // Of a sale's discount and addition at one rate, what a return carries back, and their VAT.
    struct RateShare
    {
        Extended Discount = 0, DiscountVat = 0, Addition = 0, AdditionVat = 0;
    };
    // A stored return whose sales can no longer be taken together keeps what it was stored with: its lines, while they
    // keep their quantities and prices, keep the shares that they booked, and what they carry of the sales' discount
    // and addition at their rates (nothing where they were stored without it).
    struct KeptShare
    {
        Extended Amount = 0, Price = 0, Net = 0, Vat = 0;
        std::optional<RateShare> AtRate;
        Extended OwnVat = 0;  // as the line was costed, in the bill's currency
    };
    const std::map<const TDc_bill_detail*, KeptShare>& SharesAsStored() const { return FSharesAsStored; }
    // Without VAT, what the lines of a stored return that stands as it was opened booked, while it keeps their costs.
    std::map<const TDc_bill_detail*, KeptShare> SharesAtNoRateAsStored() const;
    // The lines of a stored return that follows its sales which stand as they were stored, with what they booked: of
    // a sale deleted under it, or of one that gives them at each rate what they were stored with of it.
    std::map<const TDc_bill_detail*, KeptShare> LinesStandingAsStored() const;
    // Stores on each written line what it booked, its net and VAT with what its voucher booked of them at the cent.
    void WriteLineShares(const BasicCents& cents) const;
    // What a stored line keeps in the company's currency and in the bill's own, read before an edit writes the lines
    // anew, with its quantity, price, own discounts, addition and VAT; `Known` where the row holds both.
    struct OwnShareAsStored
    {
        Extended Amount = 0, Price = 0, Discount = 0, SecondDiscount = 0, Addition = 0, LineVat = 0;
        Extended Net = 0, Vat = 0, OwnNet = 0, OwnVat = 0;
        Extended Rate = 1;  // the bill's, as stored
        bool Known = false;
    };
    std::map<const TDc_bill_detail*, OwnShareAsStored> StoredOwnSharesOfLines() const;
    // The table's charges that the bill's own addition side holds beside its addition: a return's share of its sales'.
    Extended ChargesBesideAddition() const;
    // Of a return of several taxed sales, what it gives back of each one's charges, by the sale's uuid; else empty.
    std::map<QString, Extended> ChargesBesideAdditionBySale() const;
    // A return whose every sale was taxed and stands with its lines carrying the table's charges by their prices; with
    // `everySale` false, whose every taxed sale so, whatever its sales without a tax.
    bool OriginsCarryChargesByPrice(bool everySale = true) const;
    // A line that carries a part of the table's charges: any of a bill charging its own, one of a taxed sale of a
    // return, as the return gives them back (ReturnedTableCharges).
    bool LineCarriesTableCharges(const TDc_bill_detail& line) const;
    // As the lines stood before the save wrote them anew, where it did; else as they stand.
    std::map<const TDc_bill_detail*, OwnShareAsStored> OwnSharesAsStored() const
    {
        return FOwnSharesAsStored ? *FOwnSharesAsStored : StoredOwnSharesOfLines();
    }
    void KeepOwnSharesAsStored() { FOwnSharesAsStored = StoredOwnSharesOfLines(); }
    void ForgetOwnSharesAsStored() { FOwnSharesAsStored = std::map<const TDc_bill_detail*, OwnShareAsStored>(); }
    // What the percents of the bill's discount and addition are of: the lines at their prices, without the VAT; where
    // the prices include it, the lines as the client pays for them; on a return of sales adding it on top, the lines
    // after their own discounts and additions, as the sales' values were shared over them.
    Extended AdjustmentBase() const;
    Extended BillDetialsTotal() const { return FBillDetialsTotal; }
    Extended BillDetialsDiscount() const { return FBillDetialsDiscount; }
    Extended BillDetialsAdd() const { return FBillDetialsAdd; }
    // The lines' total and their own discounts as their prices give them, with any VAT that the prices include.
    Extended LinesTotalAsPriced() const;
    Extended LinesDiscountAsPriced() const;
    Extended LinesAddAsPriced() const;
    // What a return charges of its lines' own discounts and additions beyond their sum, as its origins' rounding gives.
    Extended LinesDiscountRounding() const { return FLinesDiscountRounding; }
    Extended LinesAddRounding() const { return FLinesAddRounding; }
    // The same, of the lines that come back of one of its sales.
    Extended LinesDiscountRoundingOf(const QString& origin) const;
    Extended LinesAddRoundingOf(const QString& origin) const;
    // What a part of a line's price carries of the VAT that the prices include, at the line's rate: nothing where they
    // include none, or where the line's VAT is a fixed amount for each unit, which no part of its price moves.
    Extended IncludedVatOf(const TDc_bill_detail& line, Extended part) const;
    // Whether the VAT of a part of the lines is its rate of the part's price, on top of it, rather than the rate's
    // share of a price that includes it: where the type adds it to prices that do not include it, and on a bill that
    // was stored while a type whose prices include it and that shows it apart took it so, as long as it stands as it
    // was stored.
    bool VatOnTopOfPrices() const;
    // Whether a line's insurance is its percent of the line's net and VAT, rather than of its net alone: where the VAT
    // is added on top of the prices, and on a bill of a type whose prices include it and that shows it apart, stored
    // while such a type took the insurance so, as long as it stands as it was stored. Elsewhere the client pays the
    // line's net.
    bool InsuranceTakesVat() const;
    Extended BillDetialsTotalAmt() const { return FBillDetialsTotalAmt; }
    Extended BillDetialsTotalGift() const { return FBillDetialsTotalGift; }
    Extended BillDetialsInsurance() const { return FBillInsuranceVal; }
    Extended ClientPoints() const { return FClientPoints; }
    Extended ClientPointsVal() const { return FClientPointsVal; }
    Extended BillRoundVal() const { return FBillRoundVal; }
    void SetBillRoundVal(Extended value);

    // A value and its percentage of the lines' total follow each other.
    Extended BillDiscount() const { return FBillDiscount; }
    void SetBillDiscount(Extended value);
    Extended BillDiscountPercent() const { return FBillDiscountPercent; }
    void SetBillDiscountPercent(Extended percent);
    Extended BillAdd() const { return FBillAdd; }
    void SetBillAdd(Extended value);
    Extended BillAddPercent() const { return FBillAddPercent; }
    void SetBillAddPercent(Extended percent);
    Extended BillDiscountAddTotal() const { return FBillAdd - FBillDiscount; }
    Extended bill_disc() const { return Fbill_disc; }
    void Setbill_disc(Extended value);
    Extended bill_discPer() const { return Fbill_discPer; }
    void Setbill_discPer(Extended percent);
    // A positive value adds to the discount, a negative one to the addition.
    void AddDiscountToOtherAcc(Extended value);
    // For the extra postings, which report their two totals here.
    void SetBreifAccVal(Extended madean, Extended daen);

    // ---- Rounding and tax ----
    void CheckBillRRouting();
    QList<VatRateTotal> GetVatTotals() const;
    Extended BillTotalAmt(Extended specialTaxPer = 0) const;
    static Extended RoundBillVal(Tu_session& session, Extended billVal, const CashRounding& rounding);
    static Extended GetVatValForTTCMat(Tu_session& session, const IncludedVat& item);
    // Of a line of a return taken back in parts, the VAT of its own that it carries back of what its sale's line
    // booked; the VAT worked out on its own price otherwise.
    // Where its sale's line is found, the rate that that was sold at goes to saleRate.
    Extended VatOfReturnedLine(const TDc_bill_detail& line, Extended vat, Extended* saleRate = nullptr) const;
    // Of a line of a bill that is no return, loaded onto a type that adds the VAT on top from bills whose prices
    // include it, the VAT that its origin's line booked, while the bill stands as it was loaded or stored; the VAT
    // worked out on its own net otherwise.
    Extended VatOfLoadedLine(const TDc_bill_detail& line, Extended vat) const;
    // A return on a type that adds the VAT on top of its prices, whose discount or addition was typed, not given by its
    // sales, and that gives back no table's charges: its lines carry the VAT of their own net after their share of
    // them.
    bool ReturnHasFiguresOfItsOwn() const;
    // What a stored line of a return was stored with, where it keeps its quantity and its price.
    std::optional<Extended> StoredVatOfReturnedLine(const TDc_bill_detail& line, bool ownAsStored = false) const;
    // Of a return that follows its sales, with VAT on top or in its prices, the lines that take back all that is left
    // of their sale's lines of one item, unit, price and rate, with what that rest booked, its net and its VAT, in the
    // bill's currency: what the sale's lines booked less what the other returns booked of them.
    // `inBillsCurrency`: from what the lines keep in the bill's own currency, not from the company's at their rates; so
    // also without VAT.
    std::map<const TDc_bill_detail*, std::pair<Extended, Extended>>
    // `ofSalesWithoutAdjustments`: of a return that follows its sales in nothing, they having neither a discount nor an
    // addition, as it has none.
    RestBookedOfReturnedLines(bool inBillsCurrency = false, bool ofSalesWithoutAdjustments = false) const;
    bool OfSalesWithoutAdjustments() const;
    // Of a line of a return, the insurer's part that it gives back of what its sale's line booked for its insurer;
    // nothing where it is not its sale's, or its sale's line carried none: then its percent gives it.
    std::optional<Extended> InsuranceOfReturnedLine(const TDc_bill_detail& line) const;
    // The share of a discount that is neither VAT, nor table tax.
    static Extended GetBillDiscount4Vat(const BillVatShare& bill, Extended discount);
    static Extended CorrectDiscountVal4Tax(Tu_session& session, Extended discount, const AddTbInfoRec& table);

    // ---- Prices, discounts and offers ----
    int GetPrType() const;
    static Extended GetDefaultItemPriceForBill(Tu_session& session, ItemPriceRequest request);
    static Extended GetClientMatDiscount(Tu_session& session, int materialId, int clientId, int classId = 0);
    // A negative discount is an addition.
    static MaterialDiscount GetMatDiscountforbill(Tu_session& session, const ItemDiscountRequest& request);
    void ReloadItemsVat(bool reSetPriceForTTc);
    bool UseReturantVat() const;
    void InsuranceChanged();
    void ReLoadOffers();
    bool OffersActive() const;
    bool GroupOfferApplies() const;
    // True when a discount band holds the bill's total.
    bool CheckPosDiscounttotal();
    std::optional<Extended> OfferOnTheTotalOf(Extended base) const;
    // The part of the bill's discount that the offer on its total gives, beside the bill's own.
    Extended OfferOnTheTotal() const { return FGroupOfferTotalDisacount; }
    // The bill's own part of its discount, beside the offer on its total.
    Extended OwnDiscount() const;
    // A discount typed as an amount is the bill's own: the offer on the total still comes beside it.
    void SetOwnDiscount(Extended value);
    // The discount in all, as its field shows it: the bill's own part is what the offer on the total leaves of it.
    void SetDiscountInAll(Extended value);
    // On pos_offers: the conditions, each with "and", and the order.
    Sql AddPosOfferConditions(bool orderByCount) const;
    bool DisableGroupOffer() const { return FDisableGroupOffer; }
    void SetDisableGroupOffer(bool disable);

    // ---- Defaults and rules ----
    void SetBillDefaults(bool loadExtraDefaults);
    int DefaultCostCentre() const;
    int GoodsCostCentre(int costCentre) const;
    int ClientCostCentre(int costCentre) const;
    static int GetDefStorForBransh(Tu_session& session, int storeId, int branchId, int typeStoreId);
    // Both answer whether a store changed.
    bool SetDefaultsForBransh(BranchDefaults defaults);
    bool SetDefaultsForToBransh(bool setAllItems);
    bool CheckToBranshVisible(bool checkIfBillTypeBelongToCurrentBranch, int branchId);
    void SetDefToBranchId();
    void UnificationStorage(bool withMessage);
    void LoadStorDefaultsAccs() { TakeStoreAccounts(FStorId); }
    bool checkIfThereISPc(bool checkLatermode);
    void CalcMaturityDate();
    void SetBillCashAcc();
    void CorrectCashPtArrPayment();
    void CorrectExpdate();
    static int GetBillCashAcc(Tu_session& session, int direction, int madeanAcc, int daenAcc, int branchId);
    static int GetBillMadeanAcc(Tu_session& session, int direction, int madeanAcc, int branchId);
    static int GetBillDaenAcc(Tu_session& session, int direction, int daenAcc, int branchId);
    static bool IsPurchaceBill(int direction, bool worksAsReturn) { return direction == (worksAsReturn ? -1 : 1); }
    // Remembered until the session's caches are cleared; null for id 0.
    static const TDC_bill_type* GetCashBillType(Tu_session& session, int typeId);
    static void ClearCashBillType();
    static bool CheckIfTThereIsBillTypeUseRdate(Tconnection& connection);

    // ---- Continuous inventory ----
    bool Gen_ConBonds() const;
    bool MustCalcContinuousinv_Price() const;
    int Continuousinv_PriceId() const;
    static bool CheckIfBillhaveContinuousinv(const BillCosting& type);
    static bool CheckIfBillCostIsFifo(Tu_session& session, const BillCosting& type);
    static bool CheckIfBillMustCalcContinuousinv_Price(Tu_session& session, const BillCosting& type);
    static int GetContinuousinv_PriceId(Tu_session& session, const BillCosting& type);
    static bool CheckIfAllTTypeUseActualMedBuyPriceCost(Tconnection& connection);

    // ---- The lines as a whole ----
    // From the list that holds it, without an event.
    void Delete(TDc_bill_detail& line);
    void DeleteunAvailabeItems();
    void AddNotAvilabeItemsToReqList();
    void groupMatbySn(bool group);

    // ---- Loading, references and status ----
    // False when no such bill is stored.
    bool LoadBill(int id, const BillLoading& loading = {});
    bool CheckLoadNetPrice(bool justLoad, bool fillForRefrence) const;
    // False when the bill already has just these origins. `keptBills` receives those that still have open quantities.
    bool LoadRef(IntArray references, IntArray& keptBills, const ReferenceLoading& loading = {});
    // Why these bills cannot be taken as the origins of one bill, or Tag() where they can.
    Tag OriginsNotTakenTogether(const IntArray& references, bool fromPointOfSale = false) const;
    bool ReturnsUnderAnotherInsurer() const;
    void LoadReturn(int billId);
    bool FindMaterialRefList();
    // The items of a bill that finds its origins by them were found open only in bills in another currency.
    bool OriginsOnlyInAnotherCurrency() const { return FOriginsInAnotherCurrency; }
    bool MatchWithOrgin() const;
    SubBills GetSubBillsList() const;
    // The stored bills that hold this bill's stock, which its own stock checks leave out.
    IdList getstorBillId() const;
    int GetBillBondId(int billId) const;
    bool GetBillStat(bool includeAutoLinkedRecords);  // true when paid
    static BillPaymentStatus GetBillStat(Tu_session& session, int billId, bool includeAutoLinkedRecords);
    static void ChangeBillRefStatus(Tu_session& session, int billId, int status);
    static void IncBillPrintedCount(Tu_session& session, int billId, int count, const Sql& bills = "bill");

    // ---- Paying a stored bill (parts/LaterPayments.h) ----
    // Both answer the id of what they wrote, and refuse with 1380 to 1385. Cash account 0 is the branch's.
    int AddBondPayment(LaterPayment payment, int cashAccount = 0) const;
    int AddPaperPayment(LaterPayment payment, const PaperDetails& paper) const;

    // ---- Numbers and the header row ----
    void TakeNewBillTid();
    static FormattedNumber BillIDFormat(Tu_session& session, int typeId, DateTime date);
    static QString GetBillNewID(Tu_session& session, const BillNumberRequest& request);
    static bool checkIfBillTIdAvilable(Tconnection& connection, int typeId, qint64 number, int branchId, int billId);
    static WrittenBillRow insert_bill(Tu_session& session, const BillRow& row, const BillRowWriting& writing = {});
    static void ResortBills(Tu_session& session, BillRenumbering renumbering);

    // ---- Tables: the point-of-sale twins for such a bill, or when one is read from ----
    bool UsePos_bill() const { return FUsePos_bill; }
    // This bill's id among the bills elsewhere, which the stock, the costs and the prices are read from: a bill at the
    // point of sale is none of them, whatever its number, and so is left out as a new bill is.
    int IdElsewhere() const { return FUsePos_bill ? 0 : bill_id; }
    Sql GetBillTb(bool fromPosBill = false) const;
    Sql GetBillDetTb(bool fromPosBill = false) const;
    Sql GetPaymentDettblName(bool fromPosBill = false) const;
    Sql GetBillDeliveryTb(bool fromPosBill = false) const;
    Sql GetBillMMdetailsTb(bool fromPosBill = false) const;
    Sql GetAddTbTb(bool fromPosBill = false) const;
    Sql GetBillDetCustomFields(bool fromPosBill = false) const;

    // ---- The user's rights for the type ----
    bool Permission_AllowDelete() const { return Permitted(4); }
    bool Permission_AllowPriceEdit() const { return Permitted(9); }
    bool Permission_AllowStorageChange() const { return Permitted(10); }
    bool Permission_AllowDateChange() const { return Permitted(11); }
    bool Permission_AllowPayTypechange() const { return Permitted(12); }
    bool Permission_AllowPriceShow() const { return Permitted(PriceShowRight); }
    bool Permission_AllowDepPayments() const { return Permitted(15); }
    bool Permission_AllowToStorChange() const { return Permitted(16); }
    bool Permission_AllowCurChange() const { return Permitted(17); }
    bool Permission_AllowChangeProDetAmount() const { return Permitted(20); }
    bool Permission_AllowDimChange() const { return Permitted(21); }
    bool Permission_AllowChangeUnit() const { return Permitted(22); }
    bool Permission_AllowChangeDiscount() const { return Permitted(23); }
    bool Permission_AllowChangeDiscount2() const { return Permitted(24); }
    bool Permission_AllowPerLevelChange() const { return Permitted(27); }
    bool Permission_AllowChangeGifts() const { return Permitted(28); }
    bool Permission_AllowChangeRate() const { return Permitted(29); }
    bool Permission_AllowChangeAdd() const { return Permitted(30); }
    bool Permission_AllowDelegateChange() const { return Permitted(33); }
    bool Permission_AllowChangeAmount() const;

    // ---- The screen ----
    void SetClassExternalEvents(BillCallbacks callbacks) { FCallbacks = std::move(callbacks); }
    const BillCallbacks& Callbacks() const { return FCallbacks; }
    void ClearProgress();
    void FireBillEvent(int id) const { DoBillEvent(nullptr, id); }
    // Dropped while the line, or the list of lines, is silenced. Without a line it always passes.
    void FireBillEvent(TDc_bill_detail* line, int id) const;
    // For the other senders, which look at their own switch first.
    void DoBillEvent(void* sender, int id) const;
    // Shown once no transaction is open.
    void ShowErrorMsg(const QString& message) const;
    // `defaultResult` is the answer when there is nobody to ask.
    bool DialogMsg(const QString& question, bool defaultResult) const;
    void ShowProgress(const QString& text, int totalParts) const;
    void IncProgress(bool closeOnComplete = false) const;
    void CloseProgress() const;
    // Raises EAccountException, or answers false while EnavelExceptions is off: `return ShowException(text, 1323);`
    bool ShowException(const QString& message, int code, std::any subject = {}) const;
    bool EditMode() const { return FEditMode; }
    void SetEditMode(bool editing);
    // What the user may set on the bill's figures and on each of its lines, as the database would keep it: two texts
    // differ exactly where the bill was changed. Its reference, notes, cost centre and custom fields, which the editor
    // copies to it as it saves, the editor compares on the screen. The editor asks before leaving where either differs
    // from what it first showed.
    QString AsTyped() const;
    // For a stored bill that a person opened for a change (LockOnEdit): raises 1406 when another has saved or deleted
    // it since. A save and a delete ask it first, and again inside their transaction; the refusal says which was
    // refused.
    void RequireAsOpened(Meant meant = Meant::Saving) const;

    // ---- Checks: a broken rule raises its code, a question answered with no gives false, and none of them writes ----
    bool CheckData(BillChecking checking = {});
    bool CheckDelete();
    bool CheckItems();
    // Quantities, prices, totals and what is paid, larger than the figures keep exactly, are refused with the largest.
    bool CheckFigures() const;
    // What a refusal of the line says before its reason: its number on the bill and its material.
    QString LineTitle(const TDc_bill_detail& line) const;
    bool CheckNegativeMatAmt(const StockChecking& checking = {});
    bool CheckMatPriceAmt(const TDc_bill_detail* specialItem = nullptr);
    // Holds the lines against what is still open on the origins. `refBillList` receives the origins that they draw on.
    bool CheckReturnedAmmounts(IntArray& refBillList, OpenAmountChecking checking = {});
    bool CheckVaildPaymentCondition();
    bool CheckPtArrValidation();
    bool CheckIfTbBillEditable() const;
    static bool CheckIFBillEffectCost(Tu_session& session, int direction, bool worksAsReturn);
    static bool CheckRIDForBillISRepeated(Tu_session& session, const ReferenceUse& use);
    static bool CheckDelExeccedBillLimts(Tu_session& session, const DelegateSale& sale);
    // True, or raises 1403 for a bill that printing has locked.
    static bool CheckEditAfterPrintPer(Tu_session& session, int billId, int tableId, const Sql& bills = "bill");

    // ---- Saving and deleting: each is one transaction, after whose rollback the object is as it was ----
    // A new bill whose uuid is stored already, because the answer to its save was lost, is saved over that one.
    bool SaveData(const BillSaving& saving = {});
    // Without the checks. True, or it raises.
    bool InsUpBill(const BillWriting& writing = {});
    bool DelBill(const BillDeleting& deleting = {});
    void GroupSameBillDetails();
    std::unique_ptr<TBC_bill> CreateSiblingBill(int typeId) const;
    // A refusal is shown, not raised.
    void DeleteBillById(int billId) const;
    Extended GiftCostPrice(const TDc_bill_detail& line) const;
    void DeleteHotelOperation() const;

    // ---- What follows from a save or a delete ----
    void EndOfBillInsertUpdateDelete(const BillChange& change);
    void CheckOrderReversation(int orderId, int orderTypeId = 0, bool forDelete = false) const;
    void CheckBillReversation(const ReservationUpdate& update) const;
    void CheckDiscount(bool forDelete) const;
    void SyncExchangeInBill(bool forDelete, const QString& halfUuid = {}) const;
    void UpdateSourceBillPricess(int sourceBillId, int subBillId, bool updateOrginFromSub) const;
    // Runs once no transaction is open.
    void CheckCostRecalcing(int billId, const IdList& materials = {}, IdList bills = {}) const;
    // The walk over the lines, and with the first also the last costs of the balance rows.
    static void RecalcMatCost(Tu_session& session, const CostScope& scope);
    static void RecalBillCostPrice(Tu_session& session, const CostScope& scope);

    // ---- What the bill owns; never null ----
    std::unique_ptr<TDC_bill_type> bill_type;
    std::unique_ptr<TCustomField> BillCustomField;
    std::unique_ptr<TCustomField> BillDetCustomField;
    std::unique_ptr<TCustomField> MatCustomField;
    std::unique_ptr<TBillClient> FClient;
    std::unique_ptr<TInsurance> InsuranceInfo;
    std::unique_ptr<TDC_PaymentCondition> PaymentCondition;
    std::unique_ptr<TDC_BillOriginList> BillOriginList;
    std::unique_ptr<TDC_OtherAccountsList> OtherAccountsList;
    std::unique_ptr<TBillPayments> banklpayinfo;
    std::unique_ptr<TGiftClassList> FGiftClassList;
    std::unique_ptr<TMatGrouOfferList> MatGrouOfferList;
    std::unique_ptr<TDc_bill_detailsList> bill_detailsList;
    TMatSecAr MatSecArr;
    IdList ToBrArr;  // the branches that a branch exchange may go to
    TShowStorListFunc FShowStorListFunc;

    // ---- Switches ----
    bool LockOnEdit = false;               // edit mode takes the record's edit lock
    UnconfirmedStamps FUnconfirmedStamps;  // of its saves whose commits went unanswered
    bool EnavelExceptions = true;
    bool EnableWarnings = false;
    bool CheckPermissions = true;
    // A bill that the system writes for another whole from that one's lines, not from its own stored lines loaded in
    // part for a user kept to some stores: it holds the lines of every store.
    bool LinesOfEveryStore = false;
    bool UPdateRefrenceStatus = true;
    bool CorrectExpirDate = true;
    bool AddProcessConsumption = true;
    bool GetClientPoints = false;
    bool ReftransFer = false;  // a copy made by the system: no offers, and fewer checks
    bool PosMode = false;
    bool IsGroupedBySn = false;
    bool SetClientDiscountInEditMode = false;
    bool UpdateCreateTime = false;
    bool LoadModifiersAndSelectQuestions = false;
    bool DisableGroupOfferGiftAmtCalc = false;
    bool AllowAutoSetGiftAmt = true;
    bool ReCalcCostForExchangeBills = false;
    bool FroceRecalcCost = false;
    bool GroupJustUnSavedItems = false;

    // ---- States shared with the lines and the other parts ----
    bool FEnabelEvent = true;
    bool FLoadBillMod = false;
    bool FInternalCommand = false;  // a line's formula is writing back
    bool FPauseGroupOffer = false;

    // What a stored return gave back of a taxed sale's charges, and what its lines took of the sale's then; the VAT
    // where the return's own figure of it is that.
    struct KeptChargesBack
    {
        Extended Lines, Tax, ClassTax, OverCharge;
        std::optional<Extended> Vat;
    };
    // What a return of a restaurant's taxed bill carries back of its tax; see FOriginTaxes.
    struct OriginTax
    {
        QString Uuid;
        bool SoldIncluded = false, SoldOnTop = false;  // its prices included the VAT, or it added it on top
        Extended Tax = 0, Vat = 0;                     // what the bill charged, at the cent
        Extended ClassTax = 0, OverCharge = 0;         // and of its class tax and its late-evening charge
        Extended Whole = 0, Taken = 0;  // its lines' prices, and what the returns before this one took of them
        // What all its other returns took of its lines, those stored after this one too, and the charges that they
        // carry; not known where one of them is in another currency or takes from another taxed bill as well.
        Extended TakenByOthers = 0, CarriedTax = 0, CarriedVat = 0, CarriedClassTax = 0, CarriedOverCharge = 0;
        bool CarriedKnown = false;
        // Its lines stand as stored, carrying the table's charges by their prices (LinesCarryChargesByPrice).
        bool ChargesByPrice = false;
        bool InOtherCurrency = false;  // than the stored return's
        // Of the stored return alone in another currency, what it gave back of the charges as stored.
        std::optional<KeptChargesBack> KeptBack;
    };
    // What the lines of a return of taxed bills carry back of their table's charges.
    struct TableChargesBack
    {
        Extended Tax = 0, Vat = 0, ClassTax = 0, OverCharge = 0;
        Extended VatBeside = 0;  // of the VAT, what sales adding it on top charged beside their goods
    };

private:
    class LineCosting;
    class LineWriter;
    class Rules;
    class Saver;
    struct Adjustment;
    static constexpr int PriceShowRight = 13;

    // InsUpBill, told whether the caller has looked for a stored bill of the same uuid already.
    void WriteBill(const BillWriting& writing, bool storedLookedFor);

    bool Permitted(int right) const { return !CheckPermissions || FRights[right]; }
    // Stores a value that differs and fires its event; answers whether it did.
    template <class T>
    bool Change(T& field, const std::type_identity_t<T>& value, int event)
    {
        if (field == value)
            return false;
        field = value;
        FireBillEvent(event);
        return true;
    }

    void LoadBillType(int id);
    void ClearHeader(bool setDefaults);
    void ForgetIdentity();
    void RefreshPaid();
    void GroupSerialLines(int first, int count);
    void UngroupSerialLine(int index);

    void SettleLinesAndPostings();
    std::optional<Extended> CalcLinesAndPostings();
    Extended CalcIncludedVat(Extended linesTotal, Extended charged);
    void SplitAdjustmentVat();
    void ShareReturnOverOrigins();
    void SetLinesGross(Extended gross);
    Extended BaseBeforeLinesOwn() const;
    Extended BaseAfterLinesOwn(const Adjustment& which) const;
    Extended SumLines();  // answers their total, with any VAT that their prices include
    void CalcTableTaxes(Extended linesTotal);
    // As the bill stands now, stored or opened from where it was stored. While it is being opened it is kept whatever
    // changes, and the bill as it stands once opened is what an unchanged bill is.
    void KeepLateCharge(bool opening = false);
    Extended DistributeCostAndVat(Extended linesTotal);  // answers the lines' VAT
    void SumInsurance();
    void CalcGrandTotal();
    void CheckLineRules();
    void SettlePoints(Extended total);
    bool PointsActive() const;
    void SetLinesTotal(Extended total, std::optional<Extended> base = std::nullopt);
    // A return's lines come to what their sales or purchases charged for them: each one's rounding at the cent comes
    // back with its lines, the last return of them taking what the others left.
    Extended WithRoundingOfOrigins(Extended linesTotal) const;
    // Of a return that adds the VAT on top of a sale whose prices included it, what the sale's lines that the returns
    // took with these came to without their VAT, and the VAT that they booked, `allTaken` where those are all its
    // lines; and what these carry beside others.
    std::optional<std::pair<Extended, Extended>> TakenOfIncludedSaleOnTop(const QString& origin,
                                                                          bool* allTaken = nullptr) const;
    Extended CarriedBesideOthers(Extended all, Extended carried, Extended mine) const;
    // What its lines carry back so beside their prices, which the percents of the sale are not of.
    mutable Extended FNetRoundingOnTop = 0;
    // Of a return whose every priced line takes back the rest of its sale's line, the rounding of the sale's prices
    // that makes it give back what those lines booked, where the return's own parts at the cent come a cent beside it.
    std::optional<std::pair<QString, Extended>> RoundingAtRestsOfWholeLines(Extended charged) const;
    // Of a return that, with the others, takes back every unit of a taxed sale without a discount or an addition, the
    // rounding that makes its lines give back what the sale's lines booked beside its table's charges, less what the
    // other returns' lines booked beside theirs.
    std::optional<Extended> RoundingOfTaxedSaleTakenBackWhole(const QString& origin, Extended value) const;
    std::map<QString, Extended> FRoundingAtRests;
    Extended VatWithRoundingOfOrigins(Extended linesVat) const;
    void TakeLinesAdjustmentsRoundingOfOrigins();
    bool TakesRoundingOfOrigins() const;
    bool KeepsRoundingOfSalesGone() const;
    Extended WithRoundingOfSalesGone(Extended linesTotal) const;
    struct Returned
    {
        Extended Value = 0, Vat = 0;
        Extended Discount = 0, Addition = 0;  // the lines' own, as they were priced
        bool InAnotherCurrency = false;       // some of them are in another currency than this bill
        // What all the other returns of the origin, those stored after this bill too, took at the lines' prices, and
        // what they carry of each, after the origin's rounding that they took; unknown where one of them is in
        // another currency than this bill or was stored without its part of the rounding.
        struct Others
        {
            Extended Value = 0, Vat = 0, Discount = 0, Addition = 0;
            Extended ValueCarried = 0, VatCarried = 0, DiscountCarried = 0, AdditionCarried = 0;
            Extended Units = 0;  // of their priced lines
        };
        std::optional<Others> ByOthers;
    };
    // What a return takes of each origin's rounding, as its lines store it.
    struct OriginRounding
    {
        Extended Value = 0, Discount = 0, Addition = 0, Vat = 0;
    };
    mutable std::map<QString, OriginRounding> FRoundingOfOrigins;
    // What a stored return's lines took of each origin's rounding as it was stored, and the bill as it stood then;
    // none of an origin whose lines were stored before they kept it.
    struct RoundingsAsStored
    {
        std::map<QString, OriginRounding> Of;
        // Of each origin whose lines all kept what they took of its VAT's rounding.
        std::map<QString, Extended> Vat;
        std::optional<QString> Typed;
    };
    std::optional<RoundingsAsStored> FRoundingsAsStored;
    void KeepRoundingsOfOriginsAsStored();
    bool RoundingsStandAsStored() const;
    const OriginRounding* StoredRoundingOf(const QString& origin) const;
    void WriteRoundingsOfOrigins() const;
    Returned ReturnedBefore(const QString& origin) const;
    void SetAdjustment(const Adjustment& which, Extended value);
    void SetAdjustmentPercent(const Adjustment& which, Extended percent);
    void StoreAdjustment(const Adjustment& which, Extended value);
    void DerivePercent(const Adjustment& which);
    Extended Following(const Adjustment& which, Extended percent, Extended base) const;
    void FollowPercent(const Adjustment& which, Extended base);
    Extended LeftGivenOtherReturns(const Adjustment& which, Extended value, Extended base) const;
    Extended LeftOfSalesNotHere(const Adjustment& which) const;
    // Of the sales that the lines here are of, what their discount or addition has left given what all the other
    // returns carry of it; unknown where a line is of a sale not known here or what the others carry of it is not.
    std::optional<Extended> LeftOfSalesWithLinesHere(const Adjustment& which) const;
    Extended NoMoreThanSalesLeave(const Adjustment& which, Extended value) const;
    Extended NoMoreThanLeftOf(Extended share, Extended whole, Extended carried) const;
    bool ChangedSinceStored() const;
    bool HeldToLeftOfSales() const;
    bool HeldBesideSharesAtRates() const;
    Extended WhatLinesKeepOfSeveral(const Adjustment& which, Extended value) const;
    bool FollowsSalesAsStored() const;
    struct SaleShare
    {
        Extended Here = 0, Before = 0;  // of the sale's value, what these lines take, and what those before took
        // Taken as the sale shared the value over its rates, on rates whose lines come back whole with these: what is
        // left of them given the other returns is in it already.
        bool ByRates = false;
        // Where these lines bring back the last of every rate's lines, what the other returns leave of the value.
        std::optional<Extended> Rest;
    };
    std::optional<SaleShare> ShareOfSaleValue(const Adjustment& which) const;
    void TakeOfferOnTheTotal(Extended discount);
    void RecallOfferOnTheTotal();
    bool MayTakeAdjustment(const Adjustment& which, Extended value, int refusedEvent);
    struct KeptAdjustment
    {
        Extended Value, Percent, StoredPercent;
        bool SetAsPercent, Held, StoredOfLinesAfterOwn;
        Extended Total;  // the bill's total before the entry
        Extended Offer;  // the offer on the total beside the discount
    };
    KeptAdjustment Keep(const Adjustment& which) const;
    void RefuseNegativeTotal(const Adjustment& which, const KeptAdjustment& kept, int refusedEvent);
    void GiveBack(const Adjustment& which, const KeptAdjustment& kept);
    struct AdjustmentSide;
    AdjustmentSide SideOf(const Adjustment& which) const;
    bool KeptOnBriefBill(int account) const;
    Extended LeastDiscount() const;
    void PostAdjustment(const Adjustment& which);

    void ApplyBranchRules();
    bool FitToStoreToBranch(int branchId);
    void AssignStore(int id);
    void AssignToStore(int id);
    void MoveLinesOfStore(int oldStore, bool fromStore);
    void TakeStoreAccounts(int oldStore);
    void TakeClientDefaults(const BillClientRecord& old);
    void LoadClientDiscountByClasses();
    void LoadPaymentConditionDefaults();
    void RepriceForNewClient(int oldClient, Extended oldDiscountPercent);
    bool IsOverCreditLimit() const;
    bool HasOverduePayments() const;
    BillCosting Costing() const;

    bool LoadOneBill(int id, const BillLoading& loading);
    void KeepLoadedOrigin(int linesBefore, Extended debitBefore, Extended creditBefore);
    void StateOriginAsThisTypeStatesVat(int linesBefore, const QList<std::pair<Extended, Extended>>& postingsBefore,
                                        bool withVat, std::optional<Extended> sale = std::nullopt,
                                        const QList<int>& tableCharges = {});
    // Of the postings that a taxed bill just loaded brought from `from` on, those of its table's charges, where this
    // bill is a return of it.
    QList<int> TableChargePostingsOf(const Row& header, int from, bool fromPointOfSale) const;
    // What the lines of a bill charged its client with their VAT, in its currency; nothing where one has not booked it.
    std::optional<Extended> ChargedByLinesOf(int id, bool fromPointOfSale) const;
    // What the lines of such a bill carry of the VAT of its origins, line by line, and the figures of the bill that it
    // holds for; none where an origin's lines did not all come, in their order and at their quantities.
    struct VatOfOrigins
    {
        struct Line
        {
            int Material = 0;
            Extended Amount = 0, Vat = 0;
        };
        std::vector<Line> Lines;
        bool Whole = true;
        std::optional<QList<Extended>> Figures;
    };
    std::optional<VatOfOrigins> FVatOfOrigins;
    void KeepVatOfOrigin(int origin, int linesBefore, bool fromPointOfSale);
    void SettleVatOfOrigins();
    void TakeOwnAdjustmentsLeftOfOrigins();
    void KeepVatOfOriginsAsStored(int storedId);
    // Whether such a bill stands as it was loaded or stored, its lines then carrying their origins' VAT.
    bool StandsAsLoadedFromOrigins() const;
    void LoadBillHeader(const Row& row, const BillLoading& loading);
    void LoadIdentity(const Row& row, const BillLoading& loading);
    void ShowStoredPercents();
    void LoadClient(const Row& row, const BillLoading& loading);
    void LoadAddTbInfoRec(int billId, const BillLoading& loading);
    void LoadDelivryReco(bool fromPosBill);
    void TakeStoresOfLines();

    // The steps of a save that write the lines, and the rows beside them.
    void WriteLines(BillSaveRun& run);
    void PlaceLineInStores(TDc_bill_detail& line, bool hasStore) const;
    void RecordPoints(const BillSaveRun& run, int origin) const;
    void WriteTableRow(const BillSaveRun& run);
    void WriteHotelOperation(const BillSaveRun& run) const;
    void WriteDeliveryRow(const BillSaveRun& run);
    void WriteOtherAccountRows(const BillSaveRun& run) const;
    Extended PointsOf(const TDc_bill_detail& line) const;
    BillDetailRow RowOf(const TDc_bill_detail& line, bool hasStore) const;
    AddTbInfoRec TableRow() const;
    QList<ExtraPostingRow> ExtraPostingRows() const;
    DateTime SideRowMoment(const TDC_OtherAccounts& posting) const;

    Tu_session& FSession;
    BillCallbacks FCallbacks;
    std::bitset<34> FRights;
    int FDisableCalcBillStack = 0;
    bool FUsePos_bill;
    bool FEditMode = false;
    bool FDisableGroupOffer = false;
    AgreedRemovals FAgreedRemovals;
    Undo FUndo;
    KeptLineFigures FLineFigures;
    Extended FLinesSum = 0;  // what the lines came to when they were last summed
    // Of each origin, what the returns stored before this bill took of its lines, at their prices, and their VAT.
    mutable std::map<QString, Returned> FReturnedBefore;
    mutable int FReturnedBeforeOf = -1;             // the bill that they were read for
    mutable int FReturnedBeforeCur = -1;            // and its currency
    bool FOriginLinesAsTheyWere = false;            // the origins' lines are loaded whole, without their returns
    Extended FLinesDiscountVat = 0;                 // what the lines' own discounts carry of the VAT, as summed
    Extended FLinesAddVat = 0;                      // and their own additions
    std::pair<Extended, Extended> FStoredPercents;  // of the discount and the addition, as the bill was loaded with
    // Whether each was stored of the lines after their own discounts and additions, by sales since deleted, and nothing
    // was typed in its place since.
    std::pair<bool, bool> FStoredOfLinesAfterOwn;
    // A table's late-evening charge, worked out from the clock as the table is served. A stored bill keeps what it
    // charged, opened again at any hour, while it stands as it was stored on the same table; moved to another day or
    // table, or changed, it is worked out anew, and moved or changed back it charges what it stored.
    struct KeptLateCharge
    {
        int Table = 0;
        DateTime Day;
        Extended Charge = 0;
        std::optional<QString> Typed;  // the bill as it stood when stored or opened; none while it is being opened
    };
    std::optional<KeptLateCharge> FKeptLateCharge;
    // What the table's charges moved on the addition's side since the postings last gave the bill its values.
    Extended FTableChargesMoved = 0;
    // Of the tax's VAT that a return whose prices include the VAT gives back, what its sales charged on top of their
    // goods: it stands beside the goods, as it was paid, not within them.
    Extended FTableVatBesideGoods = 0;
    // A bill made from part of its origins keeps the share of their discount and addition that its lines are of
    // theirs, while its lines change, until either is typed.
    bool FAdjustmentsFollowOrigins = false;
    // A stored return whose discount or addition was its own: what its lines were stored with is the VAT of their net
    // then, not what its sales booked on them.
    bool FStoredWithFiguresOfItsOwn = false;
    Extended FOriginsTaken = 0;                     // what the bills made before from the origins took of their lines
    std::pair<Extended, Extended> FOriginPercents;  // of the origins' discount and addition
    // Of a bill made from several origins, each origin's own: the lines taken from it carry its discount and addition.
    struct OriginPart
    {
        QString Uuid;
        Extended Base = 0, Discount = 0, Addition = 0;
        Extended Taken = 0;                            // what the bills made before took of its lines
        bool TakenAsReturned = false;                  // as the returns' own lines took it, not its lines less the rest
        Extended Left = 0;                             // of its lines, what was left of them as they were loaded
        std::pair<Extended, Extended> StoredPercents;  // as it was stored with
        std::pair<Extended, Extended> Percents;        // that its lines carry
    };
    std::vector<OriginPart> FLoadedOrigins;  // what each origin gave as the bill was filled from several
    std::vector<OriginPart> FOriginParts;    // that the bill follows
    // Bills gone that lines were taken from, a sale deleted under its returns: their lines carry of its discount and
    // addition at the percents that they were stored with.
    std::vector<OriginPart> FGoneOrigins;
    std::vector<OriginPart> OriginsGoneOf(const std::map<QString, Extended>& bases) const;
    struct GoneAsStored
    {
        RateShare Shares;  // of the sale's discount and addition, where every line kept them
        bool SharesKnown = true;
        Extended Vat = 0;     // that the lines booked
        Extended Net = 0;     // so too
        Extended OwnVat = 0;  // as they were costed, in the bill's currency
    };
    std::optional<std::map<Extended, GoneAsStored>> GoneLinesAsStored(const QString& origin) const;
    // Where the prices include the VAT, a return carries back, of each sale's discount and addition, what they carried
    // at each rate: what the sale's share at that rate gives on all that was taken back of its lines at that rate with
    // these, less what it gave on what the returns before this one took. So the returns of a sale, one after the
    // other, carry back its VAT at the cent.
    struct OriginRates
    {
        int Bill = 0;  // the only origin, that all the lines are of
        QString Uuid;  // or, of several, the one that its lines are of
        Extended Discount = 0, Addition = 0;
        std::map<Extended, Extended> Prices;  // its lines' at each rate, as it shared its values over the rates
        Extended Gross = 0;
        std::map<Extended, Extended> Taken;  // of those, what the returns before this one took
        std::map<Extended, Extended> Vat;    // where the VAT is added on top, what its lines booked at each rate
        // Stored while a type whose prices include the VAT and that shows it apart took it on top of the prices: what
        // a return takes of its discount and addition carries the VAT that it booked on them, on top of them.
        bool VatOnTop = false;
        // Of a type that adds the VAT on top of its prices alone: its lines' VAT, which the return's lines take back,
        // holds that of their share of its discount and addition, which then carry none beside it.
        bool VatInLines = false;
        // What all the other returns, those stored after this one too, took of its lines at each rate, and the VAT
        // that their lines carry there; unknown where one of them is in another currency than this bill.
        std::map<Extended, Extended> TakenByOthers, VatCarried;
        // Of those lines, the rounding of the sale's prices that they carry back beside their prices; unknown where
        // one of them was stored without it, or carries a rounding of the lines' own discounts or additions.
        std::optional<Extended> RoundingByOthers;
        bool CarriedKnown = false;
        QString Sale;  // its uuid, that its lines on the returns are of
        // What all the other returns carry at each rate of its discount and addition and of their VAT, as their lines
        // keep it; unknown where a line of one of them was stored without it.
        std::map<Extended, RateShare> SharesCarried;
        bool SharesKnown = false;
        // The quantity of its priced lines, and what all the other returns took of it.
        Extended Units = 0, UnitsByOthers = 0;
        // Whether the sale, or another return of it, states its prices with the VAT otherwise than this bill does.
        bool OfOtherVatKinds = false;
    };
    std::vector<OriginRates> FOriginRates;
    // Of a return of one sale beside returns of the other kind of VAT, what its lines come to beyond what the sale's
    // lines that they bring back the last of booked less what the returns before it booked of them, and that rest's
    // VAT. Of a part, bringing back some of those lines' units beside the returns before it: what the sale's lines
    // booked for the units up to it, at the cent, stands for what they booked.
    std::optional<std::pair<Extended, Extended>> LeftOfSaleBesideOtherKinds(const OriginRates& origin,
                                                                            bool part = false) const;
    // Of such a return, the discount that gives back that rest beside its share of the addition.
    std::optional<Extended> DiscountLeftBesideOtherKinds(const OriginRates& origin, bool part = false) const;
    // On a type without VAT, the origins as one part each, at no rate: what a return takes of their discount and
    // addition beside the other returns is found on them as at the rates of a type with VAT.
    std::vector<OriginRates> FOriginsAtNoRate;
    const std::vector<OriginRates>& OriginsAsParts() const;
    bool TypeHasVat() const;
    bool PercentsOfLinesAfterOwn() const;
    Extended PartPriceOf(const TDc_bill_detail& line) const;
    // What this return takes of each origin's discount and addition at each rate, by the origin's uuid: its first line
    // of the origin at the rate keeps it, for the other returns of the origin to read.
    std::map<std::pair<QString, Extended>, RateShare> FRateSharesOfOrigins;
    // On a type without VAT, what the return takes of each origin's discount and addition, all of it at no rate.
    // Where asked, what each would take beside the returns before this one alone.
    // Where bases are given, of lines that come to those of each sale.
    const OriginRates* SoleOriginOfLines() const;
    // The only origin of a return, where its lines name it beside lines that name no sale: those are then none of its.
    const OriginRates* OnlyOriginBesideLinesOfNoSale() const;
    static bool IsOfOrigin(const OriginRates& origin, const TDc_bill_detail& line, bool beside);
    Extended LeftOfOnlyOrigin(const OriginRates& origin, bool discount,
                              const std::map<QString, Extended>& lastRateOf) const;
    const OriginRates* SoleOriginBesideGone() const;
    bool OthersCarryWhatTheirLinesTook(const Adjustment& which, Extended carried, const OriginPart* of = nullptr) const;
    Extended CarriedOfSale(const OriginRates& origin, bool discount) const;
    bool BooksRestOfSales(const Adjustment& which, Extended value) const;
    bool NoReturnMadeAfterOf(const QStringList& sales) const;
    // Whether this return being made, beside all the other returns of the sale, takes just what is left of its lines,
    // beside others that carry shares of it: it then gives back the rest of the sale's discount and addition as they
    // stand.
    bool TakesRestOfSale(const OriginRates& origin) const;
    bool TakesLastUnitsOfSale(const OriginRates& origin) const;
    std::optional<Extended> StoredAtRateVat(const QString& sale, Extended rate, bool discount) const;
    std::optional<Extended> VatLeftOfHeldRest(const OriginRates& origin, Extended rate, bool discount, Extended gross,
                                              Extended moved) const;
    std::map<QString, Extended> RestOfEachSale(const Adjustment& which, Extended booked,
                                               const std::map<QString, Extended>& bases,
                                               const std::map<QString, Extended>& given) const;
    Extended OffsetOfSalesTakenOff(const Adjustment& which) const;
    std::map<std::pair<QString, Extended>, Extended> HeldBackAsEdited(const Adjustment& which,
                                                                      bool lastUnits = false) const;
    Extended HeldAtRatesGone(const Adjustment& which) const;
    std::map<QString, RateShare> SharesOfOriginsAtNoRate(std::map<QString, RateShare>* beside = nullptr,
                                                         const std::map<QString, Extended>* bases = nullptr) const;
    // Of those, the discount's or the addition's together, where every line with a base is of a sale that they cover.
    std::optional<Extended> KeptOfOriginsAtNoRate(const Adjustment& which,
                                                  const std::map<QString, Extended>& bases) const;
    // Of an origin's discount or addition at a rate, what this return takes and its VAT: what the origin's share there
    // gives on all that the returns took, less what the others carry where that is known, else less what it gave on
    // what the returns before this one took. `heldBack` is set where the return of a sale's last units keeps its part
    // there and holds back beside it what the others carry beyond theirs, with what it holds back there.
    struct HeldBack
    {
        bool Held = false;
        Extended Beyond = 0;  // the sale's rest there less the part kept
        bool Estimated = false;
        bool AsEdited = false;  // asked for what an edited return holds back so, as its lines stand
    };
    std::pair<Extended, Extended> TakenAtRate(const OriginRates& origin, Extended rate, Extended atRate, Extended took,
                                              bool discount, bool withVat, HeldBack* heldBack = nullptr) const;
    Extended AdjustmentVatAt(Extended part, Extended rate) const;  // of a part of the discount or the addition
    std::vector<OriginRateVat> FAdjustmentVatOfOrigins;
    bool FOriginsInAnotherCurrency = false;
    std::map<const TDc_bill_detail*, KeptShare> FSharesAsStored;
    // Of the bill being saved, what its lines kept before it wrote them anew; unset, they are read where they stand.
    mutable std::optional<std::map<const TDc_bill_detail*, OwnShareAsStored>> FOwnSharesAsStored;
    std::optional<std::vector<LineShare>> OwnSharesKeptAsStored(const std::vector<LineShare>& shares) const;
    // What a bill stored with its VAT on top of prices that include it stood as when it was opened: while it stands so,
    // it keeps the VAT that it was stored with.
    std::optional<QList<Extended>> FVatOnTopAsStored;
    QList<Extended> VatFigures() const;
    void KeepVatOnTopAsStored(int storedId);
    // So for the insurance of such a bill stored with its insurance taken of the lines' net and VAT: what it stood as
    // when it was opened, its lines' insurance percents with it.
    std::optional<QList<Extended>> FInsuranceWithVatAsStored;
    QList<Extended> InsuranceFigures() const;
    void KeepInsuranceWithVatAsStored(int storedId);
    void KeepSharesAsStored();
    std::map<const TDc_bill_detail*, KeptShare> StoredSharesOfLines() const;
    // A stored return's lines as stored, and its discount and addition: a value that does not follow its sales, as it
    // was stored, keeps on the lines what they carried of the sales' at the rates.
    struct RateSharesAsStored
    {
        std::map<const TDc_bill_detail*, KeptShare> Lines;
        Extended Discount = 0, Addition = 0;
        RateShare Carried;  // by all its lines as stored, those removed since too
        int Currency = 0;   // the bill's, and its rate, as stored: what its lines booked in the company's is at it
        Extended Rate = 0;
    };
    std::optional<RateSharesAsStored> FRateSharesAsStored;
    // So for a return that keeps what it was stored with: its lines keep the shares that they carried while its
    // discount (or its addition) stands as stored and those lines do.
    std::optional<RateSharesAsStored> FKeptSharesAsStored;
    // What an origin's part at a rate gives on all that the returns took of its lines at that rate with these, and on
    // what those before took.
    std::pair<Extended, Extended> TakenOfPart(const OriginRates& origin, Extended rate, Extended atRate,
                                              Extended took) const;
    std::map<Extended, Extended> PricesOfOrigin(const OriginRates& origin) const;
    std::map<Extended, Extended> BookedVatOf(const OriginRates& origin) const;
    bool StoredWithVatOnTop(const OriginRates& origin) const;
    bool SoldWithVatOnTopOnly(const OriginRates& origin) const;
    bool LinesStateSaleWithVat(const OriginRates& origin) const;
    bool SoldWithVatIncluded(const OriginRates& origin) const;
    // Where the VAT is added on top, a return's lines of each origin at each rate take their origin's discount less
    // its addition there, and together the VAT that the origin booked on them.
    struct ReturnedShare
    {
        QString Uuid;  // of the origin, or nothing where the bill has only one
        Extended Rate = 0;
        Extended Deduction = 0;
        Extended Vat = 0;
        bool AsStored = false;  // the VAT that the lines of a sale deleted under the return booked, as they stand
    };
    std::vector<ReturnedShare> FReturnedShares;
    Extended FReturnedDrift = 0;  // of the value that follows the origins, what their shares at the rates leave
    // The sales of whose discount or addition it holds back so beside its parts (TakenAtRate).
    std::set<QString> FHeldBackSales;
    // What it holds back so of each sale at each rate, the discount's less the addition's.
    std::map<std::pair<QString, Extended>, Extended> FHeldBackAtRates;
    // A sale's line as the returns take it back: how many of it it sold, the VAT of its own that it booked on them, and
    // how many of it the other returns took.
    struct ReturnedLine
    {
        Extended Sold = 0, Vat = 0, Taken = 0;
        Extended Net = 0;              // what it sold for, after its own discount and addition
        Extended Carried = 0;          // of its VAT, what the other returns of it carry
        bool CarriedKnown = true;      // false where some of them are in another currency than this bill
        bool Elsewhere = false;        // the sale is in another currency than this bill
        std::optional<Extended> Rate;  // that its lines were sold at, where they were at one
        // Sold with the VAT on top, taken back with it in the price: the line gives back its part of `Net`.
        bool NetOfSale = false;
    };
    mutable std::map<QString, std::optional<ReturnedLine>> FReturnedLines;
    std::optional<ReturnedLine> ReturnedLineOfSaleWithVatOnTop(const TDc_bill_detail& line,
                                                               const std::function<Sql(Extended)>& sameAt) const;
    Extended VatBesideNetOfSale(const TDc_bill_detail& line, const ReturnedLine& sale, Extended vat) const;
    std::optional<Extended> SoldAtWithoutVat(const TDc_bill_detail& line) const;
    // Of the lines of a stored return, the quantity, the price, its own discount and addition and the VAT of its own
    // that each was stored with.
    struct StoredReturnedLine
    {
        Extended Amount = 0, Price = 0, Vat = 0, Own = 0;
        bool Known = false;  // stored with its shares at the rates: a VAT of nothing is what it booked
        bool Here = false;   // a line of this bill, not the sale's line that a line just loaded came from
    };
    mutable std::map<int, std::optional<StoredReturnedLine>> FStoredReturnedLines;
    // Of a sale's lines of an item at a price that a return takes back, what a unit came to, the quantity sold and the
    // insurer's part booked of each, and what the other returns took; of a stored return's lines, the quantity, the
    // price, the percent and the insurer's part each was stored with, and its bill's insurer.
    struct ReturnedInsurance
    {
        struct SoldLine
        {
            Extended Unit, Amount;
            std::optional<Extended> Insured;  // in this bill's currency; none without its rate
            bool Converted;
        };
        struct TakenLine
        {
            Extended Unit, Amount;
        };
        std::vector<SoldLine> Sold;
        std::vector<TakenLine> Taken;
    };
    mutable std::map<QString, ReturnedInsurance> FReturnedInsurance;
    mutable std::map<int, std::optional<std::array<Extended, 5>>> FStoredReturnedInsurance;
    // A stored return that follows its sales at once keeps, while it stands as it was stored, the cost and the VAT that
    // each of its lines booked and what it took of each sale's rounding of the VAT: its sales may have changed since,
    // and worked out from them as they are now, its figures would move on a save that changes nothing. Changed, it
    // follows its sales as they are; changed back, it books what it stored.
    struct KeptReturnFigures
    {
        struct StoredLine
        {
            Extended Amount = 0, Price = 0, Cost = 0, Vat = 0;
            Extended BookedNet = 0, BookedVat = 0;  // with its share of the bill's discount and addition
            std::optional<RateShare> AtRate;  // of its sale's discount and addition; none stored before it was kept
        };
        std::map<int, StoredLine> Lines;          // by the line's id
        std::map<QString, Extended> RoundingVat;  // of each sale
        std::optional<QString> Typed;             // the bill as it stood when opened; none while it is being opened
    };
    std::optional<KeptReturnFigures> FKeptReturn;
    bool FSharesOfKeptReturn = false;  // the shares as stored are those that it keeps while it stands so
    void KeepReturnFiguresAsStored();
    KeptReturnFigures StoredReturnFigures() const;
    bool KeepsReturnAsStored() const;
    // Without VAT, a stored return follows its sales only once its lines change: what its lines were stored with, of
    // which each keeps its cost while the return stands as it was opened.
    std::optional<KeptReturnFigures> FKeptCostsAtNoRate;
    bool KeepsCostsAtNoRate() const;
    void KeepVatOfRestsAtRates();
    void KeepStoredCostsAtNoRate();
    std::map<const TDc_bill_detail*, KeptShare> FSharesAtNoRateAsStored;  // its lines' of FKeptCostsAtNoRate
    void CostTaxedReturnAsItsOwn();
    void KeepRestOnLastPart(const OriginRates& origin, bool discount, const std::map<QString, Extended>& lastRateOf,
                            Extended& rest, const std::function<void(const RateVat&)>& post);
    std::map<std::pair<QString, Extended>, RateShare>::iterator KeptPartOfSole(const OriginRates& sole, Extended rate);
    void KeepRestOnLastLineOfSales(bool discount, bool addition, Extended tax);
    void KeepRestOnLinesOfSales(bool discount, Extended& rest, const std::map<Extended, Extended>& prices,
                                Extended gross, const std::function<void(const RateVat&, const QString&)>& post);
    void KeepAdjustmentVatAsStored();
    Extended KeepStandingShares(const Adjustment& which, std::vector<RateVat>& parts);
    const KeptReturnFigures::StoredLine* StoredFiguresOf(const TDc_bill_detail& line) const;
    struct OriginAdjustments
    {
        Extended Base = 0, Discount = 0, Addition = 0;
        Extended Taken = 0;
        std::pair<Extended, Extended> StoredPercents;
        std::vector<OriginPart> Parts;   // of several origins
        std::vector<OriginRates> Rates;  // of each origin, where a return of it carries their VAT back
    };
    std::vector<OriginRates> RatesOfOrigins(const std::vector<OriginPart>& parts) const;
    // Where the lines are what is left of the origins, loaded whole (a return being made), they give what the returns
    // before took wherever one of those is in another currency; so do, for a stored return, what all the returns took
    // (the rates' Taken, as its sales loaded beside every return give it) less its own lines and those after it.
    enum class TakenFrom
    {
        Returns,
        LinesLeft,
        AllReturns
    };
    void TakeRatesOfOrigins(std::vector<OriginRates> rates, TakenFrom from = TakenFrom::Returns);
    // A stored return opened again follows its sales as its lines change, beside what the other returns of them
    // took; what it was stored with stands while its lines do.
    struct StoredReturn
    {
        Extended Base = 0;
        std::pair<Extended, Extended> Values, Percents, Offsets;
        std::pair<bool, bool> Follows;  // the discount and the addition that its sales gave
        // Stored as its lines' share of the sale before the sale was changed: changed, its lines take their part as
        // the sale now stands.
        std::pair<bool, bool> SharedBeforeSaleChanged;
        // Made of one sale with VAT, the value that its sale's value shared by its lines' prices gives: so it goes on.
        std::pair<bool, bool> Shared;
        // Without VAT, where each of its lines is of a sale whose share it keeps: its value is what its lines keep.
        bool BooksWhatLinesKeep = false;
        // Of several sales, what the lines of each kept of its discount and addition beside what its percents gave
        // them as stored; none where a line was stored without its share.
        std::map<QString, std::pair<Extended, Extended>> OffsetsOfSales;
        // Edited to fewer lines of its sale's rest, what it held back beside its parts at each sale's rate: its offset.
        std::pair<std::map<std::pair<QString, Extended>, Extended>, std::map<std::pair<QString, Extended>, Extended>>
            HeldAtRates;
    };
    std::optional<StoredReturn> FStoredReturn;
    // Its sales are looked up only when its lines first change: what it was stored with until then.
    struct StoredLines
    {
        Extended Base = 0;
        std::map<QString, Extended> Bases;  // of the lines taken from each bill
        bool UntilChanged = false;          // follows its sales only once its lines change
        bool SharesAtRates = false;         // its lines carry a share of their sales' discount or addition
        // Without VAT, what its lines carried of their sales' discount and addition, all of it at no rate.
        std::map<const TDc_bill_detail*, KeptShare> AtNoRate;
    };
    std::optional<StoredLines> FStoredLines;
    std::map<QString, Extended> BasesByOrigin() const;
    // A stored return with VAT and a discount or an addition follows its sales as soon as it is worked out: its sales'
    // discount and addition carry their VAT back at their rates beside what the returns before took. So does one whose
    // lines carry a share at their rates where that of the whole rounds to nothing.
    bool FollowsSalesAtOnce() const;
    bool LinesCarrySharesAtRates() const;
    void FollowSalesOfStoredReturn(const StoredLines& stored);
    struct OtherReturns
    {
        std::pair<Extended, Extended> Carried;  // their discounts and additions together
        int Count = 0;
        std::map<int, std::pair<Extended, Extended>> Each;  // each one's, by its id, as their postings hold them
        bool OwnFigures = false;  // one of them carries a value that is, or may be, no share of the origins'
    };
    std::optional<OtherReturns> PostedByOtherReturns() const;
    bool OriginsGiveNothingOn(int other, bool discount) const;
    // Read once as the origins are taken, for the bill that they were read for.
    mutable std::optional<std::pair<int, std::optional<OtherReturns>>> FPostedByOthers;
    const std::optional<OtherReturns>& PostedByOthers() const;
    bool OthersStandAsOneMadeAgainLeftThem(const Adjustment& which, const OtherReturns& others) const;
    Extended BaseReturnedBefore(const QString& origin) const;
    Extended BaseOfOtherReturns(const QString& origin, bool storedBefore = false) const;
    Extended TakenAsOtherReturnsStoredIt(Extended taken, Extended roundedApart, const QString* origin) const;
    QString OriginUuid() const;  // of the only origin
    Extended ShareOfOrigins(const Adjustment& which, Extended base) const;
    Extended ShareOfOrigins(const Adjustment& which, Extended base, const std::map<QString, Extended>& bases) const;
    Extended ShareOfOriginsBeside(const Adjustment& which, Extended base,
                                  const std::map<QString, Extended>& bases) const;
    OriginAdjustments KeepOriginAdjustments() const;
    Extended TakenOfOrigin(const OriginAdjustments& whole) const;
    Extended TakenOfPart(const OriginPart& part) const;
    void TakeWhatWasTakenOf(OriginPart& part) const;
    // All returned of an origin with lines of this base here: what the others took beside them. Where what they took is
    // counted as their own lines took it, never beyond the origin's lines, and the origin's lines where these take all
    // that was left of them.
    Extended ReturnedWith(const OriginPart& part, Extended here) const;
    void TakeShareOfOrigins(const OriginAdjustments& whole);
    Extended LinesBaseOf(const QString& origin) const;
    Extended LineBase(const TDc_bill_detail& line) const;
    Extended ShareOfOriginParts(const Adjustment& which, const std::map<QString, Extended>& bases) const;
    // Of a return of several sales that follows them, what its lines that name none of them take of its discount or
    // its addition: the sales' percents together on their base, as its value takes it; nothing where there are none.
    Extended PartOfLinesOfNoSale(const Adjustment& which) const;
    Extended DeductionOfLinesOfNoSale() const;  // the discount's part less the addition's
    // A return of a restaurant's taxed bills carries back, of each one's tax and the tax's VAT, what they give on all
    // that the returns took of its lines up to this one, less what they gave on what those before took: so the returns
    // of a bill give its tax back at the cent, on its tax account, and the last of them takes the rest.
    std::vector<OriginTax> FOriginTaxes;
    void TakeTableTaxOfOrigin(const Row& header, bool fromPointOfSale);
    void LoadTableTaxesOfOrigins();
    // Of one sale alone with `ofSale`, its uuid.
    TableChargesBack ReturnedTableCharges(const QString& ofSale = QString()) const;
    Extended LinesTakenOf(const OriginTax& origin) const;
    // What the lines here carry back of the tables' charges, which stand beside the addition, and of the tax's VAT.
    std::pair<Extended, Extended> ReturnedTableTax() const;
    Extended TableChargesBackHere() const;  // what the table's charges of this return came to in the last run
    // What of the addition's side the table's charges hold, which no percent of the addition gives.
    Extended ChargesInAddition() const;
};

using TDc_bill = TBC_bill;

// Holds the totals back over a batch of changes, and recomputes them once at its end. A failure of that recompute
// rises, unless another one is already on its way.
class CalcBracket
{
public:
    explicit CalcBracket(TBC_bill& bill) : FBill(bill) { FBill.DisAbleCalcBill(); }
    ~CalcBracket() noexcept(false);
    Q_DISABLE_COPY_MOVE(CalcBracket)

private:
    TBC_bill& FBill;
    int FExceptions = std::uncaught_exceptions();
};
