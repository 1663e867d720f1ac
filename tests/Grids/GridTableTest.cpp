// The data side of the grid, which is never shown here.
#include "GridFixture.h"

#include "Grids/GridExport.h"
#include "Grids/view/GridPainter.h"
#include "core/ui/Look.h"

using GridTable = GridFixture;

TEST_F(GridTable, CellsKeepAllTheirDigitsAndShowThemFormatted)
{
    TQorvanGridCell& cell = *balance->GetCellObject(1);
    balance->DisplayFormat = "#,##0.00";
    cell.SetAsFloat(-1234567.126L);
    EXPECT_EQ(cell.AsFloat(), -1234567.126L);
    EXPECT_EQ(grid.GetDisplayCell(2, 1), "-1,234,567.13");

    cell.SetAsFloat(0);
    EXPECT_EQ(grid.GetDisplayCell(2, 1), "");
    grid.ShowBlankValue = false;
    EXPECT_EQ(grid.GetDisplayCell(2, 1), "0.00");
    EXPECT_EQ(day->GetCellObject(1)->AsDate(), DateTime::FromDate(2026, 3, 5));
    EXPECT_EQ(name->GetCellObject(1)->AsInteger(), 0);
    EXPECT_EQ(name->GetCellObject(9), nullptr);
    EXPECT_THROW(grid.SetCells(1, 9, "x"), EStringGrid);
}

TEST_F(GridTable, TheUserIsHeldToTheColumnsRules)
{
    balance->MinLimit = -100;
    const struct
    {
        TQorvanGridCol* Col;
        const char* Typed;
        const char* Stored;
    } cases[] = {{balance, "١٬٢٥٠٫٧٥", "1250.75"},
                 {balance, "12,5", nullptr},
                 {balance, "abc", nullptr},
                 {balance, "-101", nullptr},
                 {day, "7/4/2026", "2026-04-07"},
                 {day, "31/2/2026", nullptr},
                 {number, "7", nullptr}};
    for (const auto& [col, typed, stored] : cases) {
        const QString before = grid.GetCells(col->ColIndex(), 1);
        EXPECT_EQ(grid.WriteCellValue(col->ColIndex(), 1, true, typed), stored != nullptr) << typed;
        EXPECT_EQ(grid.GetCells(col->ColIndex(), 1), stored ? stored : before) << typed;
    }
    EXPECT_TRUE(balance->GetCellObject(1)->IsChanged());
    balance->GetCellObject(1)->ResetCell();
    EXPECT_EQ(grid.GetCells(2, 1), "1250.5");
}

TEST_F(GridTable, ListenersRunInOrderAndCanRefuseOrAlterAChange)
{
    QStringList heard;
    grid.OnCellChanging.Add([](GridCellChange& change) { return change.Value != "no"; });
    grid.OnCellChanging.Add([](GridCellChange& change) {
        change.Value += "!";
        return true;
    });
    grid.OnAfterUserCellChanged.Add(
        [&](const GridCellChange& change) { heard << change.OldValue + ">" + change.Value; });

    grid.SetCells(1, 1, "code");
    grid.WriteCellValue(1, 1, true, "no");
    grid.WriteCellValue(1, 1, true, "user");
    EXPECT_EQ(heard, QStringList{"code!>user!"});
}

TEST_F(GridTable, SortingMovesTheRowObjectsAndCanBeCancelled)
{
    grid.SetRow(1);
    const TQorvanGridRow* omar = grid.GetRowObject(1);
    grid.SetSortedCol(name);
    EXPECT_EQ(Shown(name), "adel|Basel|Omar|Zaid");
    EXPECT_EQ(grid.CurrRowObj(), omar);
    EXPECT_EQ(Shown(number), "1|2|3|4");

    grid.SetSortedCol(balance);
    EXPECT_EQ(Shown(balance), "-40|300|1250.5|");
    day->SortMode = smDescending;
    grid.SetSortedCol(day);
    EXPECT_EQ(Shown(name), "Basel|Omar|adel|Zaid");
    grid.CancelSort();
    EXPECT_EQ(Shown(name), "Omar|adel|Zaid|Basel");
}

TEST_F(GridTable, ATextColumnSortsNumbersAndDatesByValue)
{
    const std::pair<QStringList, const char*> cases[] = {
        {{"1,200.5", "9", "-3", "10.25"}, "-3|9|10.25|1,200.5"},
        {{"02/01/2026", "15/12/2025", "01/02/2026", "none"}, "15/12/2025|02/01/2026|01/02/2026|none"}};
    for (const auto& [texts, sorted] : cases) {
        for (int row = 1; row <= 4; ++row)
            grid.SetCells(1, row, texts[row - 1]);
        grid.SetSortedCol(name);
        EXPECT_EQ(Shown(name), sorted);
    }
}

