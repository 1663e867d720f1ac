// A kind of bill (sale, purchase, return, transfer ...): which way its goods move, what a new bill of it starts with,
// and how it is numbered, taxed, rounded and made from other bills.
#pragma once

#include "catalogue/PaymentCondition.h"
#include "core/QorvanGlobalTypes.h"
#include "core/sql/IdList.h"

// Values of BType_iO.
namespace BillDirection {
inline constexpr int Out = -1;
inline constexpr int Transfer = 0;
inline constexpr int In = 1;
}  // namespace BillDirection

// An account that every new bill of the type offers for an extra posting.
struct TDc_bill_account
{
    int id = 0;
    int acc_id = 0;
    int bill_type_id = 0;
    bool acc_effectcost = true;
};
using TDc_bill_accounts = QList<TDc_bill_account>;

struct BillTypeRecord
{
    int BType_ID = 0;
    // These four are written only once.
    int BType_order = 0;
    int BType_UID = 0;
    DateTime BType_Create_Date = Now();
    QString btype_uuid = QStringLiteral("getnewuuid");

    // Names and display.
    QString BType_Name;
    QString BType_EName;
    QString MenuName;
    QString MenuEName;
    int BType_FCol = int(0xFF000005);  // the system's window colour
    int BType_SCol = 0xFFFF;
    int per_level = 0;  // the level that may see the type's prices
    int DefBillPerlevel = 0;
    QString BType_idformat;
    QString BType_customfields;

    // Direction and kind.
    int BType_iO = BillDirection::Transfer;
    bool WorkasResturn = false;
    bool IsCashBill = false;
    bool BType_TempSave = false;
    bool BType_exchange = false;  // an out bill with an incoming half of type BType_inbillid
    bool BType_brxchange = false;
    int BType_inbillid = 0;
    bool BType_workasdiscountbill = false;
    int BType_discountbilltypeid = 0;
    bool BType_WorkAsBeginBalance = false;
    bool BType_briefbill = false;
    bool BType_continuousinv = false;
    int To_Cust = 0;

    // Accounts, voucher and cost centres.
    int BType_Madeen_Acc = 0;
    int BType_Daen_Acc = 0;
    int Bill_DisAcc_Acc = 0;
    int Bill_AddAcc_Acc = 0;
    int Bill_Del_Acc = 0;
    int BType_vat_Acc = 0;
    int BType_CostAcc = 0;
    int BType_StroageAcc = 0;
    int BType_delperacc = 0;
    bool BType_Has_Bond = true;
    int BType_bntype = 0;
    bool BType_autogeneratebn = true;
    bool show_acc_dest = true;
    bool CC_const4goods = false;
    bool CC_const4client = false;
    int BType_Defcc = 0;
    bool BType_enforce_cc = false;

    // Stores and reservation.
    bool BType_Has_Store = true;
    int BType_Def_Store = 0;
    int BType_Des_Store = 0;
    bool BType_autoeffectstor = true;
    bool BType_enforce_Sotr = false;
    bool BType_showstoritem = false;
    bool btype_usestockres = false;
    int btype_stockresbtypeid = 0;
    int btype_stockresfrmstor = 0;
    int btype_stockrestostor = 0;

    // Prices, cost and materials.
    int Pr_Type = 0;
    int BType_calccosttype = 0;
    int BType_CostPrType = 0;
    bool effect_avg = true;
    bool effectlastpr = true;
    bool UseClassStr = false;
    bool UseSellclasses = false;
    bool BType_UseDefCalcUt = true;
    int BType_DefCalcUt = 0;
    QString BType_specialmatlist;
    QString BType_specialclasslist;
    bool BType_hidemptyitems = false;
    bool BType_tranmatnet = false;
    bool BType_AppliePOsDiscount = false;
    int bill_type_Consumedmatprindex = 1;

    // Rounding.
    bool BillRounding = false;
    bool RoundToCust = false;
    bool RoundToCompany = false;
    bool RoundOnlyCash = false;
    bool RoundTonearest = false;
    Extended BillRoundValue = 0;
    Extended BillRoundMinValue = 0;

    // VAT.
    bool btype_usevat = false;
    bool btype_usettc = false;  // prices include it
    bool btype_showvatstat = false;
    bool BType_changevatper = false;

    // Numbering.
    qint64 BType_startbillid = 0;
    QString btype_billnumberingtype;  // the types that share one series, each of which holds this same text
    bool BType_BillSeriPerBranch = false;
    bool BType_distinct_Rid = false;
    bool BType_enforce_Rid = false;
    bool btype_showRdate = false;

