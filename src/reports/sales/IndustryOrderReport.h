// The production orders, with the bills that they were made from.
#pragma once

#include "reports/ReportUnit.h"

ReportUnit IndustryOrderReport();
