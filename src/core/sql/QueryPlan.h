// A query that runs in stages: those that make work tables, then the selects that read them.
#pragma once

#include "core/sql/WorkTables.h"

#include <functional>
#include <vector>

// The rows of a plan's selects; a query is closed when its select is empty.
struct ReportRows
{
    TQuery Main;
    TQuery Second;
    TQuery Third;
};

class QueryPlan
{
public:
    // The stages run in order, on the connection that then reads the rows, and their tables are dropped afterwards.
    void Table(const Sql& name, const Sql& select, const Sql& definitions = {});
    // A narrow table that a long read looks up once for each of its rows (see WorkTables::CreateInMemory).
    void TableInMemory(const Sql& name, const Sql& select, const Sql& definitions = {});
    // From selects that each give some of its rows (see WorkTables::CreateInParts).
    void TableInParts(const Sql& name, const QList<Sql>& parts, const Sql& definitions = {});
    void TablesAtOnce(const QList<WorkTables::Parts>& tables);
    void EmptyTable(const Sql& name, const Sql& definitions);
    void Execute(const Sql& sql);
    // For what SQL cannot do. It may run on a worker: it captures values, never the session or the form.
    void Stage(std::function<void(WorkTables&)> stage) { FStages.push_back(std::move(stage)); }
    // Takes over another plan's stages, and makes a work table of its rows.
    void Table(const Sql& name, const QueryPlan& source, const Sql& definitions = {});

    ReportRows Open(Tconnection& connection) const;
    // For a caller that goes on to read the work tables.
    ReportRows Open(WorkTables& tables) const;

    Sql Select;
    // The main select is kept prepared by the session (see TQuery::OpenKept): for a short report run again and again.
    bool KeepsSelect = false;
    Sql Second;  // totals, or a further list
    Sql Third;

private:
    std::vector<std::function<void(WorkTables&)>> FStages;
};
