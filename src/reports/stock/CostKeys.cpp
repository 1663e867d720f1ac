#include "reports/stock/CostKeys.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

QList<CostKey> CostKeys(const Tu_session& session, CostKeyChoice choice)
{
    const TBC_Options& options = *session.Options;
    QList<CostKey> keys;
    if (choice.Sections && session.StorFunctions->CheckMatSection() && !options.MatSecAsVariableut) {
        for (int section = 1; section <= 6; ++section)
            keys.append(CostKey{SectionValueSql(section, "bill_detail.mat_col"), Sql("Mat_Col{}", section)});
    }
    if (choice.AlwaysByStore || options.SeperateMatCostForStor)
        keys.append(CostKey{"storage.Storage_ID", "Storage_ID"});
    if (choice.Serial && options.SepeateCostBySn)
        keys.append(CostKey{"bill_detail.m_sn", "m_sn"});
    const bool specifications = options.SepeatecostBySpecifications && options.EnabelMultiItemSpecification;
    const SpecColumns onLine = LineSpecColumns("bill_detail");
    const SpecColumns names = LineSpecColumns();
    const bool kept[] = {options.ThereISColor, options.ThereISSize, options.ThereISSource, options.ThereISPercent};
    for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
        if (specifications && kept[section])
            keys.append(CostKey{onLine[section], names[section]});
    }
    if (options.SepeatecostByCC)
        keys.append(CostKey{LineCostCentreSql(), "cc_id"});
    if (options.SepeatecostByBr)
        keys.append(CostKey{"bill.bill_brid", "bill_brid"});
    return keys;
}

QList<Sql> KeyNames(const QList<CostKey>& keys)
{
    QList<Sql> names;
    for (const CostKey& key : keys)
        names << key.Name;
    return names;
}

Sql RunningWindow(const QList<Sql>& partition, const Sql& order)
{
    return Sql("partition by {} order by {} rows between unbounded preceding and current row", Sql::Join(partition),
               order);
}

Sql RunningBalance(const Sql& quantity, const QList<Sql>& partition, const Sql& order)
{
    return Sql("sum({}) over ({})", quantity, RunningWindow(partition, order));
}

Sql ChainNumber(const QList<Sql>& partition, const Sql& orderBeforeKeys)
{
    return Sql("dense_rank() over (order by {})", Sql::Join({orderBeforeKeys, Sql::Join(partition)}));
}

NewestFirst::NewestFirst(const Sql& quantity, const Sql& balance, const QList<Sql>& partition, const Sql& newestFirst)
    : FQuantity(quantity), FBalance(balance),
      FNewer(Sql("sum(greatest({}, 0)) over (partition by {} order by {} rows between unbounded preceding and 1 "
                 "preceding)",
                 quantity, Sql::Join(partition), newestFirst))
{
}

Sql NewestFirst::Left() const
{
    return Sql("if({} is null, {}, greatest(0, {} - {}))", FNewer, FBalance, FBalance, FNewer);
}

Sql NewestFirst::Reached() const
{
    return Sql("least({}, greatest(0, {}))", FQuantity, Left());
}
