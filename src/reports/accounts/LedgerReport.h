// Reports 25 and 26, the general ledger and the daily journal: two forms over reports/accounts/LedgerQuery.h.
#pragma once

struct ReportUnit;

ReportUnit TeacherReport();
ReportUnit DailyReport();
