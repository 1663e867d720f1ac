#include "app/home/HomeReports.h"
#include "app/reports/ReportScreen.h"
#include "app/reports/ScreenReports.h"
#include "app/shared/Figures.h"
#include "reports/BC_Report.h"
#include "support/ReportRun.h"
#include "support/app/AppTest.h"

namespace {

using ReportButtons = AppTest;

// What the main window and the clients screen offer: each opens its screen and runs on the demo company.
TEST_F(ReportButtons, EveryReportOfTheMenusRunsOnTheDemoCompany)
{
    const int client = session.Connection->RunSelect("select min(Client_ID) from client where Client_ID > 0", 0);
    ASSERT_GT(client, 0);
    QList<std::pair<int, int>> buttons;
    for (const HomeReportEntry& report : HomeReports)
        buttons.append({report.Id, 0});
    buttons << std::pair(DelegateTargetsReport, 0) << std::pair(HomeReport::AccountStatement, client)
            << std::pair(ClientTargetsReport, client);
    for (const auto& [id, clientId] : buttons) {
        SCOPED_TRACE(id);
        EXPECT_NE(ScreenReport::Of(id).Title, 1423_tag);
        TBC_Report report(session, id);
        report.get_param_search();
        QJsonObject result;
        EXPECT_TRUE(report.DoSearch(&result));
        EXPECT_FALSE(result.value("columns").toArray().isEmpty());
        // An error of the run would open a message, which this answer does not expect.
        AnswerNextDialog(Ui::Cancel());
        ShowServerReport(app, id, clientId);
    }
}

// Two months of sales are found by the bill search and agree with its totals.
TEST_F(ReportButtons, TheBillSearchFindsTheDemoSales)
{
    Demo::WriteHistory(session);
    const ReportAnswer bills =
        RunReport(session, HomeReport::BillSearch,
                  {{"DatetimeFrom", QVariant::fromValue(Today().AddDays(-Demo::HistoryDays))}, {"Frm_bill", "1"}});
    const int count = session.Connection->RunSelect("select count(*) from bill where Bill_Type_ID = 1", 0);
    EXPECT_GT(count, 0);
    EXPECT_EQ(bills.Rows().size(), count);
    EXPECT_EQ(bills.Total("CountBill"), count);
    EXPECT_EQ(bills.Total("CountoutBill"), count);
}

}  // namespace
