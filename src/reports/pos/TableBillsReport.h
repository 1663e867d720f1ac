// The bills written at the restaurant's tables, with how long each table was in use.
#pragma once

#include "reports/ReportUnit.h"

ReportUnit TableBillsReport();
