// Report 361: the cash-flow statement. For chosen cash accounts and periods of equal length: the opening balance, the
// money in and out by counter account, their totals, the net flow and the closing balance.
#pragma once

struct ReportUnit;

ReportUnit CashFlowReport();
