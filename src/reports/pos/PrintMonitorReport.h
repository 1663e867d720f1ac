// The restaurant's print jobs in the queue of the master database: waiting, printed or failed.
#pragma once

#include "reports/ReportUnit.h"

ReportUnit PrintMonitorReport();
