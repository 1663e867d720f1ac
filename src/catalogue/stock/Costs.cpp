// The average and the last cost of a material, and the last costs that the balance rows keep.
#include "catalogue/stock/StorFunctions.h"

#include "catalogue/stock/LineConditions.h"
#include "catalogue/stock/StockSqlText.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr int BaseCurrency = 1;

Extended Divisor(Extended value)
{
    return value != 0 ? value : 1;
}

// The store whose own cost is meant; 0 while all stores share one.
int CostStore(const TBC_Options& options, const StockKey& key)
{
    return options.SeperateMatCostForStor ? key.Store : 0;
}

// The lines that set a cost, of `store` where each store has its own, or of any. Where all stores share one cost a
// transfer moves no average: it takes the cost that the stock has, and in another currency stores it again at ten
// decimals of that currency. Where each has its own, a transfer sets the cost of the store that it enters, not of the
// one that it leaves: first in, first out it posts the price of the lots that it takes, not that store's average.
Sql IsReceipt(const TBC_Options& options, int store = 0)
{
    const Sql entered = store != 0 ? Sql("Store_To_ID = {}", store) : Sql("Store_To_ID != 0");
    return AnyOf({options.SeperateMatCostForStor
                      ? Sql("{} and WorkasResturn = 'N'", entered)
                      : Sql("Store_To_ID != 0 and Store_From_ID = 0 and WorkasResturn = 'N'"),
                  SqlIf(options.ReturnBuyEffectCost, "WorkasResturn = 'Y' and BType_iO = -1")});
}

Sql ReceiptCondition(const TBC_Options& options, int store = 0)
{
    return Clause("and", IsReceipt(options, store));
}

Sql LinesWithUnitAndRate()
{
    return LinesWithTypeAndRate(BaseCurrency) + "join units units1 on units1.Ut_Id = bill_detail.Unit_ID";
}

Sql HistoryCondition(const TBC_Options& options, int store, BillPosition bill, bool exceptBill)
{
    const Sql before = BeforeBillCondition({exceptBill ? bill.Bill : bill.Bill + 1, bill.Date});
    if (!options.FixCostDurSameDay)
        return before;

    // All the sales of a day share one cost, so none of them takes part in it.
    const Sql issue =
        AnyOf({GetOutBillTypesCondition(), SqlIf(store != 0, Sql("BType_iO = 0 and Store_From_ID = {}", store))});
    return before + Sql("and (bill.Movement_Date < {} or not {})", DateToSql(bill.Date), issue) +
           SqlIf(exceptBill, Sql("and bill.Bill_ID != {}", bill.Bill));
}

// The lines before the bill in the order in which the walk over the costs takes them: where all of a day's sales share
// one cost, the bills of the day by their direction, then by their number, so that an issue counts the day's receipts
// whatever their number, and the day's issues before it.
Sql InWalkOrderCondition(BillPosition bill)
{
    const Sql day = DateToSql(bill.Date);
    const Sql rank = GetBillDirectionRankSql();
    const Sql billRank(
        "(select {} from bill ranked join bill_type on BType_ID = ranked.Bill_Type_ID where ranked.Bill_ID = {})", rank,
        bill.Bill);
    return Sql(
        "and (bill.Movement_Date < {} or (bill.Movement_Date = {} and ({} > {} or ({} = {} and bill.Bill_ID <= {}))))",
        day, day, rank, billRank, rank, billRank, bill.Bill);
}

// Whether the company keeps no sections now, and balance rows of sections of the materials are left from when it kept
// them; `materials` is a condition on `mat_id`.
bool SectionRowsLeft(const Tu_session& session, const Sql& materials)
{
    return !session.StorFunctions->CheckMatSection() &&
           session.Connection->CheckIfQueryHaveResult(
               Sql("select 1 from mat_balancing where mat_col is not null and {} limit 1", materials));
}

