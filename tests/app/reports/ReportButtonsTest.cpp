#include "Grids/QorvanStringGrid.h"
#include "app/home/HomeReports.h"
#include "app/reports/ParameterPanel.h"
#include "app/reports/ReportScreen.h"
#include "app/reports/ScreenReports.h"
#include "app/shared/Figures.h"
#include "reports/BC_Report.h"
#include "support/ReportRun.h"
#include "support/app/HomeTest.h"

namespace {

using ReportButtons = AppTest;

// The field screen names controls of the reports' forms; a misspelt one would never show. The custom-field lists come
// from the fields that a company has.
TEST_F(ReportButtons, TheFieldScreenNamesOnlyControlsOfTheForms)
{
    QList<int> ids{DelegateTargetsReport, ClientTargetsReport};
    for (const HomeReportEntry& report : HomeReports)
        ids << report.Id;
    for (const int id : ids) {
        SCOPED_TRACE(id);
        TBC_Report report(session, id);
        report.get_param_search();
        const QStringList names = ScreenReport::Of(id).Controls;
        EXPECT_FALSE(names.isEmpty());
        for (const QString& name : names) {
            if (!name.contains("CUSTOMFIELD")) {
                EXPECT_TRUE(report.json.Declares(name)) << name.toStdString();
            }
        }
    }
}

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

// What this program never fills is hidden at first, and the column chooser still offers it.
TEST_F(ReportButtons, TheBillSearchHidesTheRestaurantsColumns)
{
    const ScreenReport screen = ScreenReport::Of(HomeReport::BillSearch);
    ASSERT_FALSE(screen.HiddenColumns.isEmpty());
    AnswerNextDialog([&](QDialog& form) {
        const auto& grid = Ui::Find<TQorvanStringGrid>(form, "SGrid");
        for (const char* name : {"TB_Code", "optype"}) {
            const TQorvanGridCol* col = grid.ColByName(name);
            ASSERT_NE(col, nullptr) << name;
            EXPECT_FALSE(col->Hidden()) << name << ": the chooser offers it";
        }
        // Some come only with some choices of the form.
        for (const QString& name : screen.HiddenColumns) {
            if (const TQorvanGridCol* col = grid.ColByName(name)) {
                EXPECT_FALSE(col->Visible()) << name.toStdString();
            }
        }
        EXPECT_TRUE(grid.ColByName("Client_Name")->Visible());
        Ui::Tap(form, "BtnCancel");
    });
    ShowServerReport(app, HomeReport::BillSearch, 0);
}

// The screen fills in the delegate and the device's store. The stock is still what the store holds, as the material
// list and the balances say, although the goods came in on bills without a delegate.
TEST_F(ReportButtons, TheInventoryShowsWhatTheStoreHolds)
{
    Demo::WriteHistory(session);
    const auto onScreen = [&](int id) {
        TBC_Report report(session, id);
        report.get_param_search();
        ParameterPanel(app, ScreenReport::Of(id), report.json, 0).ReadParamControls();
        ReportAnswer answer;
        EXPECT_TRUE(report.DoSearch(&answer.Document));
        return answer;
    };
    const ReportAnswer stock = onScreen(HomeReport::Inventory);
    const ReportAnswer list = onScreen(HomeReport::MaterialList);
    QHash<int, double> listed;
    for (const QJsonValue row : list.Rows())
        listed[row["Material_id"].toVariant().toInt()] = row["mat_ammount"].toDouble();
    ASSERT_EQ(stock.Rows().size(), Demo::MaterialCount);
    double total = 0;
    for (const QJsonValue row : stock.Rows()) {
        const int material = row["process_material_id"].toVariant().toInt();
        SCOPED_TRACE(material);
        const double held =
            session.Connection->RunSelect(Sql(R"(select sum(mat_amount) / (select Ut_Equal from units where Ut_Id = {})
                   from mat_balancing where mat_id = {} and storage_id = {})",
                                              row["ut_id"].toVariant().toInt(), material, app.Pocket.stor_id),
                                          0.0);
        EXPECT_GT(held, 0);
        EXPECT_DOUBLE_EQ(row["St_AAmount"].toDouble(), held);
        if (listed.contains(material)) {
            EXPECT_DOUBLE_EQ(listed[material], held);
        }
        total += row["St_AAmount"].toDouble();
    }
    EXPECT_GT(listed.size(), 0);
    EXPECT_DOUBLE_EQ(*stock.Total("St_AAmount"), total);
}

using ReportScreens = HomeTest;

// The delegate's targets have eleven columns, and a row for the delegate and one for the period above the figures.
TEST_F(ReportScreens, TheTargetsFitTheScreenInEitherOrientationAndLanguage)
{
    for (const int language : {0, 1}) {
        app.SelectLanguage(language);
        for (const QSize size : {Landscape, Portrait}) {
            SCOPED_TRACE(testing::Message() << language << " " << size.width());
            ShowHome(size);
            AnswerNextDialog([](QDialog& screen) {
                Ui::Settle();
                const auto& grid = Ui::Find<TQorvanStringGrid>(screen, "SGrid");
                const TQorvanGridColList cols = grid.VisibleCols();
                int width = 0;
                for (const TQorvanGridCol* col : cols)
                    width += col->Width();
                EXPECT_GE(cols.size(), 11u);
                EXPECT_LE(width, grid.viewport()->width());
                EXPECT_GT(grid.Zoom(), 0.7);
                const int first = cols.front()->ColIndex();
                const QString delegate = grid.GetDisplayCell(first, grid.FixedRows());
                EXPECT_THAT(delegate.toStdString(), testing::AnyOf("سامي الحسن", "Sami Al Hassan"));
                EXPECT_EQ(grid.MergedRect(first, grid.FixedRows()).right(), cols.back()->ColIndex());
                Ui::Cancel()(screen);
            });
            ShowServerReport(app, DelegateTargetsReport, 0);
        }
    }
}

}  // namespace
