// Every report that the program has. Each folder lists its own.
#pragma once

#include <vector>

struct ReportUnit;

const std::vector<ReportUnit>& AllReports();
// Null for an unknown report.
const ReportUnit* FindReport(int id);
// Adds one from outside those lists, while no report object exists.
void RegisterReport(const ReportUnit& unit);

std::vector<ReportUnit> AccountReports();
std::vector<ReportUnit> PosReports();
std::vector<ReportUnit> ReferenceReports();
std::vector<ReportUnit> SalesReports();
std::vector<ReportUnit> StockReports();
