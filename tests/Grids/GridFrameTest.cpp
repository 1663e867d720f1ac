// The host frame of a grid and its pivot and grouping views, on rows that a query gave, checked against the same
// query's GROUP BY.
#include "GridFixture.h"
#include "GridTexts.h"

#include "Grids/extensions/ExpressionCols.h"
#include "Grids/extensions/FlowForms.h"
#include "Grids/extensions/QuickCharts.h"
#include "Grids/extensions/frame/ChartForm.h"
#include "Grids/extensions/frame/GroupingForm.h"
#include "Grids/extensions/frame/OverlayFrame.h"
#include "Grids/extensions/frame/ParentFrame.h"
#include "Grids/extensions/frame/PivotForm.h"
#include "core/AccProcs.h"
#include "core/QorvanApp.h"
#include "core/QorvanConnection.h"
#include "core/sql/Query.h"
#include "core/sql/SqlThread.h"
#include "platform/Pictures.h"
#include "support/DatabaseTest.h"
#include "support/core/TestProcess.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QPieSeries>
#include <QScopeGuard>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

void CheckOnly(QListWidget& list, const QStringList& names)
{
    for (int index = 0; index < list.count(); ++index)
        list.item(index)->setCheckState(
            names.contains(list.item(index)->data(Qt::UserRole + 1).toString()) ? Qt::Checked : Qt::Unchecked);
}

// Three hundred sales over the four months from the middle of November to the start of March.
constexpr const char SalesRows[] = R"(
    create table sales as
    with recursive n(i) as (select 1 union all select i + 1 from n where i < 300)
    select elt(1 + i % 3, 'North', 'South', 'West') region,
           elt(1 + (i * 7) % 5, 'Adel', 'Basel', 'Omar', 'Zaid', 'Sami') client,
           elt(1 + (i * 11) % 4, 'oil', 'rice', 'tea', 'sugar') kind,
           date '2025-11-15' + interval (i * 13) % 110 day day,
           cast((i * 37) % 101 + 0.25 as decimal(12, 2)) amount
    from n)";

class GridFrame : public DatabaseTest
{
protected:
    GridFrame()
    {
        TQorvanStringGrid::Defaults().ClassSaveOptions = {.DBConnection = &connection, .AppID = 41, .UserID = 3};
        TQorvanStringGrid::Defaults().ParentFrameClass = &TQGParentFrame::CreateFrameClass;
        connection.Execute(Sql(SalesRows));
        window.resize(1200, 800);
        new QVBoxLayout(&window);
    }
    ~GridFrame() override
    {
        TQorvanStringGrid::Defaults().ClassSaveOptions = {};
        delete holder;
        if (FHost)
            AccApplication = nullptr;
    }

    TQorvanStringGrid& OpenSales(bool withDay = true, bool withQuantity = false,
                                 const std::function<void(TQorvanStringGrid&)>& beforeShow = {})
    {
        delete holder;
        holder = new QWidget(&window);
        window.layout()->addWidget(holder);
        auto* grid = new TQorvanStringGrid(holder);
        grid->setObjectName("SalesGrid");
        (new QVBoxLayout(holder))->addWidget(grid);
        grid->AddRowNumCell();
        grid->AddCol({.Name = "region", .Title = "Region"});
        grid->AddCol({.Name = "client", .Title = "Client"});
        grid->AddCol({.Name = "kind", .Title = "Kind"});
        if (withDay)
            grid->AddCol({.Name = "day", .Title = "Day", .DataType = dtDate});
        grid->AddCol({.Name = "amount", .Title = "Amount", .DataType = dtFloat});
        if (withQuantity)
            grid->AddCol({.Name = "qty", .Title = "Quantity", .DataType = dtFloat});
        TQuery query(connection, Sql("select * from sales"));
        query.Open();
        grid->FillFromDataTable(query);
        if (beforeShow)
            beforeShow(*grid);
        Ui::Show(window);
        return *grid;
    }

    TQGParentFrame& Frame(TQorvanStringGrid& grid)
    {
        Ui::Settle();
        TQGParentFrame* frame = TQGParentFrame::FrameOf(grid);
        if (!frame)
            throw std::runtime_error("the grid has no host frame");
        return *frame;
    }

    // The first chart of the grid, set to the columns of the amounts by region.
    TQG_ChartFrame& ColumnsOfAmountsByRegion(TQorvanStringGrid& grid)
    {
        TQGParentFrame& frame = Frame(grid);
        frame.ShowChartView();
        TQG_ChartFrame& bars = *frame.ChartForm()->ChartFrame(1);
        bars.SetChartType(TChartSaveElement::ctColumns);
        bars.cboXAxies->setCurrentIndex(bars.cboXAxies->findData("region"));
        CheckOnly(*bars.cboMultiValues, {"amount"});
        Ui::Settle();
        return bars;
    }

    // The first chart of the sales, set to the amounts by kind.
    TQG_ChartFrame& PieOfAmountsByKind()
    {
        TQGParentFrame& frame = Frame(OpenSales());
        frame.ShowChartView();
        TQG_ChartFrame& chart = *frame.ChartForm()->ChartFrame(1);
        chart.cboXAxies->setCurrentIndex(chart.cboXAxies->findData("kind"));
        chart.cboSingleValues->setCurrentIndex(chart.cboSingleValues->findData("amount"));
        return chart;
    }

    // The sums of a GROUP BY, keyed by its key columns joined with "|".
    std::map<QString, double> Sums(const char* keys, const char* value = "sum(amount)")
    {
        std::map<QString, double> sums;
        for (const Row& row : connection.Query(
                 Sql::Trusted(QString("select concat_ws('|', %1), %2 from sales group by %1").arg(keys, value))))
            sums[row[0].AsString()] = double(row[1].AsFloat());
        return sums;
    }

    static void Choose(TQG_PivotForm& pivot, const QString& x, const QStringList& rows, const QStringList& values)
    {
        pivot.cboCols->setCurrentIndex(pivot.cboCols->findData(x));
        for (QListWidget* list : {pivot.cboRows, pivot.cboValues})
            for (int index = 0; index < list->count(); ++index) {
                const QString name = list->item(index)->data(Qt::UserRole + 1).toString();
                list->item(index)->setCheckState((rows.contains(name) || values.contains(name)) ? Qt::Checked
                                                                                                : Qt::Unchecked);
            }
    }

    /// The frame and its views take their texts in English, until the end of the test.
    void SpeakEnglish()
    {
        FHost = std::make_unique<TQorvanAccApplication>();
        FHost->TranslateByTag = [](int tag) { return TextOfTag(tag, false); };
        AccApplication = FHost.get();
    }

    Tconnection connection{EmptyDatabase()};
    QWidget window;
    QPointer<QWidget> holder;

private:
    std::unique_ptr<TQorvanAccApplication> FHost;
};

TEST_F(GridFrame, PivotCellsAndTotalsAreTheGroupByOfTheSameRows)
{
    TQorvanStringGrid& grid = OpenSales();
    TQGParentFrame& frame = Frame(grid);
    frame.ShowPivotView();
    TQG_PivotForm& pivot = *frame.PivotForm();
    Choose(pivot, "kind", {"region", "client"}, {"amount"});
    const TQorvanStringGrid& result = pivot.ResultGrid();
    ASSERT_TRUE(result.isVisible());

    const auto cells = Sums("region, client, kind");
    const auto byKey = Sums("region, client");
    const auto byKind = Sums("kind");
    int checked = 0;
    for (int row = result.FirstDataRow(); row < result.RowCount(); ++row) {
        const QString key = result.GetCells(0, row) + u'|' + result.GetCells(1, row);
        const bool total = result.GetCells(0, row) == result.GetColObject(result.ColCount() - 1)->Title();
        for (int col = 2; col < result.ColCount() - 1; ++col) {
            const QString kind = result.GetColObject(col)->Title();
            const double expected =
                total ? byKind.at(kind) : (cells.contains(key + u'|' + kind) ? cells.at(key + u'|' + kind) : 0);
            EXPECT_NEAR(double(result.GetFloatCell(col, row)), expected, 0.001)
                << key.toStdString() << " " << kind.toStdString();
            ++checked;
        }
        if (!total) {
            EXPECT_NEAR(double(result.GetFloatCell(result.ColCount() - 1, row)), byKey.at(key), 0.001);
        }
    }
    EXPECT_EQ(checked, int(byKey.size() + 1) * 4);
}

