// Report 289: the debits, credits and balance of each account over a period, and on request each voucher that made
// them, with a running balance.
#pragma once

struct ReportUnit;

ReportUnit AccStaticsReport();
