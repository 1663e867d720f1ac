// The grid and its popups under taps and keys.
#include "GridFixture.h"

#include "DataBuilder/DynamicData.h"
#include "Grids/extensions/ColSearchEditor.h"
#include "Grids/extensions/ColumnPopup.h"
#include "Grids/extensions/ColumnSnap.h"
#include "Grids/extensions/ValueTree.h"
#include "Grids/view/GridPainter.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QToolTip>

namespace {

class GridTouch : public GridFixture
{
protected:
    GridTouch()
    {
        window.layout()->addWidget(&columnsButton);
        grid.SetColSnapControl(&columnsButton);
        Show();
    }

    QWidget& OpenPopup(const TQorvanGridCol* col)
    {
        Ui::Tap(grid, GridPainter(grid).FilterButton(*col, grid.CellRect(col->ColIndex(), 0)).center());
        return *window.findChild<TQGColumnPopup*>();
    }

    QWidget& OpenChooser()
    {
        Ui::Tap(columnsButton);
        return *window.findChild<TQGColumnSnap*>();
    }

    static void TapNode(QWidget& popup, QTreeWidgetItem* node)
    {
        auto& tree = Ui::Find<GridValueTree>(popup, "TreeFilterItems");
        Ui::Tap(*tree.viewport(), tree.visualItemRect(node).center());
    }

    static void TapLine(QWidget& chooser, int line, int x)
    {
        auto& list = Ui::Find<QListWidget>(chooser, "chkColumns");
        Ui::Tap(*list.viewport(), {x, list.visualItemRect(list.item(line)).center().y()});
    }

    static void Choose(QWidget& popup, const char* button, int entry)
    {
        Ui::Tap(popup, button);
        QMenu& menu = *popup.findChild<QMenu*>();
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.actions()[entry]).center());
        Ui::Settle();
    }

    void Edit(const TQorvanGridCol* col, int row)
    {
        grid.Options.Editing = true;
        grid.SetCurrent(col->ColIndex(), row);
        TapCell(col, row);
    }

    QPushButton& columnsButton = *new QPushButton(&window);
};

}  // namespace

TEST_F(GridTouch, TapsReportGridIndexesInBothDirectionsAndTitlesSort)
{
    QList<QPoint> tapped;
    grid.OnClickCell.Add([&](int row, int col) { tapped << QPoint(col, row); });
    grid.GetRowObject(1)->Hide();
    TapCell(balance, 4);
    window.setLayoutDirection(Qt::RightToLeft);
    TapCell(name, 2);
    EXPECT_EQ(tapped, (QList<QPoint>{{2, 4}, {1, 2}}));
    EXPECT_GT(grid.CellRect(1, 2).left(), grid.CellRect(2, 2).left());

    for (const char* order : {"adel|Basel|Zaid", "Zaid|Basel|adel", "adel|Zaid|Basel"}) {
        TapCell(name, 0);
        EXPECT_EQ(Shown(name), order);
    }
}

TEST_F(GridTouch, ADragScrollsWithoutTappingAndPinnedColumnsStay)
{
    for (int more = 0; more < 60; ++more)
        AddClient("More", "1", "");
    day->SetWidth(900);
    balance->SetStickyCol(true);
    grid.OnClickCell.Add([](int, int) { ADD_FAILURE() << "A drag is no tap"; });
    Ui::Drag(*grid.viewport(), {700, 400}, {300, 100});
    EXPECT_GT(grid.verticalScrollBar()->value(), 100);
    EXPECT_EQ(grid.CellRect(2, 12).left(), number->Width());

    grid.LastRow();
    EXPECT_EQ(grid.CellAt(grid.CellRect(2, 64).center()), QPoint(2, 64));
}

// A text that its column cuts off is read whole by holding its cell; the hold is no tap.
TEST_F(GridTouch, HoldingACellShowsItsWholeText)
{
    const QString whole = "Cheque No.: C-2207, drawn on the National Bank, due on 15/01/2027";
    name->GetCellObject(1)->SetAsString(whole);
    name->SetWidth(90);
    grid.OnClickCell.Add([](int, int) { ADD_FAILURE() << "A hold is no tap"; });
    Ui::Settle();
    QWindow* window = grid.window()->windowHandle();
    const QPoint spot = grid.mapTo(grid.window(), grid.CellRect(name->ColIndex(), 1).center());
    QTest::mousePress(window, Qt::LeftButton, {}, spot);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, Ui::PatienceMs));
    EXPECT_THAT(QToolTip::text().toStdString(), testing::HasSubstr(whole.toStdString()));
    QTest::mouseRelease(window, Qt::LeftButton, {}, spot);
    Ui::Settle();
}

