// Report 30: the trial balance, each account with its earlier, opening, period and closing balances.
#pragma once

struct ReportUnit;

ReportUnit ReBalanceReport();
