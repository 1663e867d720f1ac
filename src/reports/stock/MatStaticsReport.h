// Item statistics: for a period, how much of each item came in and went out, and from how many bills; in detail, each
// item's lines under a header of its totals.
#pragma once

struct ReportUnit;

ReportUnit MatStaticsReport();
