// The named arguments and the results of the operations of a bill's header.
#pragma once

#include "catalogue/stock/prices/PriceTypes.h"
#include "core/QorvanGlobalTypes.h"
#include "core/sql/Fields.h"

class TBC_bill;
class TDc_bill_detail;

struct StoreQuestion
{
    bool SetFromStor = true;
    bool MatchSn = false;
    QString TryStorName = {};
};
// Asks the screen to choose a store for a line; true when one was chosen.
using TShowStorListFunc = std::function<bool(TBC_bill& bill, TDc_bill_detail& line, const StoreQuestion& question)>;

struct BillSetup
{
    bool LoadBillDefaults = true;
    TShowStorListFunc ShowStorListFunc = {};
    bool AUsePos_bill = false;
};

struct BillCallbacks
{
    TErrorMsg ErrorMsg = {};
    TDialogMsg DialogMsg = {};
    TClassEvent BillEvent = {};
    TShowProgress ShowProgress = {};
    TIncProgress IncProgress = {};
    TCloseProgress CloseProgress = {};
    TInputDialoge InputDialoge = {};
};

struct BillClearing
{
    bool SetDefaults = true;
    // Either of these two keeps the header.
    bool JustReload = false;
    bool FillForRefrence = false;
    bool AClearBillDetails = true;
};

// The defaults open a stored bill.
struct BillLoading
{
    bool JustReload = false;  // the contents alone: this bill keeps its identity
    bool FillNewBuyPrice = false;
    bool FillBillOtherAccs = true;
    bool FillForRefrence = false;  // from every bill of the origin list
    bool FillBillDetails = true;
    bool AClearBillDetail = true;
    bool FillFromPOsBill = false;
};

struct ReferenceLoading
{
    bool ALoadRefBill = true;
    bool AClearBillDetails = true;
    bool JustCheckRef = false;
    bool AGetAllOrginBills = false;
    bool ALoadFromPOsBill = false;
};

struct ClientChoice
{
    bool CheckCLientValidation = true;
    bool LoadClientDefaults = true;
};

struct BranchDefaults
{
    bool SetAllItems = false;
    bool SetDefaultCash = false;
};

struct BillNumberRequest
{
    int Btypeid = 0;
    DateTime BillDate = {};
    bool BillSeriPerBranch = false;
    int brid = 0;
    bool Is_billid = false;
    bool GetNewRid = false;
    DateTime UptoDate = {};
    bool AUsePos_bill = false;
};

// A header row as insert_bill writes it.
struct BillRow
{
    int Bill_ID = 0;
    int Client_ID = 0;
    int Bill_Type_ID = 0;
    qint64 Bill_No = 0;
    int Bill_Bonds_ID = 0;
    Extended Total = 0;
    int User_ID = 0;
    bool Is_Active = true;
    DateTime Create_Date = {};
    QString Notes = {};
    int Bill_Madeen_Acc = 0;
    int Bill_Dean_Acc = 0;
    DateTime Movement_Date = {};
    int Operation_Kind = 0;
    bool Is_Audit = false;
    bool Pay_Type = false;
    QString R_ID = {};
    int Bill_Man_ID = 0;
    int CC_ID = 0;
    Extended Payment_Val = 0;
    int Cur_Id = 1;
    Extended Cur_Equal = 1;
    int Client_AccId = 0;
    int Bill_Orgin = 0;
    int Bill_OrginId = 0;
    int TB_ID = 0;
    DateTime Create_Time = {};
    DateTime Bill_CheckTime = {};
    qint64 bill_tid = 0;
    Extended bill_disc = 0;
    int Del_id = 0;
    Extended Del_Per = 0;
    int Pos_id = 0;
    int pr_level = 0;
    QString bill_prepaidsn = {};
    int cashtype = 0;
    Extended cashper = 0;
    Extended BillAdd = 0;
    DateTime bill_cdatetime = {};  // zero: the server's time
    int bill_brid = 0;
    int alteruid = 0;
    DateTime alterdatetime = {};
    int bill_resdetid = 0;
    int bill_status = 0;  // -1: none
    Extended bill_vatval = 0;
    int bill_vatstat = 0;
    int bill_inscomp_id = 0;
    QString bill_insCardno = {};
    int bill_insclass_id = 0;
    Extended bill_insval = 0;
    int bill_printcount = 0;
    QString bill_uuid = {};
    int bill_tobrid = 0;
    int bill_extref1 = 0;
    int bill_extref2 = 0;
};

