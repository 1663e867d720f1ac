// Walks over the chart, and the work tables with which reports follow it.
#include "accounts/AccFunctions.h"
#include "accounts/AccountChart.h"
#include "core/sql/WorkTables.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"

#include <QSet>

namespace {

// The first level and all that follow from it, one query for each level. No id comes twice, so a loop ends the walk.
IdList WalkLevels(Tconnection& connection, IdList level, const std::function<Sql(const IdList&)>& selectNext)
{
    IdList all;
    QSet<int> seen;
    for (;;) {
        IdList fresh;
        for (const int id : level)
            if (!seen.contains(id)) {
                seen.insert(id);
                fresh << id;
            }
        if (fresh.isEmpty())
            return all;
        all << fresh;
        level = connection.SelectIds(selectNext(fresh));
    }
}

// A derived table of the numbers 1 to `last`, in the column level_no.
Sql LevelNumbers(int last)
{
    Sql numbers = "select 1 as level_no";
    for (int level = 2; level <= last; ++level)
        numbers += Sql("union all select {}", level);
    return Sql("({})", numbers);
}

}  // namespace

IdList TDc_AccFunctions::Get_Sons(int accId, bool frmupdate) const
{
    if (accId == 0)
        return {};
    const auto selectSons = [](const IdList& fathers, const Sql& condition = {}) {
        return Sql("select Acc_Id from acc_account where Acc_FatherAcc in {} {} order by Acc_Id", fathers, condition);
    };
    const IdList first = Connection().SelectIds(
        GetAccType(accId) == AccountType::Distributive
            ? Sql("select Acc_Id from acc_sons where Acc_FId = {} order by AccSon_Id", accId)
            : selectSons({accId}, SqlIf(!frmupdate, Sql("and per_level <= {}", FSession.user->per_level))));
    return first.isEmpty() ? IdList{accId} : WalkLevels(Connection(), first, selectSons);
}

IdList TDc_AccFunctions::Get_Accsons(int accId, bool addFatherAcc) const
{
    IdList accounts = Get_Sons(accId);
    if (addFatherAcc)
        accounts << accId;
    return accounts;
}

IdList TDc_AccFunctions::Get_AccFathers(int accId, bool addAccToFather) const
{
    const IdList line = WalkLevels(Connection(), {accId}, [](const IdList& son) {
        return Sql("select Acc_FatherAcc from acc_account where Acc_Id in {} and Acc_FatherAcc <> 0", son);
    });
    return line.mid(addAccToFather ? 0 : 1);
}

IdList TDc_AccFunctions::Get_FinallAccSonsList(int accId) const
{
    if (accId == 0)
        return {};
    return WalkLevels(Connection(), {accId}, [](const IdList& finals) {
        return Sql(R"(select Acc_Id from acc_account
                      where Acc_Type = {} and Acc_FinalAcc <> ifnull(Acc_FatherAcc, 0) and Acc_FinalAcc in {}
                      order by Acc_Id)",
                   AccountType::Final, finals);
    });
}

IdList TDc_AccFunctions::GetFatherList(int id, const TreeTable& tree) const
{
    return ::GetFatherList(Connection(), id, tree);
}

IdList TDc_AccFunctions::GetSeriesList(const IdList& ids, const TreeTable& tree) const
{
    IdList series;
    for (const int id : ids)
        series.Add(GetFatherList(id, tree));
    series.Add(GetTreeSonsList(Connection(), ids, tree));
    return series;
}

TreeAncestor TDc_AccFunctions::GetSpecificLevelOFAccSon(int accId, int wantedLevel) const
{
    return FSession.Functions->GetSpecificLevelOFSon(Tree::Accounts, accId, wantedLevel);
}

TreeAncestor TDc_AccFunctions::GetSpecificLevelOFCcSon(int ccId, int wantedLevel) const
{
    return FSession.Functions->GetSpecificLevelOFSon(Tree::CostCentres, ccId, wantedLevel);
}

int TDc_AccFunctions::GetSonLevelFOrAccount(int accId) const
{
    return FSession.Functions->GetSonLevel(Tree::Accounts, accId);
}

int TDc_AccFunctions::GetSunLevelForSpecificFinalAcc(int accId, int finalAccId) const
{
    return Connection().RunSelect(Sql("select Acc_GetSunLevelForSpecificFinalAcc({}, {})", accId, finalAccId), 0);
}

IdList TDc_AccFunctions::Get_CCsons(int ccId) const
{
    return ccId == 0 ? IdList() : GetTreeSonsList(Connection(), ccId, Tree::CostCentres);
}

