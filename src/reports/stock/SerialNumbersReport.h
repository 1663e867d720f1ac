#pragma once

#include "reports/ReportUnit.h"

// 482: the bill lines of serial-tracked materials: every serial, the serials issued more often than they came in or
// entered twice, and the lines that lack a serial.
ReportUnit SerialNumbersReport();
