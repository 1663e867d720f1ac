#include "session/Trees.h"

#include "core/QorvanConnection.h"

IdList GetTreeSonsList(Tconnection& connection, int id, const TreeTable& tree, const Sql& condition)
{
    const TreeGroup& group = tree.Group;
    const Sql sql(R"(set @res = '', @ressonCount = 0;
                     call acc_GetBranch({}, {}, {}, {}, '', '', {}, {}, {}, {}, {}, '', {}, @res, @ressonCount);
                     select @res)",
                  id, QString(tree.Table), QString(tree.IdColumn), QString(tree.FatherColumn), group.Value,
                  QString(group.Column), QString(group.Table), QString(group.FatherColumn), QString(group.IdColumn),
                  condition.IsEmpty() ? QString() : u' ' + condition.Text());
    return IdList::Parse(connection.RunSelect(sql, ""));
}

IdList GetTreeSonsList(Tconnection& connection, const IdList& ids, const TreeTable& tree, const Sql& condition)
{
    IdList all;
    for (const int id : ids)
        all.Add(GetTreeSonsList(connection, id, tree, condition));
    return all;
}

IdList GetStorageSonsList(Tconnection& connection, const IdList& stores, const Sql& condition)
{
    return GetTreeSonsList(connection, stores, Tree::Stores, condition);
}

IdList GetMatClassSonsList(Tconnection& connection, const IdList& classes)
{
    return GetTreeSonsList(connection, classes, Tree::MaterialClasses);
}

IdList GetFatherList(Tconnection& connection, int id, const TreeTable& tree)
{
    const Sql sql(R"(set @res = '', @res_SonCount = 0;
                     call acc_GetFatherList({}, {}, {}, {}, @res, @res_SonCount);
                     select @res)",
                  id, QString(tree.IdColumn), QString(tree.FatherColumn), QString(tree.Table));
    return IdList::Parse(connection.RunSelect(sql, ""));
}
