// The quantity of a dish that a point of sale may still sell.
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/writers/UnitWriters.h"

void TBc_StorFunctions::SetResturantmatLimit(int materialId, Extended limit) const
{
    if (materialId <= 0)
        return;
    const Extended factor = Connection().RunSelect(
        Sql("select Ut_Equal from units where Ut_Mat_ID = {} and Ut_Def in ({}, {}) order by Ut_Id", materialId,
            UnitDefault::Sell, UnitDefault::Both),
        1.0L);
    Transaction transaction(Connection());
    ReesetResturantmatLimit(materialId);
    Connection().Execute(Sql(R"(insert into res_matslimit (rml_matid, rml_permitamt, rml_frmbillid)
                                select {}, {}, ifnull(max(Bill_ID), 0) from {})",
                             materialId, limit * factor, GetPOsBilltblName(true)));
    transaction.Commit();
}

void TBc_StorFunctions::ReesetResturantmatLimit(int materialId) const
{
    if (materialId > 0)
        Connection().Execute(Sql("delete from res_matslimit where rml_matid = {}", materialId));
}

std::optional<Extended> TBc_StorFunctions::GetResturantMatLimit(int materialId, const IdList& exceptBills) const
{
    const TQuery limit = Connection().Query(Sql("select * from res_matslimit where rml_matid = {}", materialId));
    if (materialId < 1 || limit.IsEmpty())
        return std::nullopt;
    return RemainderOfLimit(materialId, limit["rml_permitamt"].AsFloat(), limit["rml_frmbillid"].AsInteger(),
                            exceptBills);
}

Extended TBc_StorFunctions::RemainderOfLimit(int materialId, Extended permitted, int afterBillId,
                                             const IdList& exceptBills) const
{
    if (permitted <= 0)
        return 0;
    return Functions().RoundCount(permitted +
                                  GetmatAmount(materialId, afterBillId, exceptBills, GetPOsBillDettblName(true)));
}