// Until the table can be built the pivot names each field that is still to be chosen, and the options that cannot
// act on the chosen rows are not offered to change.
TEST_F(GridFrame, PivotSaysWhichFieldIsMissingAndOffersOnlyTheOptionsThatAct)
{
    SpeakEnglish();
    TQGParentFrame& frame = Frame(OpenSales());
    frame.ShowPivotView();
    TQG_PivotForm& pivot = *frame.PivotForm();
    const auto& caption = Ui::Find<QLabel>(pivot, "lblCaption");
    const QString columns = TAccProcs::TranslateLang(4914_tag), rows = TAccProcs::TranslateLang(8713_tag),
                  values = TAccProcs::TranslateLang(8714_tag);
    const struct
    {
        QString X;
        QStringList Rows, Values, Missing;
    } cases[] = {{"", {"region"}, {"amount"}, {columns}},
                 {"kind", {}, {"amount"}, {rows}},
                 {"kind", {"region"}, {}, {values}},
                 {"", {}, {}, {columns, rows, values}}};
    for (const auto& choice : cases) {
        SCOPED_TRACE(choice.Missing.join(", ").toStdString());
        Choose(pivot, choice.X, choice.Rows, choice.Values);
        EXPECT_FALSE(pivot.ResultGrid().isVisible());
        ASSERT_TRUE(caption.isVisible());
        const QStringList lines = caption.text().split('\n');
        EXPECT_EQ(lines.value(0), TAccProcs::TranslateLang(8720_tag));
        EXPECT_EQ(lines.mid(2), choice.Missing);
    }

    Choose(pivot, "kind", {"region", "client"}, {"amount"});
    ASSERT_TRUE(pivot.ResultGrid().isVisible());
    EXPECT_FALSE(caption.isVisible());
    EXPECT_TRUE(pivot.chkShowSubtotals->isEnabled());
    EXPECT_FALSE(pivot.chkShowDateSubTotal->isEnabled());
    EXPECT_FALSE(pivot.cboDateGrouping->isEnabled());
    Choose(pivot, "kind", {"region"}, {"amount"});
    EXPECT_FALSE(pivot.chkShowSubtotals->isEnabled()) << "one row column has no groups to total";
    Choose(pivot, "kind", {"day"}, {"amount"});
    EXPECT_FALSE(pivot.chkShowSubtotals->isEnabled());
    EXPECT_TRUE(pivot.chkShowDateSubTotal->isEnabled());
    EXPECT_TRUE(pivot.chkRowTotals->isEnabled());
    pivot.cboDateGrouping->setCurrentIndex(dgtYearly);
    EXPECT_FALSE(pivot.chkShowDateSubTotal->isEnabled()) << "years have no totals of their own";
    EXPECT_NE(pivot.chkShowSubtotals->text(), pivot.chkShowDateSubTotal->text());
}

TEST_F(GridFrame, PivotByMonthGivesTheMonthsAndTheYearTotalsOfSql)
{
    TQorvanStringGrid& grid = OpenSales();
    TQGParentFrame& frame = Frame(grid);
    frame.ShowPivotView();
    TQG_PivotForm& pivot = *frame.PivotForm();
    Choose(pivot, "kind", {"day"}, {"amount"});
    const TQorvanStringGrid& result = pivot.ResultGrid();

    const auto months = Sums("year(day), month(day), kind");
    const auto years = Sums("year(day), kind");
    const auto kinds = Sums("kind");
    QStringList types;
    int month = 10, year = 2025;  // the rows run from November 2025 to February 2026
    for (int row = result.FirstDataRow(); row < result.RowCount(); ++row) {
        const auto* pivotRow = result.RowAs<TPivotRow>(row);
        types << QString::number(pivotRow->FPivotRowType);
        if (pivotRow->FPivotRowType == prtDateRow && ++month > 12) {
            month = 1;
            ++year;
        }
        for (int col = 1; col < result.ColCount() - 1; ++col) {
            const QString kind = result.GetColObject(col)->Title();
            const QString key = QString::number(year) + u'|' +
                                (pivotRow->FPivotRowType == prtDateRow ? QString::number(month) + u'|' : QString()) +
                                kind;
            const auto& sums = pivotRow->FPivotRowType == prtDateRow     ? months
                               : pivotRow->FPivotRowType == prtYearTotal ? years
                                                                         : kinds;
            const QString lookup = pivotRow->FPivotRowType == prtGrandTotal ? kind : key;
            EXPECT_NEAR(double(result.GetFloatCell(col, row)), sums.contains(lookup) ? sums.at(lookup) : 0, 0.001)
                << row << " " << lookup.toStdString();
        }
    }
    // November, December, the year 2025, January to March, the year 2026, and the grand total
    EXPECT_EQ(types.join(','), "1,1,3,1,1,1,3,4");
}

TEST_F(GridFrame, PivotByMonthOfTwoValuesGivesEachItsOwnMonthYearAndGrandTotals)
{
    connection.Execute(Sql("alter table sales add qty int"));
    connection.Execute(Sql("update sales set qty = 1 + (datediff(day, '2025-01-01') * 3) % 7"));
    TQorvanStringGrid& grid = OpenSales(true, true);
    TQGParentFrame& frame = Frame(grid);
    frame.ShowPivotView();
    TQG_PivotForm& pivot = *frame.PivotForm();
    Choose(pivot, "kind", {"day"}, {"amount", "qty"});
    const TQorvanStringGrid& result = pivot.ResultGrid();
    ASSERT_TRUE(result.isVisible());

    const std::map<QString, QString> valueOf{{"Amount", "sum(amount)"}, {"Quantity", "sum(qty)"}};
    std::map<QString, std::map<QString, double>> months, years, kinds, monthTotals, yearTotals, grand;
    for (const auto& [title, value] : valueOf) {
        months[title] = Sums("year(day), month(day), kind", value.toUtf8().constData());
        years[title] = Sums("year(day), kind", value.toUtf8().constData());
        kinds[title] = Sums("kind", value.toUtf8().constData());
        monthTotals[title] = Sums("year(day), month(day)", value.toUtf8().constData());
        yearTotals[title] = Sums("year(day)", value.toUtf8().constData());
        grand[title] = Sums("'all'", value.toUtf8().constData());
    }
    const auto at = [](const std::map<QString, double>& sums, const QString& key) {
        return sums.contains(key) ? sums.at(key) : 0.0;
    };
    std::map<int, int> rowsOfType;
    int year = 0;
    for (int row = result.FirstDataRow(); row < result.RowCount(); ++row) {
        const auto* pivotRow = result.RowAs<TPivotRow>(row);
        const QString title = result.GetCells(1, row);
        ASSERT_TRUE(valueOf.contains(title)) << row << " " << title.toStdString();
        ++rowsOfType[pivotRow->FPivotRowType];
        if (pivotRow->FPivotRowType == prtDateRow)
            year = pivotRow->FFromDate.Year();
        const QString month = QString::number(year) + u'|' +
                              QString::number(pivotRow->FPivotRowType == prtDateRow ? pivotRow->FFromDate.Month() : 0);
        for (int col = 2; col < result.ColCount(); ++col) {
            const bool total = col == result.ColCount() - 1;
            const QString kind = result.GetColObject(col)->Title();
            double expected = 0;
            switch (pivotRow->FPivotRowType) {
            case prtDateRow:
                expected =
                    total ? at(monthTotals[title], month.section(u'|', 0, 1)) : at(months[title], month + u'|' + kind);
                break;
            case prtYearTotal:
                expected = total ? at(yearTotals[title], QString::number(year))
                                 : at(years[title], QString::number(year) + u'|' + kind);
                break;
            case prtGrandTotal:
                expected = total ? at(grand[title], "all") : at(kinds[title], kind);
                break;
            default:
                ADD_FAILURE() << "row " << row << " of type " << pivotRow->FPivotRowType;
            }
            EXPECT_NEAR(double(result.GetFloatCell(col, row)), expected, 0.001)
                << row << " " << title.toStdString() << " " << kind.toStdString();
        }
    }
    // Five months and two years, each once per value, and a grand total per value.
    EXPECT_EQ(rowsOfType[prtDateRow], 10);
    EXPECT_EQ(rowsOfType[prtYearTotal], 4);
    EXPECT_EQ(rowsOfType[prtGrandTotal], 2);
}

