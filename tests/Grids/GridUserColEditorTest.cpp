// The editor of user columns, opened from the column chooser, with its variables and its cases.
#include "GridFixture.h"
#include "GridTexts.h"

#include "Grids/GridLayout.h"
#include "Grids/extensions/ColumnSnap.h"
#include "Grids/extensions/ExpressionCols.h"
#include "Grids/extensions/NumColsFrame.h"
#include "Grids/extensions/UserColEditor.h"
#include "Grids/view/GridControls.h"
#include "core/QorvanApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

namespace {

class GridUserColEditor : public GridFixture
{
protected:
    explicit GridUserColEditor(bool arabic = false)
    {
        host.RTL_Layout = arabic;
        host.TranslateByTag = [arabic](int tag) { return TextOfTag(tag, arabic); };
        host.User_Info.UserID = 5;
        AccApplication = &host;
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        window.setLayoutDirection(QApplication::layoutDirection());
        const QStringList quantities{"2", "3", "", "5"};
        for (int row = 1; row <= 4; ++row)
            qty->GetCellObject(row)->SetAsString(quantities[row - 1]);
        window.layout()->addWidget(&columnsButton);
        grid.SetColSnapControl(&columnsButton);
        Show();
    }
    ~GridUserColEditor() override
    {
        AccApplication = nullptr;
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Opens the chooser and taps one of its buttons, which opens the editor, answered by `answer`.
    void FromChooser(const char* button, Ui::Answer answer, const TQorvanGridCol* selected = nullptr)
    {
        AnswerNextDialog(std::move(answer));
        if (selected)
            grid.SetCol(selected->ColIndex());
        Ui::Tap(columnsButton);
        auto& chooser = *window.findChild<TQGColumnSnap*>();
        Ui::Tap(chooser, button);
        Ui::Settle();
    }

    static TQGUserColEditor& Editor(QDialog& dialog) { return dynamic_cast<TQGUserColEditor&>(dialog); }

    static void ShowPage(TQGUserColEditor& editor, int page)
    {
        QTabBar& tabs = *editor.PagesMain->tabBar();
        Ui::Tap(tabs, tabs.tabRect(page).center());
    }

    static void TypeExpression(TQGUserColEditor& editor, const QString& text)
    {
        editor.edtExper->setFocus();
        Ui::Type(*editor.edtExper, text);
    }

    TQorvanAccApplication host;
    TQorvanGridCol* qty = grid.AddCol({.Name = "qty", .Title = "Qty", .DataType = dtInteger});
    QPushButton& columnsButton = *new QPushButton(&window);
};

TEST_F(GridUserColEditor, AddsAnExpressionAYesOrNoAndCasesThroughTheChooser)
{
    FromChooser("btnAddCol", [](QDialog& dialog) {
        TQGUserColEditor& editor = Editor(dialog);
        EXPECT_EQ(editor.edtColumnTitle->text(), "New column");
        EXPECT_FALSE(editor.btnApplyFilter->isEnabled());
        // Balance is A, the date B with its parts, the quantity C.
        EXPECT_EQ(editor.frame_NumColsList->GetNumVar(0, Tframe_NumColsList::dctCurrValue).Name, "A");
        EXPECT_EQ(editor.frame_NumColsList->GetNumVar(2, Tframe_NumColsList::dctPrivValue).Name, "PRE_B_DAY");
        EXPECT_EQ(editor.frame_NumColsList->GetNumVar(6, Tframe_NumColsList::dctSumValue).Name, "SUM_C");
        TypeExpression(editor, "a * c +");
        EXPECT_EQ(editor.edtResult->text(), "The expression has an error");
        EXPECT_FALSE(editor.btnApplyFilter->isEnabled());
        // The variable comes in by a double tap on its row, or by Enter on it.
        Tframe_NumColsList& frame = *editor.frame_NumColsList;
        TQorvanStringGrid& vars = *frame.grdNumuricVars;
        Ui::Tap(frame, "btnAvg");
        vars.SetCurrent(vars.ColByName("Avg_ColNum")->ColIndex(), vars.FirstDataRow() + 6);
        const QPoint cell = vars.CellRect(vars.Col(), vars.Row()).center() - vars.viewport()->pos();
        QTest::mouseDClick(vars.viewport(), Qt::LeftButton, {}, cell);
        EXPECT_EQ(editor.edtExper->toPlainText(), "A * C + AVG_C ");
        EXPECT_TRUE(editor.edtExper->hasFocus());
        vars.setFocus();
        Ui::Press(vars, Qt::Key_Return);
        EXPECT_EQ(editor.edtExper->toPlainText(), "A * C + AVG_C  AVG_C ");
        editor.edtExper->setPlainText("A * C +");
        editor.edtExper->moveCursor(QTextCursor::End);
        TypeExpression(editor, " avg_c");
        EXPECT_EQ(editor.edtExper->toPlainText(), "A * C + AVG_C");
        EXPECT_EQ(editor.edtResult->text(), "2504.33333333333");
        Ui::Tap(*editor.btnApplyFilter);
    });
    auto* total = dynamic_cast<TQorvanGridExpressionCol*>(grid.CurrColObj());
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->Exper(), "\"balance\" * \"qty\" + \"_AVG_qty\"");
    EXPECT_EQ(total->Title(), "New column");
    EXPECT_EQ(total->CreatedBy, TQorvanGridCol::cbPrivateUser);
    EXPECT_EQ(total->CreatedUser, 5);
    EXPECT_EQ(Shown(total), "2504.33333333333|-116.666666666667|3.33333333333333|1503.33333333333");