Sql TDc_AccFunctions::GetAccDomainCondition(const Sql& domain, const Sql& accTable)
{
    return Sql("({}.acc_domain = {} or {}.acc_domain like concat({}, '.%'))", accTable, domain, accTable, domain);
}

Sql TDc_AccFunctions::GetAccountLevel(const Sql& accTable)
{
    return Sql("(char_length({}.acc_domain) - char_length(replace({}.acc_domain, '.', '')) + 1)", accTable, accTable);
}

Sql TDc_AccFunctions::GetAccDomainTblForAccList(WorkTables& tables, const IdList& accounts)
{
    if (accounts.isEmpty())
        return {};
    const Sql name = "AccList_TEMP";
    tables.Create(name,
                  Sql(R"(select acc_domain, acc_id from acc_account
                         where acc_id in {} or acc_id in (select Acc_Id from acc_sons where Acc_FId in {}))",
                      accounts, accounts),
                  "primary key (acc_id)");
    return name;
}

Sql TDc_AccFunctions::GetAccAccountTblWithFinalAccLevel(WorkTables& tables, const Sql& name)
{
    // The stored function is slow, so it is asked only about fathers; a leaf follows from its father.
    const Sql fathers = "temp_tblfinallfatheraccs";
    tables.Create(fathers,
                  R"(select Acc_id, Acc_GetSunLevelForSpecificFinalAcc(Acc_id, Acc_FinalAcc) as level, Acc_FinalAcc
                     from acc_account where Acc_Sons <> 0)",
                  "primary key (Acc_id)");
    // Two narrow columns in memory: a roll-up looks an account up in it once for each ancestor of each row.
    tables.CreateInMemory(name,
                          Sql(R"(select account.Acc_Id,
                                        if(account.Acc_Sons <> 0, father.level,
                                           if(account.Acc_FinalAcc = father.Acc_FinalAcc, father.level + 1, 1))
                                          as FinalAccLevel
                                 from acc_account account
                                 left join {} father
                                   on father.Acc_id = if(account.Acc_Sons <> 0, account.Acc_Id, account.Acc_FatherAcc))",
                              fathers),
                          "primary key (Acc_Id)");
    tables.Drop(fathers);
    return name;
}

void TDc_AccFunctions::ChangeAccountQueryToSpecialLevel(WorkTables& tables, const LevelRollUp& rollUp) const
{
    if (rollUp.WantedLevel == 0 && !rollUp.ShowOrginAccs)
        return;
    const Sql& table = rollUp.TempTblName;

    QList<Sql> columns{Sql("{} as {}", FSession.NameColumn("acc1.Acc_Name", "acc1.Acc_ename"), rollUp.AccName),
                       Sql("acc1.acc_id as {}", rollUp.AccId),
                       SqlIf(!rollUp.AccCode.IsEmpty(), Sql("acc1.acc_code as {}", rollUp.AccCode))};
    for (const Sql& field : rollUp.ResulFields)
        columns << Sql("{}.{}", table, field);
    for (const Sql& field : rollUp.SumFields)
        columns << Sql("sum({}.{}) as {}", table, field, field);

    QList<Sql> groups{SqlIf(rollUp.GroyResultsByNewAcc, "acc1.acc_id")};
    for (const Sql& field : rollUp.GroupByFields)
        groups << (field.Text().contains(u'.') ? field : Sql("{}.{}", table, field));

    // A row meets each of its ancestors by a prefix of its path, which the index finds; LIKE would compare all pairs.
    const int deepest = tables.Connection().RunSelect(Sql("select max({}) from {}", GetAccountLevel(table), table), 1);
    Sql select(R"(select {}
                  from {}
                  join {} levels on levels.level_no <= {}
                  straight_join acc_account acc1
                    on acc1.acc_domain = substring_index({}.acc_domain, '.', levels.level_no)
                  where acc1.acc_id > 0)",
               Sql::Join(columns), table, LevelNumbers(deepest), GetAccountLevel(table), table);
    if (rollUp.WantedLevel > 0) {
        select += Sql("and levels.level_no <= {}", rollUp.WantedLevel);
        select +=
            SqlIf(!rollUp.ShowOrginAccs, Sql("and (acc1.Acc_Sons = 0 or levels.level_no = {})", rollUp.WantedLevel));
    }
    select += Clause("group by", Sql::Join(groups));

    tables.Create("acclevl_TEMP", select);
    tables.Create(table, "select * from acclevl_TEMP");
    tables.Drop("acclevl_TEMP");
}
