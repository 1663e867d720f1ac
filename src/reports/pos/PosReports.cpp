// The reports of this folder, by number.
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"
#include "reports/pos/ItemDiscountsReport.h"
#include "reports/pos/PosLog.h"
#include "reports/pos/PrintMonitorReport.h"
#include "reports/pos/RestaurantLog.h"
#include "reports/pos/RestaurantSalesReport.h"
#include "reports/pos/TableBillsReport.h"

ReportUnits PosReports()
{
    ReportUnits units = RestaurantLogReports();
    std::ranges::move(PosLogReports(), std::back_inserter(units));
    units.push_back(TableBillsReport());
    units.push_back(PrintMonitorReport());
    units.push_back(RestaurantSalesReport());
    units.push_back(ItemDiscountsReport());
    return units;
}
