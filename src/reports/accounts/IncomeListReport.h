// Report 359: the income statement. Sales, the cost of sales with the opening, operating and closing stock, the gross
// result, other income and expenses, and the net result, each section broken down over levels of the chart.
#pragma once

struct ReportUnit;

ReportUnit IncomeListReport();
