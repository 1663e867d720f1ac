#include "reports/ReportPlan.h"

#include "core/QorvanConnection.h"

void ReportPlan::Table(const Sql& name, const Sql& select, const Sql& definitions)
{
    Stage([=](WorkTables& tables) { tables.Create(name, select, definitions); });
}

void ReportPlan::Table(const Sql& name, const ReportPlan& source, const Sql& definitions)
{
    FStages.insert(FStages.end(), source.FStages.begin(), source.FStages.end());
    Table(name, source.Select, definitions);
}

void ReportPlan::EmptyTable(const Sql& name, const Sql& definitions)
{
    Stage([=](WorkTables& tables) { tables.Define(name, definitions); });
}

void ReportPlan::Execute(const Sql& sql)
{
    Stage([=](WorkTables& tables) { tables.Execute(sql); });
}

ReportRows ReportPlan::Open(Tconnection& connection) const
{
    WorkTables tables(connection);
    return Open(tables);
}

ReportRows ReportPlan::Open(WorkTables& tables) const
{
    Tconnection& connection = tables.Connection();
    for (const auto& stage : FStages)
        stage(tables);
    const auto rowsOf = [&](const Sql& select) {
        return select.IsEmpty() ? connection.CreateQuery() : connection.Query(select);
    };
    return {rowsOf(Select), rowsOf(Second), rowsOf(Third)};
}

void ReportPlan::FillResult(ReportResult& result, const ReportRows& rows) const
{
    if (Fill)
        Fill(result, rows);
    else
        result.QryRepToJsonByCol(rows.Main, Filling);
}
