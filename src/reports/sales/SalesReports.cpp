// The reports of this folder, by number.
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"
#include "reports/sales/BillDetailsReport.h"
#include "reports/sales/DelegateMovesReport.h"
#include "reports/sales/DeviceRouteReport.h"
#include "reports/sales/FindBillReport.h"
#include "reports/sales/IndustryOrderReport.h"
#include "reports/sales/MissingRecordReport.h"
#include "reports/sales/SalesBySupplierReport.h"
#include "reports/sales/SalesReport.h"
#include "reports/sales/VisitActivityReport.h"
#include "reports/sales/targets/TargetReports.h"

ReportUnits SalesReports()
{
    ReportUnits units;
    units.push_back(SalesReport());
    units.push_back(FindBillReport());
    units.push_back(FindBillDeliveryReport());
    units.push_back(BillDetailsReport());
    units.push_back(IndustryOrderReport());
    units.push_back(DeviceRouteReport());
    units.push_back(VisitActivityReport());
    units.push_back(DelegateMovesReport());
    units.push_back(DelTargetReport());
    units.push_back(ClientTargetReport());
    units.push_back(DriverTargetReport());
    units.push_back(MissingRecordReport());
    units.push_back(SalesBySupplierReport());
    return units;
}