    // Payment.
    int bt_defcurid = 0;
    bool BType_pc_enable = false;
    bool BType_enforce_pc = false;
    bool BType_askforpayment = false;

    // Bills made from other bills.
    QString btype_refbills;  // the types that they may be made from: "3","7"
    bool BType_checkref = true;
    bool BType_RefAutoLink = false;
    bool BType_ref_show = false;
    bool BType_enforce_ref_use = false;
    bool btype_hiderefclosedbills = true;
    bool btype_refupdatesourceprice = false;
    bool BType_ref_useorginstor = true;
    bool BType_ref_useorginclient = true;
    bool BType_ref_useorginbransh = true;
    bool BType_refloadbillstoritem = false;
    bool BType_refloadbillitems = true;
    bool BType_RefLoadPrice = true;
    bool BType_RefLoadDate = false;
    bool BType_RefLoadDisAddcAccs = true;
    bool BType_refUseOrginid = false;
    int BType_refOrginvalidationDays = 0;
    bool BType_refloadcc = true;
    bool BType_refShowBranchBills = false;
    bool BType_refmultiref = false;
    bool BType_refmanualclose = false;
    bool BType_RefloadServiceItems = true;
    bool BType_RefloadNetPrice = false;
    bool BType_RefloadLoasdExp = true;
    bool BType_RefloadLoasdPayType = true;
    bool BType_RefLockWhenLoadedByRef = true;
    bool BType_RefAllowPartLoad = true;
    bool BType_RefLoadRNum = false;
    int BType_RefCond_Classid = 0;
    int BType_RefCond_CCid = 0;
    int BType_RefCond_Storid = 0;
    int BType_RefCond_Colorid = 0;
    int BType_RefCond_Sizeid = 0;
    int BType_RefCond_Sourceid = 0;
    int BType_RefCond_Percentid = 0;
    bool DelOrginbill = false;

    // What must be filled in.
    bool BType_enforce_client = false;
    bool BType_enforce_del = false;
    bool BType_enforce_Color = true;
    bool BType_enforce_Size = true;
    bool BType_enforce_Source = true;
    bool BType_enforce_Percent = true;

    // Printing and notices.
    bool bill_type_AutoPrint = false;
    int bill_type_copycount = 0;
    QString Bill_header;
    QString Bill_matinfo;
    bool BType_SendSmsForClient = false;
    QString BType_SmsText;
    bool BType_SendEmail = false;
    QString BType_EmailReceivers = QStringLiteral("client");
    int BType_EmailTemplateId = 0;

    // No columns: loading works them out.
    QString Display_Name;
    bool FIsExchange = false;  // stored as a transfer
    bool AllowAmountChangePermssion = true;
    bool BType_RefShowPosBills = false;
    bool BType_ThereIsINsurance = false;
    TDc_bill_accounts bill_accounts;
};

// It may be copied and assigned.
class TDC_bill_type : public BillTypeRecord
{
public:
    explicit TDC_bill_type(Tu_session& session) : PaymentCondition(session), FSession(&session) {}

    void Clear();
    // An unknown id clears. `loadForBill` fits the type to the company and the user, and makes a transfer an out bill;
    // such a copy is not for saving.
    void LoadBillType(int id, bool loadForBill = false);
    // Raises 12001 and 12002 for an e-mail notice without receivers or template.
    bool SaveData(OPerationMode mode);

    bool IsInBill() const { return BType_iO == BillDirection::In; }
    bool IsOutBill() const { return BType_iO == BillDirection::Out; }
    bool IsBuy() const { return IsInBill() && !WorkasResturn; }
    bool ISXchange() const { return FIsExchange || (BType_exchange && IsOutBill()); }
    static bool CheckIFBillTypeIsBuyORReturnBuy(int direction, bool workAsReturn, bool effectAvg, bool checkAvg);
    bool CheckIFBuyORReturnBuy(bool checkAvg) const;
    // The account of the goods.
    int PackageAcc() const { return IsInBill() ? BType_Madeen_Acc : BType_Daen_Acc; }
    // Whether bills of some type may be made from this one's.
    bool HaveSubBills() const;

    IdList RefBillTypes() const { return IdList::Parse(btype_refbills); }
    IdList NumberingGroup() const { return IdList::Parse(btype_billnumberingtype); }

    TDC_PaymentCondition PaymentCondition;

private:
    void LoadAccounts();
    void FitForBill();
    void DissolveGroupsOf(const IdList& types) const;
    void JoinNumberingGroup();

    Tu_session* FSession;
};
