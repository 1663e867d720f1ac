// The quick charts of a column: the bar of a number column and the pie of a text column.
#include "GridFixture.h"

#include "Grids/extensions/QuickCharts.h"

#include <QMenu>

namespace {

TEST(QuickBar, DividesTheTotalAndNeverByZero)
{
    EXPECT_EQ(TQG_FastFloatColChart::BarHeights(100, 50, 25, 50, 100), (std::array{45, 27, 28}));
    EXPECT_EQ(TQG_FastFloatColChart::BarHeights(100, 0, 0, 0, 0), (std::array{0, 0, 100}));
    EXPECT_EQ(TQG_FastFloatColChart::BarHeights(100, 3, 1, 0, 4), (std::array{70, 0, 30}));
}

class GridQuickChart : public GridFixture
{
protected:
    GridQuickChart()
    {
        const QStringList towns{"Homs", "Hama", "Homs", "Idlib"};
        for (int row = 1; row <= 4; ++row)
            grid.SetCells(town->ColIndex(), row, towns[row - 1]);
        Show();
    }

    TQorvanGridCol* town = grid.AddCol({.Name = "town", .Title = "Town"});
    TQorvanGridCol* visits = grid.AddCol({.Name = "visits", .Title = "Visits", .DataType = dtFloat});
};

TEST_F(GridQuickChart, APieSumsANumberColumnByTextAndATapOnASliceMovesToItsRow)
{
    for (const auto& [row, value] : {std::pair{1, "2"}, {2, "5"}, {3, "4"}, {4, "1"}})
        grid.SetCells(visits->ColIndex(), row, value);
    grid.GetRowObject(4)->Hide();
    grid.SetCurrent(town->ColIndex(), 2);
    auto& chart = TQG_FastStringColChart::ShowFastChartForCol(*grid.GetCellObj(town->ColIndex(), 2));
    ASSERT_EQ(chart.DataCol(), balance) << "the first number column";
    Ui::Press(chart, Qt::Key_2);
    ASSERT_EQ(chart.DataCol(), visits);
    EXPECT_EQ(town->GetAddionalVal("FlowChartString_Datacol"), "visits");
    ASSERT_EQ(chart.Slices().size(), 2u) << "the hidden row counts for nothing";
    EXPECT_EQ(double(chart.Slices()[0].Value), 6);
    EXPECT_EQ(double(chart.Slices()[1].Value), 5);
    EXPECT_EQ(chart.CurrentSlice(), 1);
    Ui::Screenshot(chart, "en-grid-quick-pie");

    // The first slice starts at the top and runs anticlockwise over 6/11 of the pie.
    for (int y = 0; y < chart.height(); y += 4)
        for (int x = 0; x < chart.width(); x += 4)
            if (chart.SliceAt({x, y}) == 0) {
                Ui::Tap(chart, {x, y});
                EXPECT_EQ(grid.Row(), 1);
                EXPECT_EQ(chart.CurrentSlice(), 0);
                return;
            }
    ADD_FAILURE() << "no point of the pie lies in the first slice";
}

TEST_F(GridQuickChart, TheBarsLegendLeavesOutWhatIsZero)
{
    grid.SetCurrent(balance->ColIndex(), 3);  // Zaid has no balance
    auto& chart = TQG_FastFloatColChart::ShowFastChartForCol(*grid.GetCellObj(balance->ColIndex(), 3));
    QStringList names;
    for (const auto& part : chart.Legend())
        names << QString::number(double(part.Value));
    EXPECT_EQ(names.join(u'|').toStdString(), "1510.5|1210.5|300");
    Ui::Screenshot(chart, "en-grid-quick-bar");
}

}  // namespace
