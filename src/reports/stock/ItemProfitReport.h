// Profit per item: what the sold goods of a period were sold for against what they cost at a price kind, FIFO
// included, by any of eleven groupings and by period.
#pragma once

struct ReportUnit;

ReportUnit ItemProfitReport();
