// The reports of this folder, by number.
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"
#include "reports/references/FindRefReport.h"
#include "reports/references/PaymentConditionReport.h"
#include "reports/references/RefReport.h"

ReportUnits ReferenceReports()
{
    return {PaymentConditionReport(), RefReport(), FindRefReport()};
}
