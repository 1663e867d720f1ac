// The price of one material, from its card or from the history of its bills.
#include "catalogue/stock/LineConditions.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "catalogue/stock/prices/PriceSql.h"
#include "core/QorvanGlobalProcs.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

using namespace PriceKind;

namespace {

// Begins with "where".
Sql LinesOfKey(const Tu_session& session, int kind, const StockKey& key, int ignorBillId, bool companyCost = false)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    return Sql("where bill_detail.Process_Material_ID = {}", key.Material) + PriceSettingLines(kind) +
           stock.addmatcolcondition(key.Sections) + stock.AddMatSpecificationConditionSql(key.Spec) +
           (companyCost ? BranchBillsCondition(session, key.Branch) : VisibleBillsCondition(session, key.Branch)) +
           SqlIf(session.Options->SepeatecostByCC, Sql("and {} = {}", LineCostCentreSql(), key.CostCentre)) +
           SqlIf(ignorBillId != 0, Sql("and bill.Bill_ID <> {}", ignorBillId));
}

Sql LinePriceInUnit(const PriceBasis& basis, const Sql& value, const QString& database = {})
{
    return Sql("{} * (select Ut_Equal from {} as wanted where wanted.Ut_Id = {})",
               LinePricePerBaseUnit({basis.Currency, basis.Rate}, value), Identifier(database, "units"), basis.Unit);
}

Extended CardPrice(const Tu_session& session, int kind, const StockKey& key, const PriceBasis& basis)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    if (const Extended price = stock.GetBranshSpecialPrice(key.Branch, kind, basis); price != 0)
        return price;

    const int digits =
        kind == Buy ? session.Functions->GetRoundCountDigits() : session.Functions->GetRoundPRiceExtraDigits();
    return session.Connection->RunSelect(
        Sql(R"(select {}
               from units
               join material on material.Material_id = units.Ut_Mat_ID
               join currency on currency.Cur_id = material.Cur_Id
               where material.Material_id = {} and units.Ut_Id = {})",
            CardPriceIn({basis.Currency, basis.Rate}, stock.GetPriceColNameByIndex(kind), digits), key.Material,
            basis.Unit),
        0.0L);
}

// As noted on the line that bought the serial number.
Extended SerialSellPrice(const Tu_session& session, const StockKey& key, const PriceBasis& basis, int ignorBillId)
{
    if (!session.Options->SetSnPriceFromBuyBills || key.Serial.isEmpty())
        return 0;
    return session.StorFunctions->GetMatLastPrice(
        LastBuy, {.Material = key.Material, .Serial = key.Serial, .CostCentre = key.CostCentre, .Branch = key.Branch},
        basis, {.IgnorBillId = ignorBillId, .SpecificField = "bill_detail.bd_sellprice"});
}

// The price of the last line: a purchase's cost, or the price of the unit that a sale gave the client, as its type
// states prices (with the VAT where they include it), after the line's own discount and addition but never with a
// share of the bill's.
Sql LastLinePrice(const Tu_session& session, int kind)
{
    if (kind == LastBuyGross)
        return "bill_detail.Price";
    if (kind == LastSell || kind == LastSellToClient)
        return session.user->CorrectPricePrivilage({.GetNetPrice = true});
    return {};
}

Extended LastPriceOrFallback(const Tu_session& session, int kind, const StockKey& key, const PriceBasis& basis,
                             const PriceOptions& options)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    const bool ofAnyClient = kind == LastBuy || kind == LastSell || kind == LastBuyGross;
    const int client = ofAnyClient ? 0 : options.ClientId;
    const Extended price = stock.GetMatLastPrice(kind, key, basis,
                                                 {.Uptodate = options.Uptodate,
                                                  .ClientId = client,
                                                  .IgnorBillId = options.IgnorBillId,
                                                  .GetCostPrice = kind != LastSellGrossToClient,
                                                  .IgnorPricePrivilage = options.IgnorPricePrivilage,
                                                  .SpecificField = LastLinePrice(session, kind),
                                                  .CompanyCost = options.CompanyCost});
    if (price != 0 || kind == LastBuyGross || options.SecondaryPrtype == None || options.SecondaryPrtype == kind)
        return price;

    return stock.GetMatPriceWithPS(
        options.SecondaryPrtype,
        {.Material = key.Material, .Store = key.Store, .Sections = key.Sections, .Branch = key.Branch}, basis,
        {.requestAmt = options.requestAmt,
         .Uptodate = options.Uptodate,
         .ClientId = client,
         .ReturnAmt = options.ReturnAmt,
         .IgnorPricePrivilage = options.IgnorPricePrivilage,
         .IgnorBillId = options.IgnorBillId,
         .CompanyCost = options.CompanyCost});
}

