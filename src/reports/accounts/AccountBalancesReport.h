// Report 28: the debits, credits and balance of a period, by account, cost centre, branch and part of the period.
#pragma once

struct ReportUnit;

ReportUnit AccBalanceReport();
