// The named arguments and the results of the stock functions (catalogue/stock/StorFunctions.h). Quantities are in base
// units unless a comment says otherwise.
#pragma once

#include "catalogue/stock/StockKey.h"
#include "core/Tag.h"
#include "core/sql/Sql.h"

// The values of bill.Bill_Orgin that stock figures look at.
namespace StockOrigin {
inline constexpr int CustomerOrder = 1;
inline constexpr int Reservation = 11;
inline constexpr int Exchange = 17;
}  // namespace StockOrigin

// One batch of a material in a store.
struct Mat_Amt
{
    static constexpr int NoStore = -1;  // the part of a need that no stock covers

    int Storage_ID = 0;
    QString Storage_Name, Storage_Code;
    int Material_ID = 0;
    QString Material_Code, Material_AName;
    Extended Material_Amount = 0;
    Extended Material_StatisticsAmmount = 0;
    QString Material_Unit2;
    DateTime Expire_Date;
    QString ISProcess, Mat_UTName;
    int Mat_UtId = 0;
    bool Mat_Exp = false;
    SectionValues Mat_col;
    Extended Mat_Price = 0;
    Extended MatBuyPrice = 0;
    QString m_Sn;
    int BillTypeId = 0;
    Extended TotalMatPrice = 0;
};
using TMatDividArr = QList<Mat_Amt>;

struct BatchFilter
{
    int Mat_ID = 0;
    bool Expire = false;   // by expiry date, and then over all dates
    DateTime UpDate = {};  // else up to this day
    int brid = 0;
    int SpecialStorId = 0;
    int ExceptBillId = 0;
    bool HasSn = false;
    QString Sn = {};
};

struct AmountSplit
{
    BatchFilter Batches;  // its Sn is set from CurMatSn and JustSn
    int Store_ID = 0;     // 0: any
    Extended Amount = 0;
    Extended UtEqual = 0;
    TMatDividArr MAtAr = {};  // given out already
    bool AmDiv = false;       // ends with the shortfall, in store Mat_Amt::NoStore
    QString CurMatSn = {};
    DateTime CurMatExp = {};
    bool CheckIfamountAvilable = false;  // one batch that covers it all is answered whole
    bool JustSn = false;
};

struct AmountBefore
{
    int unit_id = 0;      // answers in this unit
    int IgnorBillid = 0;  // left out, and so are the issues of bills with a higher id
    int BeforeBDId = 0;   // the bill's own lines before this one count
};

// How far the history is read, and what lies in stock up to there.
struct StockWindow
{
    BillPosition Position;
    Extended CurAmt = 0;
    Extended ReservedAmt = 0;  // the shortage that the last receipt taken in has covered
};

struct MatBalance
{
    Extended mat_amount = 0;
    Extended mat_statstic = 0;
};

struct LimitJoin
{
    Sql MatIdField;
    bool AddStorageTojoin = false;
    int StrId = 0;
    Sql StorageField = {};
};

struct LimitChoice
{
    bool MInLimit = false;
    Extended DefVal = 0;
    bool GetFrmItemCardIfNoLimit = false;
};

struct CostAndAmount
{
    Extended Cost = 0;
    Extended Amount = 0;
};

// The lines of a lot beside one bill: of those after it, how many there are, how many set the cost and how many went
// at another cost; how many were saved out of the order of the days beside it; of all, the base quantity and the value
// that they booked, each signed as it moves the stock.
struct LotBeside
{
    int Later = 0;
    int LaterReceipts = 0;
    int LaterAtOtherCost = 0;
    int OutOfOrder = 0;  // saved after the bill and dated before it, or before it and dated after it
    Extended Amount = 0;
    Extended Value = 0;
};

struct AverageCostOptions
{
    bool GetMatAmount = false;  // also the quantity on hand, in the unit asked for
    // When no positive quantity was found, or none was asked for: the last cost before this bill, if one is named.
    bool GetLastCostIfNotExists = false;
    BillPosition Bill = {};
};

struct CostBeforeBillOptions
{
    bool ExceptBillItems = false;
    Extended AddAmount = 0;
    Extended AddAmountPrice = 0;  // the value of AddAmount in the base currency
    // The lines of that bill are left out from that line on.
    int uptoBillId = 0;
    int uptobilldetailid = 0;
    bool GetLastCostIfNotExists = false;
};

struct ActualAverageOptions
{
    int beforebill = 0;
    DateTime Movement_Date = {};
    bool GetLastCostIfNoAmount = false;
    int CurrentBillId = 0;
};

// The receipts whose balance rows get their last cost anew. What is left out sets no limit.
struct LastCostScope
{
    int bill_id = 0;
    int ExceptBill = 0;  // its lines give no cost
    DateTime FrmDate = {};
    DateTime todate = {};
    int Matid = 0;
    int brid = 0;
    std::optional<IdList> BillTypeList = {};
};

struct TFiFoRec
{
    Extended Amount = 0;  // in the unit asked for
    Extended Value = 0;   // the cost of one such unit
};

// The batches that an issue draws from, the oldest first.
struct TFiFoList
{
    void Add(Extended amount, Extended value) { List.append({amount, value}); }
    int count() const { return int(List.size()); }
    Extended GetAmount(int index) const { return List.value(index).Amount; }
    Extended GetValue(int index) const { return List.value(index).Value; }
    void Clear() { List.clear(); }

    QList<TFiFoRec> List;
};

struct FifoRequest
{
    static constexpr Extended WholeStock = -1;

