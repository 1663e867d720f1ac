// Report 714: the debits, credits and balance of each account in each period of a range, with the balance before it
// and at its end.
#pragma once

struct ReportUnit;

ReportUnit AccComparisonReport();