// Where the company keeps no sections, the stock that sections kept before is costed as one, as the balance rows
// cost it: each section's rows hold the cost of the latest receipt of that section or of none (a receipt of none
// gives its cost to every row, UpdateMatLastCost), each store's row weighed by its quantity there, a quantity below
// nothing weighing one and a section that never held a cost nothing. Over the lines `lines` ("... where ..."), of
// `store`; by material, as `key_material`, where `byMaterial`, and then by store, as `key_store`, where `byStore`.
Sql CostOfAllSectionsSql(const Tu_session& session, const Sql& lines, int store, const Sql& receipt,
                         bool byMaterial = false, bool byStore = false)
{
    const int digits = session.Functions->GetRoundPRiceExtraDigits();
    const Sql section = "ifnull(bill_detail.mat_col, '')";
    const Sql ofSection("{} = storage.key_section", section);
    const Sql lineStore = "if(sides.side = 1, Store_From_ID, Store_To_ID)";
    const Sql material = SqlIf(byMaterial, "Process_Material_ID as key_material, ");
    const Sql rows("select distinct {}{} as key_section, {} as Storage_ID from (select 1 as side union all select 2) "
                   "sides, {} and {} {}",
                   material, section, lineStore, lines, lineStore, store != 0 ? Sql("= {}", store) : Sql("<> 0"));
    const Sql byRow(
        R"(select {}storage.key_section {}, round(sum(if({}, {}, 0)), {}) as totalamount,
                  sum({} and {}) as own_receipts
           from ({}) storage, {} and {}({} or bill_detail.mat_col is null)
           group by {}storage.key_section, storage.Storage_ID)",
        SqlIf(byMaterial, "storage.key_material, ") + SqlIf(byStore, "storage.Storage_ID, "),
        session.StorFunctions->GetLastCostSql(BaseCurrency, 1, "lastVal", true, receipt), ofSection, StoreQuantitySql(),
        digits, ofSection, receipt, rows, lines,
        SqlIf(byMaterial, "bill_detail.Process_Material_ID = storage.key_material and "), ofSection,
        SqlIf(byMaterial, "storage.key_material, "));
    const Sql weight = "if(totalamount <= 0, 1, totalamount)";
    const Sql costs = "(lastVal != 0 or own_receipts != 0)";
    // With one row, or none, it is the latest receipt's cost, as it always was.
    return Sql(R"(select {}if(count(*) = 1, max(lastVal),
                            ifnull(sum(if({}, lastVal * {}, 0)) / nullif(round(sum(if({}, {}, 0)), {}), 0), 0))
                         as lastVal,
                         sum(totalamount) as totalamount, count(distinct key_section) as sections
                  from ({}) by_row {})",
               SqlIf(byMaterial, "key_material, ") + SqlIf(byStore, "Storage_ID as key_store, "), costs, weight, costs,
               weight, digits, byRow, SqlIf(byMaterial, "group by key_material") + SqlIf(byStore, ", Storage_ID"));
}

Sql BuildCostBeforeBillSql(const Tu_session& session, const StockKey& key, BillPosition bill,
                           const CostBeforeBillOptions& limits, bool inWalkOrder = false)
{
    const TBC_Options& options = *session.Options;
    const int store = CostStore(options, key);
    Sql sql("{} where Process_Material_ID != 0", LinesWithUnitAndRate());
    sql += SqlIf(key.Material != 0, Sql("and Process_Material_ID = {}", key.Material));
    sql += TouchesStoreCondition(store) + SeparatedLineConditions(session, key);
    sql += SqlIf(options.SepeatecostByBr, Sql("and bill_brid = {}", key.Branch));
    sql += session.StorFunctions->addmatcolcondition(key.Sections);
    // The quantity on hand before an issue is what the walk holds there, as it books the change in the stock's value.
    sql += inWalkOrder && options.FixCostDurSameDay ? InWalkOrderCondition(bill)
                                                    : HistoryCondition(options, store, bill, limits.ExceptBillItems);
    sql += SqlIf(limits.uptoBillId != 0 && limits.uptobilldetailid != 0,
                 Sql("and (Bill_Detail_ID < {} or bill.Bill_ID != {})", limits.uptobilldetailid, limits.uptoBillId));

    // The last cost is the latest receipt's, as the balance rows keep it: a sale in another currency stores it again
    // at ten decimals of that currency, which moves it in the tenth decimal.
    const Sql receipt = IsReceipt(options, store);
    if (key.Material == 0 || !SectionRowsLeft(session, Sql("mat_id = {}", key.Material)))
        return Sql(
            "select {} from {}",
            AddLastCostAndAmountSql(
                session,
                {.LastCostAlias = "lastVal", .AmountAlias = "totalamount", .StoreId = store, .LastCostOf = receipt}),
            sql);
    return CostOfAllSectionsSql(session, sql, store, receipt);
}

