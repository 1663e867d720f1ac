// The list of materials with their prices and present balances.
#pragma once

struct ReportUnit;

ReportUnit MatlistReport();
