// Sales delegates: their accounts, groups, supervisors and commissions.
#include "accounts/AccFunctions.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"

namespace {

constexpr TreeTable DelegateGroups{"del_group", "ID", "ID_PARENT"};

// What the matid of a row of delegateper names.
enum class CommissionOn
{
    Material = 1,
    MaterialClass = 2
};

void AddTeam(Tconnection& connection, int supervisorId, IdList& team)
{
    const Sql select(R"(select delegate.del_id, Del_IsSupervisor
                        from supervisor_dels join delegate on delegate.del_id = supervisor_dels.del_id
                        where Sup_Id = {})",
                     supervisorId);
    for (const Row& row : connection.Query(select)) {
        const int delegate = row[0].AsInteger();
        if (team.contains(delegate))
            continue;
        team << delegate;
        if (row[1].AsBoolean())
            AddTeam(connection, delegate, team);
    }
}

}  // namespace

int TDc_AccFunctions::GetDelIdAccId(int delId) const
{
    return Connection().RunSelect(Sql("select del_Acc_ID from delegate where del_ID = {}", delId), 0);
}

Extended TDc_AccFunctions::GetDelPercent(int delId) const
{
    return Connection().RunSelect(Sql("select Del_Pers from delegate where del_ID = {}", delId), 0.0L);
}

QString TDc_AccFunctions::GetDelName(int delId) const
{
    return NameOf("delegate", "del_ID", delId, "del_Name", "del_EName");
}

QString TDc_AccFunctions::GetDelGroupName(int groupId) const
{
    return Connection().RunSelect(Sql("select Group_Name from del_group where ID = {}", groupId), "");
}

bool TDc_AccFunctions::ISThereDelegates() const
{
    const AccountScope ofBranch{.Tbname = "delegate", .BrField = "del_brid", .AddPerLevelCondition = false};
    return Connection().CheckIfQueryHaveResult(Sql("select 1 from delegate where del_ID > 0 {} limit 1",
                                                   FSession.Functions->AddGeneralAccCondtions(ofBranch)));
}

IdList TDc_AccFunctions::GetDelGroupsSons(int groupId) const
{
    return groupId == 0 ? IdList() : GetTreeSonsList(Connection(), groupId, DelegateGroups);
}

IdList TDc_AccFunctions::GetSupDelsList(int supervisorId) const
{
    IdList team{supervisorId};
    AddTeam(Connection(), supervisorId, team);
    return team;
}

IdList TDc_AccFunctions::GetSupDelsAccList(int supervisorId) const
{
    const IdList accounts = Connection().SelectIds(
        Sql("select del_Acc_ID from delegate where del_ID in {} order by del_ID", GetSupDelsList(supervisorId)));
    return accounts.isEmpty() ? IdList{0} : accounts;
}

std::optional<Extended> TDc_AccFunctions::GetDelMatPer(int matId, int delId, int classId) const
{
    if (matId == 0 || delId == 0)
        return std::nullopt;
    const Sql materialClass = classId != 0
                                  ? Sql("{}", classId)
                                  : Sql("(select Material_Class_ID from material where Material_id = {})", matId);
    return Connection().RunSelect(Sql(R"(select perVal from delegateper
                                         where delId = {} and (mattype = {} and matid = {} or mattype = {} and matid = {})
                                         order by mattype, id limit 1)",
                                      delId, CommissionOn::Material, matId, CommissionOn::MaterialClass, materialClass),
                                  std::optional<Extended>());
}