// A row that carries the key of a record offers that record's actions, under a finger that holds any of its cells.
TEST_F(GridTouch, AHeldRowOffersTheActionsOfItsReferences)
{
    TQG_DynamicDataProcs& procs = TQG_DynamicDataProcs::GetDataProcs(grid);
    TQG_DynamicData::TReferance& account = procs.DynamicData().NewReferance("acc", "Account", {"AccID"});
    std::vector<int> opened;
    account.NewAction("open", "Open the account",
                      [&](const TQG_DynamicData::TReferanceAction& action, const TQG_DynamicData::TRefVal& value,
                          TQorvanStringGrid& of) {
                          EXPECT_EQ(action.Name, "open");
                          EXPECT_EQ(&of, &grid);
                          opened.push_back(value.Value);
                      });
    account.NewAction("statement", "Statement", {});
    procs.DynamicData().NewReferance("cls", "Class", {"ClsID"});
    procs.ReferanceSetValue(*grid.GetRowObject(2), "acc", 41);
    procs.ReferanceSetValue(*grid.GetRowObject(2), "cls", 3);
    procs.ReferanceSetValue(*grid.GetRowObject(3), "acc", 0);
    Ui::Settle();
    // Where no menu should come, the hold is waited for well past its time.
    const auto hold = [&](int row, bool offered) -> QMenu* {
        const QPoint at = grid.CellRect(balance->ColIndex(), row).center() - grid.viewport()->pos();
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at);
        QMenu* menu = Ui::WaitForShown<QMenu>(grid, "GridClipboardMenu", offered ? Ui::PatienceMs : 5000);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
        Ui::Settle();
        return menu && menu->isVisible() ? menu : nullptr;
    };
    QMenu* menu = hold(2, true);
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (const QAction* action : menu->actions())
        captions << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(captions, QStringList({"Open the account", "Statement"}));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    Ui::Settle();
    EXPECT_EQ(opened, std::vector{41});
    EXPECT_EQ(hold(3, false), nullptr) << "a key of 0 names no record";

    // The same menu by a right click on the row and by the menu key on the current row.
    const auto asked = [&](QContextMenuEvent::Reason reason, int row) -> QMenu* {
        grid.setFocus();
        grid.SetCurrent(name->ColIndex(), reason == QContextMenuEvent::Keyboard ? row : 1);
        const QPoint at = grid.CellRect(balance->ColIndex(), row).center() - grid.viewport()->pos();
        QContextMenuEvent event(reason, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(reason == QContextMenuEvent::Mouse ? grid.viewport() : static_cast<QWidget*>(&grid),
                                &event);
        Ui::Settle();
        QMenu* shown = grid.findChild<QMenu*>("GridClipboardMenu");
        return shown && shown->isVisible() ? shown : nullptr;
    };
    for (const auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        QMenu* offered = asked(reason, 2);
        ASSERT_NE(offered, nullptr) << int(reason);
        EXPECT_EQ(offered->actions().value(0)->text(), "Open the account");
        offered->close();
        Ui::Settle();
    }
}

TEST_F(GridTouch, FittedColumnsShareTheWidthAndWrappedRowsGrow)
{
    name->SetWidth(60);
    balance->SetWidth(20);
    day->SetWidth(20);
    name->WrapText = true;
    grid.SetCells(1, 1, "one\rtwo\rthree");
    grid.AutoSizeColsToGridWidth();
    Ui::Show(window, {1100, 600});
    EXPECT_EQ(grid.CellRect(3, 1).right(), grid.viewport()->width() - 1);
    EXPECT_NEAR(name->Width(), 3 * balance->Width(), 3);
    EXPECT_GT(grid.CellRect(1, 1).height(), grid.CellRect(1, 2).height() * 3 / 2);
    balance->SetWidth(400);
    EXPECT_NEAR(balance->Width(), 400, 1);
}

