#include "catalogue/stock/prices/PriceSql.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"

using namespace PriceKind;

const QList<StandardPrice>& StandardPrices()
{
    static const QList<StandardPrice> prices{
        {Buy, "Ut_BuyPrice", "brp_buyprice"},          {Sell, "Ut_Sell_Price", "brp_sellprice"},
        {HalfWholesale, "Ut_HG_Price", "brp_hgprice"}, {Wholesale, "Ut_G_Price", "brp_gprice"},
        {Export, "Ut_Exp_Price", "brp_Exp_Price"},     {Distributor, "Ut_Dis_Price", "brp_Dis_Price"},
    };
    return prices;
}

const StandardPrice* FindStandardPrice(int kind)
{
    const auto found = std::ranges::find(StandardPrices(), kind, &StandardPrice::Kind);
    return found == StandardPrices().end() ? nullptr : &*found;
}

bool MaySeePriceKind(const Tu_session& session, int kind)
{
    static const QHash<int, int> privileges{
        {Buy, 435},
        {Sell, 436},
        {HalfWholesale, 437},
        {Wholesale, 438},
        {Export, 589},
        {Distributor, 590},
        {LastBuy, 439},
        {LastBuyGross, 439},
        {LastBuyFromClient, 439},
        {LastSell, 440},
        {LastSellToClient, 440},
        {LastSellGrossToClient, 440},
        {AverageBuy, 441},
        {ActualAverage, 442},
        {AverageSell, 443},
        {HighestBuy, 444},
        {LowestBuy, 445},
        {HighestSell, 446},
        {LowestSell, 447},
        {Cost, Privilege::ShowCostPrices},
        {Fifo, 449},
    };
    return privileges.contains(kind) && session.user->Check_privileges(privileges[kind]);
}

bool IsBuySideKind(int kind)
{
    return QList<int>{LastBuy, LastBuyFromClient, LastBuyGross, AverageBuy, HighestBuy, LowestBuy}.contains(kind);
}

Sql CardPriceIn(PriceCurrency currency, const Sql& price, int digits, const Sql& currencyTable)
{
    const AmountColumns stored{price, Sql("{}.Cur_id", currencyTable), Sql("{}.Cur_Equal", currencyTable)};
    return Sql("round({}, {})",
               TBc_AccFunctions::CorrectFieldCurrency(stored, {currency.Id, currency.Rate}, WithoutBulletin), digits);
}

Sql PricedLinesSql(int currencyId, const QString& database)
{
    const Sql prefix = database.isEmpty() ? Sql() : Sql("{}.", Identifier(database));
    return Sql(R"({}bill_detail
                  join {}bill on bill.Bill_ID = bill_detail.Bill_ID
                  join {}bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                  join {}units on units.Ut_Id = bill_detail.Unit_ID
                  {})",
               prefix, prefix, prefix, prefix,
               TBc_AccFunctions::AddCurrBulletinjoin("bill.Movement_Date", currencyId,
                                                     Sql("{}Currency_Bulletin Currency_Bulletin", prefix)));
}

Sql LinePricePerBaseUnit(PriceCurrency currency, const Sql& value)
{
    return Sql("({} / units.Ut_Equal)",
               TBc_StorFunctions::CorrectBillValForCurrency(currency.Id, currency.Rate, value));
}

Sql NetLinePrice(const Tu_session& session)
{
    return session.user->CorrectCostPricePrivilage({.CheckCostPricePrivilage = false});
}

Sql ExtremeOf(int kind, const Sql& price)
{
    return kind == HighestBuy || kind == HighestSell ? Sql("max({})", price) : Sql("min({})", price);
}

Sql PriceSettingLines(int kind)
{
    return Sql("and bill_type.BType_iO = {} and bill_type.effectlastpr = 'Y'", IsBuySideKind(kind) ? 1 : -1);
}

Sql BalanceAverage(int kind, Extended rate, int digits)
{
    const bool forSell = !IsBuySideKind(kind);
    return TDc_Functions::RoundValSql(Sql("sum({}) / sum({}) / {}",
                                          TBc_StorFunctions::GetMatBalancingTotalField(forSell),
                                          TBc_StorFunctions::GetMatBalancingAmountField(forSell), rate),
                                      digits);
}