// The receipts of the key, each with the cost of `factor` base units in the base currency. The stock cost recorded
// with a receipt is that of a base unit as the balance rows keep it, at ten decimals, which a first save reads.
Sql ReceiptCostsSql(const Tu_session& session, const StockKey& key, Extended factor, bool netPrice)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    const TBC_Options& options = *session.Options;
    const int digits = session.Functions->GetRoundPRiceExtraDigits();
    const int store = CostStore(options, key);
    // Where each store has its own cost, goods that come in from another store bring the cost that they had there,
    // whatever the transfer's type, as the walk over the costs holds it.
    const Sql transferred = store != 0 ? Sql("bill_detail.Store_From_ID != 0") : Sql("false");
    const Sql value = netPrice ? Sql("if({}, bill_detail.costBuyprice, bill_detail.costprice)", transferred)
                               : Sql("bill_detail.costBuyprice");
    Sql ofBaseUnit("round({} / (select Ut_Equal from units where Ut_Id = bill_detail.Unit_ID), {})",
                   stock.CorrectBillValForCurrency(BaseCurrency, 1, value), digits);
    if (!netPrice)
        ofBaseUnit = Sql("cast({} as decimal(40, 10))", ofBaseUnit);
    Sql sql(R"(select round({} * {}, {})
               from {} where (effect_avg = 'Y' or {}) and Process_Material_ID = {})",
            ofBaseUnit, factor, digits, LinesWithTypeAndRate(BaseCurrency), transferred, key.Material);
    sql += ReceiptCondition(options, store) + SqlIf(stock.CheckMatSection(), stock.addmatcolcondition(key.Sections));
    sql += BranchBillsCondition(session, 0) + TouchesStoreCondition(store);
    sql += SeparatedLineConditions(session, key);
    return sql + SqlIf(options.SepeatecostByBr, Sql("and bill.bill_brid = {}", key.Branch));
}

Sql LatestReceiptBefore(const TBC_Options& options, BillPosition bill)
{
    const Sql order = "bill.Bill_ID desc, Bill_Detail_ID desc limit 1";
    if (!options.FixCostDurSameDay)
        return BeforeBillCondition(bill) + Sql("order by bill.Movement_Date desc, {}", order);
    return SqlIf(!options.SeperateMatCostForStor, "and BType_iO != 0") +
           Sql("and bill.Movement_Date <= {} order by bill.Movement_Date desc, {}, {}", DateToSql(bill.Date),
               GetBillDirectionOrderSql({.Ascending = true}), order);
}

// One part of the balance key, as bill lines and as balance rows hold it.
struct KeyPart
{
    Sql OfLine;
    Sql OfBalance;
};

QList<KeyPart> SeparatingParts(const TBc_StorFunctions& stock, const TBC_Options& options)
{
    QList<KeyPart> parts;
    if (options.SeperateMatCostForStor)
        parts.append(KeyPart{"bill_detail.Store_To_ID", "storage_id"});
    for (int section = 0; section < SpecSection::Specifications; ++section)
        if (options.SepeatecostBySpecifications && stock.HasSpecValues(section))
            parts.append(KeyPart{LineSpecColumns()[section], BalanceSpecColumns()[section]});
    if (options.SepeateCostBySn)
        parts.append(KeyPart{"bill_detail.m_sn", "matbal_sn"});
    if (stock.CheckMatSection())
        parts.append(KeyPart{"bill_detail.mat_col", "mat_col"});
    if (options.SepeatecostByCC)
        parts.append(KeyPart{LineCostCentreSql(), "mat_cc"});
    if (options.SepeatecostByBr)
        parts.append(KeyPart{"bill.bill_brid", "mat_brid"});
    return parts;
}

