#pragma once

// Drives widgets as a person would. Taps and keys enter at the window, so what is hidden, covered, disabled or behind
// a modal dialog cannot be reached. Derive the fixture from UiTest.

#include "core/ui/Look.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>

namespace Ui {

// How long a test waits for what a timer of the program brings about, such as the menu of a held finger: a loaded
// machine may run the timer well after its time.
constexpr int PatienceMs = 60'000;

// The child of that name and kind once it shows, or none if it has not shown within `ms`.
template <typename Widget>
Widget* WaitForShown(const QObject& parent, const char* name, int ms = PatienceMs)
{
    Widget* shown = nullptr;
    return QTest::qWaitFor([&] { return (shown = parent.findChild<Widget*>(name)) && shown->isVisible(); }, ms)
               ? shown
               : nullptr;
}

// Lets layouts, queued calls and deferred deletions happen.
inline void Settle()
{
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void Show(QWidget& window, QSize size = {})
{
    if (size.isValid())
        window.setGeometry({{}, size});
    window.show();
    window.activateWindow();
    Settle();
}

template <typename Widget = QWidget>
Widget& Find(const QWidget& root, const QString& name)
{
    auto* found = root.findChild<Widget*>(name);
    if (!found)
        throw std::runtime_error("No widget is named " + name.toStdString());
    return *found;
}

inline void Tap(QWidget& widget, QPoint position)
{
    Settle();
    for (QWidget* outer = &widget; !outer->isWindow(); outer = outer->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(outer); area && area->widget()->isAncestorOf(&widget)) {
            const QPoint inside = widget.mapTo(area->widget(), position);
            area->ensureVisible(inside.x(), inside.y());
        }
    QWidget* window = widget.window();
    const QPoint spot = widget.mapTo(window, position);
    const QWidget* hit = window->childAt(spot);
    if (!widget.isVisible() || (&widget != window && hit != &widget && !widget.isAncestorOf(hit)))
        throw std::runtime_error("A tap cannot reach " + widget.objectName().toStdString());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, spot);
    Settle();
}

inline void Tap(QWidget& widget)
{
    Settle();
    Tap(widget, widget.rect().center());
}

inline void Tap(const QWidget& root, const char* name)
{
    Tap(Find(root, name));
}

// Until the animations that run, such as a scroller's, have each taken a few frames more, however late a loaded machine
// runs them: they all take their frames from the one timer.
inline void AwaitFrames(int frames = 3)
{
    class Frames : public QAbstractAnimation
    {
    public:
        int duration() const override { return -1; }
        int Taken = 0;

    protected:
        void updateCurrentTime(int) override { ++Taken; }
    } counted;
    counted.start();
    const int first = counted.Taken;
    EXPECT_TRUE(QTest::qWaitFor([&] { return counted.Taken - first >= frames; }, PatienceMs)) << "no animation frames";
}

// The finger rests before it lifts, so nothing coasts.
inline void Drag(QWidget& widget, QPoint from, QPoint to)
{
    constexpr int Steps = 8;
    constexpr int RestMs = 1000;
    Settle();
    QWindow* window = widget.window()->windowHandle();
    from = widget.mapTo(widget.window(), from);
    to = widget.mapTo(widget.window(), to);
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= Steps; ++step)
        QTest::mouseMove(window, from + (to - from) * step / Steps, RestMs);
    AwaitFrames();  // a scroller applies a drag on its next frame
    QTest::mouseRelease(window, Qt::LeftButton, {}, to, RestMs);
    Settle();
}

// Keys go to whatever has the focus in the widget's window.
inline void Press(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(widget.window()->windowHandle(), key, modifiers);
    Settle();
}

inline void Type(QWidget& widget, const QString& text)
{
    for (const QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, widget.window()->windowHandle(), Qt::Key(letter.toUpper().unicode()), letter,
                            {});
    Settle();
}

