// The named arguments and the results of the account query library (accounts/AccFunctions.h).
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "session/functions/FunctionTypes.h"

// The currency in which all rates are expressed; its own rate is 1.
inline constexpr int BasicCurrencyId = 1;

// An amount in a query, with the currency and the rate at which it was written.
struct AmountColumns
{
    Sql ValFld = "MM_Val";
    Sql CurIdFld = "acc_moneymoves.cur_id";
    Sql CurEqualFld = "acc_moneymoves.cur_equal";
};

// The currency that an amount is converted into: {3, 1.5L}, or by columns {"acc_account.Cur_Id", "currency.Cur_Equal"}.
struct TargetCurrency
{
    TargetCurrency(int id, Extended rate) : CurId("{}", id), CurEqual("{}", rate) {}
    TargetCurrency(Sql id, Sql rate) : CurId(std::move(id)), CurEqual(std::move(rate)) {}

    Sql CurId;
    Sql CurEqual;
};

// Whether the target's rate is the dated one that AddCurrBulletinjoin brought into the query, and under which alias.
struct RateSource
{
    bool CheckCurrencyBulletin = true;
    Sql CurBullTbl;
};
inline const RateSource WithoutBulletin{false, {}};

// One currency of a report that has a set of columns for each.
struct CurRec
{
    int Cur_Id = 0;
    QString Cur_Code;
    Extended Cur_Equal = 0;
    int Cur_MadeanCol = 0;
    int Cur_DaeanCol = 0;
    int Cur_BalCol = 0;
    int Cur_CurEqualCol = 0;
};
using TCurArray = QList<CurRec>;

// One period column of an ageing report.
struct TAccAgeDtSample
{
    QString ColCaption;
    QString fromDate;
    QString toDate;
    QString FldName;
    bool IsMadeam = false;
    bool IsDaen = false;
    Extended MadeanVal = 0;
    Extended DaenVal = 0;
    Extended BalVal = 0;
    int INdex = 0;
};
using TAccAgeDtSampleArr = QList<TAccAgeDtSample>;

// An entry of a choice of accounts.
struct AccountChoice
{
    int AccId = 0;
    int CurId = 0;
    int BranchId = 0;

    bool operator==(const AccountChoice&) const = default;
};

struct NamedId
{
    int Id = 0;
    QString Name;
};

// How the rows of a report's work table, which has a column acc_domain, add up into the accounts above them.
struct LevelRollUp
{
    Sql TempTblName;
    QList<Sql> ResulFields;    // taken from any one row of the group
    QList<Sql> SumFields;      // summed
    QList<Sql> GroupByFields;  // of the work table, unless they name a table
    Sql AccName;               // the three aliases of the account that rows add up into; the code is optional
    Sql AccId;
    Sql AccCode;
    int WantedLevel = 0;         // 0: any
    bool ShowOrginAccs = false;  // also the accounts above the wanted level
    bool GroyResultsByNewAcc = true;
};

// 0 and empty set no limit.
struct ClientFilter
{
    int GroupId = 0;  // with its subgroups
    int DelId = 0;
    Sql ClientCustomFieldsCondition;
    bool GetClientAccId = false;  // answers the clients' main accounts instead of their ids
    int ClientId = 0;
    IdList ClientList;
};

struct ClientTurnover
{
    int Client_id = 0;
    int Acc_id = 0;
    DateTime CurDate;
    int CurBond = 0;  // when given, only earlier vouchers and bills count
    int CurBill = 0;
    Extended CurClientPOints = 0;
};

// The notes that are not collected in full. 0 sets no limit.
struct OpenNotesFilter
{
    int AcciD = 0;
    int ClientId = 0;
    int CurId = BasicCurrencyId;  // of the result
    int BrId = 0;
    Extended CurEqual = 1;
    bool groupByClientId = false;
    Sql Conditions = {};  // further ones, on paper_note
};

enum MyFactor
{
    Bn_Larger,
    Bn_Smaller,
    Bn_LargerOrEqual,
    Bn_SmallerOrEqual  // with DTo: all earlier days, and that day up to the voucher
};

enum MovementType
{
    Mt_Both,
    Mt_Madean,
    Mt_Daen
};

// The postings that make up a balance. Whatever is left out sets no limit.
struct BalanceFilter
{
    int Acc_ID = 0;  // with all below it
    int CC = 0;      // likewise
    DateTime DFrom;
    DateTime DTo;
    int Pr_Id = BasicCurrencyId;  // the currency of the result
    Extended Pr_equal = 0;        // its rate on days without a dated one; 0: today's
    int Bid = -1;                 // a voucher id, bounding as `fact` says
    MyFactor fact = Bn_Larger;
    int Client_AccId = 0;
    std::optional<PostingOrigins> Origins;
    int FinalAcc = 0;  // the accounts that close into it, or into a final account below it
    int withoutbondid = 0;
    bool GetSpecificCur = false;  // only postings made in Pr_Id
    int BrId = 0;
    bool GetSubBranshers = true;  // without it even branch 0 stands for itself alone
    Sql BillFilterTbName;         // a work table with a column billid; only with FinalAcc
    MovementType AccMovementType = Mt_Both;
    int AuditBnStat = -1;
    bool JustGetCollectedPn = false;   // a paper note counts with its collected part
    bool AddBranchConditions = false;  // only what the login branch sees
    bool GetPostedBn = false;          // both or neither: all vouchers
    bool GetUnPostedBn = false;
    IdList AccList;
    int AGainstAccId = 0;
    int BillAccsType = 0;  // see FilterBondForSpecialBillAcss
    int UserId = 0;
    bool CheckPermissions = false;  // the user's level; without it only vouchers of level 1000 are left out
    int Client_Id = 0;
    Sql BnDetCustomFieldsCondition;
};

// Values of LastMoveFilter::AccMtype; any other takes every posting.
namespace MoveKind {
enum : int
{
    Any,
    Debit,
    Credit,
    CreditOutsideBills,
    DebitOutsideBills,
    BillDebit,
    BillCredit
};
}

struct LastMoveFilter
{
    int AccMtype = MoveKind::Any;
    int CurAccId = 0;
    DateTime FrmDate;
    DateTime todate;
    int Cur_id = BasicCurrencyId;  // of the result
    Extended CurEqual = 1;
    int SpecialClientAccsId = 0;
    int Ccid = 0;
    bool GroupByAcc = false;
    bool GroupByClientAccId = false;
    bool GroupByClientId = false;
    Sql Conditions = {};  // further ones, on acc_moneymoves and acc_bonds
};

// Both are zero when there is no such posting.
struct LastMove
{
    Extended Value = 0;  // without its sign
    DateTime Date;
};
