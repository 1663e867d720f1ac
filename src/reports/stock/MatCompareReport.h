// Period comparison: the movement of each item in consecutive periods, one column for each period and measure.
#pragma once

struct ReportUnit;

ReportUnit MatCompareReport();