// However small its share, a column of figures or of dates keeps room for its widest value, which would otherwise
// shrink; a column of texts does not.
TEST_F(GridTouch, AFittedColumnOfFiguresIsNeverNarrowerThanItsFigures)
{
    AddClient("Hadi", "12499999987.5", "2024-03-05");
    name->SetWidth(90);
    balance->SetWidth(5);
    day->SetWidth(5);
    grid.AutoSizeColsToGridWidth();
    Ui::Show(window, {600, 600});
    const GridPainter painter(grid);
    const auto widest = [&](const TQorvanGridCol& col) {
        int width = 0;
        for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row)
            width = std::max(width, painter.CellWidth(col, *grid.GetRowObject(row)));
        return width;
    };
    EXPECT_GT(widest(*balance), 100);
    EXPECT_GE(balance->Width(), widest(*balance));
    EXPECT_GT(widest(*day), 60);
    EXPECT_GE(day->Width(), widest(*day));

    // Where the figures at their size need more than the grid has, they are drawn smaller instead of running past
    // its edge, where a leading digit would be hidden.
    const auto lastEdge = [&] { return grid.CellRect(day->ColIndex(), 1).right(); };
    const auto widestAt = [&](const TQorvanGridCol& col, double scale) {
        int width = 0;
        for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row)
            width = std::max(width, painter.CellWidth(col, *grid.GetRowObject(row), scale));
        return width;
    };
    // The name keeps the least that a column takes, and the figures lack a tenth of their room.
    const int full = grid.viewport()->width() - name->Width() + 72;
    Ui::Show(window, {window.width() - (name->Width() - 72) - full / 10, 600});
    Ui::Settle();
    EXPECT_LE(lastEdge(), grid.viewport()->width() - 1) << "runs past the edge";
    EXPECT_LT(balance->Width(), widest(*balance));
    EXPECT_GE(balance->Width(), widestAt(*balance, GridPainter::SmallestFigureScale));
    EXPECT_GE(day->Width(), widestAt(*day, GridPainter::SmallestFigureScale));
    Ui::Show(window, {400, 600});

    AddClient("Hadi Abdulrahman Al Qahtani of the Eastern Province", "1", "");
    name->SetWidth(5);
    balance->SetWidth(90);
    grid.AutoSizeColsToGridWidth();
    Ui::Settle();
    EXPECT_LT(name->Width(), widest(*name));

    // Where even the smallest figures are too many for it, a result scrolls, and then gains nothing by cutting: each
    // column shows what it holds whole, its figures at their size, and a text longer than the grid is as wide as it.
    // A grid that is written in keeps its columns narrow.
    Ui::Show(window, {160, 600});
    Ui::Settle();
    EXPECT_LT(balance->Width(), widest(*balance));
    grid.EmptyColsGiveWay = true;
    grid.AutoSizeColsToGridWidth();
    Ui::Settle();
    int width = 0;
    for (const TQorvanGridCol* col : grid.VisibleCols())
        width += col->Width();
    EXPECT_GT(width, grid.viewport()->width()) << "the columns fit";
    EXPECT_GE(balance->Width(), widest(*balance));
    EXPECT_GE(day->Width(), widest(*day));
    ASSERT_GT(widest(*name), grid.viewport()->width());
    EXPECT_EQ(name->Width(), grid.viewport()->width());
    grid.DeleteRow(grid.LastDataRow());
    grid.AutoSizeColsToGridWidth();
    Ui::Settle();
    EXPECT_TRUE(grid.ShowsEveryCellWhole());
}

