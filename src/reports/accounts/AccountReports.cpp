// The reports of this folder, by number.
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"

ReportUnits AccountReports()
{
    ReportUnits units;
    // TODO(reports/accounts): enter each report, as sales/SalesReports.cpp does.
    return units;
}