    Extended RequestAmt = WholeStock;  // in the unit asked for
    Extended ReturnAmt = 0;            // added to the stock as it is
    Extended ReversedAmount = 0;       // held for other lines, in the unit asked for
    bool EffectAVG = false;            // only receipts of types that feed the average
    int BeforeBDId = 0;
    TFiFoList* FiFoList = nullptr;
    // The cost that a save books, which is the stock's whatever the user may see.
    bool IgnorPricePrivilage = false;
    // And read from every bill of the branch, whatever types the user may use (PriceOptions::CompanyCost).
    bool CompanyCost = false;
};

// The columns of a conversion into another currency. The query must join that currency's bulletin.
struct BillCurrencyColumns
{
    Sql BillCurId = "bill.Cur_Id";
    Sql BillCurEqaul = "bill.Cur_Equal";
    Sql CurBullTbl = {};
};

struct LineValue
{
    bool IgnorPricePrivilage = false;
    bool GetRowTotal = false;  // else for one unit of the line
    bool GetOver = false;      // the whole difference between gross and net price, not only the line's own columns
    Sql UnitTbl = {};
    bool ExcludeVat = false;
    Sql ATbBillDet = "bill_detail";
};

struct BillTotalExpression
{
    bool addas = false;
    bool IgnorPricePrivilage = false;
    bool DecVatValue = false;
    bool decInsurVal = false;
    Sql ATbBill = "bill";
};

struct LineCostExpression
{
    bool addas = false;
    bool IgnorPricePrivilage = false;
    bool CheckCostPricePrivilage = true;
};

struct BillRowScope
{
    Sql TblName = "bill";
    bool ShowHideRoutedPerLevel = false;  // routed rows stay visible
    bool AddAnd = true;
};

struct CashCloseCheck
{
    bool AIsPosBill = false;
    int CurBill_Id = 0;
    int CurBond = 0;
    bool ACheckOPtion = true;  // passes while the company does not ask for the check
};

// One column for each specification, indexed by SpecSection.
using SpecColumns = std::array<Sql, SpecSection::Specifications>;
// bd_colorid ... and mat_colorid ..., without a table unless one is given.
SpecColumns LineSpecColumns(const Sql& table = {});
SpecColumns BalanceSpecColumns(const Sql& table = {});

struct SpecType
{
    QString Fieldcaption;
    Sql FieldName;  // of the material card
};

// A specification value; id 0 is none.
struct SpecValue
{
    int Id = 0;
    QString Name = {};
};

struct SpecCondition
{
    bool BillTable = false;  // on the lines, else on the material card
    int SectionId = 0;
    Sql Mattb_SepcFieldname = {};
    Sql SepcTb_Fieldname = {};
    Sql BillDetTablesName = "bill_detail";
    SpecValue Value = {};
    bool CheckUseMatSpec = true;
};

// What a report's form chose, and the columns that it is tested against.
struct SpecFilter
{
    SpecValue Color, Size, Source, Percent;
    QString ChecmicalTxt, NoteTxt, ManuCompTxt;
    int MatSupid = 0;
    Sql BillDetTablesName = "bill_detail";
    SpecColumns CardColumns = {"Material_Color", "Material_Size", "Material_Source", "Material_Percent"};
    SpecColumns LineColumns = LineSpecColumns();
};

struct SerialMatch
{
    IdList Materials;  // one for each line that carries the serial
    // Of the first of those lines.
    TMatSpec MatSpec;
    TMatDiminstion MatDiminstion;
    DateTime MatExpDate;
};

struct BarcodeColumn
{
    Sql AsFieldNAme = {};
    bool AddAs = false;
    bool AddComma = false;
};

struct SectionColumns
{
    bool justgetcol = false;  // the values, never their sums by store
    bool ignorchecksecuck = false;
    bool JustAddColumns = false;  // empty placeholders
};

// The stored direction of bill and order types is 1 in, -1 out, 0 transfer.
inline constexpr int AnyDirection = -2;

struct BillTypeFilter
{
    IdList SpecialIds = {};
    Sql SpecialOrderBy = {};  // with its "order by"
    bool GetRefBillType = false;
    int BType_iO = AnyDirection;
    std::optional<bool> WorkasResturn = {};
    bool OutBillOutRetrun = false;  // sales and their returns
};

struct BillSideOptions
{
    bool CheckHaveBond = false;
    bool AddAnd = true;
};

// An entry of a list that a person chooses from.
struct CodedChoice
{
    QString Text;
    int Code = 0;

    bool operator==(const CodedChoice&) const = default;
};
using CodedChoices = QList<CodedChoice>;

// The codes of unit choices besides a position and those of UnitOrder.
namespace UnitChoiceCode {
inline constexpr int AllUnits = 60000;
inline constexpr int BeforeFirstSection = 1000000;
}  // namespace UnitChoiceCode

struct UnitChoices
{
    bool GetVariableUnits = false;
    bool AddFirstUnit = false;
    Tag DefaultUntiName = {};
    bool AddSellUt = false;
    bool AddbuyUt = false;
    bool ShowAllUnits = false;
};

// The accounts of a material for one bill type; -1 is not set.
struct Tmat_accs
{
    int m_acc = -1;
    int m_sup_acc = -1;
    int m_dic = -1;
    int m_dic2 = -1;
    int m_add = -1;
    int m_gift = -1;
    int m_addgift = -1;
    int m_acccost = -1;
    int m_accstor = -1;
    int m_cc = -1;
    int m_vat = -1;

    bool operator==(const Tmat_accs&) const = default;
};