TEST_F(GridFrame, GroupSummariesAreTheSumsAndDistinctCountsOfTheVisibleRows)
{
    TQorvanStringGrid& grid = OpenSales();
    grid.SetQuickFilterText("o");  // leaves out the rows in which no text holds an "o"
    TQGParentFrame& frame = Frame(grid);
    frame.ShowGroupingView();
    TQG_GroupingForm& grouping = *frame.GroupingForm();
    Tfram_GroupingField& region = *grouping.FieldOf("region");
    Tfram_GroupingField& day = *grouping.FieldOf("day");
    Tfram_GroupingField& amount = *grouping.FieldOf("amount");
    Tfram_GroupingField& client = *grouping.FieldOf("client");
    region.GroupFieldType = day.GroupFieldType = gftGroupField;
    region.GroupType = gtText;
    day.GroupType = gtMonthly;
    amount.GroupFieldType = client.GroupFieldType = gftDataField;
    amount.GroupShowTypes = ShowBit(gstSum) | ShowBit(gstAvg);
    client.GroupShowTypes = ShowBit(gstCount);
    grouping.Rebuild();

    const char* visible = " where concat(region, client, kind) like '%o%'";
    std::map<QString, std::pair<double, int>> expected;
    for (
        const Row& row : connection.Query(Sql::Trusted(
            QString(
                "select concat_ws('|', region, year(day), month(day)), sum(amount), count(distinct client) from sales%1 "
                "group by region, year(day), month(day)")
                .arg(visible))))
        expected[row[0].AsString()] = {double(row[1].AsFloat()), int(row[2].AsInteger())};

    TQorvanStringGrid& result = grouping.ResultGrid();
    std::map<QString, std::pair<double, int>> shown;
    for (int row = result.FirstDataRow(); row < result.RowCount(); ++row) {
        if (result.IsRowEmpty(row))
            continue;
        const DateTime from = result.ColByName("day_From")->GetCellObject(row)->AsDate();
        shown[result.ColByName("region")->DisplayText(*result.GetRowObject(row)) + u'|' + QString::number(from.Year()) +
              u'|' + QString::number(from.Month())] = {
            double(result.ColByName("amount_Sum")->GetCellObject(row)->AsFloat()),
            int(result.ColByName("client_Count")->GetCellObject(row)->AsInteger())};
    }
    ASSERT_EQ(shown.size(), expected.size());
    for (const auto& [key, figures] : expected) {
        ASSERT_TRUE(shown.contains(key)) << key.toStdString();
        EXPECT_NEAR(shown[key].first, figures.first, 0.001) << key.toStdString();
        EXPECT_EQ(shown[key].second, figures.second) << key.toStdString();
    }
    EXPECT_TRUE(result.ColByName("amount_Avg")->Visible());
    EXPECT_FALSE(result.ColByName("amount_Max")->Visible());
}

TEST_F(GridFrame, TheViewAndItsSettingsOutliveARestartEvenWithAColumnLess)
{
    {
        TQorvanStringGrid& grid = OpenSales();
        TQGParentFrame& frame = Frame(grid);
        frame.ShowGroupingView();
        Tfram_GroupingField& kind = *frame.GroupingForm()->FieldOf("kind");
        kind.GroupFieldType = gftGroupField;
        kind.GroupType = gtText;
        Tfram_GroupingField& amount = *frame.GroupingForm()->FieldOf("amount");
        amount.GroupFieldType = gftDataField;
        amount.GroupShowTypes = ShowBit(gstSum) | ShowBit(gstAvg);
        frame.ShowPivotView();
        Choose(*frame.PivotForm(), "region", {"client"}, {"amount"});
        frame.PivotForm()->cboDateGrouping->setCurrentIndex(dgtYearly);
        grid.SaveGrid();
    }
    delete holder;
    Ui::Settle();

    TQorvanStringGrid& grid = OpenSales(false);
    TQGParentFrame& frame = Frame(grid);
    EXPECT_EQ(frame.ViewType(), gvtPivot);
    TQG_PivotForm& pivot = *frame.PivotForm();
    EXPECT_EQ(pivot.cboCols->currentData().toString(), "region");
    EXPECT_EQ(pivot.cboDateGrouping->currentIndex(), dgtYearly);
    EXPECT_TRUE(pivot.ResultGrid().isVisible());
    EXPECT_EQ(pivot.ResultGrid().ColByName("Col_North")->Title(), "North");

    frame.ShowGroupingView();
    const Tfram_GroupingField& amount = *frame.GroupingForm()->FieldOf("amount");
    EXPECT_EQ(amount.GroupShowTypes, 48);
    EXPECT_EQ(frame.GroupingForm()->FieldOf("kind")->GroupType, gtText);
    EXPECT_TRUE(frame.GroupingForm()->ResultGrid().isVisible());
}

