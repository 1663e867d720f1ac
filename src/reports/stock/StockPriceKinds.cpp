#include "reports/stock/StockPriceKinds.h"

#include "catalogue/stock/StorFunctions.h"
#include "catalogue/stock/prices/PriceSql.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"

using namespace PriceKind;

const QList<StockPriceKind>& StockPriceKinds()
{
    using S = PriceSource;
    static const QList<StockPriceKind> kinds{
        {Buy, S::UnitCard},
        {Sell, S::UnitCard},
        {HalfWholesale, S::UnitCard},
        {Wholesale, S::UnitCard},
        {Export, S::UnitCard},
        {Distributor, S::UnitCard},
        {LastBuy, S::LastLine},
        {LastBuyGross, S::LastLine},
        {LastSell, S::LastLine},
        {LastReceiptCost, S::LastLine},
        {AverageBuy, S::BalanceAverage},
        {ActualAverage, S::ActualAverage},
        {AverageSell, S::BalanceAverage},
        {HighestBuy, S::Extreme},
        {LowestBuy, S::Extreme},
        {HighestSell, S::Extreme},
        {LowestSell, S::Extreme},
        {Cost, S::LineCosts},
        {LastCostKind, S::LastCost},
    };
    return kinds;
}

const StockPriceKind* FindStockPriceKind(int kind)
{
    const QList<StockPriceKind>& kinds = StockPriceKinds();
    const auto found = std::ranges::find(kinds, kind, &StockPriceKind::Kind);
    return found == kinds.end() ? nullptr : &*found;
}

bool MayValueStockAt(const Tu_session& session, int kind)
{
    const StockPriceKind* found = FindStockPriceKind(kind);
    if (!found)
        return false;
    if (kind == LastReceiptCost || found->Source == PriceSource::LastCost)
        return session.user->Check_privileges(Privilege::ShowCostPrices);
    return MaySeePriceKind(session, kind);
}

int ValuedKind(const Tu_session& session, int kind)
{
    return kind == Cost && session.StorFunctions->GetcostbuypriceField() == Sql("bill_detail.costbuyprice")
               ? int(LastReceiptCost)
               : kind;
}

PriceListSql StockPriceList(const Tu_session& session, int kind, const PriceListFilter& filter, DateTime upTo)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    switch (FindStockPriceKind(kind)->Source) {
    case PriceSource::LastLine: {
        // The last prices look past the document types, as the final accounts do.
        PriceListFilter lines = filter;
        lines.BillTypes.reset();
        return stock.getLastPriceslist(kind, lines, {.UptoDAte = upTo, .UseGivenRate = true});
    }
    case PriceSource::BalanceAverage:
        return stock.GetMedPriceList(kind, filter);
    case PriceSource::ActualAverage:
        return stock.GetActualMedPriceList(filter, session.Options->SeperateMatCostForStor);
    case PriceSource::Extreme:
        return stock.GetMaxMinPricePriceslist(kind, filter);
    default:
        return {};
    }
}
