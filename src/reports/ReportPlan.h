// All that one run of a report does, worked out before it starts: the stages that make work tables, the selects that
// read them, and how the rows become the result.
#pragma once

#include "core/sql/WorkTables.h"
#include "reports/ReportResult.h"

// The rows of a plan's selects; a query is closed when its select is empty.
struct ReportRows
{
    TQuery Main;
    TQuery Second;
    TQuery Third;
};

class ReportPlan
{
public:
    // The stages run in order, on the connection that then reads the rows, and their tables are dropped afterwards.
    void Table(const Sql& name, const Sql& select, const Sql& definitions = {});
    void EmptyTable(const Sql& name, const Sql& definitions);
    void Execute(const Sql& sql);
    // For what SQL cannot do. It may run on a worker: it captures values, never the session or the form.
    void Stage(std::function<void(WorkTables&)> stage) { FStages.push_back(std::move(stage)); }
    // Takes over another plan's stages, and makes a work table of its rows.
    void Table(const Sql& name, const ReportPlan& source, const Sql& definitions = {});

    ReportRows Open(Tconnection& connection) const;
    // For a caller that goes on to read the work tables.
    ReportRows Open(WorkTables& tables) const;
    void FillResult(ReportResult& result, const ReportRows& rows) const;

    Sql Select;
    Sql Second;  // totals, or a further list
    Sql Third;

    // From here on it is the session's own thread, so these may use it; the work tables are gone.
    RowFilling Filling;
    // Replaces result.QryRepToJsonByCol(rows.Main, Filling), to add rows or totals around it or to write them by hand.
    std::function<void(ReportResult& result, const ReportRows& rows)> Fill;

private:
    std::vector<std::function<void(WorkTables&)>> FStages;
};
