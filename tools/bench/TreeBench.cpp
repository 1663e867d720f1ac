// Showing a large grid as a tree of three levels of groups with their totals, against filling it flat.
#include "Bench.h"

#include "DataBuilder/TreeStruct.h"
#include "Grids/QorvanStringGrid.h"

namespace {

constexpr int ManyRows = 100'000;

// Ten groups of ten groups of ten groups, and the rows spread over the smallest ones.
void MakeGroupsAndRows(Tconnection& connection)
{
    connection.Execute(Sql("drop table if exists bench_group, bench_line"));
    connection.Execute(Sql("create table bench_group (id int primary key, name varchar(40), father int)"));
    connection.Execute(Sql(R"(insert into bench_group
        with recursive d(i) as (select 0 union all select i + 1 from d where i < 9)
        select 1 + a.i, concat('Group ', a.i), 0 from d a
        union all select 11 + a.i * 10 + b.i, concat('Group ', a.i, '.', b.i), 1 + a.i from d a, d b
        union all select 111 + a.i * 100 + b.i * 10 + c.i, concat('Group ', a.i, '.', b.i, '.', c.i),
                         11 + a.i * 10 + b.i from d a, d b, d c)"));
    connection.Execute(Sql("create table bench_line (id int primary key, GroupID int, amount decimal(12, 2))"));
    connection.Execute(Sql(R"(insert into bench_line
        with recursive d(i) as (select 0 union all select i + 1 from d where i < 9)
        select n, 111 + n % 1000, (n * 37) % 1001 + 0.25
        from (select 1 + a.i + 10 * b.i + 100 * c.i + 1000 * e.i + 10000 * f.i n from d a, d b, d c, d e, d f) s)"));
}

class Groups : public TQorvanDataBuliderTables
{
public:
    Groups(Tconnection& connection, QString& guid) : TQorvanDataBuliderTables(connection, "Bench", "Bench", guid)
    {
        Build();
    }

protected:
    void DefineTables() override
    {
        TQorvanDataBuliderTable& groups = NewTable("bench_group", "Group");
        groups.SQL().Add("select");
        groups.SQL().Add("id as GroupID", TQorvanDataBuliderSQL::ftKeyTree, "Group");
        groups.SQL().Add(", name as GroupName", TQorvanDataBuliderSQL::ftStringMainField, "Name");
        groups.SQL().Add(", father as Father", TQorvanDataBuliderSQL::ftKeyForeignTree, "Father");
        groups.SQL().Add("from bench_group");
    }
};

const Benchmark Tree("grid-tree", [] {
    Tconnection connection(BenchServer());
    MakeGroupsAndRows(connection);
    QString guid;
    Groups groups(connection, guid);
    const DataSet rows = connection.Query(Sql("select * from bench_line order by id"));
    TQorvanStringGrid grid;
    grid.Connection = &connection;
    grid.AddRowNumCell();
    grid.AddCol({.Name = "id", .DataType = dtInteger});
    grid.AddCol({.Name = "GroupID", .DataType = dtInteger});
    grid.AddCol({.Name = "amount", .DataType = dtFloat});
    grid.FillFromDataTable(rows);
    TQorvanGridDataBuliderTreeNodeList nodes;
    nodes.FillFromGridDataProc(grid);
    TQG_DynamicTreeStruc& tree = grid.Attached<TQG_DynamicTreeStruc>();
    Compare(
        "grid-tree", [&] { tree.AddTreeRows(nodes.TreeNodes().front()); }, [&] { grid.FillFromDataTable(rows); });
});

}  // namespace
