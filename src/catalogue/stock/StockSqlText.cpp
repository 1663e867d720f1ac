#include "catalogue/stock/StockSqlText.h"

#include "catalogue/stock/StorFunctions.h"
#include "core/sql/WorkTables.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr char Quantity[] = "(bill_detail.Amount + bill_detail.Mat_Gift)";

}  // namespace

Sql GetInBillTypesCondition()
{
    return "((WorkasResturn = 'N' and BType_iO = 1) or (WorkasResturn = 'Y' and BType_iO = -1))";
}

Sql GetOutBillTypesCondition()
{
    return "((WorkasResturn = 'N' and BType_iO = -1) or (WorkasResturn = 'Y' and BType_iO = 1))";
}

Sql GetAvgInBillTypesCondition(const Tu_session& session)
{
    const TBC_Options& options = *session.Options;
    return AllOf({options.ReturnBuyEffectCost ? GetInBillTypesCondition() : "WorkasResturn = 'N' and BType_iO = 1",
                  SqlIf(options.UseContinousInvCost, "effect_avg = 'Y'")});
}

Sql StoreJoinCondition()
{
    return "(bill_detail.Store_From_ID = storage.Storage_ID or bill_detail.Store_To_ID = storage.Storage_ID)";
}

Sql GetLineDirectionSql()
{
    return R"(if(bill_detail.Store_From_ID = 0 and bill_detail.Store_To_ID = 0, BType_iO,
                 if(storage.Storage_ID = bill_detail.Store_From_ID, -1, 1)))";
}

Sql StoreQuantitySql()
{
    return Sql(
        "(case storage.Storage_ID when bill_detail.Store_From_ID then -{} when bill_detail.Store_To_ID then {} end)",
        Sql(Quantity), Sql(Quantity));
}

Sql NetQuantitySql(int storeId)
{
    const Sql isStore = storeId != 0 ? Sql("= {}", storeId) : "<> 0";
    return Sql("(if(Store_From_ID {}, -{}, 0) + if(Store_To_ID {}, {}, 0))", isStore, Sql(Quantity), isStore,
               Sql(Quantity));
}

Sql LineCostCentreSql()
{
    return "if(bill_detail.bd_ccid = 0, bill.cc_id, bill_detail.bd_ccid)";
}

namespace {

QList<Sql> DirectionTerms(const Sql& direction, bool withSales)
{
    const Sql purchase("{} = 1 and WorkasResturn = 'N'", direction);
    QList<Sql> terms{
        Sql("(({}) or ({} = -1 and WorkasResturn = 'Y')) and effect_avg = 'Y'", purchase, direction),
        Sql("{} and effect_avg = 'Y'", purchase),
        purchase,
        Sql("{} = 0", direction),
    };
    if (withSales)
        terms << Sql("{} = -1 and WorkasResturn = 'N'", direction);
    return terms;
}

}  // namespace

Sql GetBillDirectionRankSql()
{
    Sql rank = "0";
    for (const Sql& term : DirectionTerms("BType_iO", true))
        rank = Sql("{} * 2 + ({})", rank, term);
    return Sql("({})", rank);
}

Sql GetBillDirectionOrderSql(DirectionOrder order)
{
    const Sql direction = order.WithTypePrefix ? Sql("bill_type.BType_iO") : Sql("BType_iO");
    QList<Sql> terms = DirectionTerms(direction, !order.WithoutSales);
    for (Sql& term : terms)
        term = Sql("({}){}", term, SqlIf(!order.Ascending, " desc"));
    return Sql::Join(terms);
}