// The columns of a bill's header, once: in the order of the arguments of acc_insup_bill, which insert_bill passes, and
// those that an edit updates, which are all but the ones marked OnInsert.
constexpr Written OnInsert = Written::OnInsert;
inline constexpr auto BillRowColumns = std::tuple{
    Field{"Bill_ID", &BillRow::Bill_ID, Stored::Plain, OnInsert},
    Field{"Client_ID", &BillRow::Client_ID},
    Field{"Bill_Type_ID", &BillRow::Bill_Type_ID},
    Field{"Bill_No", &BillRow::Bill_No, Stored::Plain, OnInsert},
    Field{"Bill_Bonds_ID", &BillRow::Bill_Bonds_ID, Stored::Plain, OnInsert},
    Field{"Total", &BillRow::Total},
    Field{"User_ID", &BillRow::User_ID, Stored::Plain, OnInsert},
    Field{"Is_Active", &BillRow::Is_Active, Stored::Plain, OnInsert},
    Field{"Create_Date", &BillRow::Create_Date, Stored::DateOnly, OnInsert},
    Field{"Notes", &BillRow::Notes, Stored::Trimmed},
    Field{"Bill_Madeen_Acc", &BillRow::Bill_Madeen_Acc},
    Field{"Bill_Dean_Acc", &BillRow::Bill_Dean_Acc},
    Field{"Movement_Date", &BillRow::Movement_Date, Stored::DateOnly},
    Field{"Operation_Kind", &BillRow::Operation_Kind},
    Field{"Is_Audit", &BillRow::Is_Audit, Stored::Plain, OnInsert},
    Field{"Pay_Type", &BillRow::Pay_Type},
    Field{"R_ID", &BillRow::R_ID, Stored::Trimmed},
    Field{"Bill_Man_ID", &BillRow::Bill_Man_ID, Stored::Plain, OnInsert},
    Field{"CC_ID", &BillRow::CC_ID},
    Field{"Payment_Val", &BillRow::Payment_Val},
    Field{"Cur_Id", &BillRow::Cur_Id},
    Field{"Cur_Equal", &BillRow::Cur_Equal},
    Field{"Client_AccId", &BillRow::Client_AccId},
    Field{"Bill_Orgin", &BillRow::Bill_Orgin, Stored::Plain, OnInsert},
    Field{"Bill_OrginId", &BillRow::Bill_OrginId, Stored::Plain, OnInsert},
    Field{"TB_ID", &BillRow::TB_ID},
    Field{"Create_Time", &BillRow::Create_Time, Stored::TimeOnly, OnInsert},
    Field{"Bill_CheckTime", &BillRow::Bill_CheckTime, Stored::Plain, OnInsert},
    Field{"bill_tid", &BillRow::bill_tid},
    Field{"bill_disc", &BillRow::bill_disc},
    Field{"Del_id", &BillRow::Del_id},
    Field{"Del_Pers", &BillRow::Del_Per},
    Field{"Pos_id", &BillRow::Pos_id, Stored::Plain, OnInsert},
    Field{"per_level", &BillRow::pr_level},
    Field{"bill_prepaidsn", &BillRow::bill_prepaidsn, Stored::Trimmed, OnInsert},
    Field{"cashtype", &BillRow::cashtype, Stored::Plain, OnInsert},
    Field{"cashper", &BillRow::cashper, Stored::Plain, OnInsert},
    Field{"BillAdd", &BillRow::BillAdd},
    Field{"bill_cdatetime", &BillRow::bill_cdatetime, Stored::MomentOrNull, OnInsert},
    Field{"bill_brid", &BillRow::bill_brid},
    Field{"alteruid", &BillRow::alteruid, Stored::Plain, OnInsert},
    Field{"alterdatetime", &BillRow::alterdatetime, Stored::MomentOrNull, OnInsert},
    Field{"bill_resdetid", &BillRow::bill_resdetid},
    Field{"bill_status", &BillRow::bill_status, Stored::NullIfMinusOne, OnInsert},
    Field{"bill_vatval", &BillRow::bill_vatval},
    Field{"bill_vatstat", &BillRow::bill_vatstat},
    Field{"bill_inscomp_id", &BillRow::bill_inscomp_id},
    Field{"bill_insCardno", &BillRow::bill_insCardno, Stored::Trimmed},
    Field{"bill_insclass_id", &BillRow::bill_insclass_id},
    Field{"bill_insval", &BillRow::bill_insval},
    Field{"bill_printcount", &BillRow::bill_printcount, Stored::Plain, OnInsert},
    Field{"bill_uuid", &BillRow::bill_uuid, Stored::Trimmed, OnInsert},
    Field{"bill_tobrid", &BillRow::bill_tobrid},
    Field{"bill_extref1", &BillRow::bill_extref1},
    Field{"bill_extref2", &BillRow::bill_extref2},
};

