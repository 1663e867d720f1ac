// Items ageing: the balance of each item at a date, spread over the periods back from it in which it came in. What
// went out is taken from the oldest receipts, so each period holds what is left of its own.
#pragma once

struct ReportUnit;

ReportUnit ItemsAgeingReport();
