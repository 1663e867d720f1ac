// The columns and rows of a target report: for each holder a heading, and for each period a heading, the lines and a
// total.
#pragma once

#include "reports/ReportResult.h"
#include "reports/sales/targets/TargetAchievement.h"

ReportColumns TargetColumns(const TargetHolderKind& kind);

void AddTargetRows(ReportResult& result, const TargetHolderKind& kind, const TargetHolder& holder,
                   const QList<SoldLine>& sales, bool forVoucher);
