// Report 21: the accounts of the chart, with their codes, currencies and stored balances.
#pragma once

struct ReportUnit;

ReportUnit AccListReport();