Sql ScopeCondition(const Tu_session& session, const LastCostScope& scope)
{
    return SqlIf(scope.bill_id != 0, Sql("and bill.Bill_ID = {}", scope.bill_id)) +
           SqlIf(!scope.FrmDate.IsZero(), Sql("and Movement_Date >= {}", DateToSql(scope.FrmDate))) +
           SqlIf(!scope.todate.IsZero(), Sql("and Movement_Date <= {}", DateToSql(scope.todate))) +
           session.Branch->addbranshSonsoSql(scope.brid, "bill_brid") +
           SqlIf(scope.Matid != 0, Sql("and Process_Material_ID = {}", scope.Matid)) +
           (scope.BillTypeList ? Sql("and Bill_Type_ID in {}", *scope.BillTypeList) : Sql());
}

}  // namespace

Sql TBc_StorFunctions::MatCostPriceSql(const StockKey& key, const PriceBasis& basis) const
{
    return Sql("{} from mat_balancing where mat_id = {}", MatCostColumnsSql(basis), key.Material) +
           MatCostConditionsSql(key);
}

Sql TBc_StorFunctions::MatCostColumnsSql(const PriceBasis& basis) const
{
    // Where the company keeps no sections, the rows that sections kept before stay beside those of no section, where a
    // receipt now keeps the cost (UpdateMatLastCost): a row of either that never took in goods and holds no cost, as
    // an issue opens it, holds the stock it moved and not its cost, and weighs nothing beside rows that hold one.
    return AddAvgCostColumnsSql({.Alias = "MatAvg",
                                 .Decimals = Functions().GetRoundPRiceExtraDigits(),
                                 .Rate = basis.Rate,
                                 .WithBalance = true,
                                 .CostRows = SqlIf(!CheckMatSection(), "(mat_lastcost != 0 or mat_inamount != 0)")});
}

Sql TBc_StorFunctions::MatCostConditionsSql(const StockKey& key) const
{
    const int store = CostStore(Options(), key);
    Sql sql = SqlIf(CheckMatSection(), addmatbalancecond(key.Sections));
    sql += Functions().AddGeneralStorCondtions(BalanceStores(key.Branch));
    sql += SeparatedBalanceConditions(FSession, key);
    sql += SqlIf(store != 0, Sql("and storage_id = {}", store));
    sql += SqlIf(Options().SepeatecostByBr && key.Branch != 0, Sql("and mat_brid = {}", key.Branch));
    return sql;
}

CostAndAmount TBc_StorFunctions::CostOfRow(const Row& average, const PriceBasis& basis, bool withAmount) const
{
    return CostOfSums(average["MatAvg"].AsFloat(), average["mbal"].AsFloat(), basis, withAmount);
}

CostAndAmount TBc_StorFunctions::CostOfSums(Extended average, Extended amount, const PriceBasis& basis,
                                            bool withAmount) const
{
    const Extended factor = UnitFactor(basis);
    return {Functions().RoundValExt(average * factor), withAmount ? amount / factor : 0};
}

CostAndAmount TBc_StorFunctions::GetMatCostPrice(const StockKey& key, const PriceBasis& basis,
                                                 AverageCostOptions options) const
{
    const TQuery average = Connection().Query(Sql("select {}", MatCostPriceSql(key, basis)));
    CostAndAmount answer = CostOfRow(average.Current(), basis, options.GetMatAmount);
    if (answer.Amount <= 0 && options.GetLastCostIfNotExists && options.Bill.Bill > 0)
        answer.Cost = GetLAstCostBuyPRiceBeforeBill(key, basis, options.Bill, false);
    return answer;
}

