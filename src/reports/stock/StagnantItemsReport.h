// Stagnant items: the items that no bill line of the chosen kinds moved in a period, with what is left of them.
#pragma once

struct ReportUnit;

ReportUnit StagnantItemsReport();
