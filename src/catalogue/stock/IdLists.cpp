// The ids below a class or a store, and the materials of classes and groups.
#include "catalogue/stock/StorFunctions.h"

#include "core/QorvanGlobalProcs.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"
#include "session/options/Options.h"

#include <QHash>

namespace {

struct
{
    QString SessionCashId;
    QHash<int, IdList> Lists;
} SubStores;

IdList WithDescendants(const TBc_Functions& functions, const IdList& nodes, const TreeTable& tree)
{
    IdList ids;
    for (int node : nodes)
        ids << functions.GetBranch(node, tree);
    return ids;
}

IdList OrNone(const IdList& ids)
{
    return ids.isEmpty() ? IdList{-1} : ids;
}

}  // namespace

IdList TBc_StorFunctions::GetSubClassForClasslist(const IdList& classes) const
{
    return WithDescendants(Functions(), classes, Tree::MaterialClasses);
}

IdList TBc_StorFunctions::GetSubClassForClasslist(const QString& classes) const
{
    return GetSubClassForClasslist(IdList(SplitToIntArray(classes, ",")));
}

IdList TBc_StorFunctions::GetSubStorForStorlist(const IdList& stores) const
{
    return WithDescendants(Functions(), stores, Tree::Stores);
}

IdList TBc_StorFunctions::GetProMAterialClass(const IdList& classes) const
{
    return OrNone(
        Connection().SelectIds(Sql("select material_id from material_class_relations where class_id in {}", classes)));
}

IdList TBc_StorFunctions::GetClassItemsList(int classId) const
{
    return classId != 0 ? GetProMAterialClass(GetSubClassForClasslist(classId)) : IdList();
}

IdList TBc_StorFunctions::GetItemGruopItems(const IdList& groups) const
{
    return OrNone(Connection().SelectIds(Sql("select mat_ID from mat_group_det where mg_ID in {}", groups)));
}

IdList TBc_StorFunctions::GetItemGruopItems(int groupId) const
{
    return groupId != 0 ? GetItemGruopItems(IdList{groupId}) : IdList();
}

Sql TBc_StorFunctions::AddMatGroupCondition(const IdList& groups, const Sql& materialColumn, const Sql& condition) const
{
    return groups.isEmpty() ? Sql() : Sql("and {} {} {}", materialColumn, condition, GetItemGruopItems(groups));
}

Sql TBc_StorFunctions::AddMatGroupCondition(int groupId, const Sql& materialColumn, const Sql& condition) const
{
    return groupId != 0 ? AddMatGroupCondition(IdList{groupId}, materialColumn, condition) : Sql();
}

TreeAncestor TBc_StorFunctions::GetSpecificLevelOFMatClassSon(int classId, int wantedLevel) const
{
    return Functions().GetSpecificLevelOFSon(Tree::MaterialClasses, classId, wantedLevel);
}

int TBc_StorFunctions::GetClassDefStor(int classId) const
{
    return Connection().RunSelect(
        Sql("select Material_Class_DefStor from material_class where Material_Class_ID = {}", classId), 0);
}

IdList TBc_StorFunctions::GetCashStorSons(const Tu_session& session, int storeId)
{
    if (std::exchange(SubStores.SessionCashId, session.SessionCashId) != session.SessionCashId)
        ClearCashStorSons();
    if (storeId == 0)
        return {0};
    if (!SubStores.Lists.contains(storeId))
        SubStores.Lists.insert(storeId, session.Functions->GetBranch(storeId, Tree::Stores));
    return SubStores.Lists.value(storeId);
}

void TBc_StorFunctions::ClearCashStorSons()
{
    SubStores.Lists.clear();
}
