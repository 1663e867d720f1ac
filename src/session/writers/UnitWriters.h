// The row of a unit of measure, its writer with the log of price changes, and its delete. All of them raise.
#pragma once

#include "core/QorvanGlobalTypes.h"

class QJsonObject;
class Row;
class Tu_session;

// The codes of Ut_Def: what a unit is proposed for.
namespace UnitDefault {
inline constexpr int None = 0;
inline constexpr int Sell = 1;
inline constexpr int Buy = 2;
inline constexpr int Both = 3;
}  // namespace UnitDefault

struct UnitPrices
{
    Extended Ut_Sell_Price = 0;
    Extended Ut_BuyPrice = 0;
    Extended Ut_HG_Price = 0;   // half wholesale
    Extended Ut_G_Price = 0;    // wholesale
    Extended Ut_Dis_Price = 0;  // distributor
    Extended Ut_Exp_Price = 0;  // export

    bool operator==(const UnitPrices&) const = default;
};

struct UnitRecord : UnitPrices
{
    static constexpr int Unchanged = -555;  // for Ut_Def, UT_Order and UT_count

    int Ut_Id = 0;
    int Ut_Mat_ID = 0;
    QString Ut_Name;
    Extended Ut_Equal = 0;  // base units in one of this unit
    int Ut_Def = UnitDefault::None;
    QString ut_barcode;
    int UT_count = 0;  // the material's number of units when this one was saved
    int UT_Order = 0;  // 1 for the base unit
    bool UT_ProcessUnit = false;
    QString ut_uuid;

    void ReadColumns(const Row& row);
    QJsonObject ColumnsToJson() const;
};

struct UnitWrite
{
    bool PricesOnly = false;
    bool ManipluateBranch = true;
    bool LogReprice = false;
    int RepriceOrigin = 0;
    int RepriceId = 0;
};

// Answers the key. A factor that is locked keeps its stored value.
int insup_units(Tu_session& session, OPerationMode mode, const UnitRecord& unit, const UnitWrite& write = {});
// True when the unit's factor differs from the stored one, bill lines use the unit, and the company forbids that.
bool IsUnitFactorLocked(Tu_session& session, const UnitRecord& unit);
bool IsUnitOnBills(Tu_session& session, int unitId);

struct RepriceRecord
{
    int id = 0;  // 0: a new row
    int mrd_Orgin = 0;
    int reprice_id = 0;
    int mat_id = 0;
    int unit_id = 0;
    UnitPrices Old;
    UnitPrices New;
};
// Answers the key, or 0 for a new row in which no price changes: that is not written.
int insup_mat_reprice_det(Tu_session& session, const RepriceRecord& reprice);

// Raises 1428 for a base unit, and for one that bill lines use.
void CheckUnitMayGo(Tu_session& session, int unitId);
// Always answers true: a failure raises instead.
bool Del_Unit(Tu_session& session, int unitId);
