// The columns and rows of a target report: for each holder a heading, and for each period a heading, the lines and a
// total.
#pragma once

#include "reports/ReportResult.h"
#include "reports/sales/targets/TargetAchievement.h"

// Of each line: what was sold, before its bracket took its share.
inline constexpr char ReachedQuantityField[] = "reached_amt";
inline constexpr char ReachedValueField[] = "reached_val";

ReportColumns TargetColumns(const TargetHolderKind& kind);

void AddTargetRows(ReportResult& result, const TargetHolderKind& kind, const TargetHolder& holder,
                   const QList<SoldLine>& sales, bool forVoucher);

// How much of their targets the holders of the rows have reached on average, from 0 to 100: each line counts up to its
// minimum, and selling beyond its maximum keeps it whole.
int TargetProgress(const QJsonArray& rows);
