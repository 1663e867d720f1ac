// Reports 31, 32, 33 and 293: the trading account, profit and loss, the balance sheet and the operating account.
#pragma once

#include "reports/ReportUnit.h"

ReportUnits FinalAccountReports();
