// The prices of many materials in one statement, for the stock reports.
#include "catalogue/stock/LineConditions.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "catalogue/stock/prices/PriceSql.h"
#include "core/sql/WorkTables.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

using namespace PriceKind;

namespace {

// The columns that tell the rows of a list apart: the material, and the keys that were asked for.
struct ListKeys
{
    void Add(bool wanted, const Sql& name, const Sql& value)
    {
        if (!wanted)
            return;
        Names << name;
        Values << value;
        Items << Sql("{} as {}", value, name);
    }

    QList<Sql> Names, Values, Items;
};

// Where those columns come from. Without a store the stores are not told apart.
struct KeySource
{
    Sql Material, Store, Serial;
    SpecColumns Spec;
    Sql CostCentre, Branch;
};

ListKeys KeysOf(const PriceListFilter& filter, const KeySource& source)
{
    ListKeys keys;
    keys.Add(true, "process_material_id", source.Material);
    keys.Add(!source.Store.IsEmpty(), "strid", source.Store);
    keys.Add(filter.SeperateSn, "mat_sn", source.Serial);
    keys.Add(filter.SeperateColor, "bd_colorid", source.Spec[SpecSection::Color]);
    keys.Add(filter.SeperateSize, "bd_sizeid", source.Spec[SpecSection::Size]);
    keys.Add(filter.SeperateSource, "bd_Sourceid", source.Spec[SpecSection::Source]);
    keys.Add(filter.SeperatePercent, "bd_percentid", source.Spec[SpecSection::Percent]);
    keys.Add(filter.SeperateCC, "cc_id", source.CostCentre);
    keys.Add(filter.SeperateBr, "bill_brid", source.Branch);
    return keys;
}

ListKeys LineKeys(const Tu_session& session, int kind, const PriceListFilter& filter)
{
    const Sql store = kind == LastReceiptCost ? Sql("if(Store_To_ID <> 0, Store_To_ID, Store_From_ID)")
                      : IsBuySideKind(kind)   ? Sql("Store_To_ID")
                                              : Sql("Store_From_ID");
    return KeysOf(filter, {"bill_detail.Process_Material_ID", SqlIf(session.Options->SeperateMatCostForStor, store),
                           "bill_detail.m_sn", LineSpecColumns("bill_detail"), LineCostCentreSql(), "bill.bill_brid"});
}

Sql InListIfGiven(const Sql& column, const std::optional<IdList>& ids)
{
    return ids ? Sql("and {} in {}", column, *ids) : Sql();
}

// Begins with "where".
Sql WantedMaterials(const PriceListFilter& filter, const Sql& column)
{
    return Sql("where {} <> 0", column) + SqlIf(filter.matid != 0, Sql("and {} = {}", column, filter.matid)) +
           InListIfGiven(column, filter.Children_MatClass) + InListIfGiven(column, filter.MultiMat) +
           SqlIf(!filter.ConDitionMateriaTb.IsEmpty(),
                 Sql("and {} in (select material_id from {})", column, filter.ConDitionMateriaTb));
}

// Begins with "where"; over bill_detail, bill and bill_type.
Sql WantedLineConditions(const Tu_session& session, const PriceListFilter& filter)
{
    return WantedMaterials(filter, "bill_detail.Process_Material_ID") +
           InListIfGiven("bill.Bill_Type_ID", filter.BillTypes) +
           SqlIf(filter.CheckPermissions, VisibleBillsCondition(session, filter.brid));
}

// Begins with "from". Currency 0 has no dated rates.
Sql WantedLines(const Tu_session& session, const PriceListFilter& filter, int datedCurrency)
{
    return Sql("from {}", PricedLinesSql(datedCurrency)) + WantedLineConditions(session, filter);
}

Sql LastPriceCandidates(const TBC_Options& options, int kind)
{
    if (kind == LastBuy || kind == LastBuyGross || kind == LastSell)
        return PriceSettingLines(kind) + "and bill_detail.Amount <> 0";
    if (kind != LastReceiptCost)
        return "and bill_type.effectlastpr = 'Y'";
    return Clause("and", AnyOf({"BType_iO = 1 and WorkasResturn = 'N'",
                                SqlIf(options.ReturnBuyEffectCost, "BType_iO = -1 and WorkasResturn = 'Y'"),
                                SqlIf(options.SeperateMatCostForStor, "BType_iO = 0")}));
}

Sql LastPriceValue(const Tu_session& session, int kind)
{
    if (kind == LastBuy || kind == LastSell)
        return NetLinePrice(session);
    if (kind == LastBuyGross)
        return session.user->CorrectCostPricePrivilage(
            {.CheckCostPricePrivilage = false, .sql_costprice_field = "bill_detail.Price"});
    return session.StorFunctions->GetcostbuypriceField();
}

PriceListSql BalanceList(const Tu_session& session, const PriceListFilter& filter, const Sql& columns, bool byStore)
{
    const ListKeys keys = KeysOf(filter, {"mat_id", SqlIf(byStore, "mat_balancing.storage_id"), "matbal_sn",
                                          BalanceSpecColumns(), "mat_cc", "mat_brid"});
    // Also the stores of the user, so that an average holds no cost of a store that he may not see.
    const Sql visibleStores =
        Sql("and mat_balancing.storage_id in (select storage.Storage_ID from storage where true {})",
            session.Functions->AddGeneralStorCondtions({.Brid = filter.brid}));
    return {Sql("select {}, {} from mat_balancing {} {} group by {}", columns, Sql::Join(keys.Items),
                WantedMaterials(filter, "mat_id"), SqlIf(filter.CheckPermissions, visibleStores),
                Sql::Join(keys.Values)),
            keys.Names};
}

Sql LimitItem(const TBC_Options& options, const Sql& storeLimit, const LimitColumn& column)
{
    return SqlIf(column.AddComma, ",") +
           (options.UseStorLimit ? Sql("ifnull({}, {})", storeLimit, column.FIeld) : column.FIeld) +
           Clause("as", column.asfield);
}

}  // namespace

