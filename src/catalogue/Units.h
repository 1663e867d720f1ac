// The units of measure of a material. It is counted in its first unit; every other one holds Ut_Equal of that.
#pragma once

#include "session/writers/UnitWriters.h"

#include <QJsonValue>

class TQuery;

// Which units of a material are wanted.
namespace UnitChoice {
inline constexpr int All = -1;
inline constexpr int ForSelling = 1;
inline constexpr int ForBuying = 2;
inline constexpr int OnlyForSelling = 3;
}  // namespace UnitChoice

class TBC_mat_unit : public UnitRecord
{
public:
    explicit TBC_mat_unit(Tu_session& session, const UnitRecord& unit = {}) : UnitRecord(unit), FSession(&session) {}

    void Clear() { Assgin({}); }
    void Assgin(const UnitRecord& source) { UnitRecord::operator=(source); }

    static TQuery getallunit_bymaterial(Tu_session& session, int materialId);
    // Without such a unit, these two leave it empty.
    void getdefaultunit_bymaterial(int materialId, int unitChoice);
    void getunit_byid(int unitId);

    // What the history says of one such unit, in its material's currency.
    Extended PSLBPrice() const;
    Extended PSLSPrice() const;
    Extended PSActualMedBuyPrice() const;
    Extended PSMSPrice() const;
    Extended PSMBPrice() const;
    Extended PSMaxSellPrice() const;
    Extended PSMinBuyPrice() const;

    QJsonValue MembersToJson() const;

private:
    Tu_session* FSession;
};
using TDC_mat_unit = TBC_mat_unit;

class TDC_mat_units : public QList<TBC_mat_unit>
{
public:
    explicit TDC_mat_units(Tu_session& session) : FSession(&session) {}

    // A unit without a name is not added. A first unit without a factor gets 1.
    void AddItem(UnitRecord unit);
    void Load(int materialId);
    // The stored units of the material that are no longer in the list.
    IntArray GetDeletedUnits(int materialId) const;
    // Raises 1428 when one of those may not be deleted, so that an edit is refused before it writes anything.
    void CheckDeletedUnits(int materialId) const;
    // Makes new rows of them all, to be saved for a copy of the material.
    void InitForRepeat();
    // Drops nameless units, and leaves at most one unit proposed for selling and one for buying.
    void CorrectUtDef();
    // Always answers true: a failure raises instead.
    bool Save(OPerationMode mode, int materialId);

private:
    bool HasCode(int code) const;
    void KeepOneSellAndOneBuyUnit();

    Tu_session* FSession;
};
