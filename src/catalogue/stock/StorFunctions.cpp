#include "catalogue/stock/StorFunctions.h"

#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

Tconnection& TBc_StorFunctions::Connection() const
{
    return *FSession.Connection;
}

const TBC_Options& TBc_StorFunctions::Options() const
{
    return *FSession.Options;
}

const TBc_Functions& TBc_StorFunctions::Functions() const
{
    return *FSession.Functions;
}

Extended TBc_StorFunctions::GetUtEqual(int unitId) const
{
    return Connection().RunSelect(Sql("select Ut_Equal from units where Ut_Id = {}", unitId), 1.0L);
}

Extended TBc_StorFunctions::UnitFactor(const PriceBasis& basis) const
{
    const Extended factor = basis.UnitFactor == PriceBasis::LookUp ? GetUtEqual(basis.Unit) : basis.UnitFactor;
    return factor != 0 ? factor : 1;
}
