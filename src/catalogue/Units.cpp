#include "catalogue/Units.h"

#include "server/sync/ChangeLog.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

#include <QJsonObject>

TQuery TBC_mat_unit::getallunit_bymaterial(Tu_session& session, int materialId)
{
    return session.Connection->Query(Sql("select * from units where Ut_Mat_ID = {} order by Ut_Id", materialId));
}

void TBC_mat_unit::getdefaultunit_bymaterial(int materialId, int unitChoice)
{
    IdList codes{unitChoice == UnitChoice::ForBuying ? UnitDefault::Buy : UnitDefault::Sell};
    if (unitChoice != UnitChoice::OnlyForSelling)
        codes << UnitDefault::Both;
    ReadColumns(FSession->Connection->Query(
        Sql("select * from units where Ut_Mat_ID = {} and Ut_Def in {} order by Ut_Id", materialId, codes)));
}

void TBC_mat_unit::getunit_byid(int unitId)
{
    ReadColumns(FSession->Connection->Query(Sql("select * from units where Ut_Id = {}", unitId)));
}

QJsonValue TBC_mat_unit::MembersToJson() const
{
    return ColumnsToJson();
}

void TDC_mat_units::AddItem(UnitRecord unit)
{
    if (unit.Ut_Name.trimmed().isEmpty())
        return;
    if (isEmpty() && unit.Ut_Equal == 0)
        unit.Ut_Equal = 1;
    emplace_back(*FSession, unit);
}

void TDC_mat_units::Load(int materialId)
{
    clear();
    for (const Row& row : TBC_mat_unit::getallunit_bymaterial(*FSession, materialId)) {
        UnitRecord unit;
        unit.ReadColumns(row);
        AddItem(unit);
    }
}

IntArray TDC_mat_units::GetDeletedUnits(int materialId) const
{
    IdList kept;
    for (const TBC_mat_unit& unit : *this)
        kept << unit.Ut_Id;
    return FSession->Connection->SelectIds(
        Sql("select Ut_Id from units where Ut_Mat_ID = {} and {} order by Ut_Id", materialId, NotIn("Ut_Id", kept)));
}

void TDC_mat_units::CheckDeletedUnits(int materialId) const
{
    for (const int id : GetDeletedUnits(materialId))
        CheckUnitMayGo(*FSession, id);
}

void TDC_mat_units::InitForRepeat()
{
    for (TBC_mat_unit& unit : *this) {
        unit.Ut_Id = 0;
        unit.ut_uuid = FSession->Functions->GetNewUuid(true);
    }
}

bool TDC_mat_units::HasCode(int code) const
{
    return std::ranges::any_of(*this, [code](const TBC_mat_unit& unit) { return unit.Ut_Def == code; });
}

void TDC_mat_units::CorrectUtDef()
{
    removeIf([](const TBC_mat_unit& unit) { return unit.Ut_Name.trimmed().isEmpty(); });
    if (HasCode(UnitDefault::Both)) {
        bool found = false;
        for (TBC_mat_unit& unit : *this) {
            if (found || unit.Ut_Def != UnitDefault::Both)
                unit.Ut_Def = UnitDefault::None;
            else
                found = true;
        }
    } else if (size() > 1 && (HasCode(UnitDefault::Sell) || HasCode(UnitDefault::Buy))) {
        KeepOneSellAndOneBuyUnit();
    } else if (!isEmpty()) {
        first().Ut_Def = UnitDefault::Both;
    }
}

// The first unit with a code keeps it, and later ones lose it. Buying goes first: a free unit met before the buying
// unit is held for it, and is never taken for selling, which goes to the last other free unit. A code that no unit had
// goes to its candidate.
void TDC_mat_units::KeepOneSellAndOneBuyUnit()
{
    bool hasBuy = false;
    TBC_mat_unit* buyCandidate = nullptr;
    for (TBC_mat_unit& unit : *this) {
        if (unit.Ut_Def == UnitDefault::Buy && std::exchange(hasBuy, true))
            unit.Ut_Def = UnitDefault::None;
        else if (unit.Ut_Def == UnitDefault::None && !hasBuy)
            buyCandidate = &unit;
    }
    bool hasSell = false;
    TBC_mat_unit* sellCandidate = nullptr;
    for (TBC_mat_unit& unit : *this) {
        if (unit.Ut_Def == UnitDefault::Sell && std::exchange(hasSell, true))
            unit.Ut_Def = UnitDefault::None;
        else if (unit.Ut_Def == UnitDefault::None && &unit != buyCandidate)
            sellCandidate = &unit;
    }
    if (!hasBuy && buyCandidate)
        buyCandidate->Ut_Def = UnitDefault::Buy;
    if (!hasSell && sellCandidate)
        sellCandidate->Ut_Def = UnitDefault::Sell;
}

bool TDC_mat_units::Save(OPerationMode mode, int materialId)
{
    Transaction transaction(*FSession->Connection);
    if (mode == Myedit) {
        for (const int id : GetDeletedUnits(materialId))
            Del_Unit(*FSession, id);
    }
    TDC_mat_units saved = *this;
    int order = 0;
    for (TBC_mat_unit& unit : saved) {
        if (AsksForNewUuid(unit.ut_uuid))
            unit.ut_uuid = FSession->Functions->GetNewUuid(true);
        unit.Ut_Mat_ID = materialId;
        unit.UT_count = int(size());
        unit.UT_Order = ++order;
        unit.UT_ProcessUnit = false;
        unit.Ut_Id = insup_units(*FSession, unit.Ut_Id > 0 ? Myedit : MyInsert, unit);
    }
    transaction.Commit();
    *this = saved;
    return true;
}
