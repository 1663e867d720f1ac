// The popups beside a cell: the earlier value of a changed cell, the hints of its icons, and one value for many cells.
#include "GridFixture.h"

#include "Grids/extensions/FlowForms.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace {

class GridPopups : public GridFixture
{
protected:
    GridPopups()
    {
        grid.Options.Editing = true;
        Show();
    }

    template <typename Form>
    Form* Open() const
    {
        for (Form* form : window.findChildren<Form*>())
            if (form->isVisible())
                return form;
        return nullptr;
    }

    void TapAt(const TQorvanGridCol* col, int row, QPoint offsetFromEnd)
    {
        const QRect cell = grid.CellRect(col->ColIndex(), row);
        const QPoint end = grid.isRightToLeft() ? cell.topLeft() + QPoint(offsetFromEnd.x(), offsetFromEnd.y())
                                                : cell.topRight() - QPoint(offsetFromEnd.x(), -offsetFromEnd.y());
        Ui::Tap(grid, end);
    }
};

TEST_F(GridPopups, ATapOnTheMarkOfAChangeShowsTheEarlierValueAndTakesItBack)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        window.setLayoutDirection(direction);
        grid.SetCells(name->ColIndex(), 2, "adel");
        grid.WriteCellValue(name->ColIndex(), 2, true, "Adel Haddad");
        grid.SetCurrent(balance->ColIndex(), 1);
        TapAt(name, 2, {8, 8});
        auto* form = Open<TQGOrginalTextForm>();
        ASSERT_TRUE(form);
        EXPECT_EQ(Ui::Find<QLabel>(*form, "lblText").text(), "adel");
        const QRect screen = grid.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(form->frameGeometry()));
        Ui::Tap(*form, "btnTool1");
        EXPECT_EQ(grid.GetCells(name->ColIndex(), 2), "adel");
        EXPECT_FALSE(grid.GetCellObj(name->ColIndex(), 2)->IsChanged());
    }
}

TEST_F(GridPopups, ATapOnAnIconWithAHintShowsTheHintForAWhile)
{
    TQorvanGridCell* cell = grid.GetCellObj(name->ColIndex(), 3);
    cell->SetCellIcon({.Name = "late", .Status = isLeft, .IconType = pngHighPriority, .Hint = "Three bills are late"});
    const QRect rect = grid.CellRect(name->ColIndex(), 3);
    Ui::Tap(grid, {rect.left() + 14, rect.center().y()});
    ASSERT_TRUE(Open<TQGOrginalTextForm>()) << "the tap opened the hints";
    auto* form = TQGOrginalTextForm::ShowForHintText(*cell, 300);
    EXPECT_EQ(Ui::Find<QLabel>(*form, "lblTitle").text(), "Three bills are late");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Open<TQGOrginalTextForm>(); }, Ui::PatienceMs));
}

TEST_F(GridPopups, OneValueGoesToTheCellsThatHeldTheSameTextOrWereEmpty)
{
    for (const auto& [row, text] : {std::pair{1, "North"}, {2, "South"}, {3, "North"}, {4, ""}})
        grid.SetCells(name->ColIndex(), row, text);
    grid.GetRowObject(3)->ReadOnly = true;
    TQGAdvanceInput& input = TQGAdvanceInput::ShowAdvanceInput(*grid.GetCellObj(name->ColIndex(), 1));
    EXPECT_EQ(Ui::Find<QLineEdit>(input, "edtTextOldVal").text(), "North");
    Ui::Find<QLineEdit>(input, "edtTextNewVal").setText("Coast");
    Ui::Tap(input, "btnApplySameText");
    EXPECT_EQ(Shown(name), "Coast|South|North|");
    EXPECT_FALSE(input.isVisible());

    TQGAdvanceInput& again = TQGAdvanceInput::ShowAdvanceInput(*grid.GetCellObj(name->ColIndex(), 2));
    EXPECT_EQ(&again, &input);
    Ui::Find<QLineEdit>(input, "edtTextNewVal").setText("Inland");
    Ui::Tap(input, "btnApplyEmpty");
    EXPECT_EQ(Shown(name), "Coast|Inland|North|Inland");
}

TEST(FlowFormPlace, ABesideTheCellPopupNeverLeavesTheScreen)
{
    QWidget window;
    auto* grid = new TQorvanStringGrid(&window);
    (new QVBoxLayout(&window))->addWidget(grid);
    grid->AddCol({.Name = "a", .Width = 700});
    const QRect screen = window.screen()->availableGeometry();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        window.setLayoutDirection(direction);
        Ui::Show(window, {screen.width(), 300});
        const QPoint at = TQGFlowForm::PlaceBeside(*grid, 0, 1, {300, 120});
        EXPECT_TRUE(screen.contains(QRect(at, QSize(300, 120)))) << at.x() << "," << at.y();
    }
}

}  // namespace
