#include "reports/ReportPlan.h"

void ReportPlan::FillResult(ReportResult& result, const ReportRows& rows) const
{
    if (Fill)
        Fill(result, rows);
    else
        result.QryRepToJsonByCol(rows.Main, Filling);
}