// Opens the column chooser of a view's result grid and unticks the column of that title.
void HideThroughChooser(QToolButton& snap, const QString& title)
{
    TQGColumnSnap* chooser = OpenChooser(snap);
    ASSERT_TRUE(chooser) << "the chooser opens";
    auto& list = Ui::Find<QListWidget>(*chooser, "chkColumns");
    const QList<QListWidgetItem*> found = list.findItems(title, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << title.toStdString();
    list.scrollToItem(found.front());
    const QRect line = list.visualItemRect(found.front());
    Ui::Tap(*list.viewport(), {list.isRightToLeft() ? line.right() - 25 : line.left() + 25, line.center().y()});
    EXPECT_EQ(found.front()->checkState(), Qt::Unchecked);
    chooser->CloseUp();
    Ui::Settle();
}

TEST_F(GridFrame, ThePivotAndGroupingChoosersHideColumnsThatStayHiddenOverRebuildsAndARestart)
{
    SpeakEnglish();
    {
        TQorvanStringGrid& grid = OpenSales();
        TQGParentFrame& frame = Frame(grid);
        frame.ShowPivotView();
        TQG_PivotForm& pivot = *frame.PivotForm();
        Choose(pivot, "region", {"client"}, {"amount"});
        HideThroughChooser(*pivot.SnapButton(), "South");
        EXPECT_FALSE(pivot.ResultGrid().ColByName("Col_South")->Visible());
        pivot.chkRowTotals->toggle();
        {
            GridUpdate update(grid);
        }
        Ui::Settle();
        EXPECT_FALSE(pivot.ResultGrid().ColByName("Col_South")->Visible()) << "after two rebuilds";
        EXPECT_TRUE(pivot.ResultGrid().ColByName("Col_North")->Visible());

        frame.ShowGroupingView();
        TQG_GroupingForm& grouping = *frame.GroupingForm();
        grouping.FieldOf("kind")->GroupFieldType = gftGroupField;
        grouping.FieldOf("kind")->GroupType = gtText;
        grouping.FieldOf("amount")->GroupFieldType = gftDataField;
        grouping.FieldOf("amount")->GroupShowTypes = ShowBit(gstSum) | ShowBit(gstAvg);
        grouping.Rebuild();
        HideThroughChooser(*grouping.SnapButton(), grouping.ResultGrid().ColByName("amount_Avg")->Title());
        grouping.Rebuild();
        EXPECT_FALSE(grouping.ResultGrid().ColByName("amount_Avg")->Visible());
        EXPECT_TRUE(grouping.ResultGrid().ColByName("amount_Sum")->Visible());
        frame.ShowPivotView();
        grid.SaveGrid();
    }
    delete holder;
    Ui::Settle();

    TQorvanStringGrid& grid = OpenSales();
    TQGParentFrame& frame = Frame(grid);
    ASSERT_EQ(frame.ViewType(), gvtPivot);
    const TQorvanStringGrid& pivot = frame.PivotForm()->ResultGrid();
    EXPECT_FALSE(pivot.ColByName("Col_South")->Visible());
    EXPECT_TRUE(pivot.ColByName("Col_West")->Visible());
    frame.ShowGroupingView();
    const TQorvanStringGrid& grouping = frame.GroupingForm()->ResultGrid();
    EXPECT_FALSE(grouping.ColByName("amount_Avg")->Visible());
    EXPECT_TRUE(grouping.ColByName("amount_Sum")->Visible());
}

// One screen shows many reports, each keeping its layout under its own number: so do the results of their views.
TEST_F(GridFrame, EachReportOfOneScreenKeepsItsOwnPivotAndGroupingColumns)
{
    // The pivot's column South and the grouping's column Kind, as the report shows them, hidden first when asked.
    const auto shown = [&](int report, bool hide) {
        TQGParentFrame& frame = Frame(OpenSales(true, false, [report](TQorvanStringGrid& grid) {
            grid.SaveOptions.SaveParameters.WindowName = "frmReport";
            grid.SaveOptions.SaveParameters.SubWindowID = report;
        }));
        frame.ShowPivotView();
        Choose(*frame.PivotForm(), "region", {"client"}, {"amount"});
        if (hide)
            HideThroughChooser(*frame.PivotForm()->SnapButton(), "South");
        frame.ShowGroupingView();
        TQG_GroupingForm& grouping = *frame.GroupingForm();
        grouping.FieldOf("kind")->GroupFieldType = gftGroupField;
        grouping.FieldOf("kind")->GroupType = gtText;
        grouping.Rebuild();
        if (hide)
            HideThroughChooser(*grouping.SnapButton(), "Kind");
        const std::pair visible{frame.PivotForm()->ResultGrid().ColByName("Col_South")->Visible(),
                                grouping.ResultGrid().ColByName("kind")->Visible()};
        frame.DataGrid()->SaveGrid();
        return visible;
    };
    EXPECT_EQ(shown(30, true), std::pair(false, false));
    EXPECT_EQ(shown(31, false), std::pair(true, true)) << "another report";
    EXPECT_EQ(shown(30, false), std::pair(false, false)) << "the first report again";
}

// Every data row of a result grid holds, in its user column, twice the value of the other column.
void ExpectTwice(const TQorvanStringGrid& result, const QString& userCol, const QString& col)
{
    const TQorvanGridCol* twice = result.ColByName(userCol);
    ASSERT_TRUE(twice) << "the user column is there";
    const int from = result.ColByName(col)->ColIndex();
    int rows = 0;
    for (int row = result.FixedRows(); row < result.RowCount(); ++row) {
        if (result.GetCells(from, row).isEmpty())
            continue;
        ++rows;
        EXPECT_DOUBLE_EQ(result.GetCells(twice->ColIndex(), row).toDouble(), 2 * result.GetCells(from, row).toDouble())
            << "row " << row;
    }
    EXPECT_GT(rows, 1);
}

TEST_F(GridFrame, AUserColumnOfThePivotOrTheGroupingWorksOverTheRowsOfEachRebuildAndOutlivesARestart)
{
    {
        TQorvanStringGrid& grid = OpenSales();
        TQGParentFrame& frame = Frame(grid);
        // New amounts bring new sums to the view on show.
        int amount = 1000;
        const auto changeAmounts = [&] {
            GridUpdate update(grid);
            for (int row = grid.FixedRows(); row < grid.RowCount(); row += 7)
                grid.SetCells(grid.ColByName("amount")->ColIndex(), row, QString::number(amount++));
        };
        frame.ShowPivotView();
        TQG_PivotForm& pivot = *frame.PivotForm();
        Choose(pivot, "region", {"client"}, {"amount"});
        ExpressionCols::AddExperCol(pivot.ResultGrid(), "twice", "Twice", "\"Col_North\" * 2");
        changeAmounts();
        Ui::Settle();
        pivot.chkColTotal->toggle();
        ExpectTwice(pivot.ResultGrid(), "twice", "Col_North");

        frame.ShowGroupingView();
        TQG_GroupingForm& grouping = *frame.GroupingForm();
        grouping.FieldOf("kind")->GroupFieldType = gftGroupField;
        grouping.FieldOf("kind")->GroupType = gtText;
        grouping.FieldOf("amount")->GroupFieldType = gftDataField;
        grouping.FieldOf("amount")->GroupShowTypes = ShowBit(gstSum);
        grouping.Rebuild();
        ExpressionCols::AddExperCol(grouping.ResultGrid(), "twice", "Twice", "\"amount_Sum\" * 2");
        changeAmounts();
        Ui::Settle();
        ExpectTwice(grouping.ResultGrid(), "twice", "amount_Sum");
        frame.ShowPivotView();
        grid.SaveGrid();
    }
    delete holder;
    Ui::Settle();

    TQGParentFrame& frame = Frame(OpenSales());
    ASSERT_EQ(frame.ViewType(), gvtPivot);
    ExpectTwice(frame.PivotForm()->ResultGrid(), "twice", "Col_North");
    frame.ShowGroupingView();
    ExpectTwice(frame.GroupingForm()->ResultGrid(), "twice", "amount_Sum");
}

TEST_F(GridFrame, TheHotHoverButtonMarksTheRowAndColumnUnderTheMouseUntilItGoesToTheSearchBar)
{
    TQorvanStringGrid& grid = OpenSales();
    TQGParentFrame& frame = Frame(grid);
    auto& button = Ui::Find<QToolButton>(frame, "btnHotHoverSelection");
    ASSERT_TRUE(button.isVisible());
    EXPECT_FALSE(button.isChecked());
    const auto moveTo = [&](QWidget& widget, QPoint at) {
        QTest::mouseMove(window.windowHandle(), widget.mapTo(&window, at));
        Ui::Settle();
    };
    moveTo(grid, grid.CellRect(2, 3).center());
    EXPECT_EQ(grid.HotCell(), QPoint(-1, -1)) << "nothing follows the mouse until the button is down";

    Ui::Tap(button);
    EXPECT_TRUE(grid.HotHoverSelection());
    moveTo(grid, grid.CellRect(2, 3).center());
    EXPECT_EQ(grid.HotCell(), QPoint(2, 3));
    // Rows 3 and 5 share a ground, as do the columns 1 and 3; the row and the column under the mouse stand out.
    const QImage shot = grid.grab().toImage();
    const auto ground = [&](int col, int row) {
        return shot.pixelColor(grid.CellRect(col, row).topLeft() + QPoint(3, 3));
    };
    EXPECT_EQ(ground(1, 5), ground(3, 5));
    EXPECT_NE(ground(2, 5), ground(3, 5)) << "the column";
    EXPECT_NE(ground(3, 3), ground(3, 5)) << "the row";
    EXPECT_NE(ground(2, 3), ground(3, 3)) << "the cell itself, where both cross";
    // Scrolling brings other rows under a mouse that stays where it was.
    const int rowsUp = 4;
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->value() + rowsUp * grid.rowHeight(3));
    Ui::Settle();
    EXPECT_EQ(grid.HotCell(), QPoint(2, 3 + rowsUp));

    moveTo(Ui::Find<QLineEdit>(frame, "edtSearchText"), {4, 4});
    EXPECT_EQ(grid.HotCell(), QPoint(-1, -1));
    Ui::Tap(button);
    EXPECT_FALSE(grid.HotHoverSelection());
    moveTo(grid, grid.CellRect(2, 3).center());
    EXPECT_EQ(grid.HotCell(), QPoint(-1, -1));

    // A grid that has it on shows the button down; without the class's option, or without the column chooser's
    // button, there is no button.
    TQGParentFrame& again =
        Frame(OpenSales(true, false, [](TQorvanStringGrid& next) { next.SetHotHoverSelection(true); }));
    EXPECT_TRUE(Ui::Find<QToolButton>(again, "btnHotHoverSelection").isChecked());
    TQGParentFrame& bare =
        Frame(OpenSales(true, false, [](TQorvanStringGrid& next) { next.FrameSpecifications.erase(fsSnapButton); }));
    EXPECT_FALSE(Ui::Find<QToolButton>(bare, "btnHotHoverSelection").isVisible());
    // The class's option alone decides, for the button and for what it switches: a button that shows also works.
    TQorvanStringGrid& own =
        OpenSales(true, false, [](TQorvanStringGrid& next) { next.AdvanceOptions.erase(gaoHotHoverSelection); });
    auto& ownButton = Ui::Find<QToolButton>(Frame(own), "btnHotHoverSelection");
    ASSERT_TRUE(ownButton.isVisible());
    Ui::Tap(ownButton);
    EXPECT_TRUE(ownButton.isChecked());
    EXPECT_TRUE(own.HotHoverSelection());
    TQorvanStringGrid::Defaults().AdvanceOptions.erase(gaoHotHoverSelection);
    const auto restore = qScopeGuard([] { TQorvanStringGrid::Defaults().AdvanceOptions.insert(gaoHotHoverSelection); });
    TQorvanStringGrid& plain = OpenSales();
    EXPECT_FALSE(Ui::Find<QToolButton>(Frame(plain), "btnHotHoverSelection").isVisible());
    plain.SetHotHoverSelection(true);
    EXPECT_FALSE(plain.HotHoverSelection());
}