Sql AddAvgCostColumnsSql(const AverageCostColumns& columns)
{
    const Sql weight = "if(mat_amount <= 0, 1, mat_amount)";
    const Sql ofAll("sum(mat_lastcost * {}) / round(sum({}), {})", weight, weight, columns.Decimals);
    const Sql ofCostRows("if({}, {}, 0)", columns.CostRows, weight);
    const Sql cost = columns.CostRows.IsEmpty()
                         ? ofAll
                         : Sql("ifnull(sum(mat_lastcost * {}) / nullif(round(sum({}), {}), 0), {})", ofCostRows,
                               ofCostRows, columns.Decimals, ofAll);
    return SqlIf(columns.AddComma, ",") +
           Sql("round(cast({} / {} as decimal(65, 10)), {}) as {}", cost, columns.Rate, columns.Decimals,
               columns.Alias) +
           SqlIf(columns.WithBalance, Sql(", round(sum(mat_balancing.mat_amount), {}) as mbal", columns.Decimals));
}

Sql AddLastCostAndAmountSql(const Tu_session& session, const LastCostAndAmountColumns& columns)
{
    // The quantity on hand as the lines store it, as the balance rows and the walk over the costs hold it: at the
    // digits shown a third of a unit sold would leave the next line another quantity, and its booked cost a cent off.
    return session.StorFunctions->GetLastCostSql(columns.CurId, columns.CurEqual, columns.LastCostAlias,
                                                 columns.AddComma, columns.LastCostOf) +
           Sql(", round(sum({}), {}) as {}", NetQuantitySql(columns.StoreId),
               session.Functions->GetRoundPRiceExtraDigits(), columns.AmountAlias);
}

void CreateBondBillsTempSql(WorkTables& tables, const Sql& tableName, int originKind, int accountId)
{
    tables.Create(tableName,
                  Sql(R"(select distinct acc_bonds.Bn_OrginId as bill_id
                         from acc_moneymoves join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
                         where acc_bonds.Bn_Orgin2 = {} and acc_moneymoves.MM_Acc_Id = {})",
                      originKind, accountId),
                  "primary key (bill_id)");
}

Sql AddBillOriginCondition(const OriginExclusion& exclusion)
{
    if (!exclusion.ExcludeInOfOrigin && !exclusion.ExcludeOutOfOrigin)
        return {};

    const Sql stillCounted = SqlIf(!exclusion.ExcludeInOfOrigin, "bill_type.BType_iO = 1") +
                             SqlIf(!exclusion.ExcludeOutOfOrigin, "bill_type.BType_iO != 1");
    Sql sql = SqlIf(exclusion.AddAnd, "and") +
              AnyOf({Sql("{}.Bill_Orgin != {}", exclusion.Table, exclusion.OriginKind), stillCounted});
    if (exclusion.ExcludeOutOfOrigin)
        sql += Sql(R"(and not ({}.Bill_Orgin = {}
                               and {}.Bill_OrginId in (select made_from.Bill_ID from bill made_from
                                                       where made_from.Bill_Orgin = {})))",
                   exclusion.Table, StockOrigin::Exchange, exclusion.Table, exclusion.OriginKind);
    return sql;
}

Sql ZeroForOriginSql(const Sql& expression, bool apply, int originKind)
{
    return apply ? Sql("if(Bill_Orgin = {} and bill_type.BType_iO != 1, 0, {})", originKind, expression) : expression;
}

Sql AddNonZeroBalanceCondition(const Sql& extraOrCondition, const Sql& table)
{
    return Clause("and",
                  AnyOf({Sql("{}.acc_madeanBal != 0", table), Sql("{}.acc_daenBal != 0", table), extraOrCondition}));
}

Sql GetDeliveryAddressPartSql(int index)
{
    return Sql("Acc_GetStrbyIndex(Bdel_clientaddress, ' - ', {})", index);
}

Sql GetPayTypesSql(const Tu_session& session, bool onlyType1, int payTypeId)
{
    return "select * from paytype where pt_id > 0" + SqlIf(onlyType1, "and pt_type = 1") +
           session.Functions->AddGeneralPayTypeCondtions() + SqlIf(payTypeId > 0, Sql("and pt_id = {}", payTypeId)) +
           "order by pt_id";
}
