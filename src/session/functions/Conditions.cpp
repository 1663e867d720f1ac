// The conditions that keep a query to the cards and document types of the login branch and the user's rights.
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

// The final accounts carry the whole chart, so no list of permitted accounts hides them.
constexpr int FinalAccountKind = 1;

Sql Column(const Sql& table, const Sql& column)
{
    return Sql("{}.{}", table, column);
}

// For cards, where an empty list sets no limit.
Sql Among(const Sql& column, const IdList& permitted)
{
    return SqlIf(!permitted.isEmpty(), Sql("and {} in {}", column, permitted));
}

// For document types, where an empty list allows none.
Sql TypeAmong(const Sql& column, const IdList& allowed)
{
    return Sql("and {} in {}", column, allowed);
}

std::optional<IdList> ListIf(bool applies, const IdList& ids)
{
    return applies ? std::optional(ids) : std::nullopt;
}

}  // namespace

Sql TDc_Functions::UserLimits(const Sql& table, const Sql& idColumn, const IdList& permitted) const
{
    return Sql("and {}.per_level <= {}", table, FSession.user->per_level) + Among(idColumn, permitted);
}

Sql TDc_Functions::AddGeneralAccCondtions(const AccountScope& scope) const
{
    const Sql& table = scope.Tbname;
    Sql sql = FSession.Branch->adbranshConditionForCardToSql(Column(table, scope.BrField));
    if (scope.AddPerLevelCondition) {
        sql += UserLimits(table, {}, {});
        if (const IdList& accounts = FSession.user->Perm_AccCard; !accounts.isEmpty())
            sql += Sql("and ({}.Acc_Id in {} or {}.Acc_Type = {})", table, accounts, table, FinalAccountKind);
    }
    return sql + SqlIf(scope.FilterDisActiveItems, "and Acc_IsFreez = 'N'");
}

Sql TDc_Functions::AddGeneralCLientCondtions(const ClientScope& scope) const
{
    const Sql& table = scope.Tbname;
    return FSession.Branch->adbranshConditionForCardToSql(Column(table, scope.BrField)) +
           SqlIf(scope.AddPerLevelCondition,
                 UserLimits(table, Column(table, "Client_Acc_ID"), FSession.user->Perm_AccCard));
}

Sql TDc_Functions::AddGeneralDelegateCondtions() const
{
    const int delegate = Options().Cur_PosDel;
    return FSession.Branch->adbranshConditionForCardToSql("delegate.del_brid") +
           SqlIf(delegate != 0, Sql("and delegate.Del_ID = {}", delegate));
}

Sql TDc_Functions::AddGeneralDriverCondtions() const
{
    return FSession.Branch->adbranshConditionForCardToSql("driver.driver_brid");
}

Sql TDc_Functions::AddGeneralUserCondtions() const
{
    return FSession.Branch->adbranshConditionForCardToSql("user_brid");
}

Sql TDc_Functions::AddGeneralCCCondtions(const CostCentreScope& scope) const
{
    const Sql& table = scope.Tbname;
    return FSession.Branch->AddBranchConditionForCC(table) +
           SqlIf(scope.AddPerLevelCondition, UserLimits(table, Column(table, "CC_Id"), FSession.user->Perm_CcCard));
}

Sql TDc_Functions::AddGeneralStorCondtions(const StoreScope& scope) const
{
    const Sql& table = scope.Tbname;
    return FSession.Branch->AddBranchConditionForStor(table, scope.fieldname, scope.Brid) +
           SqlIf(scope.AddPerLevelCondition,
                 UserLimits(table, Column(table, scope.fieldname), FSession.user->Perm_StorCard));
}

Sql TDc_Functions::AddGeneralClassCondtions(const ClassScope& scope) const
{
    return FSession.Branch->AddBranchConditionForClass(scope.sqlfieldname) +
           SqlIf(scope.AddPerLevelCondition,
                 UserLimits("material_class", scope.sqlfieldname, FSession.user->Perm_ClassCard));
}