// The lots that differ by their material alone are summed in one grouped read; a material without balance rows has no
// row there, and its sums are empty, as they are in a read of its own.
QList<CostAndAmount> TBc_StorFunctions::GetMatCostPrices(const QList<std::pair<StockKey, PriceBasis>>& lots) const
{
    struct Group
    {
        Sql Columns;
        Sql Conditions;
        IdList Materials;
    };
    QList<Group> groups;
    QHash<QString, qsizetype> groupOf;
    QList<qsizetype> lotGroups;
    for (const auto& [key, basis] : lots) {
        Group group{MatCostColumnsSql(basis), MatCostConditionsSql(key), {}};
        const QString text = group.Columns.Text() + u'\n' + group.Conditions.Text();
        const auto found = groupOf.constFind(text);
        const qsizetype index = found != groupOf.cend() ? *found : groupOf[text] = groups.size();
        if (index == groups.size())
            groups << group;
        groups[index].Materials.Add(key.Material);
        lotGroups << index;
    }
    QList<CostAndAmount> answers(lots.size());
    if (lots.isEmpty())
        return answers;

    QList<Sql> parts;
    for (qsizetype i = 0; i < groups.size(); ++i)
        parts << Sql("select {} as lot_group, mat_id as lot_material, {} from mat_balancing where mat_id in {} {} "
                     "group by mat_id",
                     int(i), groups[i].Columns, groups[i].Materials, groups[i].Conditions);
    QHash<std::pair<qsizetype, int>, std::pair<Extended, Extended>> sums;
    for (const Row& row : Connection().Query(Sql::Join(parts, " union all ")))
        sums[{row["lot_group"].AsInteger(), row["lot_material"].AsInteger()}] = {row["MatAvg"].AsFloat(),
                                                                                 row["mbal"].AsFloat()};
    for (qsizetype i = 0; i < lots.size(); ++i) {
        const auto [average, amount] = sums.value({lotGroups[i], lots[i].first.Material});
        answers[i] = CostOfSums(average, amount, lots[i].second, true);
    }
    return answers;
}

CostAndAmount TBc_StorFunctions::GetMatCostPriceBeforeBill(const StockKey& key, const PriceBasis& basis,
                                                           BillPosition bill, CostBeforeBillOptions options) const
{
    // The last cost as the balance rows keep it, at ten decimals, so that the first save, which reads them, costs a
    // receipt as its edit does.
    const Sql sql("select cast(lastVal as decimal(40, 10)) as lastVal, totalamount from ({}) history",
                  BuildCostBeforeBillSql(FSession, key, bill, options));
    std::optional<CostAndAmount> before = FMatCostPriceBeforeBill.For(sql);
    if (!before) {
        const TQuery history = Connection().Query(sql);
        before = {history["lastVal"].AsFloat(), history["totalamount"].AsFloat()};
    }

    const Extended factor = UnitFactor(basis);
    Extended cost = AverageWithReceipt(*before, basis, options.AddAmount, options.AddAmountPrice);
    if (cost == 0 && options.GetLastCostIfNotExists)
        cost = GetLAstCostBuyPRiceBeforeBill(key, basis, bill, true);

    // The next line of the material goes on from this one's cost as the balance rows keep it, as on its first save.
    const CostAndAmount after{AsStored(Functions().RoundValExt(AsStored(cost) * Divisor(basis.Rate) / factor)),
                              Functions().RoundValExt(before->Amount + options.AddAmount)};
    FMatCostPriceBeforeBill = {sql, Now(), after};
    return {cost, before->Amount};
}

Sql TBc_StorFunctions::CostOfAllSectionsByMaterialSql(const Sql& wanted, DateTime upTo) const
{
    if (!SectionRowsLeft(FSession, "true"))
        return {};
    const Sql kept = "in (select mat_id from mat_balancing where mat_col is not null)";
    const Sql lines = Sql("{} {} and Process_Material_ID {}", LinesWithUnitAndRate(), wanted, kept) +
                      SqlIf(!upTo.IsZero(), Sql("and bill.Movement_Date <= {}", DateToSql(upTo)));
    // Where each store has its own cost, a row takes the latest receipt of its store.
    const bool byStore = Options().SeperateMatCostForStor;
    const Sql receipt =
        byStore ? Sql("Store_To_ID = storage.Storage_ID and {}", IsReceipt(Options())) : IsReceipt(Options());
    return CostOfAllSectionsSql(FSession, lines, 0, receipt, true, byStore);
}

