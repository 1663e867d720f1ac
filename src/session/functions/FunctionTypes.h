// The named arguments and the results of the shared functions (session/Dc_Functions.h).
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "core/sql/Sql.h"

#include <any>

// In all scopes, AddPerLevelCondition applies the user's own limits: the level and the list of permitted cards.

struct AccountScope
{
    bool FilterDisActiveItems = false;  // leaves out frozen accounts
    Sql Tbname = "acc_account";
    Sql BrField = "acc_brid";
    bool AddPerLevelCondition = true;
};

struct ClientScope
{
    Sql Tbname = "client";
    Sql BrField = "client_brid";
    bool AddPerLevelCondition = true;
};

struct CostCentreScope
{
    Sql Tbname = "acc_costcenter";
    bool AddPerLevelCondition = true;
};

struct StoreScope
{
    Sql Tbname = "storage";
    Sql fieldname = "Storage_ID";
    bool AddPerLevelCondition = true;
    int Brid = 0;  // 0: the login branch
};

struct ClassScope
{
    Sql sqlfieldname = "material_class.Material_Class_ID";
    bool AddPerLevelCondition = true;
};

struct MaterialScope
{
    bool FilterDisActiveItems = false;  // leaves out frozen materials
    // The permitted classes limit only with exactly this column, and then whatever AddPerLevelCondition says.
    Sql sqlfieldname = "material.Material_id";
    bool AddPerLevelCondition = true;
};

// A bill line that names no store at all belongs to none of a user's stores. A bill opened for editing still shows
// such lines: its save writes only the lines that it holds.
enum class StorelessLines
{
    Hidden,
    Shown,
};

struct BranchScope
{
    bool FilterBranches = true;  // only the login branch and its sub-branches
    Sql Tbname = "comp_branchs";
};

struct BillTypeScope
{
    Sql Sqlfieldname = "bill_type.BType_ID";
    bool addUserPermissions = true;
    bool GetRefBillType = false;  // the types that may be referred to, not those that may be written
};

// The vouchers that postings may come from: general ones by bond type, and those of bills by bill type.
// An empty list takes none of its kind, and the list {AllTypes} takes all.
struct PostingOrigins
{
    static constexpr int AllTypes = -100;

    IdList BondTypes;
    IdList BillTypes;
};

struct OriginNaming
{
    Sql AsNAme;             // the alias, if any
    QString GeneralBnName;  // of a journal entry; empty for the usual text
    bool AddPN = false;     // paper notes by their type: the query must join paper_notetype
};

struct PriceColumnOptions
{
    bool addas = false;  // gives the result the column's name
    bool ACheckPricePrivilage = true;
};

// Units that are chosen by their role instead of their position.
namespace UnitOrder {
inline constexpr int DefaultForSales = 50000;
inline constexpr int DefaultForPurchases = 55000;
}  // namespace UnitOrder

struct Rounding
{
    bool UseExtendedRound = false;
    int MaxRoundDigits = 0;          // 0: no limit
    bool AForCurrencyEqual = false;  // an exchange rate
};

struct PriceFormat
{
    bool UseExtendedRound = false;
    bool AForCurrency = false;  // an exchange rate
};

struct TreeAncestor
{
    int Id = 0;
    int OrginaccLevel = 0;  // of the node that was asked about
};

// A table whose rows have a uuid beside their id.
struct UuidTable
{
    Sql Table;
    Sql UuidColumn;
    Sql IdColumn;
};

struct ReplicatedKey
{
    int id = 0;
    bool ManipluateBranch = false;
    QString Fieldname;
    QString tablename;
    bool newindex = false;
};

struct FormattedNumber
{
    qint64 Id = 0;
    qint64 FormatedDate = 0;  // the prefix; 0 for none
};

struct TPeriods
{
    DateTime FrmDate;
    DateTime ToDate;
    QString Cap;
};
using TPeriodsArr = QList<TPeriods>;

enum TRepeatDateType
{
    RDTDaily,
    RDTMonthly,
    RDTYearly
};

struct PeriodSplit
{
    TRepeatDateType RepeatDateType = RDTMonthly;
    int PeriodLength = 1;
    bool SortByYear = false;  // puts behind each period the one that starts PeriodLength years later
};

struct TransactionDateCheck
{
    bool IsEditMode = false;
    DateTime AOrginalDate;  // as stored before the edit
    TDialogMsg ADialogMsg;  // asked about a date after today; without it the answer is yes
    int ErrorCode = 0;
    std::any SubObject;
};

enum class ExceptionType
{
    Ordinary,
    Shown,
    Silent,
    AlwaysLogged
};

struct AddressNames
{
    QString Country;
    QString City;
    QString Street;
    QString Region;

    bool operator==(const AddressNames&) const = default;
};

struct AddressArea
{
    QString LatList;
    QString LongList;
    QString Region;  // the name of the part of the address that has this area
};

struct TafkitWording
{
    bool addonly = false;        // closes with "only, no more"
    bool AddCurNAme = true;      // names the currency and its sub-unit
    bool TafkitCompFrac = true;  // the fraction in words too
};