Sql TDc_Functions::AddGeneralMatCondtions(const MaterialScope& scope) const
{
    Sql sql = FSession.Branch->AddBranchConditionForMat(scope.sqlfieldname);
    if (scope.AddPerLevelCondition)
        sql += UserLimits("material", {}, {});
    if (scope.sqlfieldname == MaterialScope().sqlfieldname)
        sql += Among("material.Material_Class_ID", FSession.user->Perm_ClassCard);
    return sql + SqlIf(scope.FilterDisActiveItems, "and material.mat_isfrez = 'N'");
}

Sql TDc_Functions::AddGeneralPayTypeCondtions() const
{
    return FSession.Branch->addbranshConditionForPayTypeToSql() +
           SqlIf(Options().UsesPosSettings(), Among("pt_id", Options().Cur_Paytypes));
}

Sql TDc_Functions::AddGeneralBranchCondtions(const BranchScope& scope) const
{
    const Sql& table = scope.Tbname;
    return SqlIf(scope.FilterBranches, FSession.Branch->AddBranchConditionForBranch(table)) +
           UserLimits(table, Column(table, "br_id"), FSession.user->Perm_BranchCard);
}

Sql TDc_Functions::AddGeneralBillDetailsCondtions(const Sql& lines, StorelessLines storeless) const
{
    const IdList& stores = FSession.user->Perm_StorCard;
    if (stores.isEmpty())
        return {};
    const Sql from = Column(lines, "Store_From_ID");
    const Sql to = Column(lines, "Store_To_ID");
    const Sql delivery = Column(lines, "bd_delvstor");
    const auto permitted = [&](const Sql& store) { return Sql("{} in {} and {} != 0", store, stores, store); };
    const Sql movesNothing("{} = 0 and {} = 0", from, to);
    const Sql meantFor =
        storeless == StorelessLines::Shown ? movesNothing : Sql("{} and {}", movesNothing, permitted(delivery));
    // Incoming lines have no store that delivers them.
    return Clause("and", AnyOf({permitted(from), permitted(to), meantFor})) +
           Clause("and", AnyOf({permitted(delivery), Sql("{} = 0", delivery)}));
}

Sql TDc_Functions::Get_SQl_BranshBill(const Sql& typeColumn, int branchId, const IdList& branchTypes,
                                      const std::optional<IdList>& userTypes)
{
    Sql sql = SqlIf(branchId != 0, TypeAmong(typeColumn, branchTypes));
    if (userTypes)
        sql += TypeAmong(typeColumn, *userTypes);
    return sql;
}

Sql TDc_Functions::AddBranshBill(const BillTypeScope& scope) const
{
    const TBC_branch& branch = *FSession.Branch;
    IdList userTypes = FSession.user->UserTypePer.UserBillPer;
    if (scope.GetRefBillType)
        userTypes.Add(branch.br_JustRefbills);
    return Get_SQl_BranshBill(scope.Sqlfieldname, branch.br_id,
                              scope.GetRefBillType ? branch.br_Refbills : branch.br_bills,
                              ListIf(scope.addUserPermissions, userTypes));
}

Sql TDc_Functions::AddBranshOrder(bool addUserPermissions) const
{
    return Get_SQl_BranshBill("or_type.Ortype_Id", FSession.Branch->br_id, FSession.Branch->br_orders,
                              ListIf(addUserPermissions, FSession.user->UserTypePer.UserOrderPer));
}

Sql TDc_Functions::AddBranshBn() const
{
    return Get_SQl_BranshBill("bond_type.bn_typeid", FSession.Branch->br_id, FSession.Branch->br_bn,
                              FSession.user->UserTypePer.UserBondPer);
}

Sql TDc_Functions::AddBranshPn(const Sql& typeColumn, bool addUserPermissions) const
{
    return Get_SQl_BranshBill(typeColumn, FSession.Branch->br_id, FSession.Branch->br_Pn,
                              ListIf(addUserPermissions, FSession.user->UserTypePer.UserPnPer));
}

Sql TDc_Functions::AddBranshPos(bool onlyCurrentPos) const
{
    const int pos = Options().Cur_Pospos;
    return Get_SQl_BranshBill("pos.id", FSession.Branch->br_id, FSession.Branch->br_pos,
                              FSession.user->UserTypePer.UserPOsPer) +
           SqlIf(onlyCurrentPos && pos != 0, Sql("and pos.id = {}", pos));
}