Extended TBc_StorFunctions::AmountBeforeNextLine(const StockKey& key, BillPosition bill) const
{
    return Connection().RunSelect(
        Sql("select totalamount from ({}) history", BuildCostBeforeBillSql(FSession, key, bill, {}, true)), 0.0L);
}

LotBeside TBc_StorFunctions::LinesBesideBill(const StockKey& key, BillPosition bill, Extended unitCost,
                                             const Sql& costColumn) const
{
    const TBC_Options& options = *FSession.Options;
    const int store = CostStore(options, key);
    // Where all stores share one cost a transfer moves neither the quantity nor the value.
    const Sql sign = store != 0 ? Sql("if(Store_From_ID = {}, -1, 1)", store)
                                : Sql("(if(Store_To_ID != 0, 1, 0) - if(Store_From_ID != 0, 1, 0))");
    const Sql later("(bill.Movement_Date > {} or (bill.Movement_Date = {} and bill.Bill_ID > {}))",
                    DateToSql(bill.Date), DateToSql(bill.Date), bill.Bill);
    const Sql cost("round(bill_detail.{} * bill.Cur_Equal / if(units1.Ut_Equal = 0, 1, units1.Ut_Equal), 6)",
                   costColumn);
    const Sql outOfOrder(
        "((bill.Movement_Date > {} and bill.Bill_ID < {}) or (bill.Movement_Date < {} and bill.Bill_ID > {}))",
        DateToSql(bill.Date), bill.Bill, DateToSql(bill.Date), bill.Bill);
    Sql sql(R"(select ifnull(sum({}), 0), ifnull(sum({} and {}), 0), ifnull(sum({} and {} != round({}, 6)), 0),
                      ifnull(sum({}), 0), ifnull(sum({} * (Amount + Mat_Gift)), 0), ifnull(sum({} * bd_bookcost), 0)
               from {} where Process_Material_ID = {})",
            later, later, IsReceipt(options, store), later, cost, unitCost, outOfOrder, sign, sign,
            LinesWithUnitAndRate(), key.Material);
    sql += TouchesStoreCondition(store) + SeparatedLineConditions(FSession, key);
    sql += SqlIf(options.SepeatecostByBr, Sql("and bill_brid = {}", key.Branch));
    sql += addmatcolcondition(key.Sections);
    sql += SqlIf(options.DEF_HASManf, "and bill_detail.process_id = 0");
    sql += Sql("and bill.Bill_ID != {}", bill.Bill);
    const TQuery row = Connection().Query(sql);
    if (row.IsEmpty())
        return {};
    return {.Later = row[0].AsInteger(),
            .LaterReceipts = row[1].AsInteger(),
            .LaterAtOtherCost = row[2].AsInteger(),
            .OutOfOrder = row[3].AsInteger(),
            .Amount = row[4].AsFloat(),
            .Value = row[5].AsFloat()};
}

Extended TBc_StorFunctions::AverageWithReceipt(CostAndAmount before, const PriceBasis& basis, Extended addAmount,
                                               Extended addValue) const
{
    Extended held = before.Amount;
    if (held <= 0 || Functions().RoundValExt(held + addAmount) == 0)
        held = 0;
    // Without stock and without a receipt the last cost stands.
    if (before.Amount <= 0 && addAmount == 0 && addValue == 0)
        held = 1;
    const Extended quantity = Functions().RoundValExt(held + addAmount);
    const Extended value = (before.Cost * held + addValue) / Divisor(basis.Rate);
    return Functions().RoundValExt(value / Divisor(quantity) * UnitFactor(basis));
}

