// Stock valued at a price kind, grouped as the user asks. The valuation itself is StockValuation.h.
#pragma once

struct ReportUnit;

ReportUnit LastPerMatReport();
