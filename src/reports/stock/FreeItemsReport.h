#pragma once

#include "reports/ReportUnit.h"

// 538: the bills of the points of sale with the items given free, each bill followed by its lines.
ReportUnit FreeItemsReport();