Extended TBc_StorFunctions::getActualMatMedAvg(const StockKey& key, const PriceBasis& basis,
                                               ActualAverageOptions options) const
{
    if (options.beforebill != 0)
        return GetLAstCostBuyPRiceBeforeBill(key, basis, {options.beforebill, options.Movement_Date}, false);
    return GetMatCostPrice(key, basis,
                           {.GetLastCostIfNotExists = options.GetLastCostIfNoAmount,
                            .Bill = {options.CurrentBillId, options.Movement_Date}})
        .Cost;
}

Extended TBc_StorFunctions::GetLAstCostBuyPRiceBeforeBill(const StockKey& key, const PriceBasis& basis,
                                                          BillPosition bill, bool getCostPrice,
                                                          bool withoutTheBill) const
{
    const auto firstCost = [this](const Sql& sql) {
        std::optional<Extended> cost = FLastCost.For(sql);
        if (!cost)
            cost = Connection().RunSelect(sql, std::optional<Extended>());
        FLastCost = {sql, Now(), cost};
        return cost;
    };
    // Where the company keeps no sections, an issue takes the cost of the stock that sections kept before as one, as
    // its first save reads it from the balance rows: the latest receipt is one section's. A line that kept its sections
    // takes theirs.
    if (!getCostPrice && !withoutTheBill && key.Material != 0 &&
        SectionRowsLeft(FSession, Sql("mat_id = {}", key.Material))) {
        const TQuery pooled = Connection().Query(
            Sql("select round(cast(lastVal as decimal(40, 10)) * {}, {}), sections from ({}) history",
                UnitFactor(basis), Functions().GetRoundPRiceExtraDigits(),
                BuildCostBeforeBillSql(FSession, key, bill, {.ExceptBillItems = true})));
        if ((pooled[1].AsInteger() > 1 || !PackSections(key.Sections).isEmpty()) && pooled[0].AsFloat() != 0)
            return Functions().RoundValExt(pooled[0].AsFloat() / Divisor(basis.Rate));
    }
    const Sql receipts = ReceiptCostsSql(FSession, key, UnitFactor(basis), getCostPrice) +
                         SqlIf(withoutTheBill, Sql("and bill.Bill_ID != {}", bill.Bill));
    std::optional<Extended> cost = firstCost(receipts + LatestReceiptBefore(Options(), bill));
    if (!cost)
        cost = firstCost(receipts + "order by bill.Movement_Date, bill.Bill_ID, Bill_Detail_ID limit 1");
    return Functions().RoundValExt(cost.value_or(0) / Divisor(basis.Rate));
}

void TBc_StorFunctions::ForgetRecentCosts()
{
    FLastCost = {};
    FMatCostPriceBeforeBill = {};
}

// Worked out as the last receipt gives it again when its bill is edited (GetLastCostSql): from the cost as the line
// stores it, in exact decimals, rounded at the extended digits. A figure of its own would part from that in its last
// digit, and an unchanged save would move it.
void TBc_StorFunctions::UpdateMatLastCost(const StockKey& key, Extended cost, const PriceBasis& basis) const
{
    const Sql value("round(cast({} as decimal(28, 10)) * {} / if({} = {}, {}, 1) / {}, {})", cost, basis.Rate,
                    basis.Currency, BaseCurrency, basis.Rate, UnitFactor(basis),
                    Functions().GetRoundPRiceExtraDigits());
    // Where the company keeps no sections, the average reads the rows that sections kept before beside those of no
    // section, and a receipt of none is the latest of every section (UpdateMatLastCostForBill): the first save gives
    // its cost to them all, or the next issue's average would mix their old costs in until it is saved again.
    Connection().Execute(Sql("update mat_balancing set mat_lastcost = {} where mat_id = {}", value, key.Material) +
                         BalanceRowCondition(key, !CheckMatSection()) +
                         SqlIf(Options().SeperateMatCostForStor, Sql("and storage_id = {}", key.Store)));
}

