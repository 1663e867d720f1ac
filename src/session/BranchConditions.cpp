// The SQL conditions that keep a query inside a branch.
#include "session/Branch.h"

#include "session/BC_Usersession.h"
#include "session/Trees.h"
#include "session/options/Options.h"

namespace {

// An empty list sets no limit.
Sql LimitTo(const Sql& column, const IdList& ids)
{
    return SqlIf(!ids.isEmpty(), Sql("and {} in {}", column, ids));
}

Sql Lines(const QList<Sql>& conditions)
{
    return Sql::Join(conditions, "\n");
}

bool UsesPointOfSaleSettings(const TBC_Options& options)
{
    return options.Cur_Use_PosProperty == "1";
}

}  // namespace

Sql TBC_branch::Get_SQl_addbranshConditionToSql(int branchId, const IdList& subBranches, const Sql& column,
                                                const Sql& extra, const Sql& joiner)
{
    return SqlIf(branchId != 0, Sql("{} ({} in {} {})", joiner, column, subBranches, extra));
}

Sql TBC_branch::addbranshConditionToSql(const Sql& column, const Sql& extra, const Sql& joiner) const
{
    return Get_SQl_addbranshConditionToSql(br_id, br_subbr, column, extra, joiner);
}

Sql TBC_branch::addbranshSonsoSql(int branchId, const Sql& column, const Sql& joiner, Tconnection* connection) const
{
    return branchId == 0 ? Sql() : Sql("{} {} in {}", joiner, column, GetBranchSonList(branchId, connection));
}

Sql TBC_branch::adbranshConditionForCardToSql(const Sql& column, const Sql& extra) const
{
    return adbranshConditionForCardToSql(br_id, column, extra);
}

Sql TBC_branch::adbranshConditionForCardToSql(int branchId, const Sql& column, const Sql& extra) const
{
    if (branchId == 0)
        return {};
    return Sql("and (({} in {} or {} = 0) {})", column, GetAllBranshSeris(branchId), column, extra);
}

Sql TBC_branch::addbranshConditionForPayTypeToSql() const
{
    return adbranshConditionForCardToSql("Pt_brid", "or pt_type = 0");
}

Sql TBC_branch::AddBranchConditionForBranch(const Sql& table) const
{
    return addbranshConditionToSql(Sql("{}.br_id", table));
}

Sql TBC_branch::AddBranchConditionForCC(const Sql& table) const
{
    if (br_ccid == 0)
        return {};
    return LimitTo(Sql("{}.cc_id", table), GetTreeSonsList(*FSession.Connection, br_ccid, Tree::CostCentres));
}

Sql TBC_branch::AddBranchConditionForClass(const Sql& column) const
{
    const TBC_Options& options = *FSession.Options;
    return Lines({LimitTo(column, FBr_SubClasses),
                  SqlIf(UsesPointOfSaleSettings(options), LimitTo(column, options.Cur_PosClasses))});
}

Sql TBC_branch::AddBranchConditionForMat(const Sql& column) const
{
    const bool isMaterialTable = column.Text().compare("material.Material_id", Qt::CaseInsensitive) == 0;
    return Lines(
        {SqlIf(isMaterialTable, LimitTo("material.Material_Class_ID", FBr_SubClasses)), LimitTo(column, br_mats)});
}

Sql TBC_branch::AddBranchConditionForStor(const Sql& table, const Sql& column, int branchId) const
{
    Tconnection& connection = *FSession.Connection;
    const auto limitTo = [&](const IdList& stores) {
        return LimitTo(Sql("{}.{}", table, column), GetStorageSonsList(connection, stores));
    };

    IdList branchStores = br_sotre;
    if (branchId != 0 && branchId != br_id)
        branchStores = IdList::Parse(connection.RunSelect(
            Sql("select br_sotre from comp_branchs where br_id = {}", branchId), br_sotre.ToText()));
    const TBC_Options& options = *FSession.Options;
    return Lines({UsesPointOfSaleSettings(options) ? limitTo(options.Cur_PosStor) : Sql(), limitTo(branchStores)});
}
