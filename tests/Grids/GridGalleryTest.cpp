// The grid and each of its popups, in both directions and both orientations.
// Set TARVO_SCREENSHOTS to a folder to see them, and QT_SCALE_FACTOR=2 for a dense display.

#include "GridTexts.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/AdvanceReplace.h"
#include "Grids/extensions/ColSearchEditor.h"
#include "Grids/extensions/FlowForms.h"
#include "Grids/extensions/QuickCharts.h"
#include "Grids/extensions/TextImport.h"
#include "Grids/view/GridEditing.h"
#include "Grids/view/GridPainter.h"
#include "core/QorvanApp.h"
#include "core/ui/QorvanPopupForm.h"
#include "support/core/TestProcess.h"
#include "support/ui/UiTest.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

namespace {

struct GridGallery : UiTest, testing::WithParamInterface<std::tuple<bool, bool>>
{
    GridGallery()
    {
        const auto [arabic, landscape] = GetParam();
        Arabic = arabic;
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Syria) : QLocale(QLocale::English));
        Host.RTL_Layout = arabic;
        Host.TranslateByTag = [arabic](int tag) { return TextOfTag(tag, arabic); };
        AccApplication = &Host;

        auto* layout = new QVBoxLayout(&Window);
        auto* bar = new QHBoxLayout;
        bar->addStretch();
        bar->addWidget(&Columns);
        layout->addLayout(bar);
        layout->addWidget(&Grid);
        Grid.SetColSnapControl(&Columns);
        Columns.setMinimumSize(Look::TouchTarget, Look::TouchTarget);
        Fill();
        Ui::Show(Window, landscape ? QSize(1280, 800) : QSize(800, 1280));
    }

    ~GridGallery() override { AccApplication = nullptr; }

    QString Say(const char* arabic, const char* english) const { return Arabic ? arabic : english; }

    void Fill()
    {
        Columns.setText(Say("الأعمدة", "Columns"));
        Grid.AddRowNumCell();
        Name = Grid.AddCol({.Name = "name", .Title = Say("الزبون", "Client"), .Width = 220});
        Balance = Grid.AddCol({.Name = "balance", .Title = Say("الرصيد", "Balance"), .DataType = dtFloat});
        Day = Grid.AddCol({.Name = "day", .Title = Say("آخر زيارة", "Last visit"), .Width = 150, .DataType = dtDate});
        Time = Grid.AddCol({.Name = "time", .Title = Say("الوقت", "Time"), .Width = 90, .DataType = dtTime});
        Kind = Grid.AddCol({.Name = "kind", .Title = Say("النوع", "Kind"), .Width = 120, .DataType = dtPickList});
        Rule = Grid.AddCol({.Name = "rule", .Title = Say("الشرط", "Rule"), .Width = 160});
        Kind->SetPickList({Say("متجر", "Shop"), Say("فندق", "Hotel"), Say("مطعم", "Restaurant")});
        Rule->CustomEditorClass = EditorClass<TQG_InplaceEditor_ColSearch>();
        Grid.OnUpdateCustomEditor.Add([this](TQorvanGridEditor& editor, TQorvanGridCell&) {
            if (auto* search = dynamic_cast<TQG_InplaceEditor_ColSearch*>(&editor)) {
                search->LookUpGrid = &Grid;
                search->LookUpCol = Name;
            }
        });

        const TQorvanGridLegend* late =
            Grid.AddLegend({.Name = "late", .BackColor = QColor(0x7F1D1D), .FontColor = Qt::white, .IsBold = true});
        const QStringList names =
            Arabic ? QStringList{"سوبر ماركت النور", "مطعم الياسمين", "فندق الشام", "بقالية الأمل"}
                   : QStringList{"Al Noor Supermarket", "Jasmine Restaurant", "Sham Hotel", "Hope Grocery"};
        for (int at = 0; at < 40; ++at) {
            const int row = Grid.GetLastEmptyRow();
            Name->GetCellObject(row)->SetAsString(names[at % names.size()] + QString(" %1").arg(at + 1));
            Balance->GetCellObject(row)->SetAsFloat(at % 5 == 2 ? -1250.5L - at : 320.25L * at);
            Day->GetCellObject(row)->SetAsDate(DateTime::FromDate(2026, 1 + at % 3, 1 + at % 27));
            Time->GetCellObject(row)->SetAsTime(DateTime::FromTime(8 + at % 9, at % 12 * 5));
            Kind->GetCellObject(row)->SetAsPickList(at % 3);
            if (at % 7 == 3)
                Name->GetCellObject(row)->SetIcon(pngHighPriority);
            if (at % 11 == 5)
                Grid.GetRowObject(row)->SetLegend(late);
        }
        Grid.SetCurrent(Name->ColIndex(), 3);
    }

    QWidget& OpenPopup(const TQorvanGridCol* col)
    {
        Ui::Tap(Grid, GridPainter(Grid).FilterButton(*col, Grid.CellRect(col->ColIndex(), 0)).center());
        return OpenedPopup();
    }

    QWidget& OpenedPopup()
    {
        for (TQorvanPopupForm* popup : Window.findChildren<TQorvanPopupForm*>())
            if (popup->isVisible())
                return *popup;
        ADD_FAILURE() << "no popup is open";
        return Window;
    }

    QWidget& OpenEditor(const TQorvanGridCol* col)
    {
        Grid.Options.Editing = true;
        Grid.SetCurrent(col->ColIndex(), 2);
        Ui::Tap(Grid, Grid.CellRect(col->ColIndex(), 2).center());
        Ui::Settle();
        return *Grid.Editing().Popup();
    }

    // A popup lies on the screen, and every button in it can be hit by a finger.
    void Inspect(QWidget& popup, const QString& name)
    {
        Ui::Settle();
        const QRect screen = Window.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(QRect(popup.mapToGlobal(QPoint()), popup.size()))) << qPrintable(name);
        for (const QAbstractButton* button : popup.findChildren<QAbstractButton*>())
            if (button->isVisibleTo(&popup) && !qobject_cast<const QCheckBox*>(button) &&
                !qobject_cast<const QLineEdit*>(button->parentWidget())) {
                EXPECT_GE(std::min(button->width(), button->height()), Look::TouchTarget - 4)
                    << qPrintable(name + ' ' + button->objectName());
            }
        Ui::Screenshot(popup, Say("ar-", "en-") + (Window.width() > Window.height() ? "landscape-" : "portrait-") +
                                  "grid-" + name);
    }

    static void Close(QWidget& popup)
    {
        Ui::Press(popup, Qt::Key_Escape);
        Ui::Settle();
    }

    bool Arabic = false;
    TQorvanAccApplication Host;
    QWidget Window;
    QPushButton& Columns = *new QPushButton(&Window);
    TQorvanStringGrid& Grid = *new TQorvanStringGrid(&Window);
    TQorvanGridCol *Name, *Balance, *Day, *Time, *Kind, *Rule;
};