TEST_F(GridTable, ConditionsOfAColumnAreAlternativesAndColumnsCombine)
{
    TQorvanGridFilterObj& range = balance->FilterList.AddValue(0.0L, eoGreater);
    range.ApplySecVal = true;
    range.SecOper = eoSmaller;
    range.SecFilterValue = 1000.0L;
    balance->FilterList.AddValue(-40.0L, eoEqual, true);
    grid.RefreshFilter();
    EXPECT_EQ(Shown(name), "adel|Basel");
    EXPECT_EQ(grid.Row(), 2);

    name->FilterList.AddValue("BAS", eoNotLike);
    grid.RefreshFilter();
    EXPECT_EQ(Shown(name), "adel");

    name->CancelFilter();
    balance->CancelFilter();
    grid.SetQuickFilterText("EL");
    EXPECT_EQ(Shown(name), "adel|Basel");
    grid.SetQuickFilterText(" ");
    EXPECT_FALSE(grid.IsFilterd());
}

TEST_F(GridTable, APickedValueKeepsEveryRowThatShowsIt)
{
    balance->DisplayFormat = "0.00";
    grid.SetFloatCell(2, 1, 300.001L);
    ASSERT_EQ(balance->Values().size(), 2u);
    balance->FilterList.AddValue(300.001L, eoEqual, true);
    grid.RefreshFilter();
    EXPECT_EQ(Shown(name), "Omar|Basel");
}

TEST_F(GridTable, FiguresFollowTheFilterAndTheGroups)
{
    AddClient("Basel", "50", "");
    grid.AddChangeFlag("client", {name}, Qt::red);
    const TQorvanGridCol* group = grid.AddGroupCol("group");
    balance->FilterList.AddValue(1000.0L, eoSmaller);
    grid.RefreshFilter();
    grid.SetRow(4);

    const GridStatistics figures = balance->GetStatistics();
    EXPECT_EQ(figures.All.Total, 1560.5L);
    EXPECT_EQ(figures.All.Count, 4);
    EXPECT_EQ(figures.Filterd.MaxRow, 4);
    EXPECT_EQ(figures.Filterd.Min, -40);
    EXPECT_EQ(figures.Filterd.TotalTopValues, -40);
    EXPECT_EQ(figures.Group.Total, 350);
    EXPECT_EQ(grid.AddAggregate(*balance, atSum).Value(), 310);
    EXPECT_EQ(Shown(group), "1|2|3|3");
}

TEST_F(GridTable, RowsComeAndGoAndOneEmptyRowRemains)
{
    struct Line : TQorvanGridRow
    {
    };
    grid.SetRow(4);
    grid.DuplicateRow(1, 2);
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_EQ(grid.DeleteRows({0, 1, 5, 9}), 2);
    EXPECT_EQ(Shown(name), "Omar|adel|Zaid");
    EXPECT_EQ(grid.Row(), 3);

    grid.DeleteRows({1, 2, 3});
    grid.SetRowClass<Line>();
    EXPECT_TRUE(grid.IsEmpty());
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_NE(grid.RowAs<Line>(grid.GetLastEmptyRow()), nullptr);

    grid.SetFixedRows(0);
    AddClient("First", "1", "");
    EXPECT_EQ(grid.GetCells(1, 0), "First");
}

TEST_F(GridTable, ColumnsCarryTheirCellsAndLeaveNothingBehind)
{
    EXPECT_THROW(grid.AddCol({.Name = "NAME"}), EStringGrid);
    balance->AllowMove = false;
    day->MoveTo(0);
    EXPECT_EQ(ShownTitles(grid), "#|Day|Balance|Name");
    EXPECT_EQ(grid.GetCells(3, 1), "Omar");

    name->FilterList.AddValue("Omar", eoEqual);
    grid.SetSortedCol(name);
    grid.RefreshFilter();
    grid.SetColCount(3);
    EXPECT_EQ(grid.SortedCol(), nullptr);
    EXPECT_EQ(Shown(grid.AddCol()), "|||");
}

TEST_F(GridTable, MergedCellsFollowTheirRowAndCannotOverlap)
{
    grid.MergeCells({1, 2, 2, 2});
    EXPECT_THAT(
        [&] {
            grid.MergeCells({2, 3, 2, 1});
        },
        testing::ThrowsMessage<EStringGrid>("Cell(2,3) already merged"));
    grid.InsertRow(1);
    EXPECT_EQ(grid.MergedRect(2, 4), QRect(1, 3, 2, 2));
    grid.DeleteRow(4);
    EXPECT_EQ(grid.MergedRect(2, 3), QRect(2, 3, 1, 1));
}

