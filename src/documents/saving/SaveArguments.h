// The named arguments of checking, saving and deleting a bill. The defaults make the usual call.
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "core/sql/IdList.h"
#include "platform/DateTime.h"

class TDc_bill_detail;

struct BillChecking
{
    bool CheckRefAmount = true;
    bool AGenerateBond = true;
    bool ACheckHAveItems = true;
};

struct StockChecking
{
    bool CheckResturantLimit = false;
    bool CheckSn = true;
    // Only the lines like this one are checked, and a failure is only listed: nothing is raised or asked.
    const TDc_bill_detail* ASpecialItem = nullptr;
    bool CheckLimitExceed = true;
};

struct OpenAmountChecking
{
    bool JustForCheck = true;  // else the lines are cut down to what is open
    bool withmsg = true;
    bool CheckForRef = true;
    bool AGetAllOrginBills = false;
};

struct ReferenceUse
{
    QString Rid;
    int BillId = 0;
    int clientId = 0;
    int Inout = 0;
    bool WorkAsRturn = false;
};

struct DelegateSale
{
    int DelId = 0;
    int ExceptBillId = 0;
    bool ISLaterBill = true;  // on credit
    Extended BillVal = 0;
    Extended BillPaymentVal = 0;
    Extended CurEqual = 1;
};

struct BillSaving
{
    bool CheckDataVaildation = true;
    bool GroupSameData = false;
    bool SetAlterUser = true;
    bool GenerateNewBillTid = true;
    bool ARetransFerBillDetails = true;
    bool ARetransFerBillPoints = true;
    bool AGenerateBond = true;
    bool ACheckHAveItems = true;
    bool GenerateNewRid = false;
    // The caller's own writes, which stand or fall with the bill's. It runs last, when the bill has its id and number,
    // and not again when the save turns out to repeat one whose answer was lost.
    TProc AlsoWrite = {};
};

struct BillWriting
{
    bool AddToPtpLog = true;
    bool GenerateNewBillTid = true;
    bool SetAlterUser = true;  // an edit records who made it, and keeps the creating user
    bool RetransFerBillDetails = true;
    bool TransferBond = false;  // a voucher even though the type makes none by itself
    bool TransFerStor = false;  // likewise the stock effect
    bool ARetransFerBillPoints = false;
    bool AGenerateBond = true;
    bool GenerateNewRid = false;
    // The lines are held again to what their origins still have open, under the books' lock, as the rules before the
    // save held them.
    bool HoldToOpenAmounts = false;
    TProc AlsoWrite = {};
};

struct BillDeleting
{
    bool CheckDelVaildation = true;
    TProc SendToRecycle = {};   // called inside the transaction, while the bill is still whole
    bool JustRelease = false;   // the bill stays, and only leaves its origins
    bool ForceDelBill = false;  // asks nothing, and removes or detaches whatever is in the way
    int ReDirectRealtedBillToBillID = 0;
    int RedirectReleasedOrgin = 0;
    int RedirectReleasedOrginId = 0;
    bool AddToPtpLog = true;
    QString TransActionLogUuid = {};
    bool DeletePaperNote = true;
    bool DeleteBillHeader = true;
    bool ReCalcCost = true;
    TProc AlsoWrite = {};  // the caller's own writes, which stand or fall with the delete
};

// What has just happened to a bill.
struct BillChange
{
    OPerationMode Mode = MyInsert;
    bool ReCalcCost = true;
    bool AddToPtpLog = true;
    QString TransActionLogUuid = {};
    IdList BillMatList = {};  // the materials that the bill had as stored: of a deleted bill, or of an edited one
    QString AExchangeUUid = {};
};

struct ReservationUpdate
{
    int ABill_Id = 0;
    int ABilltypeid = 0;  // 0: the stored bill's
    bool AFordelete = false;
    bool AGeneratedBillUseReservation = false;
};

// The lines whose costs are worked out anew. What is left out sets no limit.
struct CostScope
{
    int Bill_Id = 0;
    int BillTypeid = 0;
    int Brid = 0;
    DateTime Frmdate = {};
    DateTime todate = {};
    int MatId = 0;
    TFuncBoolean CheckCancelFunc = {};
    TProc IncProgressPro = {};
    TProcWithIntParam SetProgressMax = {};
};

// What the person agreed to during the checks. It is removed by the save, once every rule has passed.
struct AgreedRemovals
{
    QString BillUuid = {};  // the consent holds for this bill alone
    bool ConformityRows = false;
    int SettlementsOfVoucher = 0;
};