Extended UnroundedPrice(const Tu_session& session, int kind, const StockKey& key, const PriceBasis& basis,
                        const PriceOptions& options)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    const auto allowed = [&] { return options.IgnorPricePrivilage || MaySeePriceKind(session, kind); };
    switch (kind) {
    case Sell:
        if (const Extended price = SerialSellPrice(session, key, basis, options.IgnorBillId); price != 0)
            return price;
        [[fallthrough]];
    case Buy:
    case HalfWholesale:
    case Wholesale:
    case Export:
    case Distributor:
        return CardPrice(session, kind, key, basis);
    case LastBuy:
    case LastBuyGross:
    case LastBuyFromClient:
    case LastSell:
    case LastSellToClient:
    case LastSellGrossToClient:
        return LastPriceOrFallback(session, kind, key, basis, options);
    case AverageBuy:
    case AverageSell:
        return stock.GetMedPrice(kind, key, basis, options.IgnorPricePrivilage);
    case HighestBuy:
    case LowestBuy:
    case HighestSell:
    case LowestSell:
        return allowed() ? stock.GetMaxMinPrice(kind, key, basis, options.IgnorBillId) : 0;
    case Fifo:
        return stock.Get_Mat_FifoPriceBeforBill(key, basis, {options.IgnorBillId, options.CurrentBillMOvementDAta},
                                                {.RequestAmt = options.requestAmt,
                                                 .ReturnAmt = options.IgnorBillId != 0 ? 0 : options.ReturnAmt,
                                                 .ReversedAmount = options.ReversedAmount,
                                                 .BeforeBDId = options.BeforeBDId,
                                                 .FiFoList = options.FiFoList,
                                                 .IgnorPricePrivilage = options.IgnorPricePrivilage,
                                                 .CompanyCost = options.CompanyCost});
    case ActualAverage:
        return allowed() ? stock.getActualMatMedAvg(key, basis,
                                                    {.beforebill = options.BeforBillId,
                                                     .Movement_Date = options.CurrentBillMOvementDAta,
                                                     .GetLastCostIfNoAmount = options.GetLastCostIfNoAmount,
                                                     .CurrentBillId = options.CurrentBillId})
                         : 0;
    default:
        return 0;
    }
}

}  // namespace

Extended TBc_StorFunctions::GetMatPriceWithPS(int kind, const StockKey& key, const PriceBasis& basis,
                                              const PriceOptions& options) const
{
    return Functions().RoundValExt(UnroundedPrice(FSession, kind, key, basis, options));
}

Extended TBc_StorFunctions::GetMatLastPrice(int kind, const StockKey& key, const PriceBasis& basis,
                                            const LastPriceOptions& options) const
{
    const bool buySide = IsBuySideKind(kind);
    if (!options.IgnorPricePrivilage && !MaySeePriceKind(FSession, buySide ? LastBuy : LastSell))
        return 0;

    Sql value = options.SpecificField;
    if (value.IsEmpty())
        value = options.GetCostPrice
                    ? FSession.user->CorrectCostPricePrivilage(
                          {.IgnorPricePrivilage = options.CompanyCost, .AddMatVat4ttc = !buySide})
                    : FSession.user->CorrectPricePrivilage({.IgnorPricePrivilage = options.CompanyCost});
    const Sql lines =
        LinesOfKey(FSession, kind, key, options.IgnorBillId, options.CompanyCost) +
        "and bill_detail.Amount + bill_detail.Mat_Gift <> 0" +
        SqlIf(!key.Serial.isEmpty(), Sql("and bill_detail.m_sn = {}", QuotedSqlStr(key.Serial))) +
        SqlIf(!options.Uptodate.IsZero(), Sql("and bill.Movement_Date <= {}", DateToSql(options.Uptodate))) +
        SqlIf(options.ClientId != 0, Sql("and bill.Client_ID = {}", options.ClientId));
    const auto lastPriceIn = [&](const QString& database) {
        return Connection().Query(Sql(R"(select straight_join round({}, {}) from {} {}
                   order by bill.Movement_Date desc, bill.Bill_ID desc, bill_detail.Bill_Detail_ID desc
                   limit 1)",
                                      LinePriceInUnit(basis, value, database), Functions().GetRoundPRiceExtraDigits(),
                                      PricedLinesSql(basis.Currency, database), lines));
    };

    const QString lastYear = Options().LastYearFile.trimmed();
    TQuery price = lastPriceIn({});
    if (price.IsEmpty() && options.TryLastYear && !lastYear.isEmpty())
        price = lastPriceIn(lastYear);
    return Functions().RoundValExt(price[0].AsFloat());
}

Extended TBc_StorFunctions::GetMedPrice(int kind, const StockKey& key, const PriceBasis& basis,
                                        bool ignorPricePrivilage) const
{
    if (!ignorPricePrivilage && !MaySeePriceKind(FSession, kind))
        return 0;

    const TBC_Options& options = Options();
    Sql sql("select {} from mat_balancing where mat_id = {}",
            BalanceAverage(kind, basis.Rate, Functions().GetRoundPRiceExtraDigits()), key.Material);
    sql += SeparatedBalanceConditions(FSession, key);
    sql += addmatbalancecond(key.Sections);
    sql += Functions().AddGeneralStorCondtions(BalanceStores());
    sql += SqlIf(options.SepeatecostByBr, Sql("and mat_brid = {}", key.Branch));
    sql += SqlIf(options.SeperateMatCostForStor && key.Store != 0, Sql("and storage_id = {}", key.Store));
    return RoundToDigits(Connection().RunSelect(sql, 0.0L) * UnitFactor(basis), -3);
}

Extended TBc_StorFunctions::GetMaxMinPrice(int kind, const StockKey& key, const PriceBasis& basis,
                                           int ignorBillId) const
{
    return Connection().RunSelect(
        Sql("select straight_join {} from {} {} and bill_detail.Process_Id = 0 and bill_detail.Amount <> 0",
            ExtremeOf(kind, LinePriceInUnit(basis, NetLinePrice(FSession))), PricedLinesSql(basis.Currency),
            LinesOfKey(FSession, kind, key, ignorBillId)),
        0.0L);
}
