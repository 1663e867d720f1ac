// The reports of this folder, by number.
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"
#include "reports/sales/MissingRecordReport.h"

ReportUnits SalesReports()
{
    ReportUnits units;
    units.push_back(MissingRecordReport());
    return units;
}