TEST_F(GridFrame, TheHoleInTheOverlayTakesTheMouseAndNothingElseDoes)
{
    auto* bare = new QPushButton("elsewhere", &window);
    bare->setObjectName("elsewhere");
    window.layout();
    TQorvanStringGrid& grid = OpenSales();
    grid.ConnectedThread = "sales-fill";
    TQGParentFrame& frame = Frame(grid);
    bare->setGeometry(10, 10, 120, 40);
    bare->show();
    bare->raise();
    grid.ShowPleaseWaitOverlay(true);
    Ui::Settle();
    QPushButton& cancel = *frame.CancelButton();
    ASSERT_TRUE(cancel.isVisible());
    EXPECT_THROW(Ui::Tap(*bare), std::runtime_error);
    EXPECT_THROW(Ui::Tap(grid), std::runtime_error);
    Ui::Tap(cancel);
    EXPECT_FALSE(grid.PleaseWaitShown());
    EXPECT_FALSE(cancel.isVisible());
    Ui::Tap(*bare);
}

TEST_F(GridFrame, TheCancelButtonStopsTheGridsWorker)
{
    TQorvanStringGrid& grid = OpenSales();
    grid.ConnectedThread = "slow-fill";
    TQGParentFrame& frame = Frame(grid);
    bool delivered = false;
    TQuery(connection, "select sleep(30) x")
        .Open({.RunThreaded = true, .ThreadName = "slow-fill", .OnResult = [&](TQuery&) { delivered = true; }});
    grid.ShowPleaseWaitOverlay(true);
    Ui::Settle();
    ASSERT_EQ(TSQLThread::ThreadStatus("slow-fill"), qtsRunning);
    QElapsedTimer clock;
    clock.start();
    Ui::Tap(*frame.CancelButton());
    EXPECT_LT(clock.elapsed(), 10'000);
    EXPECT_NE(TSQLThread::ThreadStatus("slow-fill"), qtsRunning);
    Ui::Settle();
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(grid.PleaseWaitShown());
}

TEST_F(GridFrame, LeavingTheFrameGivesTheGridItsEventsBack)
{
    TQorvanStringGrid& grid = OpenSales();
    int screenUpdates = 0;
    grid.OnEndUpdate.Add([&] { ++screenUpdates; });
    TQGParentFrame& frame = Frame(grid);
    auto& search = Ui::Find<QLineEdit>(frame, "edtSearchText");
    search.setText("Zaid");
    EXPECT_EQ(grid.CurrColObj()->DisplayText(*grid.CurrRowObj()), "Zaid");
    frame.RestoreParent();
    delete &frame;
    {
        GridUpdate update(grid);
    }
    Ui::Settle();
    EXPECT_EQ(screenUpdates, 1);
    EXPECT_EQ(grid.parentWidget(), holder.data());
}

}  // namespace