// Where the figures of a column lack room, all of them are drawn smaller alike, the three digits as the four: each
// cell's digits stand as tall as the others'.
TEST_F(GridTouch, FiguresThatLackRoomAreDrawnAtOneSizeInTheirColumn)
{
    AddClient("Hadi", "774.64", "2026-03-06");
    AddClient("Samir", "98765432109.25", "2026-03-07");
    name->SetWidth(90);
    balance->SetWidth(5);
    day->SetWidth(5);
    grid.AutoSizeColsToGridWidth();
    const GridPainter painter(grid);
    int widest = 0;
    for (const TQorvanGridRow* row : grid.VisibleRows())
        widest = std::max(widest, painter.CellWidth(*balance, *row));
    // Narrower, until the figures lack a fifth of their room.
    for (int width = 600; width > 200 && balance->Width() > widest * 4 / 5; width -= 10) {
        Ui::Show(window, {width, 600});
        Ui::Settle();
    }
    ASSERT_LT(balance->Width(), widest) << "the figures lack room";

    // The height of what is drawn in a cell, from its first row of ink to its last.
    const QImage shot = grid.viewport()->grab().toImage();
    const auto inkHeight = [&](int row) {
        const QRect cell = grid.CellRect(balance->ColIndex(), row).translated(-grid.viewport()->pos());
        const QColor ground = shot.pixelColor(cell.left() + 2, cell.top() + 2);
        int top = -1, bottom = -1;
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            for (int x = cell.left() + 2; x < cell.right() - 2; ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                if (std::abs(pixel.lightness() - ground.lightness()) > 60) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        return bottom - top;
    };
    std::map<std::string, int> heights;
    for (const TQorvanGridRow* row : grid.VisibleRows())
        if (const QString text = balance->DisplayText(*row); !text.isEmpty() && !text.startsWith(u'-'))
            heights[text.toStdString()] = inkHeight(row->Row());
    ASSERT_GE(heights.size(), 4u);
    for (const auto& [text, height] : heights)
        EXPECT_EQ(height, heights.begin()->second) << text;
}

// A column that holds less than its share, and most of all one that holds nothing, gives the rest to a text that lacks
// room, keeping room for its title while it can; a row whose text spans the row asks nothing of its first column.
TEST_F(GridTouch, ColumnsGiveWhatTheyDoNotHoldToTextsThatLackRoom)
{
    // A grid of a result that is only read (see EmptyColsGiveWay).
    grid.EmptyColsGiveWay = true;
    TQorvanGridCol* note = grid.AddCol({.Name = "note", .Title = "Notes of the visit"});
    AddClient("Hadi Abdulrahman Al Qahtani", "12499999987.5", "2024-03-05");
    const GridPainter painter(grid);
    const auto widest = [&](const TQorvanGridCol& col) {
        int width = 0;
        for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row)
            if (grid.MergedRect(col.ColIndex(), row).width() == 1)
                width = std::max(width, painter.CellWidth(col, *grid.GetRowObject(row)));
        return width;
    };
    const struct
    {
        int Name, Balance, Day, Note;
    } cases[] = {{10, 10, 10, 70}, {5, 80, 10, 5}, {20, 20, 50, 10}};
    for (const auto& shares : cases) {
        SCOPED_TRACE(testing::Message() << shares.Name << " " << shares.Balance << " " << shares.Day);
        name->SetWidth(shares.Name);
        balance->SetWidth(shares.Balance);
        day->SetWidth(shares.Day);
        note->SetWidth(shares.Note);
        grid.AutoSizeColsToGridWidth();
        Ui::Show(window, {700, 600});
        Ui::Settle();
        EXPECT_GE(name->Width(), widest(*name));
        EXPECT_GE(balance->Width(), widest(*balance));
        EXPECT_GE(day->Width(), widest(*day));
        EXPECT_GE(note->Width(), painter.TitleFitWidth(*note));
        EXPECT_LE(grid.CellRect(note->ColIndex(), 1).right(), grid.viewport()->width() - 1) << "the grid scrolls";
        EXPECT_TRUE(grid.ShowsEveryCellWhole());
    }

    // Where the texts lack room even then, a column that holds nothing gives up that of its title too.
    name->SetWidth(10);
    balance->SetWidth(10);
    day->SetWidth(10);
    note->SetWidth(70);
    const int frame = window.width() - grid.viewport()->width();
    Ui::Show(window, {frame + number->Width() + widest(*name) + widest(*balance) + widest(*day) + 10, 600});
    Ui::Settle();
    EXPECT_GE(name->Width(), widest(*name));
    EXPECT_EQ(note->Width(), 0);
    EXPECT_LE(grid.CellRect(day->ColIndex(), 1).right(), grid.viewport()->width() - 1) << "the grid scrolls";
    // A grid that may be tapped keeps every column.
    grid.EmptyColsGiveWay = false;
    grid.AutoSizeColsToGridWidth();
    EXPECT_GE(note->Width(), painter.TitleFitWidth(*note));
    grid.EmptyColsGiveWay = true;
    Ui::Show(window, {700, 600});

    const int before = name->Width();
    AddClient("The clients of the eastern province, visited on Mondays and Thursdays", "", "");
    grid.MergeCells({name->ColIndex(), grid.LastDataRow(), note->ColIndex() - name->ColIndex() + 1, 1});
    grid.AutoSizeColsToGridWidth();
    Ui::Settle();
    EXPECT_EQ(name->Width(), before);
}

