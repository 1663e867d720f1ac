// The reports of this folder, by number.
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"

ReportUnits ReferenceReports()
{
    ReportUnits units;
    // TODO(reports/references): enter each report, as sales/SalesReports.cpp does.
    return units;
}