    FromChooser("btnAddCol", [](QDialog& dialog) {
        TQGUserColEditor& editor = Editor(dialog);
        EXPECT_EQ(editor.edtColumnTitle->text(), "New column 2");
        ShowPage(editor, TQGUserColEditor::kindBoolean);
        // The variables list offers the new column too.
        TypeExpression(editor, "D > 1000");
        EXPECT_EQ(editor.edtResult->text(), "Yes");
        Ui::Tap(*editor.chkAllUsersColumn);
        Ui::Tap(*editor.btnApplyFilter);
    });
    auto* big = dynamic_cast<TQorvanGridBooleanExperCol*>(grid.CurrColObj());
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->CreatedBy, TQorvanGridCol::cbPublicUser);
    EXPECT_EQ(Shown(big), "1|0|0|1");

    FromChooser(
        "btnAddCol",
        [](QDialog& dialog) {
            TQGUserColEditor& editor = Editor(dialog);
            ShowPage(editor, TQGUserColEditor::kindMultiCase);
            EXPECT_EQ(editor.cboMultiCaseLookupCols->currentText(), "Balance");
            TQorvanStringGrid& cases = *editor.grdMultiCaseGrid;
            cases.WriteCellValue(1, 1, true, "Less than");
            cases.WriteCellValue(2, 1, true, "0");
            cases.WriteCellValue(3, 1, true, "owes <Name>");
            cases.GetCellObj(3, 1)->SetColor(Qt::red);
            cases.WriteCellValue(1, 2, true, "At least");
            cases.WriteCellValue(3, 2, true, "nothing");  // no condition: dropped
            cases.WriteCellValue(1, 3, true, "At least");
            cases.WriteCellValue(2, 3, true, "<Qty> * 100");
            cases.WriteCellValue(3, 3, true, "high");
            EXPECT_TRUE(editor.btnApplyFilter->isEnabled());
            Ui::Tap(*editor.btnApplyFilter);
        },
        balance);
    auto* level = dynamic_cast<TQorvanGridMultiCaseCol*>(grid.CurrColObj());
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->ColCases.size(), 2u);
    EXPECT_EQ(level->ColCases[0].ResultExperStr, "owes {name}");
    EXPECT_EQ(level->ColCases[1].ExperStr, "{qty} * 100");
    EXPECT_EQ(level->ColCases[0].BackColor, QColor(Qt::red));
    EXPECT_EQ(Shown(level), "high|owes adel|high|");
    EXPECT_NE(ExpressionCols::NewColName(), ExpressionCols::NewColName());
    EXPECT_NE(level->Name(), big->Name());
}

TEST_F(GridUserColEditor, EditsBringBackWhatWasSavedAndOnlyTheCreatorMayConfirm)
{
    auto* total = ExpressionCols::AddExperCol(grid, "total", "Total", "\"balance\" * \"qty\"");
    total->CreatedUser = 5;
    auto* share = ExpressionCols::AddExperCol(grid, "share", "Share", "\"total\" / \"_SUM_total\"");
    share->CreatedUser = 6;
    auto* level = ExpressionCols::AddMultiCaseCol(grid, "level", "Level");
    level->CreatedUser = 5;
    level->SetLookupCol(total);
    level->SetResultType(dtFloat);
    level->AddCase(TQorvanGridMultiCaseCol::TColCase::ctLarger, "{qty} * 100", "{total} / 1000", QColor(Qt::green),
                   isLeft, pngCheckedCheckbox);
    level->AddCase(TQorvanGridMultiCaseCol::TColCase::ctSmallerEqual, "0", "-1");
    level->RefreshAllValues();
    const QJsonObject saved = level->AsJSON();

    FromChooser(
        "btnEditCol",
        [](QDialog& dialog) {
            TQGUserColEditor& editor = Editor(dialog);
            EXPECT_EQ(editor.GetColKind(), TQGUserColEditor::kindMultiCase);
            EXPECT_EQ(editor.grdMultiCaseGrid->GetCells(2, 1), "<Qty> * 100");
            EXPECT_EQ(editor.cboMultiCaseResultType->currentIndex(), 1);
            Ui::Tap(*editor.btnApplyFilter);
        },
        level);
    EXPECT_EQ(level->AsJSON(), saved);

    // Editing the total: the share reads it, so it is offered without a name; the text comes back in short names.
    FromChooser(
        "btnEditCol",
        [](QDialog& dialog) {
            TQGUserColEditor& editor = Editor(dialog);
            Tframe_NumColsList& frame = *editor.frame_NumColsList;
            EXPECT_EQ(editor.edtExper->toPlainText(), "A * C");
            EXPECT_EQ(frame.GetNumVar(7, Tframe_NumColsList::dctCurrValue).Name, "");  // the share
            EXPECT_EQ(frame.GetNumVar(7, Tframe_NumColsList::dctMaxValue).Name, "MAX_");
            EXPECT_EQ(frame.EncodeExper(" MAX_A + A + D "), "\"_MAX_balance\" + \"balance\" + D");
            EXPECT_EQ(frame.DecodeExper(frame.EncodeExper("SUM_C - PRE_B_YEAR + A")), "SUM_C - PRE_B_YEAR + A");
            editor.edtExper->clear();
            TypeExpression(editor, "A + C");
            editor.edtColumnTitle->setText("Sum");
            Ui::Tap(*editor.btnApplyFilter);
        },
        total);
    EXPECT_EQ(total->Exper(), "\"balance\" + \"qty\"");
    EXPECT_EQ(total->Title(), "Sum");
    EXPECT_EQ(Shown(total), "1252.5|-37||305");

    FromChooser(
        "btnEditCol",
        [](QDialog& dialog) {
            TQGUserColEditor& editor = Editor(dialog);
            EXPECT_FALSE(editor.btnApplyFilter->isVisible());
            Ui::Tap(*editor.btnCancel);
        },
        share);
}

