// The bills that bills of other types may take over, with their reference state and their totals. A bill finds the
// origins that hold its materials by it. It may run inside a Transaction.
#pragma once

#include "accounts/functions/AccFunctionTypes.h"
#include "catalogue/stock/StockTypes.h"
#include "core/sql/Conditions.h"
#include "core/sql/QueryPlan.h"

class Tu_session;

enum class ReferenceState
{
    Any,
    Open,  // and a type may take it over without a limit of days
    Closed,
    ClosedByHand,
    Expired,
};

// What a summary has a row for.
enum class FindRefGroup
{
    Bill = 1,  // no summary
    BillType,
    Client,
    Date,
    PayType,
    Branch,
    User,
};

enum class FindRefOrder
{
    Number = 1,
    BillType,
    Date,
    Client,
    Reference,
};

// An empty serial and a specification 0 match any.
struct WantedLine
{
    int Material = 0;
    QString Serial = {};
    SpecIds Spec = {};
};

// Whatever is left out sets no limit; a list that is given empty keeps no bill.
struct FindRefFilter
{
    std::optional<IdList> BillTypes = {};
    std::optional<IdList> NextBillTypes = {};  // limits the types that may take a bill over, not the bills
    int BranchId = 0;                          // of it and its sub-branches, or sent to them
    ReferenceState RefState = ReferenceState::Any;
    std::optional<QList<WantedLine>> Lines = {};  // the bill holds one of them
    IdList OriginBills = {};                      // these pass in any state
    IdList ExceptBills = {};

    DateRange Dates = {};
    DateRange ReceiptDates = {};
    int AccountId = 0;  // the bill's voucher posts to it
    int BillId = 0;
    qint64 BillNo = 0;
    qint64 FromBillNo = 0;
    qint64 ToBillNo = 0;
    int OperationKind = -1;
    QString Ref = {};  // R_ID
    QString Notes = {};
    int PayType = 0;  // 1 cash, 2 credit
    int PayMethod = 0;
    int CostCentreId = 0;
    int PosId = 0;
    bool JustPosBills = false;
    int StoreId = 0;
    int FromStoreId = 0;
    int ToStoreId = 0;
    bool NoStoreEffect = false;
    bool NoVoucher = false;
    int Direction = 0;
    int ClientGroupId = 0;
    int ClientId = 0;
    int DelegateId = 0;
    int WaiterId = 0;
    int DriverId = 0;
    int UserId = 0;
    int ToBranchId = 0;
    int TableCode = 0;
    Extended TotalFrom = 0;
    Extended TotalTo = 0;
    Sql CustomCondition = {};   // on `bill`; begins with "and"
    Sql SpecialCondition = {};  // without "and"

    int CurId = BasicCurrencyId;  // of summaries and totals
    QList<FindRefGroup> GroupBy = {FindRefGroup::Bill};
    FindRefOrder OrderBy = FindRefOrder::Number;
    bool OneRowPerBill = true;  // else one for each type that may take it over
};

// Main has the bills (Bill_ID ...) or their summary; Second has totalBill, CountBill and their parts by direction.
ReportRows GetFindRefReport(Tu_session& session, const FindRefFilter& filter);
QueryPlan FindRefReportPlan(Tu_session& session, const FindRefFilter& filter);