struct BillRowWriting
{
    OPerationMode Pmode = MyInsert;
    bool GenerateNewBillTid = true;
    bool UseSameBillTid = false;
    bool AddSignIn = false;
    bool GenerateNewRid = false;
};

struct WrittenBillRow
{
    int bill_id = 0;
    qint64 bill_tid = 0;
    QString R_ID;
};

struct BillRenumbering
{
    std::optional<IdList> BillTypes = {};  // none: all of them
    // Zero sets no bound.
    DateTime Frmdate = {};
    DateTime Todate = {};
    bool ReSortRid = false;  // from 1 within each closed till period
};

// The six prices of a unit card, in the bill's currency.
struct UnitCardPrices
{
    Extended Buy = 0;
    Extended Sell = 0;
    Extended HalfWholesale = 0;
    Extended Wholesale = 0;
    Extended Export = 0;
    Extended Distributor = 0;
};

struct ItemPriceRequest
{
    int Prtype = PriceKind::Sell;
    int BillPrType = PriceKind::None;  // stands in for a last price of 0
    StockKey Key = {};
    PriceBasis Basis = {};
    int clientId = 0;
    int MatServiceId = 0;
    bool ACheckPricePrivilage = true;
    MaterialVat Vat = {};
    bool UserTTc = false;
    int VatIndex = 0;
    // With currency 0, the prices, the VAT and the unit factor are read from the card.
    PriceCurrency MaterialCurrency = {.Id = 0};
    UnitCardPrices Prices = {};
};

struct ItemDiscountRequest
{
    int mid = 0;
    int MatClassId = 0;
    int clientId = 0;
    Extended ClientDiscount = 0;
    DiscountRequest Campaign = {};
    Extended InitVal = 0;
};

struct CashRounding
{
    bool BRounding = false;
    bool BRoundToCust = false;
    bool RoundToCompany = false;
    bool RoundTNearest = false;
    bool BRoundOnlyCash = false;
    Extended BRoundValue = 0;
    Extended MinBillRoundVal = 0;
    int BillTypeCurId = 0;  // the currency of BRoundValue
    bool Iscashbill = true;
    int BillCurId = 1;
};

struct IncludedVat
{
    bool UsePercent = true;
    Extended MatVal = 0;
    Extended VatPer = 0;
    Extended MatVatFixedVal = 0;
    Extended MatQuna = 1;
    Extended UtEQual = 1;
};

struct BillVatShare
{
    Extended BillValue = 0;
    Extended VatValue = 0;
    bool UseVat = false;
    int VatIndex = 0;
};

struct VatRateTotal
{
    Extended Percent = 0;
    Extended Vat = 0;
    Extended NetValue = 0;
};

struct SubBill
{
    int bill_id = 0;
    qint64 bill_tid = 0;
    QString TypeName;
};

struct SubBills
{
    QList<SubBill> Bills;
    bool HaveBrBill = false;
};

struct BillPaymentStatus
{
    bool IsPaid = true;
    Extended TotalPymentVal = 0;
    bool IsTherePayment = false;
    int LastPaymentId = 0;
};

// What decides how the lines of a bill type are costed.
struct BillCosting
{
    int Inpout = 0;
    bool WorkAsRetrunBill = false;
    bool BilltypeEffectAvg = false;
    bool Bill_HaveContinousInv = false;
    bool Gen_Bond = false;
    int Bill_ContinousInv_PrId = 0;
};
