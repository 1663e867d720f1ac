// The advanced replace: conditions, replacements and rounding over one column, from its window.
#include "GridFixture.h"

#include "Grids/extensions/AdvanceReplace.h"
#include "core/QorvanApp.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using Replace = Tfrm_QGAdvanceReplace;

class GridReplaceTest : public GridFixture
{
protected:
    GridReplaceTest()
    {
        Show();
        WidgetHooksBackup = WidgetHooks().ShowMessageBox;
        WidgetHooks().ShowMessageBox = [this](MessageKind kind, int, const QString& text) {
            Messages << text;
            return kind == MessageKind::Confirmation ? ModalResult::Yes : ModalResult::Ok;
        };
    }
    ~GridReplaceTest() override
    {
        WidgetHooks().ShowMessageBox = WidgetHooksBackup;
        if (Replace* window = Replace::Current())
            window->hide();
    }

    int Apply(TQorvanGridCol* col, Replace::Request request, bool countOnly = false)
    {
        return Replace::CountAndApply(grid, *col, request, countOnly);
    }

    QStringList Messages;
    decltype(WidgetHooks().ShowMessageBox) WidgetHooksBackup;
};

TEST(ReplaceRounding, IsATrueCeilingFloorAndNearestAndRefusesAStepOfZero)
{
    struct Case
    {
        Extended Value, Step;
        int Code;
        Extended Expected;
    };
    for (const Case& c : {Case{10, 5, 7, 10},
                          {11, 5, 7, 15},
                          {5, 5, 8, 5},
                          {4, 5, 8, 0},
                          {12, 5, 9, 10},
                          {13, 5, 9, 15},
                          {12.5L, 5, 9, 15},
                          {-12, 5, 7, -10},
                          {-12, 5, 8, -15},
                          {0.3L, 0.1L, 8, 0.3L},
                          {5, 5, 9, 5}})
        EXPECT_NEAR(double(Replace::RoundToStep(c.Value, c.Step, c.Code).value_or(-999)), double(c.Expected), 1e-9)
            << double(c.Value) << " step " << double(c.Step) << " code " << c.Code;
    EXPECT_FALSE(Replace::RoundToStep(10, 0, 7));
}

TEST_F(GridReplaceTest, ConditionsAndReplacementsTouchOnlyTheRowsTheyMay)
{
    name->GetCellObject(2)->SetAsString("xAB");
    name->GetCellObject(3)->SetAsString("a b");
    EXPECT_EQ(Apply(name, {.Condition = 4, .ConditionText = "ab"}, true), 1) << "only xAB holds ab";
    name->GetCellObject(1)->SetAsString("Abc");
    EXPECT_EQ(Apply(name, {.Condition = 4, .ConditionText = "ab"}, true), 2);

    // Percentages, from the current row up, skipping read-only and hidden rows.
    balance->GetCellObject(3)->SetAsFloat(200);
    grid.GetRowObject(2)->ReadOnly = true;
    grid.GetRowObject(1)->Hide();
    grid.SetCurrent(balance->ColIndex(), 3);
    EXPECT_EQ(Apply(balance, {.Apply = Replace::akUp, .Replace = 5, .NewValue = "10"}), 1);
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 3), "220");
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 1), "1250.5");
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 2), "-40");
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 4), "300");

    // Number conditions: >= 5 takes 5 and 6, > 5 only 6; an empty cell counts as 0.
    grid.GetRowObject(1)->Show();
    grid.GetRowObject(2)->ReadOnly = false;
    for (const auto& [row, value] : {std::pair{1, "5"}, {2, "6"}, {3, "4"}, {4, ""}})
        grid.SetCells(balance->ColIndex(), row, value);
    EXPECT_EQ(Apply(balance, {.Condition = 8, .ConditionText = "5"}, true), 2);
    EXPECT_EQ(Apply(balance, {.Condition = 6, .ConditionText = "5"}, true), 1);
    EXPECT_EQ(Apply(balance, {.Condition = 1}, true), 1);
    grid.SetCurrent(name->ColIndex(), 1);
    EXPECT_EQ(
        Apply(name,
              {.Apply = Replace::akDown, .Replace = 2, .Condition = 2, .NewValue = "Ltd", .ConditionText = "basel"}),
        1);
    EXPECT_EQ(grid.GetCells(name->ColIndex(), 4), "Basel Ltd");
    EXPECT_EQ(grid.Row(), 4) << "the last changed row becomes current";
}

TEST_F(GridReplaceTest, TheWindowFollowsTheSelectedColumnAndAppliesByTaps)
{
    grid.setFocus();
    grid.SetCurrent(balance->ColIndex(), 1);
    Ui::Press(grid, Qt::Key_H, Qt::ControlModifier);
    Replace* window = Replace::Current();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(Ui::Find<QComboBox>(*window, "cboColumns").currentText(), "Balance");
    EXPECT_TRUE(Ui::Find(*window, "TabNumber").isVisible());

    TapCell(name, 2);
    EXPECT_EQ(Ui::Find<QComboBox>(*window, "cboColumns").currentText(), "Name");
    EXPECT_TRUE(Ui::Find(*window, "TabString").isVisible());
    TapCell(day, 2);
    EXPECT_TRUE(Ui::Find(*window, "TabNone").isVisible());
    EXPECT_FALSE(Ui::Find(*window, "btnOK").isEnabled());

    TapCell(balance, 2);
    Ui::Find<QComboBox>(*window, "cboNumReplaceType").setCurrentIndex(5);  // round up
    Ui::Find<QLineEdit>(*window, "edtNumNewValue").setText("0");
    Ui::Tap(*window, "btnOK");
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Shown(balance), "1250.5|-40||300") << "a step of 0 changes nothing";

    Ui::Find<QLineEdit>(*window, "edtNumNewValue").setText("100");
    Ui::Tap(*window, "btnOK");
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 1), "1300");
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 2), "0");
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 4), "300");
    ASSERT_EQ(Messages.size(), 3);
    EXPECT_TRUE(Messages[1].contains("\"4\"")) << Messages[1].toStdString();
}

}  // namespace
