// All that one run of a report does, worked out before it starts: the stages that make work tables, the selects that
// read them, and how the rows become the result.
#pragma once

#include "core/sql/QueryPlan.h"
#include "reports/ReportResult.h"

class ReportPlan : public QueryPlan
{
public:
    ReportPlan() = default;
    // The stages and selects of a query that the documents share with a report.
    ReportPlan(QueryPlan query) : QueryPlan(std::move(query)) {}

    void FillResult(ReportResult& result, const ReportRows& rows) const;

    // From here on it is the session's own thread, so these may use it; the work tables are gone.
    RowFilling Filling;
    // Replaces result.QryRepToJsonByCol(rows.Main, Filling), to add rows or totals around it or to write them by hand.
    std::function<void(ReportResult& result, const ReportRows& rows)> Fill;
};
