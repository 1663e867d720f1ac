// The prices that a unit of measure learns from the history of its material.
#include "accounts/AccFunctions.h"
#include "catalogue/Units.h"
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"

namespace {

Extended PriceOf(const Tu_session& session, const UnitRecord& unit, int kind)
{
    const int currency = session.Connection->RunSelect(
        Sql("select Cur_Id from material where Material_id = {}", unit.Ut_Mat_ID), BasicCurrencyId);
    return session.StorFunctions->GetMatPriceWithPS(
        kind, {.Material = unit.Ut_Mat_ID}, {unit.Ut_Id, currency, session.AccFunctions->GetCurrencyEqual(currency)});
}

}  // namespace

Extended TBC_mat_unit::PSLBPrice() const
{
    return PriceOf(*FSession, *this, PriceKind::LastBuy);
}

Extended TBC_mat_unit::PSLSPrice() const
{
    return PriceOf(*FSession, *this, PriceKind::LastSell);
}

Extended TBC_mat_unit::PSActualMedBuyPrice() const
{
    return PriceOf(*FSession, *this, PriceKind::ActualAverage);
}

Extended TBC_mat_unit::PSMSPrice() const
{
    return PriceOf(*FSession, *this, PriceKind::AverageSell);
}

Extended TBC_mat_unit::PSMBPrice() const
{
    return PriceOf(*FSession, *this, PriceKind::AverageBuy);
}

Extended TBC_mat_unit::PSMaxSellPrice() const
{
    return PriceOf(*FSession, *this, PriceKind::HighestSell);
}

Extended TBC_mat_unit::PSMinBuyPrice() const
{
    return PriceOf(*FSession, *this, PriceKind::LowestBuy);
}
