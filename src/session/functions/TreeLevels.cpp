// Levels and ancestors in the card trees. A loop in the father links ends a walk instead of hanging it.
#include "core/QorvanConnection.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"

namespace {

// The node first, its root last.
IdList Line(int id, const std::function<int(int)>& fatherOf)
{
    IdList line;
    do {
        line.append(id);
        id = id != 0 ? fatherOf(id) : 0;
    } while (id != 0 && !line.contains(id));
    return line;
}

int AncestorAt(const IdList& line, int level)
{
    return line[line.size() - std::clamp<qsizetype>(level, 1, line.size())];
}

}  // namespace

IdList TDc_Functions::GetBranch(int id, const TreeTable& tree, const Sql& condition) const
{
    return GetTreeSonsList(Connection(), id, tree, condition);
}

IdList TDc_Functions::LineToRoot(const TreeTable& tree, int id) const
{
    return Line(id, [&](int node) {
        return Connection().RunSelect(Sql("select {} from {} where {} = {}", Identifier(tree.FatherColumn),
                                          Identifier(tree.Table), Identifier(tree.IdColumn), node),
                                      0);
    });
}

int TDc_Functions::GetSonLevel(const TreeTable& tree, int id) const
{
    return int(LineToRoot(tree, id).size());
}

TreeAncestor TDc_Functions::GetSpecificLevelOFSon(const TreeTable& tree, int id, int wantedLevel) const
{
    const IdList line = LineToRoot(tree, id);
    return {.Id = AncestorAt(line, wantedLevel + 1), .OrginaccLevel = int(line.size())};
}

Sql TDc_Functions::GetSpecificLevelOfFatherSQL(const TreeTable& tree, int level, const Sql& nameColumn,
                                               const Sql& latinNameColumn) const
{
    const Sql ownName = FSession.NameColumn(nameColumn, latinNameColumn);
    const Identifier ownId(tree.Table, tree.IdColumn);

    QMap<int, int> fathers;
    QHash<int, QString> names;
    if (level > 0) {
        const Sql select("select {}, {}, {} from {}", ownId, Identifier(tree.FatherColumn), ownName,
                         Identifier(tree.Table));
        for (const Row& row : Connection().Query(select)) {
            fathers.insert(row[0].AsInteger(), row[1].AsInteger());
            names.insert(row[0].AsInteger(), row[2].AsString());
        }
    }
    if (fathers.isEmpty())
        return Sql(", {} as {}, {}", ownName, nameColumn, ownId);

    Sql idCases;
    Sql nameCases;
    for (const int id : fathers.keys()) {
        const int found = AncestorAt(Line(id, [&](int node) { return fathers.value(node); }), level);
        const int ancestor = names.contains(found) ? found : id;
        idCases += Sql("when {} then {}", id, ancestor);
        nameCases += Sql("when {} then {}", id, QuotedSqlStr(names[ancestor]));
    }
    return Sql(", case {} {} else {} end as {}", ownId, idCases, ownId, Identifier(tree.IdColumn)) +
           Sql(", case {} {} else {} end as {}", ownId, nameCases, ownName, nameColumn);
}

bool TDc_Functions::IsInBranch(int son, int ancestor, const TreeTable& tree) const
{
    const Sql call("set @Lv_temp = 0; call acc_id_is_in_fatherlist({}, {}, {}, {}, {}, @Lv_temp); select @Lv_temp",
                   ancestor, son, QString(tree.IdColumn), QString(tree.FatherColumn), QString(tree.Table));
    return Connection().RunSelect(call, 0) == 1;
}
