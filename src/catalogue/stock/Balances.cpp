// The balance rows of materials, and the limits of their stock.
#include "catalogue/stock/StorFunctions.h"

#include "catalogue/stock/LineConditions.h"
#include "catalogue/stock/StockSqlText.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr int AllStores = -1;

Sql PackedSectionsCondition(const SectionValues& sections)
{
    const QString packed = PackSections(sections);
    return packed.isEmpty() ? "and mat_col is null" : Sql("and mat_col = {}", QuotedSqlStr(packed));
}

// The serial, cost centre and branch of the key, each where it is given and the company separates by it.
Sql GivenPartsCondition(const TBC_Options& options, const StockKey& key, const Sql& serial, const Sql& costCentre,
                        const Sql& branch)
{
    return SqlIf(options.SepeateCostBySn && !key.Serial.trimmed().isEmpty(),
                 Sql("and {} = {}", serial, QuotedSqlStr(key.Serial))) +
           SqlIf(options.SepeatecostByCC && key.CostCentre != 0, Sql("and {} = {}", costCentre, key.CostCentre)) +
           SqlIf(options.SepeatecostByBr && key.Branch != 0, Sql("and {} = {}", branch, key.Branch));
}

}  // namespace

MatBalance TBc_StorFunctions::Get_mat_balance(const StockKey& key, const IdList& exceptBills) const
{
    const Sql inStores =
        key.Store != AllStores ? Sql("and storage_id in {}", GetCashStorSons(FSession, key.Store)) : "";

    Sql sql("select sum(mat_amount), sum(mat_statstic) from mat_balancing where mat_id = {}", key.Material);
    sql += inStores + addmatbalancecond(key.Sections) + SeparatedSpecCondition(FSession, key, BalanceSpecColumns());
    sql += Functions().AddGeneralStorCondtions(BalanceStores());
    sql += GivenPartsCondition(Options(), key, "matbal_sn", "mat_cc", "mat_brid");
    const TQuery sums = Connection().Query(sql);
    MatBalance balance{sums[0].AsFloat(), sums[1].AsFloat()};
    if (exceptBills.isEmpty())
        return balance;

    Sql moved(R"(select round(sum({}), 3)
                 from storage, bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
                 where {} and bill.Bill_ID in {} and Process_Material_ID = {})",
              StoreQuantitySql(), StoreJoinCondition(), exceptBills, key.Material);
    moved += inStores + addmatcolcondition(key.Sections) + SeparatedSpecCondition(FSession, key);
    moved += GivenPartsCondition(Options(), key, "m_sn", LineCostCentreSql(), "bill_brid");
    balance.mat_amount = Functions().RoundCount(balance.mat_amount - Connection().RunSelect(moved, 0.0L));
    return balance;
}

Extended TBc_StorFunctions::Material_Amount_In_Storage(StockKey key, const IdList& exceptBills) const
{
    if (key.Store == 0)
        key.Store = AllStores;
    key.Serial.clear();
    return Get_mat_balance(key, exceptBills).mat_amount;
}

Sql TBc_StorFunctions::GetMAtBalancingCondtion(const StockKey& key) const
{
    return BalanceRowCondition(key) + Sql("and mat_id = {}", key.Material);
}

Sql TBc_StorFunctions::BalanceRowCondition(const StockKey& key, bool ofAnySection) const
{
    Sql sql = SqlIf(!ofAnySection, PackedSectionsCondition(CheckMatSection() ? key.Sections : SectionValues{}));
    if (Options().SepeatecostBySpecifications)
        for (int section = 0; section < SpecSection::Specifications; ++section)
            sql += Sql("and {} = {}", GetMat_balancingSpecificationFieldByType(section), key.Spec[section]);
    sql += SqlIf(Options().SepeatecostByCC, Sql("and mat_cc = {}", key.CostCentre));
    sql += SqlIf(Options().SepeatecostByBr, Sql("and mat_brid = {}", key.Branch));
    sql += SqlIf(Options().SepeateCostBySn, Sql("and matbal_sn = {}", QuotedSqlStr(key.Serial)));
    return sql;
}

int TBc_StorFunctions::GetMAtBalancingINdex(const StockKey& key) const
{
    return Connection().RunSelect(
        Sql("select id from mat_balancing where storage_id = {} {}", key.Store, GetMAtBalancingCondtion(key)), 0);
}

Sql TBc_StorFunctions::addmatbalancecond(const SectionValues& sections) const
{
    return SqlIf(!Options().MatSecAsVariableut, PackedSectionsCondition(sections));
}

Sql TBc_StorFunctions::GetMatBalancingAmountField(bool forSell)
{
    return forSell ? Sql("mat_outamount") : Sql("mat_inamount");
}

Sql TBc_StorFunctions::GetMatBalancingTotalField(bool forSell)
{
    return forSell ? Sql("mat_outtotalprice") : Sql("mat_intotalprice");
}

Sql TBc_StorFunctions::addMatLimitTb(const LimitJoin& join) const
{
    if (!Options().UseStorLimit)
        return {};
    const Sql store = join.AddStorageTojoin ? Sql("{}", join.StrId != 0 ? join.StrId : AllStores) : join.StorageField;
    return Sql("left join mat_limits on mat_limits.ml_matid = {} and mat_limits.ml_strid = {}", join.MatIdField,
               store) +
           SqlIf(join.AddStorageTojoin && join.StrId != 0,
                 "left join storage on storage.Storage_ID = mat_limits.ml_strid");
}

Extended TBc_StorFunctions::GetMatMinMaxLimt(int materialId, int storeId, LimitChoice choice) const
{
    Extended limit = choice.DefVal;
    if (Options().UseStorLimit && storeId != 0)
        limit = Connection().RunSelect(Sql("select {} from mat_limits where ml_matid = {} and ml_strid = {}",
                                           Identifier(choice.MInLimit ? "ml_minlimit" : "ml_maxlimit"), materialId,
                                           storeId),
                                       limit);
    if (choice.GetFrmItemCardIfNoLimit && limit == choice.DefVal)
        limit = Connection().RunSelect(Sql("select {} from material where Material_id = {}",
                                           Identifier(choice.MInLimit ? "Material_Min" : "Material_Max"), materialId),
                                       limit);
    return limit;
}
