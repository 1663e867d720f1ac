#include "support/ui/TouchAnswers.h"

#include <QScrollBar>
#include <QSignalSpy>

namespace {

struct TouchControls : UiTest
{
    void Open(std::initializer_list<LayoutItem> items)
    {
        Form.setLayout(Column({Column(items), Spacer()}));
        Ui::Show(Form, {800, 700});
    }

    TQVForm Form;
};

TEST_F(TouchControls, AnEditReportsTheUsersChangeOnceOnCommit)
{
    auto* edit = new TQVEdit("Discount", IT_Float);
    auto* other = new TQVEdit("Name");
    Open({edit, other});
    QSignalSpy changes(edit, &TQVEdit::OnEditChange);

    edit->SetText("5");
    Ui::Fill(*edit, "-١,٢x٥٠٫٥");
    EXPECT_EQ(changes.count(), 0);
    Ui::Press(Form, Qt::Key_Return);
    Ui::Press(Form, Qt::Key_Return);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(edit->FloatValue(), -1250.5L);

    Ui::Fill(*edit, "7");
    Ui::Tap(*other);
    EXPECT_EQ(changes.count(), 2);

    AnswerNextDialog(Ui::Keypad("7"));
    Ui::Tap(*edit);
    AnswerNextDialog(Ui::Keypad("8.5"));
    Ui::Tap(*edit);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(edit->Text(), "8.5");
}

TEST_F(TouchControls, AButtonCommitsThePendingEditFirstAndStopsIfThatIsRefused)
{
    auto* edit = new TQVEdit("Paid", IT_Float);
    auto* save = new TQVButton("Save");
    Open({edit, save});
    QStringList events;
    QObject::connect(save, &TQVButton::OnClick, [&] { events << "save"; });
    QObject::connect(edit, &TQVEdit::OnEditChange, [&] {
        events << edit->Text();
        if (edit->FloatValue() > 100)
            ShowErrorDialog("Too much");
    });

    Ui::Fill(*edit, "900");
    AnswerNextDialog(Ui::Ok());
    Ui::Tap(*save);
    Ui::Fill(*edit, "90");
    Ui::Tap(*save);
    EXPECT_EQ(events, (QStringList{"900", "90", "save"}));
}

TEST_F(TouchControls, ASearchBoxReportsEachKeyAndABarcodeItsEnter)
{
    auto* edit = new TQVEdit("Barcode", IT_Code);
    edit->CommitWhileTyping = true;
    Open({edit});
    QSignalSpy changes(edit, &TQVEdit::OnEditChange);
    QSignalSpy keys(edit, &TQVEdit::OnEditKeyPress);

    Ui::Fill(*edit, "A٦٢");
    Ui::Press(Form, Qt::Key_Enter);
    EXPECT_EQ(edit->Text(), "A62");
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(keys.last()[0], int(Qt::Key_Return));
}

TEST_F(TouchControls, RadioButtonsExcludeEachOtherWithinTheirGroup)
{
    auto* cash = new TQVButton("Cash", Styles::Segment());
    auto* later = new TQVButton("Later", Styles::Segment());
    auto* apart = new TQVButton("Apart", Styles::RadioButton());
    apart->CheckGroup = 1;
    Open({cash, later, apart});
    QSignalSpy changes(later, &TQVButton::OnCheckChange);

    apart->SetChecked(true);
    later->SetChecked(true);
    cash->SetChecked(true);
    EXPECT_FALSE(later->Checked());
    Ui::Tap(*later);
    Ui::Tap(*later);
    EXPECT_EQ((QList{cash->Checked(), later->Checked(), apart->Checked()}), (QList{false, true, true}));
    EXPECT_EQ(changes.count(), 1);

    Ui::Drag(*cash, {20, 20}, {20, 400});
    EXPECT_FALSE(cash->Checked()) << "A finger that slides off is not a tap";
}

TEST_F(TouchControls, PickersReportChoicesButNotValuesSetByCode)
{
    auto* unit = new TQVComboBox("Unit", {"Piece", "Box"});
    auto* date = new TQVDateTimePicker("From");
    auto* spin = new TfaSpin("Font");
    auto* list = new TQVCheckListBox("Show");
    list->AddItem("Notes", true);
    list->AddItem("Details");
    Open({unit, date, spin, list});
    int changes = 0;
    const auto count = [&] { ++changes; };
    QObject::connect(unit, &TQVComboBox::OncbChange, count);
    QObject::connect(date, &TQVDateTimePicker::OndtChange, count);
    QObject::connect(spin, &TfaSpin::OnChange, count);
    QObject::connect(list, &TQVCheckListBox::OnCheckChange, count);

    unit->SetItemIndex(0);
    date->SetdtDate(DateTime::FromDate(2020, 1, 1));
    date->SetdtShowCheckBox(true);
    date->SetdtChecked(false);
    spin->Init({.Min = 8, .Max = 24}, 23);
    list->SetChecked(0, false);
    EXPECT_EQ(changes, 0);

    AnswerNextDialog(Ui::Pick("Box"));
    Ui::Tap(*unit);
    AnswerNextDialog(Ui::Date(2020, 3, 5));
    Ui::Tap(*date);
    Ui::Tap(*spin, "btnPlus");
    Ui::Tap(*spin, "btnPlus");
    Ui::Tap(*list, "item1");
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(unit->ItemIndex(), 1);
    EXPECT_EQ(date->Text(), "05-03-2020");
    EXPECT_TRUE(date->dtChecked());
    EXPECT_EQ(spin->Value(), 24);
    EXPECT_EQ(list->CheckedIndexes(), QList{1});
}

TEST_F(TouchControls, ReadOnlyModeLocksNestedInputsAndFreesOnlyThose)
{
    auto* amount = new TQVEdit("Amount", IT_Float);
    auto* total = new TQVEdit("Total");
    auto* notes = new TQVMemo("Notes");
    auto* date = new TQVDateTimePicker("Date");
    auto* cash = new TQVButton("Cash", Styles::CheckButton());
    auto* close = new TQVButton("Close");
    total->SetReadOnly(true);
    Open({new TQVPanel(Column({amount, total, notes, date, cash})), close});

    Form.SetReadOnlyMode(true);
    for (QWidget* input : std::initializer_list<QWidget*>{amount, notes, date, cash}) {
        Ui::Tap(*input);
        Ui::Type(Form, "1");
    }
    EXPECT_EQ(amount->Text() + notes->Text(), "");
    EXPECT_FALSE(cash->Checked());
    EXPECT_TRUE(close->isEnabled());

    Form.SetReadOnlyMode(false);
    EXPECT_TRUE(cash->isEnabled() && !amount->ReadOnly() && total->ReadOnly());
}

TEST_F(TouchControls, AFormIsStyledOnceAndHearsOfEachTurn)
{
    struct Screen : TQVForm
    {
        void InitStyle() override { Events << "style"; }
        void OrientationChanged(bool landscape) override { Events << (landscape ? "landscape" : "portrait"); }
        QStringList Events;
    } screen;
    for (const QSize size : {QSize(1280, 800), QSize(1000, 800), QSize(800, 1280)})
        Ui::Show(screen, size);
    Ui::Press(screen, Qt::Key_Escape);
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(screen.Events, (QStringList{"style", "landscape", "portrait"}));
}

TEST_F(TouchControls, APressBesideTheDrawerOnlyClosesIt)
{
    auto* beneath = new TQVButton("Beneath");
    Open({beneath});
    auto* menu = new TQVSplitView(&Form, Column({}));
    QSignalSpy clicks(beneath, &TQVButton::OnClick);

    menu->SetOpened(true);
    Ui::Tap(Form, {100, 20});
    EXPECT_TRUE(menu->Opened());
    Ui::Tap(Form, {600, 20});
    EXPECT_FALSE(menu->Opened());
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(TouchControls, TilesAreTappedScrolledAndInDesignModeMoved)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto* tiles = new TTochStringGrid;
    tiles->Init(new TQVPanel, {.CellWidth = 180, .CellHeight = 100});
    tiles->InitGrid(10'000);
    QSignalSpy filled(tiles, &TTochStringGrid::InitCellPanel);
    QSignalSpy clicked(tiles, &TTochStringGrid::CellClick);
    QSignalSpy moved(tiles, &TTochStringGrid::OnMoveCell);
    Open({Grow(tiles)});

    EXPECT_EQ(tiles->CellToColRow(6), QPoint(2, 1));
    EXPECT_EQ(tiles->CellToColRow(10'000), QPoint(-1, -1));
    EXPECT_THAT(filled.count(), testing::AllOf(testing::Gt(0), testing::Lt(100)));
    Ui::Tap(*tiles, {750, 150});
    EXPECT_EQ(clicked.takeFirst()[0], 4);

    tiles->SetDesignMode(true);
    Ui::Drag(*tiles, tiles->CellRect(9).center(), tiles->CellRect(0).center());
    EXPECT_EQ(moved.takeFirst(), (QVariantList{9, 0}));
    EXPECT_EQ(tiles->verticalScrollBar()->value(), 0);

    tiles->SetDesignMode(false);
    Ui::Drag(*tiles, tiles->CellRect(9).center(), tiles->CellRect(1).center());
    EXPECT_GT(tiles->verticalScrollBar()->value(), 100);
    EXPECT_EQ(clicked.count() + moved.count(), 0);

    tiles->select(9'999);
    EXPECT_TRUE(tiles->viewport()->rect().contains(tiles->CellRect(9'999)));
}

TEST_F(TouchControls, ColourChannelsStopAtTheirLimits)
{
    EXPECT_EQ(DarkenColor({10, 100, 200}, 15, 15, 0), QColor(0, 85, 200));
    EXPECT_EQ(LightenColor({10, 100, 250}, 10, 0, 10), QColor(20, 100, 255));
}

// A tile's name wraps at its spaces, a number keeps its unit, and a word that is too wide for the line is drawn
// smaller rather than broken; only a word far too wide is broken still.
TEST(WrappedText, BreaksAtSpacesAndKeepsANumberWithItsUnit)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(16);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const auto width = [&](const QString& text) { return int(metrics.horizontalAdvance(text)); };
    const struct
    {
        QString Text;
        int Width;
        QStringList Lines;
    } cases[] = {
        {"Sunflower oil 2 l", width("Sunflower") - 4, {"Sunflower", "oil 2 l"}},
        {"Butter ghee 250 g", width("Butter ghee 250") + 2, {"Butter ghee", "250 g"}},
        {"Sunflower oil 500 ml", width("Sunflower oil 500") + 2, {"Sunflower oil", "500 ml"}},
        {"زيت دوار الشمس 2 لتر", width("زيت دوار الشمس 2") + 2, {"زيت دوار الشمس", "2 لتر"}},
    };
    for (const auto& [text, room, lines] : cases)
        EXPECT_EQ(Look::LinesOf(font, text, room), lines) << text.toStdString() << " in " << room;
    EXPECT_GT(Look::LinesOf(font, "Sunflower", width("Sunflower") / 2).size(), 1);
}

}  // namespace