TEST_F(GridTouch, TypingCommitsOnEnterAndARefusedTextStaysInTheEditor)
{
    Edit(balance, 1);
    Ui::Type(window, "1x");
    Ui::Press(window, Qt::Key_Return);
    EXPECT_TRUE(grid.EditorMode());
    Ui::Press(window, Qt::Key_Escape);
    EXPECT_EQ(grid.GetCells(2, 1), "1250.5");

    day->SkipCol = true;
    Ui::Type(window, "٧٥");
    Ui::Press(window, Qt::Key_Return);
    EXPECT_EQ(grid.GetCells(2, 1), "75");
    EXPECT_EQ(QPoint(grid.Col(), grid.Row()), QPoint(1, 2));

    Ui::Type(window, "Sami");
    TapCell(name, 4);
    EXPECT_EQ(grid.GetCells(1, 2), "Sami");
}

TEST_F(GridTouch, PickersWriteAsTheUser)
{
    TQorvanGridCol* time = grid.AddCol({.Name = "time", .DataType = dtTime});
    TQorvanGridCol* kind = grid.AddCol({.Name = "kind", .Width = 100, .DataType = dtPickList});
    kind->SetPickList({"Shop", "Hotel"});
    int changes = 0;
    grid.OnAfterUserCellChanged.Add([&](const GridCellChange&) { ++changes; });

    Edit(day, 1);
    Ui::Tap(window, "btnNextMonth");
    Ui::Tap(window, "2026-04-17");
    Edit(time, 1);
    for (const char* button : {"hour3", "minute45", "btnPm", "btnSet"})
        Ui::Tap(window, button);
    Edit(kind, 1);
    auto* list = grid.Editing().Popup()->findChild<QListWidget*>();
    Ui::Settle();
    Ui::Tap(*list->viewport(), list->visualItemRect(list->item(1)).center());

    EXPECT_EQ(grid.GetCells(3, 1), "2026-04-17");
    EXPECT_EQ(time->GetCellObject(1)->AsTime(), DateTime::FromTime(15, 45));
    EXPECT_EQ(kind->GetCellObject(1)->AsPickList(), 1);
    EXPECT_EQ(changes, 5);
}

TEST_F(GridTouch, TheSearchEditorCompletesTheWordBeingTyped)
{
    TQorvanGridCol* rule = grid.AddCol({.Name = "rule"});
    rule->CustomEditorClass = EditorClass<TQG_InplaceEditor_ColSearch>();
    grid.OnUpdateCustomEditor.Add([&](TQorvanGridEditor& editor, TQorvanGridCell&) {
        auto& search = static_cast<TQG_InplaceEditor_ColSearch&>(editor);
        search.LookUpGrid = &grid;
        search.LookUpCol = name;
    });
    Edit(rule, 1);
    Ui::Type(window, "el");
    Ui::Press(window, Qt::Key_Down);
    Ui::Press(window, Qt::Key_Return);
    Ui::Tap(window, "tabCols");
    Ui::Type(window, "+ bal");
    Ui::Press(window, Qt::Key_Return);
    Ui::Tap(window, "tabFormat");
    Ui::Tap(window, "btnIcon20");
    Ui::Tap(window, "btnClose");
    EXPECT_EQ(grid.GetCells(4, 1).toStdString(), "Basel + <Balance> ");
    EXPECT_EQ(rule->GetCellObject(1)->IconType(), pngTruck);
}

