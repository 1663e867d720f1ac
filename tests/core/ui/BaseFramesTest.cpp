#include "core/AccProcs.h"
#include "core/ui/Icons.h"
#include "core/ui/QorvanFrame.h"
#include "core/ui/QorvanParentFrame.h"
#include "core/ui/QorvanPopupForm.h"
#include "support/ui/UiTest.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

using BaseFrames = UiTest;

struct HostFrame : Tfram_Parent
{
    void AdoptChildControl() override { (new QVBoxLayout(this))->addWidget(FChildControl); }
};

struct Listener : QObject
{
    void Count() { ++Calls; }
    int Calls = 0;
};

TEST_F(BaseFrames, IconsAreFoundByName)
{
    for (const char* name : {"search", "arrow_back", "qr_code_2", "123"})
        EXPECT_TRUE(Icons::Exists(name)) << name;
    for (const char* name : {"", "no_such_icon"})
        EXPECT_FALSE(Icons::Exists(name)) << name;
}

TEST_F(BaseFrames, OnlyNumbersThatWouldTurnAreIsolated)
{
    const std::pair<QString, QString> cases[] = {
        {"الرصيد -1,250.50", "الرصيد <-1,250.50>"},
        {"من 05-03-2020 حسم 5%", "من <05-03-2020> حسم <5%>"},
        {"زيت 330ml عدد 12.5", "زيت 330ml عدد 12.5"},
        {"رمز AB-100 Cola 1-2", "رمز AB-100 Cola 1-2"},
    };
    for (const auto& [text, marked] : cases)
        EXPECT_EQ(Look::KeepNumbersLeftToRight(text).replace(u'\u2066', '<').replace(u'\u2069', '>'), marked);
    EXPECT_EQ(Look::WesternDigits("١٬٢٥٠٫۷ كغ"), "1,250.7 كغ");
}

// Screens and prints lay out what they show so: the sign of a negative figure is drawn before its first digit, beside a
// currency or a word in either script, on a page of either direction.
TEST_F(BaseFrames, TheSignOfAFigureIsDrawnBeforeItInBothDirections)
{
    for (const QString& text : {QString("-441.72 ر.س"), QString("ر.س -441.72"), QString("الرصيد -1,250.50 ر.س"),
                                QString("-1,250.50"), QString("-441.72 SAR"), QString("Balance -441.72 ر.س")})
        for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
            QTextLayout layout(Look::KeepNumbersLeftToRight(text), Look::Font(Look::FontSize, true));
            QTextOption option;
            option.setTextDirection(direction);
            layout.setTextOption(option);
            layout.beginLayout();
            layout.createLine().setLineWidth(1000);
            layout.endLayout();
            const qsizetype sign = layout.text().indexOf(u'-');
            const auto middle = [&](qsizetype at) {
                return layout.glyphRuns(at, 1).value(0).boundingRect().center().x();
            };
            EXPECT_LT(middle(sign), middle(sign + 1)) << text.toStdString() << " drawn " << direction;
        }
}

TEST_F(BaseFrames, ADragScrollsWithoutClickingEvenInADialogOpenedFromAScrollingArea)
{
    const auto fill = [](QScrollArea& area) {
        auto* button = new QPushButton;
        button->setFixedSize(200, 2000);
        area.setWidget(button);
        Look::EnableKineticScrolling(&area);
        return button;
    };
    QScrollArea outer;
    QDialog dialog(&outer);
    QScrollArea inner(&dialog);
    inner.setFixedSize(300, 300);
    QObject::connect(fill(outer), &QPushButton::clicked, &dialog, &QDialog::exec);
    QPushButton* innerButton = fill(inner);
    QObject::connect(innerButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    Ui::Show(outer, {400, 400});

    AnswerNextDialog([&](QDialog&) {
        Ui::Drag(inner, {100, 250}, {100, 50});
        EXPECT_GT(inner.verticalScrollBar()->value(), 100);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(innerButton->isDown());
        Ui::Tap(inner);
    });
    Ui::Tap(outer, {100, 100});
}

TEST_F(BaseFrames, WithoutAHostAQuestionUsesTheLocalMessageBox)
{
    AnswerNextDialog([](QDialog& box) { Ui::Tap(*static_cast<QMessageBox&>(box).button(QMessageBox::No)); });
    EXPECT_EQ(TAccProcs::message_disp(MessageKind::Confirmation, 2, "Save?"), ModalResult::No);
}

TEST_F(BaseFrames, FrameTakesItsCaptionFromItsLabelAndReportsChanges)
{
    TQorvanFrame frame;
    QLabel label("A long name", &frame);
    label.setObjectName("LBL_CAPTION");
    EXPECT_EQ(frame.Caption(), "A long name");
    const int width = frame.CaptionWidth();
    label.setText("A");
    EXPECT_EQ(frame.CaptionWidth(), width);

    Listener listener;
    frame.AddChangeTrigger(&listener, &Listener::Count);
    frame.AddChangeTrigger(&listener, &Listener::Count);
    frame.Changed();
    frame.RemoveChangeTrigger(&listener, &Listener::Count);
    frame.Changed();
    EXPECT_EQ(listener.Calls, 1);
    EXPECT_TRUE(frame.IsChanged);

    QString stored;
    frame.OnSetSqlValue = [&](TQorvanFrame&, QString& value) { stored = value; };
    frame.OnGetSqlValue = [&](TQorvanFrame&, QString& value) { value = stored; };
    frame.SetValue(42);
    EXPECT_EQ(frame.Value(), 42);
    EXPECT_FALSE(frame.IsChanged);
    for (const auto& [text, value] : {std::pair{"1,200", 1200}, {"12.0", 12}, {"12.5", 0}}) {
        frame.SetSQLValue(text);
        EXPECT_EQ(frame.Value(), value) << text;
    }
}

TEST_F(BaseFrames, DropDownStaysOnScreenAndClosesOnceOnATapOutside)
{
    QWidget owner;
    Ui::Show(owner, {300, 300});
    TQorvanPopupForm popup(&owner);
    popup.resize(200, 150);
    QSignalSpy closed(&popup, &TQorvanPopupForm::OnCloseUp);
    const QRect area = owner.screen()->availableGeometry();

    popup.ShowDropdown(&owner, area.bottomRight() - QPoint(20, 20), area.bottom() - 60);
    EXPECT_EQ(popup.geometry().bottomRight(), area.bottomRight() - QPoint(2, 61));
    Ui::Tap(popup);
    EXPECT_TRUE(popup.DroppedDown());
    Ui::Tap(owner);
    EXPECT_FALSE(popup.DroppedDown());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(BaseFrames, ParentFrameTakesAControlsPlaceAndGivesItBack)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* control = new QLabel("grid");
    layout->addWidget(control, 1);
    layout->addWidget(new QLabel("totals"));
    Ui::Show(form, {300, 300});
    const QRect bounds = control->geometry();

    auto* frame = new HostFrame;
    frame->SwapParent(control);
    AnswerNextDialog([&](QDialog& fullScreen) {
        EXPECT_EQ(control->window(), &fullScreen);
        frame->SetFullScreen(false);
    });
    frame->SetFullScreen(true);
    Ui::Settle();
    EXPECT_EQ(frame->geometry(), bounds);
    EXPECT_TRUE(control->isVisible());

    delete frame;
    Ui::Settle();
    EXPECT_EQ(layout->indexOf(control), 0);
    EXPECT_EQ(control->geometry(), bounds);
    EXPECT_TRUE(control->isVisible());

    (new HostFrame)->SwapParent(control);  // left to go down with the form
}

}  // namespace