// The mouse goes where the dialog puts it, counted on the screen, since the dialog moves away under it.
void DragOnScreen(QWidget& widget, QPoint from, QPoint by)
{
    QWindow& window = *widget.window()->windowHandle();
    const QPoint start = widget.mapToGlobal(from);
    QTest::mousePress(&window, Qt::LeftButton, {}, window.mapFromGlobal(start));
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(&window, window.mapFromGlobal(start + by * step / 4));
        Ui::Settle();
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, window.mapFromGlobal(start + by));
    Ui::Settle();
}

TEST_F(GridUserColEditor, DraggingItsHeaderMovesTheEditorAndDraggingElsewhereDoesNot)
{
    FromChooser("btnAddCol", [](QDialog& dialog) {
        TQGUserColEditor& editor = Editor(dialog);
        const QPoint before = editor.pos();
        DragOnScreen(*editor.pnlHeader, editor.pnlHeader->rect().center(), {120, 70});
        EXPECT_EQ(editor.pos() - before, QPoint(120, 70));
        QWidget& title = *editor.edtColumnTitle->parentWidget();
        DragOnScreen(title, {4, title.height() / 2}, {-60, 40});
        EXPECT_EQ(editor.pos() - before, QPoint(120, 70)) << "only the header moves the dialog";
        Ui::Tap(*editor.btnCancel);
    });
}

class GridUserColEditorPictures : public GridUserColEditor, public testing::WithParamInterface<bool>
{
protected:
    GridUserColEditorPictures() : GridUserColEditor(GetParam()) {}
};

TEST_P(GridUserColEditorPictures, EveryPageFitsItsTextsAndFingers)
{
    const QString language = GetParam() ? "arabic" : "english";
    ExpressionCols::AddExperCol(grid, "total", GetParam() ? "الإجمالي" : "Total", "\"balance\" * \"qty\"");
    FromChooser("btnAddCol", [&](QDialog& dialog) {
        TQGUserColEditor& editor = Editor(dialog);
        EXPECT_EQ(editor.layoutDirection(), GetParam() ? Qt::RightToLeft : Qt::LeftToRight);
        TypeExpression(editor, "A * C / SUM_C");
        editor.frame_NumColsList->grdNumuricVars->SetRow(2);
        Ui::Screenshot(editor, "user-column-expression-" + language);
        ShowPage(editor, TQGUserColEditor::kindMultiCase);
        editor.grdMultiCaseGrid->WriteCellValue(1, 1, true,
                                                editor.grdMultiCaseGrid->ColByName("CompareType")->PickList()[0].Text);
        editor.grdMultiCaseGrid->WriteCellValue(2, 1, true, "100");
        editor.grdMultiCaseGrid->WriteCellValue(3, 1, true, "<Name>");
        Ui::Screenshot(editor, "user-column-cases-" + language);
        // Everything a finger must hit is big enough, and every label shows its whole text.
        for (QAbstractButton* button : editor.findChildren<QAbstractButton*>()) {
            const bool tapped = button->isVisible() && !qobject_cast<QTabBar*>(button->parentWidget());
            EXPECT_TRUE(!tapped || button->height() >= Look::TouchTarget - 8) << button->objectName().toStdString();
        }
        for (QLabel* label : editor.findChildren<QLabel*>()) {
            EXPECT_TRUE(!label->isVisible() || label->width() >= label->sizeHint().width())
                << label->objectName().toStdString();
        }
        Ui::Tap(*editor.btnCancel);
    });
    EXPECT_EQ(grid.ColCount(), 6);
}

INSTANTIATE_TEST_SUITE_P(, GridUserColEditorPictures, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Arabic" : "English"; });

}  // namespace