TEST_P(GridGallery, EveryPopupFitsAndCanBeHitByAFinger)
{
    Inspect(Window, "grid");
    Inspect(OpenPopup(Name), "values");
    Close(OpenedPopup());
    QWidget& numbers = OpenPopup(Balance);
    Inspect(numbers, "numbers");
    Ui::Tap(numbers, "tabStatistics");
    Inspect(numbers, "statistics");
    Close(numbers);
    Inspect(OpenPopup(Day), "dates");
    Close(OpenedPopup());

    Ui::Tap(Columns);
    Inspect(OpenedPopup(), "columns");
    Close(OpenedPopup());

    Grid.Options.Editing = true;
    Grid.SetCurrent(Balance->ColIndex(), 3);
    Ui::Tap(Grid, Grid.CellRect(Balance->ColIndex(), 3).center());
    Inspect(Window, "number");
    Grid.SetEditorMode(false);
    Inspect(OpenEditor(Day), "date");
    Grid.SetEditorMode(false);
    Inspect(OpenEditor(Time), "time");
    Grid.SetEditorMode(false);
    Inspect(OpenEditor(Kind), "picklist");
    Grid.SetEditorMode(false);
    QWidget& search = OpenEditor(Rule);
    Inspect(search, "search");
    Ui::Tap(search, "tabFormat");
    Inspect(search, "format");
    Grid.SetEditorMode(false);
}

