// The reports of this folder, by number.
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"

ReportUnits StockReports()
{
    ReportUnits units;
    // TODO(reports/stock): enter each report, as sales/SalesReports.cpp does.
    return units;
}
