// The bill details: each bill with its lines, their prices, discounts, additions and VAT.
#pragma once

#include "reports/ReportUnit.h"

ReportUnit BillDetailsReport();