void TBc_StorFunctions::UpdateMatLastCostForBill(const LastCostScope& scope) const
{
    Sql keyColumns = "Process_Material_ID as matid";
    Sql lineHasKey = "Process_Material_ID = touched.matid";
    Sql rowHasKey = "mat_balancing.mat_id = latest.matid";
    Sql rowOfTouched = "mat_balancing.mat_id = touched.matid";
    Sql keyNames = "touched.matid";
    for (const KeyPart& part : SeparatingParts(*this, Options())) {
        const Identifier name("key_" + part.OfBalance.Text());
        keyColumns += Sql(", {} as {}", part.OfLine, name);
        lineHasKey += Sql("and {} <=> touched.{}", part.OfLine, name);
        rowHasKey += Sql("and mat_balancing.{} <=> latest.{}", part.OfBalance, name);
        rowOfTouched += Sql("and mat_balancing.{} <=> touched.{}", part.OfBalance, name);
        keyNames += Sql(", touched.{}", name);
    }

    const Sql receipts = ReceiptCondition(Options());
    // Where all stores share one cost, goods moved into a store that had none of them get there the cost of the others.
    const Sql moved = Options().SeperateMatCostForStor
                          ? receipts
                          : Clause("and", AnyOf({IsReceipt(Options()), "Store_From_ID != 0 and Store_To_ID != 0"}));
    const Sql touched("select distinct {} from {} where true {} {}", keyColumns, LinesWithTypeAndRate(BaseCurrency),
                      moved, ScopeCondition(FSession, scope));
    // Where the company keeps no sections, the rows that sections kept before each take the latest receipt of their
    // section or of none, as the first saves gave them their costs (UpdateMatLastCost): the latest of the key would
    // give a section the cost of another's receipt.
    const Sql materials("in (select matid from ({}) materials)", touched);
    Sql sections = "";
    if (SectionRowsLeft(FSession, Sql("mat_id {}", materials))) {
        sections = Sql(", (select distinct Process_Material_ID as section_material, mat_col as key_section from "
                       "bill_detail where Process_Material_ID {}) sections",
                       materials);
        lineHasKey += "and sections.section_material = touched.matid and (bill_detail.mat_col <=> "
                      "sections.key_section or bill_detail.mat_col is null)";
        rowHasKey += "and mat_balancing.mat_col <=> latest.key_section";
        keyNames += ", sections.key_section";
    }
    const Sql latest("select {}, {} from ({}) touched {}, {} where {} and bill.Bill_ID != {} {} group by {}", keyNames,
                     GetLastCostSql(BaseCurrency, 1, "LastCost", false, IsReceipt(Options())), touched, sections,
                     LinesWithUnitAndRate(), lineHasKey, scope.ExceptBill, receipts, keyNames);
    // A key whose receipts all go with the excluded bill has no cost left, as if it had never been bought.
    if (scope.ExceptBill != 0)
        Connection().Execute(
            Sql("update ({}) touched join mat_balancing on {} set mat_lastcost = 0", touched, rowOfTouched));
    Connection().Execute(
        Sql("update ({}) latest join mat_balancing on {} set mat_lastcost = latest.LastCost", latest, rowHasKey));
}

Sql TBc_StorFunctions::GetBillDetailStorIdSql(bool getFrmStore)
{
    const Sql from = "if(bill_detail.Store_From_ID = 0, bill_detail.bd_delvstor, bill_detail.Store_From_ID)";
    const Sql to = "if(bill_detail.Store_To_ID = 0, bill_detail.bd_delvtostor, bill_detail.Store_To_ID)";
    return getFrmStore ? Sql("if({} = 0, {}, {})", from, to, from) : Sql("if({} <> 0, {}, 0)", from, to);
}

int TBc_StorFunctions::get_pack_list(int billId) const
{
    return Connection().RunSelect(Sql("select pl_id from packing_list_bills where bill_id = {}", billId), 0);
}

void TBc_StorFunctions::ActualMBToList(CodedChoices& list) const
{
    if (FSession.user->Check_privileges(442))
        list.append({FSession.Text(404_tag), 16});
}
