// Report 63: a client's statement of account. Its rows come from reports/accounts/StatementQuery.h.
#pragma once

struct ReportUnit;

ReportUnit CustomerStatmentReport();