TEST_P(GridGallery, TheClipboardMenuTheImportWizardAndTheReplaceWindowFitAndCanBeHit)
{
    // The menu of a held finger.
    Grid.SelectionList().AddRect({Name->ColIndex(), 2}, {Balance->ColIndex(), 4});
    const QPoint held = Grid.CellRect(Name->ColIndex(), 3).center() - Grid.viewport()->pos();
    QTest::mousePress(Grid.viewport(), Qt::LeftButton, {}, held);
    QMenu* menu = Ui::WaitForShown<QMenu>(Grid, "GridClipboardMenu");
    QTest::mouseRelease(Grid.viewport(), Qt::LeftButton, {}, held);
    ASSERT_TRUE(menu && menu->isVisible());
    for (QAction* action : menu->actions())
        EXPECT_GE(menu->actionGeometry(action).height(), Look::TouchTarget - 4);
    Inspect(*menu, "clipboard-menu");
    menu->close();

    // Every page of the wizard.
    QApplication::clipboard()->setText(
        Say("الزبون\tالرصيد\tملاحظة\nسوبر ماركت النور\t120\tأول زيارة\nفندق الشام\t\t\n",
            "Client\tBalance\tNote\nAl Noor Supermarket\t120\tFirst visit\nSham Hotel\t\t\n"));
    AnswerNextDialog([this](QDialog& wizard) {
        for (const char* page : {"lines", "delimiter", "binding"}) {
            Inspect(wizard, QString("import-") + page);
            if (QString(page) != "binding")
                Ui::Tap(wizard, "btnNext");
        }
        Ui::Tap(wizard, "btnCancel");
    });
    Grid.setFocus();
    Ui::Press(Grid, Qt::Key_V, Qt::ControlModifier);

    Grid.SetCurrent(Balance->ColIndex(), 3);
    // The popups beside a cell.
    Grid.WriteCellValue(Name->ColIndex(), 4, true, Say("بقالية الأمل الجديدة", "New Hope Grocery"));
    Inspect(*TQGOrginalTextForm::ShowForOrginalText(*Grid.GetCellObj(Name->ColIndex(), 4)), "earlier-value");
    TQorvanGridCell* flagged = Grid.GetCellObj(Name->ColIndex(), 4);
    flagged->SetCellIcon({.Name = "late",
                          .Status = isLeft,
                          .IconType = pngHighPriority,
                          .Hint = Say("ثلاث فواتير متأخرة", "Three bills are late")});
    Inspect(*TQGOrginalTextForm::ShowForHintText(*flagged), "icon-hints");
    Grid.SetCurrent(Balance->ColIndex(), 6);
    QWidget& bar = TQG_FastFloatColChart::ShowFastChartForCol(*Grid.GetCellObj(Balance->ColIndex(), 6));
    Inspect(bar, "quick-bar");
    bar.close();
    Grid.SetCurrent(Kind->ColIndex(), 6);
    QWidget& pie = TQG_FastStringColChart::ShowFastChartForCol(*Grid.GetCellObj(Kind->ColIndex(), 6));
    Inspect(pie, "quick-pie");
    pie.close();
    QWidget& input = TQGAdvanceInput::ShowAdvanceInput(*Grid.GetCellObj(Name->ColIndex(), 5));
    Inspect(input, "many-cells");
    input.close();

    Tfrm_QGAdvanceReplace& replace = Tfrm_QGAdvanceReplace::ShowAdvanceReplace(Grid, Balance->ColIndex(), 3);
    Inspect(replace, "replace-numbers");
    Ui::Tap(Grid, Grid.CellRect(Name->ColIndex(), 5).center());
    Inspect(replace, "replace-texts");
    replace.hide();
}

INSTANTIATE_TEST_SUITE_P(DirectionsAndOrientations, GridGallery, testing::Combine(testing::Bool(), testing::Bool()));

}  // namespace