namespace {

// Each view reads as body text must on the frame's dark ground, whatever the application's colours, and cuts no
// caption.
TEST_F(GridFrame, EachViewInEachLanguage)
{
    for (const bool arabic : {true, false}) {
        TQorvanAccApplication host;
        host.RTL_Layout = arabic;
        host.TranslateByTag = [arabic](int tag) { return TextOfTag(tag, arabic); };
        AccApplication = &host;
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        TQorvanStringGrid& grid = OpenSales();
        grid.setLayoutDirection(QApplication::layoutDirection());
        {
            GridUpdate update(grid);
            grid.AddAggregate(*grid.ColByName("amount"), atSum);
        }
        grid.GridTitle = arabic ? "المبيعات" : "Sales";
        TQGParentFrame& frame = Frame(grid);
        frame.SetShowTitleBar(true);
        const QString language = arabic ? "arabic" : "english";
        frame.ShowDataView();
        EXPECT_GT(Ui::ExpectLegible(frame), 10);
        Ui::Screenshot(window, "workbench-data-" + language);
        Ui::Tap(Ui::Find<QToolButton>(frame, "btnHotHoverSelection"));
        QTest::mouseMove(window.windowHandle(), grid.mapTo(&window, grid.CellRect(3, 4).center()));
        Ui::Screenshot(window, "workbench-hover-" + language);
        frame.ShowPivotView();
        Choose(*frame.PivotForm(), "kind", {"day"}, {"amount"});
        EXPECT_TRUE(frame.PivotForm()->ResultGrid().isVisible());
        EXPECT_GT(Ui::ExpectLegible(frame), 10);
        Ui::Screenshot(window, "workbench-pivot-" + language);
        if (TQGColumnSnap* chooser = OpenChooser(*frame.PivotForm()->SnapButton())) {
            Ui::Screenshot(*chooser, "workbench-pivot-chooser-" + language);
            chooser->CloseUp();
        }
        frame.ShowGroupingView();
        TQG_GroupingForm& grouping = *frame.GroupingForm();
        grouping.FieldOf("region")->GroupFieldType = gftGroupField;
        grouping.FieldOf("region")->GroupType = gtText;
        grouping.FieldOf("amount")->GroupFieldType = gftDataField;
        grouping.FieldOf("amount")->GroupShowTypes = ShowBit(gstSum) | ShowBit(gstAvg) | ShowBit(gstCount);
        grouping.FieldOf("region")->RefreshField();
        grouping.FieldOf("amount")->RefreshField();
        grouping.Rebuild();
        EXPECT_TRUE(grouping.ResultGrid().isVisible());
        EXPECT_GT(Ui::ExpectLegible(frame), 10);
        Ui::Screenshot(window, "workbench-grouping-" + language);
        frame.ShowChartView();
        TQG_ChartParentForm& charts = *frame.ChartForm();
        charts.SetChartFormType(TQG_ChartParentForm::cft2LeftRight);
        TQG_ChartFrame& pie = *charts.ChartFrame(1);
        pie.cboXAxies->setCurrentIndex(pie.cboXAxies->findData("kind"));
        pie.cboSingleValues->setCurrentIndex(pie.cboSingleValues->findData("amount"));
        TQG_ChartFrame& bars = *charts.ChartFrame(2);
        bars.SetChartType(TChartSaveElement::ctColumns);
        bars.cboXAxies->setCurrentIndex(bars.cboXAxies->findData("region"));
        bars.cboMultiValues->item(0)->setCheckState(Qt::Checked);
        EXPECT_GT(Ui::ExpectLegible(frame), 10);
        Ui::Screenshot(window, "workbench-charts-" + language);
        delete holder;
        Ui::Settle();
        AccApplication = nullptr;
    }
}

}  // namespace

