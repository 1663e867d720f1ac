// Report 289: the debits, credits and balance of each account over a period, and on request each voucher that made
// them, with a running balance. Report 713: the same debits and credits, with what the credits are of the debits.
#pragma once

struct ReportUnit;

ReportUnit AccStaticsReport();
ReportUnit AccCollectionRateReport();
