#include "documents/lines/LineCost.h"

#include "documents/lines/LineContext.h"
#include "session/writers/StockWriters.h"

namespace {

StockKey KeyIn(const LineMovement& line, int store)
{
    StockKey key = line.Key;
    key.Store = store;
    return key;
}

StockKey CostKey(const LineMovement& line)
{
    return KeyIn(line, line.Store_From_ID > 0 ? line.Store_From_ID : line.Store_To_ID);
}

void CompleteBasis(Tu_session& session, LineMovement& line)
{
    line.Basis.UnitFactor = session.StorFunctions->UnitFactor(line.Basis);
    if (line.Basis.Rate != -1 && line.Basis.Currency != -1)
        return;
    const TQuery bill =
        session.Connection->Query(Sql("select Cur_id, Cur_Equal from bill where Bill_ID = {}", line.Bill.Bill));
    if (line.Basis.Rate == -1 && !bill.IsEmpty())
        line.Basis.Rate = bill["Cur_Equal"].AsFloat();
    if (line.Basis.Currency == -1)
        line.Basis.Currency = bill["Cur_id"].AsInteger();
}

// 1 into the store, -1 out of it: a purchase return lowers the stock.
int Sign(const LineMovement& line)
{
    return line.Store_From_ID > 0 ? -1 : 1;
}

// In base units.
Extended SignedQuantity(const LineMovement& line)
{
    return (line.Amount + line.Mat_Gift) * Sign(line);
}

// Of the whole line, unsigned, in the bill's currency.
Extended ValueOf(const LineMovement& line)
{
    return line.Value.value_or(line.costprice * (line.Amount + line.Mat_Gift) / line.Basis.UnitFactor);
}

// The stock's costs are read in the basic currency and turned into the bill's as an edit turns the last receipt's.
PriceBasis InBasicCurrency(PriceBasis basis)
{
    basis.Currency = 1;
    basis.Rate = 1;
    return basis;
}

Extended InBillCurrency(Tu_session& session, const LineMovement& line, Extended cost)
{
    return session.Functions->RoundValExt(cost / SafeDivisor(line.Basis.Rate));
}

// A receipt that moves the average is costed from the balances in the basic currency, as its edit costs it from the
// lines before it: otherwise the average read in the bill's currency parts from the edit's in the tenth decimal.
CostAndAmount CostFromBalances(Tu_session& session, const LineMovement& line, bool movesAverage)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    if (!movesAverage) {
        const CostAndAmount held =
            stock.GetMatCostPrice(CostKey(line), InBasicCurrency(line.Basis), {.GetMatAmount = true});
        return {InBillCurrency(session, line, held.Cost), held.Amount * line.Basis.UnitFactor};
    }
    const PriceBasis basic{.Unit = line.Basis.Unit, .Currency = 1, .Rate = 1, .UnitFactor = 1};
    const CostAndAmount before = stock.GetMatCostPrice(CostKey(line), basic, {.GetMatAmount = true});
    return {stock.AverageWithReceipt(before, line.Basis, SignedQuantity(line),
                                     ValueOf(line) * Sign(line) * line.Basis.Rate),
            before.Amount};
}

CostAndAmount CostFromHistory(Tu_session& session, const LineMovement& line, bool affectsCost)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    if (!affectsCost)
        return {stock.GetLAstCostBuyPRiceBeforeBill(CostKey(line), line.Basis, line.Bill, false),
                stock.AmountBeforeNextLine(CostKey(line), line.Bill)};
    const Extended moved = line.effect_avg ? SignedQuantity(line) : 0;
    const Extended value = line.effect_avg ? ValueOf(line) * Sign(line) * line.Basis.Rate : 0;
    // Goods sent back to their supplier leave the store that they are in, whose average they move where each store
    // keeps its own, as their first save and a walk over the costs take them out of it.
    const int store = line.Store_To_ID > 0 ? line.Store_To_ID : line.Store_From_ID;
    return stock.GetMatCostPriceBeforeBill(KeyIn(line, store), line.Basis, line.Bill,
                                           {.AddAmount = moved, .AddAmountPrice = value});
}

// With a cost for each store, goods moved into a store bring the cost of the store that they leave into its average,
// as a receipt brings its price: the line keeps that average, as the line of a receipt keeps the one that it makes,
// and the store's later lines go on from it. `leaving` is the cost of a unit of the line in the store that they leave.
Extended CostInStoreEntered(Tu_session& session, const LineMovement& line, Extended leaving)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    const Extended moved = line.Amount + line.Mat_Gift;
    const Extended value = leaving * line.Basis.Rate * moved / SafeDivisor(line.Basis.UnitFactor);
    const StockKey entered = KeyIn(line, line.Store_To_ID);
    if (!line.BalanceMode)
        return stock
            .GetMatCostPriceBeforeBill(entered, line.Basis, line.Bill, {.AddAmount = moved, .AddAmountPrice = value})
            .Cost;
    const PriceBasis basic{.Unit = line.Basis.Unit, .Currency = 1, .Rate = 1, .UnitFactor = 1};
    return stock.AverageWithReceipt(stock.GetMatCostPrice(entered, basic, {.GetMatAmount = true}), line.Basis, moved,
                                    value);
}