// Every shown label and control under `root` is drawn in colours that read as body text must, in each of the pairs of
// its palette that it may be drawn with, and a button or a label has the width that its text needs. Grids paint their
// cells themselves and answer for them in their own tests. Answers how many were looked at.
inline int ExpectLegible(QWidget& root)
{
    struct Pair
    {
        QPalette::ColorRole Ink, Ground;
        const char* Name;
    };
    static const Pair pairs[] = {{QPalette::WindowText, QPalette::Window, "text on its ground"},
                                 {QPalette::ButtonText, QPalette::Button, "a button's text"},
                                 {QPalette::ButtonText, QPalette::Window, "a flat button's text"},
                                 {QPalette::Text, QPalette::Base, "text in a field"},
                                 {QPalette::PlaceholderText, QPalette::Base, "a field's hint"},
                                 {QPalette::HighlightedText, QPalette::Highlight, "chosen text"}};
    Settle();
    int looked = 0;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                             qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QListView*>(widget) ||
                             qobject_cast<QTreeView*>(widget);
        if (!control || !widget->isVisibleTo(&root) || !widget->isEnabled() || widget->visibleRegion().isEmpty())
            continue;
        ++looked;
        const std::string name = (widget->objectName() + " (" + widget->metaObject()->className() + ")").toStdString();
        const QPalette& palette = widget->palette();
        for (const auto& [ink, ground, what] : pairs)
            EXPECT_GE(Look::Contrast(palette.color(ink), palette.color(ground)), Look::BodyTextContrast)
                << what << " of " << name << ": " << palette.color(ink).name().toStdString() << " on "
                << palette.color(ground).name().toStdString();
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        const auto* label = qobject_cast<QLabel*>(widget);
        if ((button && !button->text().isEmpty()) || (label && !label->wordWrap() && !label->text().isEmpty())) {
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << name << " cuts its text";
        }
    }
    return looked;
}

// Writes <TARVO_SCREENSHOTS>/<name>.png: the widget's window, with the windows that own it behind it.
inline void Screenshot(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    Settle();
    QList<QWidget*> windows;
    QRect bounds;
    for (QWindow* handle = widget.window()->windowHandle(); handle; handle = handle->transientParent())
        if (QWidget* window = QWidget::find(handle->winId()); window && window->isVisible()) {
            windows.prepend(window);
            bounds |= window->geometry();
        }
    QPixmap picture(bounds.size() * widget.devicePixelRatio());
    picture.setDevicePixelRatio(widget.devicePixelRatio());
    picture.fill(Qt::black);
    QPainter painter(&picture);
    for (QWidget* window : windows)
        painter.drawPixmap(window->geometry().topLeft() - bounds.topLeft(), window->grab());
    painter.end();
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + '/' + name + ".png"));
}

using Answer = std::function<void(QDialog&)>;

// Gives each modal dialog, as it opens, to the next answer in line. A dialog that nobody expected, or that its answer
// leaves open, fails the test and is cancelled, so a test never hangs.
class DialogAnswers : public QObject
{
public:
    DialogAnswers() { qApp->installEventFilter(this); }
    ~DialogAnswers() override { EXPECT_EQ(FAnswers.size(), 0u) << "An expected dialog never opened"; }

    void Expect(Answer answer) { FAnswers.push_back(std::move(answer)); }
    // Takes back the answer last expected, for a dialog that may rightly not open.
    void Withdraw() { FAnswers.pop_back(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous())
            return false;
        if (QPointer dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal())
            QMetaObject::invokeMethod(
                this, [this, dialog] { Respond(dialog); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Respond(const QPointer<QDialog>& dialog)
    {
        if (!dialog || !dialog->isVisible())
            return;
        try {
            if (FAnswers.empty())
                throw std::runtime_error("Nobody expected it");
            const Answer answer = std::move(FAnswers.front());
            FAnswers.pop_front();
            dialog->activateWindow();
            Settle();
            answer(*dialog);
            if (dialog && dialog->isVisible())
                throw std::runtime_error("Its answer left it open");
        } catch (const std::exception& error) {
            ADD_FAILURE() << "Dialog " << (dialog ? dialog->metaObject()->className() : "") << " \""
                          << (dialog ? dialog->accessibleDescription().toStdString() : "") << "\": " << error.what();
            if (dialog)
                dialog->QDialog::done(QDialog::Rejected);
        }
    }

    std::deque<Answer> FAnswers;
};

}  // namespace Ui

class UiTest : public testing::Test
{
protected:
    UiTest()
    {
        Look::Apply();
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Call it before the action that opens the dialog, once for each dialog, in the order in which they open.
    void AnswerNextDialog(Ui::Answer answer) { FDialogs.Expect(std::move(answer)); }

private:
    Ui::DialogAnswers FDialogs;
};
