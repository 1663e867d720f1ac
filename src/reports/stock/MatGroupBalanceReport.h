// What came in, went out and remains of stock, in quantity and value, summed by any of ten groupings and by period.
#pragma once

struct ReportUnit;

ReportUnit MatGroupBalanceReport();
