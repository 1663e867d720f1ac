// The grid and each of its popups, in both directions and both orientations.
// Set TARVO_SCREENSHOTS to a folder to see them, and QT_SCALE_FACTOR=2 for a dense display.

#include "GridTexts.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/ColSearchEditor.h"
#include "Grids/view/GridEditing.h"
#include "Grids/view/GridPainter.h"
#include "core/QorvanApp.h"
#include "core/ui/QorvanPopupForm.h"
#include "support/core/TestProcess.h"
#include "support/ui/UiTest.h"

#include <QCheckBox>
#include <QFile>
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

INSTANTIATE_TEST_SUITE_P(DirectionsAndOrientations, GridGallery, testing::Combine(testing::Bool(), testing::Bool()));

}  // namespace
