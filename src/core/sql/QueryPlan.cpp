#include "core/sql/QueryPlan.h"

#include "core/QorvanConnection.h"

void QueryPlan::Table(const Sql& name, const Sql& select, const Sql& definitions)
{
    Stage([=](WorkTables& tables) { tables.Create(name, select, definitions); });
}

void QueryPlan::TableInMemory(const Sql& name, const Sql& select, const Sql& definitions)
{
    Stage([=](WorkTables& tables) { tables.CreateInMemory(name, select, definitions); });
}

void QueryPlan::TableInParts(const Sql& name, const QList<Sql>& parts, const Sql& definitions)
{
    Stage([=](WorkTables& tables) { tables.CreateInParts(name, parts, definitions); });
}

void QueryPlan::TablesAtOnce(const QList<WorkTables::Parts>& tables)
{
    Stage([=](WorkTables& work) { work.CreateAtOnce(tables); });
}

void QueryPlan::Table(const Sql& name, const QueryPlan& source, const Sql& definitions)
{
    FStages.insert(FStages.end(), source.FStages.begin(), source.FStages.end());
    Table(name, source.Select, definitions);
}

void QueryPlan::EmptyTable(const Sql& name, const Sql& definitions)
{
    Stage([=](WorkTables& tables) { tables.Define(name, definitions); });
}

void QueryPlan::Execute(const Sql& sql)
{
    Stage([=](WorkTables& tables) { tables.Execute(sql); });
}

ReportRows QueryPlan::Open(Tconnection& connection) const
{
    WorkTables tables(connection);
    return Open(tables);
}

ReportRows QueryPlan::Open(WorkTables& tables) const
{
    Tconnection& connection = tables.Connection();
    for (const auto& stage : FStages)
        stage(tables);
    const auto rowsOf = [&](const Sql& select) {
        return select.IsEmpty() ? connection.CreateQuery() : connection.Query(select);
    };
    if (KeepsSelect && !Select.IsEmpty()) {
        TQuery main(connection, Select);
        main.OpenKept();
        return {std::move(main), rowsOf(Second), rowsOf(Third)};
    }
    return {rowsOf(Select), rowsOf(Second), rowsOf(Third)};
}