TEST_F(GridTable, ExportGivesWhatIsVisibleAndNothingThatRuns)
{
    grid.SetCells(1, 1, "=1+1");
    grid.SetCells(1, 2, "<b>\"A\", B");
    grid.GetRowObject(3)->Hide();
    day->SetVisible(false);
    const GridExport data = GridExport::Of(grid, {}, {0});
    EXPECT_EQ(data.AsCsv().mid(3).toStdString(),
              "Name,Balance\r\n'=1+1,1250.5\r\n\"<b>\"\"A\"\", B\",-40\r\nBasel,300\r\n");
    EXPECT_FALSE(data.AsHtml().contains("<b>"));
}

TEST_F(GridTable, TheBusyOverlayIsCountedAndGoesWithTheLastUpdate)
{
    std::vector<bool> shown;
    GridHooks::Registry().PleaseWait.Add([&](TQorvanStringGrid&, bool on) { shown.push_back(on); }, &grid);
    grid.ShowPleaseWaitOverlay(true);
    grid.ShowPleaseWaitOverlay(true);
    grid.ShowPleaseWaitOverlay(false);
    EXPECT_TRUE(grid.PleaseWaitShown());
    {
        const GridUpdate outer(grid);
        const GridUpdate inner(grid);
    }
    grid.ShowPleaseWaitOverlay(false);
    EXPECT_FALSE(grid.PleaseWaitShown());
    EXPECT_EQ(shown, (std::vector{true, false}));

    // A shown grid shows through the overlay with the busy cursor, and takes its own back afterwards.
    Show();
    grid.ShowPleaseWaitOverlay(true);
    EXPECT_EQ(grid.cursor().shape(), Qt::BusyCursor);
    grid.ShowPleaseWaitOverlay(false);
    EXPECT_FALSE(grid.testAttribute(Qt::WA_SetCursor));

    grid.FrameSpecifications.erase(fsChart);
    TQorvanStringGrid::Defaults().FrameSpecifications.erase(fsPivot);
    EXPECT_FALSE(grid.CheckFrameSpecification(fsChart));
    EXPECT_FALSE(grid.CheckFrameSpecification(fsPivot));
    EXPECT_TRUE(grid.CheckFrameSpecification(fsCustomColumns));
    TQorvanStringGrid::Defaults().FrameSpecifications.insert(fsPivot);
}

// The colours that reports give their rows stay readable on the grid's dark and light grounds, as body text must.
TEST_F(GridTable, RowColoursOfReportsKeepTheContrastOfBodyText)
{
    const GridColors& colors = grid.Colors();
    for (const QColor& ground : {colors.FirstRow, colors.SecoundRow, colors.FoucsedRow, QColor(Qt::white)}) {
        for (const char* wanted : {"black", "red", "blue", "green", "antiquewhite", "gray"}) {
            const QColor ink = GridPainter::LegibleInk(QColor::fromString(wanted), ground);
            EXPECT_GE(Look::Contrast(ground, ink), GridPainter::RowTextContrast)
                << wanted << " on " << ground.name().toStdString();
        }
    }
    EXPECT_EQ(GridPainter::LegibleInk(Qt::darkBlue, Qt::white), QColor(Qt::darkBlue)) << "a readable colour stays";

    // On the dark rows a colour keeps the hue that the eye sees: blue does not turn lavender, red stays red, and the
    // black of an ordinary row is as white as the grid's own text.
    for (const QColor& ground : {colors.FirstRow, colors.SecoundRow}) {
        const QColor blue = GridPainter::LegibleInk(Qt::blue, ground);
        EXPECT_TRUE(blue.red() < blue.green() && blue.green() < blue.blue()) << blue.name().toStdString();
        const QColor red = GridPainter::LegibleInk(Qt::red, ground);
        EXPECT_TRUE(red.red() > 2 * red.green() && red.red() > 2 * red.blue()) << red.name().toStdString();
        EXPECT_EQ(GridPainter::LegibleInk(Qt::black, ground), QColor(Qt::white));
    }
    const QColor onPaper = GridPainter::LegibleInk(Qt::red, Qt::white);
    EXPECT_LT(Look::Contrast(Qt::white, onPaper), 5.5) << "red on paper darkens only as far as it must";
}

// A report's row ground of middling grey, under the grid's own text colour: white and the dark text are both short of
// body text's contrast on some of them, and black is not.
TEST_F(GridTable, TheGridsOwnTextKeepsTheContrastOfBodyTextOnAnyRowGround)
{
    for (const char* ground :
         {"gray", "#7a7a7a", "#858585", "#8c8c8c", "darkgray", "lightgray", "slategray", "#1e293b"}) {
        const QColor ink = Look::TextOn(QColor::fromString(ground), grid.Colors().Text, GridPainter::RowTextContrast);
        EXPECT_GE(Look::Contrast(QColor::fromString(ground), ink), GridPainter::RowTextContrast) << ground;
    }
    EXPECT_EQ(Look::TextOn(QColor(0x85, 0x85, 0x85)), Look::Text)
        << "where a mark needs less, the ground's white stays";
}