TEST_F(GridTouch, TickedValuesFilterAndSurviveASearchAndReopening)
{
    QWidget& popup = OpenPopup(name);
    auto& tree = Ui::Find<GridValueTree>(popup, "TreeFilterItems");
    EXPECT_FALSE(Ui::Find(popup, "btnApplyFilter").isEnabled());
    TapNode(popup, tree.topLevelItem(2));
    Ui::Tap(popup, "edtFilterSearch");
    Ui::Type(popup, "EL");
    EXPECT_EQ(tree.topLevelItemCount(), 2);
    TapNode(popup, tree.topLevelItem(0));
    Ui::Tap(popup, "btnApplyFilter");
    EXPECT_EQ(Shown(name), "Omar|adel|Basel");

    OpenPopup(name);
    EXPECT_EQ(tree.TickedValues().size(), 3u);
    Ui::Tap(popup, "btnClearFilter");
    EXPECT_FALSE(grid.IsFilterd());
}

TEST_F(GridTouch, ANumberConditionFiltersAndTheStatisticsFollow)
{
    QWidget& popup = OpenPopup(balance);
    Choose(popup, "btnNumOper1", 3);
    Ui::Type(popup, "1000");
    Choose(popup, "btnNumricSecOperIsOr", 1);
    Choose(popup, "btnNumOper2", 5);
    Ui::Type(popup, "0");
    Ui::Tap(popup, "btnApplyFilter");
    EXPECT_EQ(Shown(name), "Omar|adel");

    OpenPopup(balance);
    EXPECT_EQ(Ui::Find<QLineEdit>(popup, "edtNumOper1").text(), "1000");
    Ui::Tap(popup, "tabStatistics");
    Ui::Tap(popup, "btnCopyStats");
    EXPECT_THAT(QApplication::clipboard()->text().toStdString(),
                testing::ContainsRegex("^Balance\r.*\t2\t3\r.*\t1210.5\t1510.5\r"));
    Ui::Tap(popup, "btnGoToMin");
    EXPECT_EQ(QPoint(grid.Col(), grid.Row()), QPoint(2, 2));
}

TEST_F(GridTouch, DatesFilterByYearOrByARangeThatIsKept)
{
    QWidget& popup = OpenPopup(day);
    TapNode(popup, Ui::Find<GridValueTree>(popup, "TreeFilterItems").topLevelItem(2));
    Ui::Tap(popup, "btnApplyFilter");
    EXPECT_EQ(Shown(name), "Omar|Basel");

    day->FilterList.clear();
    day->FilterList.AddValue(Extended(DateTime::FromDate(2026, 3, 5).Days()), eoSmallerEqual);
    OpenPopup(day);
    Ui::Tap(popup, "btnApplyFilter");
    EXPECT_EQ(Shown(name), "Omar|adel");
}

TEST_F(GridTouch, TheChooserArrangesColumnsAtOnce)
{
    grid.AddRefCol("id");
    QWidget& chooser = OpenChooser();
    EXPECT_EQ(Ui::Find<QListWidget>(chooser, "chkColumns").count(), 3);
    TapLine(chooser, 0, 25);
    EXPECT_EQ(grid.CurrColObj(), balance);

    TapLine(chooser, 2, 100);
    Ui::Find<QSlider>(chooser, "WidthTrack").setValue(200);
    Ui::Tap(chooser, "btnMoveUp");
    Ui::Tap(chooser, "btnRename");
    Ui::Type(chooser, "Visit");
    Ui::Press(chooser, Qt::Key_Return);
    Ui::Tap(chooser, "btnCancelText");
    Ui::Tap(chooser, "btnGroup");
    Ui::Type(chooser, "Last");
    Ui::Tap(chooser, "btnApplyGroup");
    EXPECT_EQ(ShownTitles(grid), "#|Visit|Balance");
    EXPECT_EQ(day->Width(), 200);
    EXPECT_EQ(grid.ColGroupList(), QStringList{"Last"});
}

TEST_F(GridTouch, RestoringTheDefaultsEndsWhateverThePlacesAre)
{
    grid.AddRefCol("id")->MoveTo(1);
    balance->OrginalIndex = name->OrginalIndex;
    day->MoveTo(1);
    day->SetTitle("Visit");
    name->SetVisible(false);
    QWidget& chooser = OpenChooser();
    Ui::Tap(chooser, "btnSetDefualts");
    EXPECT_EQ(ShownTitles(grid), "#|Name|Balance|Day");
    EXPECT_FALSE(chooser.isVisible());
}
