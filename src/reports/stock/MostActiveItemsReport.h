// Most active items: the items that moved most in bills, by the measure that the user chooses, the first few.
#pragma once

struct ReportUnit;

ReportUnit MostActiveItemsReport();
