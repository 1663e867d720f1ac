// How much of each line of an origin bill its follow-up bills have taken over, and how much is left. The references
// report shows it; a bill checks its quantities and closes its origins by it. It may run inside a Transaction.
//
// A row stands for the like lines of an origin, or of the origins that were taken over together. Quantities are in
// base units and include gifts: ReqAmt, submittedAmt (negative) and the rest, subMat. Every row also has mid1, ispr1,
// matname, utname, Mat_Col1 to 6, the dimensions, m_count, Matserv_id, MatDiscount, CalcUt_id, m_sn, Price, Acc_Notes,
// expd, the specification ids, Material_code, barcode, SubBillid, and of the origin Bill_Id, OrginBillid, OrginBilltid,
// bill_uuid, Bill_Type_ID, BType_Name, Client_Name, R_ID, Movement_Date, bill_status, Notes and orginhasstor.
#pragma once

#include "catalogue/stock/StockTypes.h"
#include "core/sql/Conditions.h"
#include "core/sql/Query.h"
#include "session/records/VoucherOrigin.h"

class QueryPlan;
class Tu_session;
class WorkTables;

// The bills of one side, origins or follow-ups. Whatever is left out sets no limit.
struct RefBillFilter
{
    IdList Bills = {};
    std::optional<IdList> BillTypes = {};  // an empty list keeps no bill
    int BranchId = 0;                      // of it and its sub-branches, or sent to them
    int ClientId = 0;
    DateRange Dates = {};
    QString Notes = {};
    QString Ref = {};  // R_ID
    bool NoVoucher = false;
    bool NoStoreEffect = false;
    int UserId = 0;
    Extended TotalFrom = 0;
    Extended TotalTo = 0;
    int PayType = 0;  // 1 cash, 2 credit
    qint64 BillNo = 0;
    int AccountId = 0;  // the bill's voucher posts to it
    int DelegateId = 0;
    int CostCentreId = 0;
    IdList MaterialIds = {};
    Sql CustomCondition = {};  // on `bill`; begins with "and"
};

struct RefSqlRequest
{
    enum State
    {
        AnyState,
        OpenOrigins,
        OtherOrigins,
    };

    int OrgBillId = 0;
    IdList OrgBillList = {};  // also the order of the rows
    int ExceptSubBillId = 0;
    RefBillFilter Org = {};
    RefBillFilter Sub = {};
    int OrgToBranchId = 0;
    int OrgStoreId = 0;  // with its sub-stores
    int StoreId = 0;     // of the lines of both sides
    QString SerialNo = {};
    IdList SubLineIds = {};
    int SubDirection = AnyDirection;
    std::optional<bool> SubWorkasResturn = {};
    int RefState = AnyState;
    VoucherOrigin BondOriginKind = VoucherOrigin::Bill;
    bool ApplyRights = false;  // the user's rights and the login branch, as every report applies them

    bool NoRemainFilter = false;  // also the rows of which nothing is left, and origins closed by hand
    bool ShowUnused = false;      // also the lines that nothing has taken yet
    IdList RefBillTypes = {};     // limits those to these types
    bool ShowUnmatched = false;   // also what was taken beyond the origins
    bool SubLinesOnly = false;    // the follow-up lines instead, unmatched

    // A follow-up line always matches by material, sections, serial and expiry. These must agree too:
    bool MatchPrice = false;
    bool MatchOrigin = false;  // Bill_OrginId
    bool MatchSpec = false;    // those that the company groups references by
    // Only together with WithDelvStore; the origin's stores then keep rows apart, but where a follow-up line of a type
    // that takes of any store takes of them.
    bool MatchDelvStore = false;
    // A row for each colour, size, source, percent, serial and expiry of the origin's lines, for a caller that makes
    // lines of the rows. A follow-up line that need not agree in them, or in the store, may take of several rows: it
    // counts in them as far as they have room, its own first.
    bool KindsApart = false;
    // delvstor of an origin that moves its goods from or to stores of its own: those stores, as of a follow-up. The
    // store that its lines name to be delivered from stays in line_delvstor.
    bool StoresOfOwnLines = false;
    // Of a bill held to what is open for it, which is not among the follow-ups: what each of its lines takes, and the
    // rows that it may take it of, by their first origin line, in the order it takes of them. A follow-up line that
    // may take of several rows leaves that room to it while it finds room in the others, as it leaves room to the
    // lines that take of one row alone.
    struct KeptRoom
    {
        Extended Amount;
        QList<int> Rows;
    };
    QList<KeptRoom> RoomKeptFor = {};

    bool WithLineLists = false;     // bdlist, orginbdlist: comma lists of line ids
    bool WithOrgLineId = false;     // orgindetid
    bool WithCosts = false;         // orgincost, SubCost: of a base unit
    bool MaskCosts = false;         // they read 0 where the user may not see the price
    bool WithUnits = false;         // orginUtEqual, orginUtid, SubUtEqual, SubUtid
    bool WithCurrencies = false;    // orginCurId, orginCurEqual, SubCurId, SubCurEqual
    bool WithOrgClient = false;     // orginclientid, orginClient_AccId
    bool WithRefIds = false;        // orginRefId, SubRefId
    bool WithBranches = false;      // orginbill_brid, Subbill_brid
    bool WithDelvStore = false;     // delvstor, line_delvstor
    bool WithCostCentre = false;    // CC_Id, CC_Name
    bool WithDelegate = false;      // del_Name
    bool WithStoreNames = false;    // Storage_Name, ToStorage_Name
    bool WithSplitAmounts = false;  // subMatJustAmt, subMatJustGift, with ReqAmtJust... and submittedJust...
    bool WithStatistics = false;    // subStatistics_Amount, ReqStatistics_Amount, submittedStatistics_Amount
    bool WithRecordGuid = false;    // RecordGuid, a key of the row
    bool WithCustomFields = false;  // those of bills, under their query names

    Sql ResultTable = {};  // keeps the rows in a work table of this name
    Sql BillTable = "bill";
    Sql DetailTable = "bill_detail";
    Sql RefTable = "bill_references";
    Sql SubBillTable = {};  // by default the origins' tables
    Sql SubDetailTable = {};
};

// The rows, open. ResultTable and tblsubbills, the follow-up lines, live as long as `tables`.
TQuery GetRefReportSql(WorkTables& tables, Tu_session& session, const RefSqlRequest& request);
TQuery GetRefReportSql(Tu_session& session, const RefSqlRequest& request);
QueryPlan RefReportPlan(Tu_session& session, const RefSqlRequest& request);
// Selects the follow-up lines of such a plan, each once.
Sql EachFollowUpLine();