void PriceListSql::CreateTable(WorkTables& tables) const
{
    tables.Create("MatPr_temp", Select, Sql("primary key ({})", Sql::Join(Keys)));
}

PriceListSql TBc_StorFunctions::getLastPriceslist(int kind, const PriceListFilter& filter,
                                                  LastPriceListOptions options) const
{
    const ListKeys keys = LineKeys(FSession, kind, filter);
    const Sql candidates =
        Sql("and (Store_From_ID <> 0 or Store_To_ID <> 0)") + LastPriceCandidates(Options(), kind) +
        (Options().DEF_HASManf || options.getprocess ? Sql("and bill_detail.Process_Id = 0")
                                                     : Sql("and bill_detail.Is_Process = 'N'")) +
        SqlIf(!options.UptoDAte.IsZero(), Sql("and bill.Movement_Date <= {}", DateToSql(options.UptoDAte)));
    const Sql conditions = WantedLineConditions(FSession, filter) + candidates;
    // The material leads every key, so that keeping to the table's materials after the last line of each key is found
    // leaves the same lines.
    PriceListFilter anyListed = filter;
    if (filter.MaterialTableAfterLastLines)
        anyListed.ConDitionMateriaTb = {};
    const Sql lastLineConditions = WantedLineConditions(FSession, anyListed) + candidates;
    const Sql order = "order by bill.Movement_Date desc, bill.Bill_ID desc, bill_detail.Bill_Detail_ID desc";
    // The last line of each key is found first, from what the key of a line's bill holds where it can, and only those
    // lines are read whole and priced. The unit and the rates of the day take no line away (a unit on a bill cannot
    // be deleted), so that the last line is the same.
    const Sql lastLines = Sql(R"(select id from (select bill_detail.Bill_Detail_ID as id,
                                                        row_number() over (partition by {} {}) as place
                                                 from bill_detail
                                                 join bill on bill.Bill_ID = bill_detail.Bill_ID
                                                 join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                                                 {}) as ranked
                                 where place = 1)",
                              Sql::Join(keys.Values), order, lastLineConditions);
    // With the given rate no line looks up the rate of its day.
    const Sql priced =
        Sql("from ({}) as last_lines straight_join ({} {}) on bill_detail.Bill_Detail_ID = last_lines.id", lastLines,
            PricedLinesSql(options.UseGivenRate ? 0 : filter.Currency.Id), SqlIf(options.UseGivenRate, "and false")) +
        conditions;

    // Where the company keeps no sections now, a material whose latest receipt was kept in one holds the stock that
    // the sections kept at their own costs: it is valued as the balance rows cost it and its next issue is costed
    // (CostOfAllSectionsByMaterialSql), not all of it at that section's receipt. A receipt of no section since gave
    // its cost to every row, and its own stands. Kept to a list by material, and by store where each has its own cost.
    const int digits = Functions().GetRoundPRiceExtraDigits();
    Sql price = "MP";
    Sql pooled;
    const bool byStore = Options().SeperateMatCostForStor;
    if (kind == LastReceiptCost && keys.Names.size() == (byStore ? 2 : 1)) {
        PriceListFilter all = filter;
        all.ConDitionMateriaTb = {};
        const Sql sections =
            CostOfAllSectionsByMaterialSql(WantedMaterials(all, "bill_detail.Process_Material_ID"), options.UptoDAte);
        if (!sections.IsEmpty()) {
            pooled = Sql("left join ({}) pooled on pooled.key_material = ranked.process_material_id", sections) +
                     SqlIf(byStore, "and pooled.key_store = ranked.strid");
            price = Sql("if(last_section is not null and pooled.key_material is not null, round(pooled.lastVal / {}, "
                        "{}), MP) as MP",
                        filter.Currency.Id == 1 ? Extended(1) : filter.Currency.Rate, digits);
        }
    }
    // Even without CheckPermissions, a last line that the user may not see gives no price.
    return {Sql(R"(select {}, bill_detail_id, is_process, {}
                   from (select round({}, {}) as MP, bill_detail.Bill_Detail_ID as bill_detail_id,
                                bill_detail.Is_Process as is_process, bill_detail.mat_col as last_section, {},
                                (true {}) as is_visible, row_number() over (partition by {} {}) as place
                         {}) as ranked {}
                   where place = 1 and is_visible)",
                price, Sql::Join(keys.Names), LinePricePerBaseUnit(filter.Currency, LastPriceValue(FSession, kind)),
                digits, Sql::Join(keys.Items), VisibleBillsCondition(FSession, filter.brid), Sql::Join(keys.Values),
                order, priced, pooled),
            keys.Names};
}

