// The reports of this folder, by number.
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/AccountBalancesReport.h"
#include "reports/accounts/AccountComparisonReport.h"
#include "reports/accounts/AccountStatisticsReport.h"
#include "reports/accounts/BillCollectionReport.h"
#include "reports/accounts/BondSearchReport.h"
#include "reports/accounts/BranchBalancesReport.h"
#include "reports/accounts/CashFlowReport.h"
#include "reports/accounts/ChartReport.h"
#include "reports/accounts/ClientBalancesReport.h"
#include "reports/accounts/ClientPointsReport.h"
#include "reports/accounts/ClientSearchReport.h"
#include "reports/accounts/CollationReport.h"
#include "reports/accounts/DebtAgeingReport.h"
#include "reports/accounts/FinalAccountsReport.h"
#include "reports/accounts/InactiveAccountsReport.h"
#include "reports/accounts/IncomeListReport.h"
#include "reports/accounts/LedgerReport.h"
#include "reports/accounts/PaperNoteReport.h"
#include "reports/accounts/StatementReport.h"
#include "reports/accounts/TrialBalanceReport.h"
#include "reports/accounts/VatStatReport.h"

ReportUnits AccountReports()
{
    ReportUnits units{
        TeacherReport(),           DailyReport(),          CustomerStatmentReport(),  ClientsBalReport(),
        Find_PNReport(),           ReBalanceReport(),      AccsCrossBranchesReport(), ClientsearchReport(),
        AccStaticsReport(),        AccsAgesReport(),       AccBalanceReport(),        StaticAccsReport(),
        AccCollectionRateReport(), AccComparisonReport(),  AccListReport(),           ClientsPointsReport(),
        Find_BondReport(),         BillCollectionReport(), Collation_searchReport(),  IncomeListReport(),
        CashFlowReport(),          VatStatReport()};
    for (ReportUnit& unit : FinalAccountReports())
        units.push_back(std::move(unit));
    return units;
}