namespace {

TEST_F(GridFrame, TheLineNumberCountsTheRowsAndAnEmptyGridSaysItHasNone)
{
    for (const bool arabic : {false, true}) {
        TQorvanAccApplication host;
        host.RTL_Layout = arabic;
        host.TranslateByTag = [arabic](int tag) { return TextOfTag(tag, arabic); };
        AccApplication = &host;
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        TQorvanStringGrid& grid = OpenSales(false, false, [](TQorvanStringGrid& sales) { sales.ClearData(); });
        TQGParentFrame& frame = Frame(grid);
        const auto line = [&] {
            frame.UpdateRowStatus(grid.Row());
            return Ui::Find<QLineEdit>(frame, "edtLineNum").text();
        };
        EXPECT_TRUE(grid.IsEmpty());
        EXPECT_EQ(line(), TextOfTag(9436, arabic));
        for (const QSize size : {QSize(1280, 720), QSize(1366, 768)}) {
            window.resize(size);
            Ui::Settle();
            Ui::Screenshot(window, QString("workbench-empty-%1-%2x%3")
                                       .arg(arabic ? "arabic" : "english")
                                       .arg(size.width())
                                       .arg(size.height()));
        }

        TQuery query(connection, Sql("select * from sales"));
        query.Open();
        grid.FillFromDataTable(query);
        EXPECT_EQ(line(), arabic ? "السطر 1 من 300" : "Line 1 of 300");
        delete holder;
        holder = nullptr;
        Ui::Settle();
        AccApplication = nullptr;
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(GridFrame, TheStripUnderTheGridShowsASingleSumAloneAndOtherAggregatesWithTheirTitles)
{
    TQorvanStringGrid& grid = OpenSales();
    {
        GridUpdate update(grid);
        grid.AddAggregate(*grid.ColByName("amount"), atSum);
        grid.AddAggregate(*grid.ColByName("client"), atCount, "Count");
        grid.AddAggregate(*grid.ColByName("client"), atSum, "Sum");
    }
    TQGParentFrame& frame = Frame(grid);
    auto& strip = Ui::Find<TQorvanStringGrid>(frame, "grdAggregates");
    ASSERT_TRUE(strip.isVisible());
    const double total = double(connection.RunSelect("select sum(amount) from sales", 0.0L));
    EXPECT_EQ(strip.GetCells(grid.ColByName("amount")->ColIndex(), 0), TAccProcs::FloatToStr(total));
    EXPECT_EQ(strip.GetCells(grid.ColByName("client")->ColIndex(), 0), "Count: 300");
    EXPECT_EQ(strip.GetCells(grid.ColByName("client")->ColIndex(), 1), "Sum: 0");
}

}  // namespace

namespace {

TEST_F(GridFrame, ChartsSumTheirColumnsAsSqlDoesPerTextAndPerDay)
{
    // A second amount, so that the bars have two columns to keep in step.
    connection.Execute(Sql("alter table sales add column cost decimal(12, 2)"));
    connection.Execute(Sql("update sales set cost = amount * (1 + length(client) % 3)"));
    TQorvanStringGrid& grid = OpenSales();
    grid.AddCol({.Name = "cost", .Title = "Cost", .DataType = dtFloat});
    TQuery query(connection, Sql("select * from sales"));
    query.Open();
    grid.FillFromDataTable(query);
    TQGParentFrame& frame = Frame(grid);
    frame.ShowChartView();
    ASSERT_EQ(frame.ViewType(), gvtChart);
    TQG_ChartFrame& chart = *frame.ChartForm()->ChartFrame(1);

    chart.cboXAxies->setCurrentIndex(chart.cboXAxies->findData("kind"));
    chart.cboSingleValues->setCurrentIndex(chart.cboSingleValues->findData("amount"));
    const auto byKind = Sums("kind");
    ASSERT_EQ(chart.Data().Labels.size(), qsizetype(byKind.size()));
    for (qsizetype index = 0; index < chart.Data().Labels.size(); ++index)
        EXPECT_NEAR(chart.Data().Values[0][index], byKind.at(chart.Data().Labels[index]), 0.001);
    EXPECT_EQ(chart.grdPie->DataRowsCount(), 4);

    chart.SetChartType(TChartSaveElement::ctLines);
    chart.cboYAxies->setCurrentIndex(chart.cboYAxies->findData("day"));
    CheckOnly(*chart.cboMultiValues, {"amount"});
    const auto byDay = Sums("to_days(day) - to_days('1899-12-30')");
    ASSERT_EQ(chart.Data().Positions.size(), byDay.size());
    for (size_t index = 0; index < chart.Data().Positions.size(); ++index)
        EXPECT_NEAR(chart.Data().Values[0][index], byDay.at(QString::number(chart.Data().Positions[index])), 0.001);

    chart.SetChartType(TChartSaveElement::ctColumns);
    chart.cboXAxies->setCurrentIndex(chart.cboXAxies->findData("client"));
    CheckOnly(*chart.cboMultiValues, {"amount", "cost"});
    chart.SortBars("amount", true);
    const auto amounts = Sums("client");
    const auto costs = Sums("client", "sum(cost)");
    const TQG_ChartFrame::Shown& bars = chart.Data();
    for (qsizetype index = 0; index < bars.Labels.size(); ++index) {
        EXPECT_NEAR(bars.Values[0][index], amounts.at(bars.Labels[index]), 0.001);
        EXPECT_NEAR(bars.Values[1][index], costs.at(bars.Labels[index]), 0.001) << "the cost bars follow the sort";
        if (index > 0) {
            EXPECT_LE(bars.Values[0][index - 1], bars.Values[0][index]);
        }
    }

    QImage page(600, 400, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    frame.DrawChart(1, painter, QRectF(0, 0, 600, 400), 12);
    painter.end();
    int drawn = 0;
    for (int y = 0; y < page.height(); y += 4)
        for (int x = 0; x < page.width(); x += 4)
            drawn += page.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 500) << "the bars were drawn onto the given canvas";
}

TEST_F(GridFrame, SmallSlicesGatherIntoOneAndTheLegendGivesEachShare)
{
    connection.Execute(Sql("update sales set amount = 0.5 where kind = 'tea'"));
    TQG_ChartFrame& chart = PieOfAmountsByKind();
    EXPECT_EQ(chart.grdPie->DataRowsCount(), 4);
    chart.chkGroupSlice->setChecked(true);
    ASSERT_EQ(chart.grdPie->DataRowsCount(), 4) << "tea and the other slice";
    const double total = double(connection.RunSelect("select sum(amount) from sales", 0.0L));
    const double tea = double(connection.RunSelect("select sum(amount) from sales where kind = 'tea'", 0.0L));
    EXPECT_EQ(chart.grdPie->GetCells(2, 3), QString::number(tea / total * 100, 'f', 2));
}

TEST_F(GridFrame, TwoSmallSlicesBecomeOneOtherSliceHoldingBothShares)
{
    connection.Execute(Sql("update sales set amount = 0.25 where kind in ('tea', 'sugar')"));
    TQG_ChartFrame& chart = PieOfAmountsByKind();
    ASSERT_EQ(chart.grdPie->DataRowsCount(), 4);
    chart.chkGroupSlice->setChecked(true);
    ASSERT_EQ(chart.grdPie->DataRowsCount(), 3) << "oil, rice and the other slice";
    const double total = double(connection.RunSelect("select sum(amount) from sales", 0.0L));
    const double small =
        double(connection.RunSelect("select sum(amount) from sales where kind in ('tea', 'sugar')", 0.0L));
    EXPECT_EQ(chart.grdPie->GetCells(1, 2), TAccProcs::TranslateLang(8723_tag));
    EXPECT_EQ(chart.grdPie->GetCells(2, 2), QString::number(small / total * 100, 'f', 2));
    chart.chkGroupSlice->setChecked(false);
    EXPECT_EQ(chart.grdPie->DataRowsCount(), 4) << "unchecked, every text has its slice again";
}

// Figures as large as a company's year: each bar carries its figure and the axis its steps in the company's number
// picture, at steps that a reader counts in; a slice too thin for a label of its own is named in the legend alone.
TEST_F(GridFrame, ChartFiguresAreInTheCompanysPictureAtRoundStepsAndThinSlicesAreNamedApart)
{
    const QString picture = "#,##0.00";
    TQorvanAccApplication host;
    host.TranslateByTag = [](int tag) { return TextOfTag(tag, false); };
    host.AccFloatToStr = [picture](Extended value, bool, bool) { return FormatFloat(picture, value); };
    AccApplication = &host;
    const auto noHost = qScopeGuard([] { AccApplication = nullptr; });
    connection.Execute(Sql("update sales set amount = amount * 12345678.91"));

    TQG_ChartFrame& bars = ColumnsOfAmountsByRegion(OpenSales());
    QStringList sums;
    double largest = 0;
    for (const auto& [region, sum] : Sums("region")) {
        sums << FormatFloat(picture, sum);
        largest = std::max(largest, sum);
    }
    QStringList figures;
    for (const QGraphicsItem* item : bars.Chart().childItems())
        if (const auto* figure = dynamic_cast<const QGraphicsSimpleTextItem*>(item); figure && figure->isVisible())
            figures << figure->text();
    EXPECT_THAT(figures, testing::UnorderedElementsAreArray(sums));
    Ui::Screenshot(window, "workbench-chart-figures");

    auto* axis = qobject_cast<QCategoryAxis*>(bars.Chart().axes(Qt::Vertical).value(0));
    ASSERT_TRUE(axis);
    const QStringList steps = axis->categoriesLabels();
    ASSERT_GE(steps.size(), 3);
    const double step = axis->endValue(steps[1]) - axis->endValue(steps[0]);
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    using testing::DoubleNear;
    EXPECT_THAT(step / power,
                testing::AnyOf(DoubleNear(1, 1e-9), DoubleNear(2, 1e-9), DoubleNear(2.5, 1e-9), DoubleNear(5, 1e-9)));
    for (qsizetype at = 0; at < steps.size(); ++at) {
        EXPECT_EQ(steps[at], FormatFloat(picture, axis->endValue(steps[at])));
        EXPECT_NEAR(axis->endValue(steps[at]), axis->endValue(steps[0]) + at * step, step * 1e-9);
    }
    EXPECT_LE(axis->endValue(steps[0]), 0);
    EXPECT_GE(axis->max(), largest);

    connection.Execute(Sql("update sales set amount = 0.25 where kind in ('tea', 'sugar')"));
    TQG_ChartFrame& pie = PieOfAmountsByKind();
    pie.SetChartType(TChartSaveElement::ctPie);  // the layout kept the columns
    Ui::Settle();
    const auto* slices = qobject_cast<QPieSeries*>(pie.Chart().series().value(0));
    ASSERT_TRUE(slices);
    const auto byKind = Sums("kind");
    ASSERT_EQ(slices->count(), 4);
    for (const QPieSlice* slice : slices->slices()) {
        const QString kind = slice->label().section(' ', 0, 0);
        SCOPED_TRACE(kind.toStdString());
        EXPECT_EQ(slice->label(), kind + " " + FormatFloat(picture, byKind.at(kind)));
        EXPECT_EQ(slice->isLabelVisible(), kind != "tea" && kind != "sugar");
    }
    EXPECT_EQ(pie.grdPie->DataRowsCount(), 4) << "the legend names every slice";
    Ui::Screenshot(window, "workbench-chart-slices");
}

// Forty clients under bars too narrow for a name each: every few bars are named, and each name that stands under its
// bar is drawn whole, side by side where the room allows and upright otherwise; zoomed in, every bar has its name.
TEST_F(GridFrame, CrowdedBarsNameEveryFewWholeAndZoomedInEachOne)
{
    SpeakEnglish();
    connection.Execute(Sql("alter table sales modify client varchar(40)"));
    connection.Execute(Sql("update sales set client = concat('Stores of the town ', floor(amount) % 40)"));
    const auto drawn = [](TQG_ChartFrame& bars) {
        QStringList texts;
        auto* axis = qobject_cast<QCategoryAxis*>(bars.Chart().axes(Qt::Horizontal).value(0));
        const QStringList names = axis ? axis->categoriesLabels() : QStringList();
        for (const QGraphicsItem* item : bars.Chart().scene()->items())
            if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item); text && text->isVisible()) {
                const QString shown = text->toPlainText();
                if (!shown.isEmpty() && !shown.front().isDigit())
                    texts << shown;
            }
        return std::pair{names, texts};
    };
    const struct
    {
        QSize Size;
        int Least, LeastZoomed;
    } cases[] = {{{1200, 800}, 12, 4}, {{700, 420}, 1, 1}};
    for (const auto& [size, least, leastZoomed] : cases) {
        SCOPED_TRACE(std::to_string(size.width()));
        window.resize(size);
        TQG_ChartFrame& bars = ColumnsOfAmountsByRegion(OpenSales());
        bars.cboXAxies->setCurrentIndex(bars.cboXAxies->findData("client"));
        Ui::Settle();
        ASSERT_EQ(bars.Data().Labels.size(), 40);
        const auto [names, texts] = drawn(bars);
        EXPECT_GE(names.size(), least) << "a share of the bars is named";
        EXPECT_THAT(texts, testing::UnorderedElementsAreArray(names)) << "each name drawn whole";
        for (const QString& name : names)
            EXPECT_TRUE(bars.Data().Labels.contains(name)) << name.toStdString();
        Ui::Screenshot(window, QString("workbench-chart-crowded-%1").arg(size.width()));

        bars.ZoomBar->setValue(90);
        Ui::Settle();
        const auto [zoomedNames, zoomedTexts] = drawn(bars);
        EXPECT_GE(zoomedNames.size(), leastZoomed);
        EXPECT_THAT(zoomedTexts, testing::UnorderedElementsAreArray(zoomedNames));
        bars.ZoomBar->setValue(0);
    }
    // Without rows there is nothing to name.
    connection.Execute(Sql("delete from sales"));
    EXPECT_TRUE(drawn(ColumnsOfAmountsByRegion(OpenSales())).first.isEmpty());
}

// Small figures in a picture of whole numbers or of cents: a step finer than the picture writes would give two marks
// one label, so the axis steps by what the picture can tell apart.
TEST_F(GridFrame, TheValueAxisStepsNoFinerThanTheColumnsPictureWrites)
{
    const struct
    {
        const char* Picture;
        double North;
    } cases[] = {{"0", 2}, {"0", 0}, {"#,##0.00", 0.02}};
    for (const auto& [picture, north] : cases) {
        SCOPED_TRACE(std::string(picture) + " " + std::to_string(north));
        connection.Execute(Sql("update sales set amount = 0"));
        connection.Execute(Sql("update sales set amount = {} where region = 'North' limit 1", north));
        TQG_ChartFrame& bars = ColumnsOfAmountsByRegion(OpenSales(
            true, false, [&](TQorvanStringGrid& grid) { grid.ColByName("amount")->DisplayFormat = picture; }));
        auto* axis = qobject_cast<QCategoryAxis*>(bars.Chart().axes(Qt::Vertical).value(0));
        ASSERT_TRUE(axis);
        const QStringList steps = axis->categoriesLabels();
        ASSERT_GE(steps.size(), 2);
        const double step = axis->endValue(steps[1]) - axis->endValue(steps[0]);
        for (qsizetype at = 0; at < steps.size(); ++at) {
            SCOPED_TRACE(steps.join(" | ").toStdString());
            EXPECT_EQ(steps[at], FormatFloat(picture, axis->endValue(steps[at])));
            EXPECT_NEAR(QString(steps[at]).remove(u',').toDouble(), axis->endValue(steps[at]), 1e-9)
                << "a mark reads as the figure where it stands";
            EXPECT_NEAR(axis->endValue(steps[at]), axis->endValue(steps[0]) + at * step, 1e-9);
        }
        EXPECT_GE(axis->endValue(steps.back()), north);
        EXPECT_NEAR(axis->max(), axis->endValue(steps.back()), 1e-9) << "the axis ends on its last mark";
    }
}

TEST_F(GridFrame, TheChartsArrangementAndChoicesOutliveARestart)
{
    {
        TQorvanStringGrid& grid = OpenSales();
        TQGParentFrame& frame = Frame(grid);
        frame.ShowChartView();
        TQG_ChartParentForm& charts = *frame.ChartForm();
        charts.SetChartFormType(TQG_ChartParentForm::cft4Corrners);
        for (int number = 1; number <= 4; ++number)
            EXPECT_TRUE(charts.ChartFrame(number)->isVisible());
        TQG_ChartFrame& second = *charts.ChartFrame(2);
        second.SetChartType(TChartSaveElement::ctArea);
        second.cboYAxies->setCurrentIndex(second.cboYAxies->findData("day"));
        CheckOnly(*second.cboMultiValues, {"amount"});
        grid.SaveGrid();
    }
    delete holder;
    Ui::Settle();

    TQorvanStringGrid& grid = OpenSales();
    TQGParentFrame& frame = Frame(grid);
    ASSERT_EQ(frame.ViewType(), gvtChart);
    TQG_ChartParentForm& charts = *frame.ChartForm();
    EXPECT_EQ(charts.ChartFormType(), TQG_ChartParentForm::cft4Corrners);
    const TQG_ChartFrame& second = *charts.ChartFrame(2);
    EXPECT_EQ(second.ChartType(), TChartSaveElement::ctArea);
    EXPECT_FALSE(second.Data().Positions.empty());
    charts.SetChartFormType(TQG_ChartParentForm::cft1Client);
    EXPECT_TRUE(charts.ChartFrame(1)->isVisible());
    EXPECT_FALSE(charts.ChartFrame(2)->isVisible());
}

}  // namespace

