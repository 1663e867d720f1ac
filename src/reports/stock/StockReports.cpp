// The reports of this folder, by number.
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"
#include "reports/stock/ExpireMaterialReport.h"
#include "reports/stock/FreeItemsReport.h"
#include "reports/stock/InBillAgesReport.h"
#include "reports/stock/ItemProfitReport.h"
#include "reports/stock/ItemsAgeingReport.h"
#include "reports/stock/LastPerMatReport.h"
#include "reports/stock/MatBalReport.h"
#include "reports/stock/MatCompareReport.h"
#include "reports/stock/MatGroupBalanceReport.h"
#include "reports/stock/MatMovementReport.h"
#include "reports/stock/MatStatReport.h"
#include "reports/stock/MatStaticsReport.h"
#include "reports/stock/MatlistReport.h"
#include "reports/stock/MostActiveItemsReport.h"
#include "reports/stock/NegativeOutputReport.h"
#include "reports/stock/RepriceLogReport.h"
#include "reports/stock/SerialNumbersReport.h"
#include "reports/stock/StagnantItemsReport.h"

ReportUnits StockReports()
{
    ReportUnits units;
    units.push_back(MatBalReport());
    units.push_back(MatlistReport());
    units.push_back(LastPerMatReport());
    units.push_back(MatMovementReport());
    units.push_back(NegativeOutputReport());
    units.push_back(MatGroupBalanceReport());
    units.push_back(MatStatReport());
    units.push_back(ExpireMaterialReport());
    units.push_back(ItemsAgeingReport());
    units.push_back(InBillAgesReport());
    units.push_back(ItemProfitReport());
    units.push_back(SerialNumbersReport());
    units.push_back(FreeItemsReport());
    units.push_back(RepriceLogReport());
    units.push_back(MatStaticsReport());
    units.push_back(MostActiveItemsReport());
    units.push_back(StagnantItemsReport());
    units.push_back(MatCompareReport());
    return units;
}
