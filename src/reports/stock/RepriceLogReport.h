#pragma once

#include "reports/ReportUnit.h"

// 789: the changes of the standard prices of material units, oldest first, with who made them and where from.
ReportUnit RepriceLogReport();