PriceListSql TBc_StorFunctions::GetMedPriceList(int kind, const PriceListFilter& filter) const
{
    const Sql average = BalanceAverage(kind, filter.Currency.Rate, Functions().GetRoundCountDigits());
    return BalanceList(FSession, filter, Sql("{} as MP", average), Options().SeperateMatCostForStor);
}

PriceListSql TBc_StorFunctions::GetActualMedPriceList(const PriceListFilter& filter, bool seperateCostForStor) const
{
    const Sql average = AddAvgCostColumnsSql(
        {.Alias = "MP", .Decimals = Functions().GetRoundPRiceExtraDigits(), .Rate = filter.Currency.Rate});
    return BalanceList(FSession, filter, average + SqlIf(seperateCostForStor, ", min(mat_balancing.id) as id"),
                       seperateCostForStor);
}

PriceListSql TBc_StorFunctions::GetMaxMinPricePriceslist(int kind, const PriceListFilter& filter) const
{
    const ListKeys keys = LineKeys(FSession, kind, filter);
    return {Sql(R"(select round({}, {}) as MP, max(bill_detail.Is_Process) as is_process, {}
                   {} {} and bill_detail.Process_Id = 0 and bill_detail.Amount <> 0
                   group by {})",
                ExtremeOf(kind, LinePricePerBaseUnit(filter.Currency, NetLinePrice(FSession))),
                Functions().GetRoundCountDigits(), Sql::Join(keys.Items),
                WantedLines(FSession, filter, filter.Currency.Id), PriceSettingLines(kind), Sql::Join(keys.Values)),
            keys.Names};
}

Sql TBc_StorFunctions::GetMatMax(const LimitColumn& column) const
{
    return LimitItem(Options(), "ml_maxlimit", column);
}

Sql TBc_StorFunctions::GetMatMin(const LimitColumn& column) const
{
    return LimitItem(Options(), "ml_minlimit", column);
}
