// The pieces of SQL that stock figures, bills and reports share. A condition that may be empty begins with "and", and
// a select-list item that may be empty begins with a comma.
#pragma once

#include "catalogue/stock/StockTypes.h"

class Tu_session;
class WorkTables;

// On bill_type, without "and": purchases with their returns, sales with theirs, and the types that feed the average.
Sql GetInBillTypesCondition();
Sql GetOutBillTypesCondition();
Sql GetAvgInBillTypesCondition(const Tu_session& session);

// Per-store figures list `storage` beside `bill_detail`. These are their join condition (without "and"), a line's sign
// and its signed quantity with the gift.
Sql StoreJoinCondition();
Sql GetLineDirectionSql();
Sql StoreQuantitySql();
// The signed quantity of a line for one store, without `storage`; for store 0 over all, so that a transfer adds
// nothing.
Sql NetQuantitySql(int storeId = 0);
// The line's own cost centre, else its bill's.
Sql LineCostCentreSql();

struct DirectionOrder
{
    bool WithTypePrefix = false;
    bool Ascending = false;  // descending puts receipts first, then transfers, then sales
    bool WithoutSales = false;
};
// Sort terms for the lines of one day.
Sql GetBillDirectionOrderSql(DirectionOrder order);
// The same terms, all five, as one number of the bill type's columns: the higher, the earlier in the day.
Sql GetBillDirectionRankSql();

// Section 1 to 6 of a packed column.
Sql SectionValueSql(int section, const Sql& column = "mat_col");
// ",mat_col1, ..." while sections are attributes of the lines.
Sql AddMatColColumnsSql(const Tu_session& session);
// Blank values and empty fields set no limit.
Sql AddMatColConditionSql(const SectionValues& values, const Sql& table, bool addIfNull = false);
Sql AddMatColConditionSql(const std::array<Sql, 6>& fields, const Sql& table, bool addIfNull = false);

// The first id that is not 0 fixes its section and all later ones.
Sql AddSpecIdConditionsSql(bool enabled, const SpecIds& ids, const SpecColumns& columns);
Sql AddSpecColumn(bool enabled, const Sql& column, bool addComma = true);
inline constexpr auto AddSpecColorColumn = AddSpecColumn;
inline constexpr auto AddSpecSizeColumn = AddSpecColumn;
inline constexpr auto AddSpecSourceColumn = AddSpecColumn;
inline constexpr auto AddSpecPercentColumn = AddSpecColumn;
Sql AddSpecColumnsSql(bool enabled, const SpecColumns& columns, bool addComma = true);
// mat_specdef as matcolor, matsize, matSource and matPercent.
Sql AddSpecDefJoinsSql(const Tu_session& session, const SpecColumns& idColumns, int section = SpecSection::All);
struct SpecDefColumns
{
    bool NamesOnly = false;  // only the aliases, for an outer select or a grouping
    int Section = SpecSection::All;
    bool ForceEmpty = false;
    bool OnlyEnabled = false;
};
// Mcolor, Mcolorid, Msize ... over those joins.
Sql AddSpecDefColumnsSql(const Tu_session& session, SpecDefColumns columns = {});
// Mcolor, Msize ... of the sections that are free text on the card.
Sql AddMatSpecTextColumns(const Tu_session& session, bool namesOnly, const Sql& materialTable = "material");

struct AverageCostColumns
{
    Sql Alias;
    int Decimals = 0;
    Extended Rate = 1;
    bool AddComma = false;
    bool WithBalance = false;  // the quantity too, as mbal
    // The rows whose last cost the average reads, where not all: those of every row where none is.
    Sql CostRows;
};
// Over mat_balancing. A row without stock weighs 1, so that its last cost still counts.
Sql AddAvgCostColumnsSql(const AverageCostColumns& columns);

struct LastCostAndAmountColumns
{
    Sql LastCostAlias;
    Sql AmountAlias;
    int StoreId = 0;  // 0: over all stores
    int CurId = 1;
    Extended CurEqual = 1;
    bool AddComma = false;
    Sql LastCostOf = {};  // the lines whose cost counts as the last one; all when empty
};
// Over bill lines, with their unit joined as units1 and the currency's bulletin.
Sql AddLastCostAndAmountSql(const Tu_session& session, const LastCostAndAmountColumns& columns);

// Makes a work table of `bill_id`: the documents of that origin whose vouchers post to the account.
void CreateBondBillsTempSql(WorkTables& tables, const Sql& tableName, int originKind, int accountId);

struct OriginExclusion
{
    bool ExcludeInOfOrigin = false;
    bool ExcludeOutOfOrigin = false;  // and the exchange bills made from bills of the origin
    int OriginKind = StockOrigin::Reservation;
    bool AddAnd = true;
    Sql Table = "bill";
};
Sql AddBillOriginCondition(const OriginExclusion& exclusion);
// 0 for the bills of that origin that are no receipts.
Sql ZeroForOriginSql(const Sql& expression, bool apply, int originKind = StockOrigin::Reservation);

// Accounts that have moved.
Sql AddNonZeroBalanceCondition(const Sql& extraOrCondition = {}, const Sql& table = "acc_account");
Sql GetDeliveryAddressPartSql(int index);  // from 0
Sql GetPayTypesSql(const Tu_session& session, bool onlyType1, int payTypeId = 0);

// A customer order's lines with what was ordered (ReqAmt), delivered (submittedAmt) and is left (subMat).
Sql BuildOrderRemainderSql(const Tu_session& session, int orderId, bool justpostive);