namespace {

TEST_F(GridFrame, HoldingAltOnAnAmountOpensItsQuickChartAndLettingGoClosesIt)
{
    TQorvanStringGrid& grid = OpenSales();
    Frame(grid);
    grid.SetCurrent(grid.ColByName("amount")->ColIndex(), 3);
    grid.setFocus();
    const auto open = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (dynamic_cast<TQG_FastFloatColChart*>(widget) && widget->isVisible())
                return true;
        return false;
    };
    QTest::keyPress(&grid, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor(open, Ui::PatienceMs));
    QTest::keyRelease(&grid, Qt::Key_Alt, Qt::NoModifier);
    Ui::Settle();
    EXPECT_FALSE(open());
}

}  // namespace

namespace {

// The held cell's "many cells" entry reaches the frame, which opens the input; turning to another control closes it.
TEST_F(GridFrame, AHeldCellOpensTheInputOfManyCellsWhichClosesWhenTheUserTurnsAway)
{
    SpeakEnglish();
    TQorvanStringGrid& grid = OpenSales();
    TQGParentFrame& frame = Frame(grid);
    const int kind = grid.ColByName("kind")->ColIndex();
    const auto heldMenu = [&](int row) {
        grid.setFocus();
        grid.SetCurrent(kind, row);
        grid.SelectionList().AddRect({kind, row}, {kind, row + 1});
        const QPoint at = grid.CellRect(kind, row).center() - grid.viewport()->pos();
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at);
        QMenu* menu = Ui::WaitForShown<QMenu>(grid, "GridClipboardMenu");
        EXPECT_TRUE(menu);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
        return menu;
    };
    const auto input = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TQGAdvanceInput*>(widget); form && form->isVisible())
                return form;
        return static_cast<TQGAdvanceInput*>(nullptr);
    };
    const auto choose = [&](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (action->text() == TAccProcs::TranslateLang(9679_tag)) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                Ui::Settle();
                return;
            }
        ADD_FAILURE() << "no entry for many cells";
    };

    choose(heldMenu(2));
    ASSERT_NE(input(), nullptr);
    EXPECT_EQ(Ui::Find<QLineEdit>(*input(), "edtTextOldVal").text(), grid.GetCells(kind, 2));
    grid.window()->activateWindow();
    Ui::Settle();
    Ui::Find<QLineEdit>(frame, "edtSearchText").setFocus(Qt::TabFocusReason);
    Ui::Settle();
    EXPECT_EQ(input(), nullptr);

    // The frame's listener goes with the frame: the grid then opens the input by itself.
    frame.RestoreParent();
    delete &frame;
    choose(heldMenu(4));
    ASSERT_NE(input(), nullptr);
    EXPECT_EQ(Ui::Find<QLineEdit>(*input(), "edtTextOldVal").text(), grid.GetCells(kind, 4));
    input()->close();
}

}  // namespace