// `direction` is 1 into the store and -1 out of it.
std::optional<BalanceMovement> MovementOf(const LineMovement& line, int store, int direction)
{
    if (store <= 0)
        return std::nullopt;
    const Extended quantity = line.Amount + line.Mat_Gift;
    const Extended value = ValueOf(line) * line.Basis.Rate;
    BalanceMovement movement;
    movement.Key = KeyIn(line, store);
    // A return is counted on the side of what it returns.
    const bool incoming = (direction > 0) != line.WorkasResturn;
    const int sign = line.WorkasResturn ? -1 : 1;
    (incoming ? movement.InAmount : movement.OutAmount) = sign * quantity;
    (incoming ? movement.InTotalPrice : movement.OutTotalPrice) = sign * value;
    movement.Statistic = direction * line.Statistics_Amount;
    movement.WriteTotals = line.effect_avg;
    return movement;
}

void Post(Tu_session& session, const LineMovement& line, int store, int direction)
{
    if (const auto movement = MovementOf(line, store, direction))
        insup_mat_balancing(session, *movement);
}

}  // namespace

Extended CalcBillDetailCostPrice(Tu_session& session, LineMovement line)
{
    return CalcBillDetailCost(session, std::move(line)).Cost;
}

LineCost CalcBillDetailCost(Tu_session& session, LineMovement line)
{
    if (session.Options->DEF_HASManf && line.Process_Id != 0)
        return {};
    CompleteBasis(session, line);
    // At the digits that the line stores, which a walk over the costs reads: a third of a unit bought would otherwise
    // move the average in its tenth decimal.
    line.Amount = AsStored(line.Amount);
    line.Mat_Gift = AsStored(line.Mat_Gift);
    const bool affectsCost = TBC_bill::CheckIFBillEffectCost(session, line.BType_iO, line.WorkasResturn);
    const bool movesAverage = affectsCost && line.effect_avg;
    LineCost cost{line.BalanceMode ? CostFromBalances(session, line, movesAverage)
                                   : CostFromHistory(session, line, affectsCost)};
    if (line.BalanceMode && line.QuantityFromBills)
        cost.Amount = CostFromHistory(session, line, affectsCost).Amount;
    const bool betweenStores = line.Store_From_ID > 0 && line.Store_To_ID > 0;
    if (betweenStores && session.Options->SeperateMatCostForStor && line.Store_From_ID != line.Store_To_ID) {
        cost.Left = cost.Cost;
        cost.Cost = CostInStoreEntered(session, line, cost.Cost);
    }

    Post(session, line, line.Store_From_ID, -1);
    Post(session, line, line.Store_To_ID, 1);
    if (line.BalanceMode && (movesAverage || betweenStores))
        session.StorFunctions->UpdateMatLastCost(KeyIn(line, line.Store_To_ID), cost.Cost, line.Basis);
    return cost;
}

std::optional<QList<CostAndAmount>> CalcBillDetailCostPrices(Tu_session& session, QList<LineMovement> lines)
{
    QSet<int> materials;
    QList<std::pair<StockKey, PriceBasis>> lots;
    QList<BalanceMovement> movements;
    for (LineMovement& line : lines) {
        if (!line.BalanceMode || line.QuantityFromBills || (session.Options->DEF_HASManf && line.Process_Id != 0) ||
            (line.Store_From_ID > 0 && line.Store_To_ID > 0) || materials.contains(line.Key.Material))
            return std::nullopt;
        materials.insert(line.Key.Material);
        CompleteBasis(session, line);
        // A line that moves the average writes the last cost that the next line of its material reads.
        if (line.effect_avg && TBC_bill::CheckIFBillEffectCost(session, line.BType_iO, line.WorkasResturn))
            return std::nullopt;
        lots.append({CostKey(line), InBasicCurrency(line.Basis)});
        for (const auto& movement : {MovementOf(line, line.Store_From_ID, -1), MovementOf(line, line.Store_To_ID, 1)})
            if (movement)
                movements << *movement;
    }
    const QList<CostAndAmount> stock = session.StorFunctions->GetMatCostPrices(lots);
    if (!insup_mat_balancings(session, movements))
        return std::nullopt;
    QList<CostAndAmount> costs;
    for (qsizetype i = 0; i < stock.size(); ++i)
        costs << CostAndAmount{InBillCurrency(session, lines[i], stock[i].Cost),
                               stock[i].Amount * lines[i].Basis.UnitFactor};
    return costs;
}
