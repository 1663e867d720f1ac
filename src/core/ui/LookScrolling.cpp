#include "core/ui/Look.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QScroller>
#include <QWindow>

namespace {

constexpr const char* KineticProperty = "kineticScrolling";

bool CanScroll(const QAbstractScrollArea& area)
{
    return area.verticalScrollBar()->maximum() > 0 || area.horizontalScrollBar()->maximum() > 0;
}

QWidget* ViewportUnder(const QWindow& window, QPoint position)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != &window)
            continue;
        for (QWidget* widget = top->childAt(position); widget && widget != top; widget = widget->parentWidget()) {
            const auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
            if (area && widget == area->viewport() && area->property(KineticProperty).toBool() && CanScroll(*area))
                return widget;
        }
    }
    return nullptr;
}

// Feeds the scrollers from the windows' mouse events, into which Qt also turns touches. QScroller's own gesture replays
// a tap from inside its recogniser, which leaves every list dead while a dialog opened by that tap is up.
class DragWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    // Every object's events come here, also those of libraries built without run-time type information, whose objects
    // the undefined-behaviour checker cannot recognise as QObjects.
    __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWindowType() || FCancelling)
            return false;
        auto& window = static_cast<QWindow&>(*watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return Pressed(window, static_cast<QMouseEvent&>(*event));
        case QEvent::MouseButtonDblClick:
            return FTaken;
        case QEvent::MouseMove:
            return FViewport && Moved(window, static_cast<QMouseEvent&>(*event));
        case QEvent::MouseButtonRelease:
            return Released(static_cast<QMouseEvent&>(*event));
        default:
            return false;
        }
    }

private:
    bool Pressed(const QWindow& window, const QMouseEvent& event)
    {
        FViewport = event.button() == Qt::LeftButton ? ViewportUnder(window, event.pos()) : nullptr;
        // A touch on a coasting list only stops it.
        FTaken = FViewport && QScroller::scroller(FViewport)->state() == QScroller::Scrolling;
        if (FViewport)
            Feed(QScroller::InputPress, event);
        return FTaken;
    }

    bool Moved(QWindow& window, const QMouseEvent& event)
    {
        if (Feed(QScroller::InputMove, event) == QScroller::Dragging && !std::exchange(FTaken, true)) {
            const QPointF nowhere(-QWIDGETSIZE_MAX / 2, -QWIDGETSIZE_MAX / 2);
            QMouseEvent release(QEvent::MouseButtonRelease, nowhere, nowhere, Qt::LeftButton, Qt::NoButton, {});
            FCancelling = true;
            QApplication::sendEvent(&window, &release);
            FCancelling = false;
        }
        return FTaken;
    }

    bool Released(const QMouseEvent& event)
    {
        if (FViewport)
            Feed(QScroller::InputRelease, event);
        FViewport = nullptr;
        return std::exchange(FTaken, false);
    }

    QScroller::State Feed(QScroller::Input input, const QMouseEvent& event)
    {
        QPointF position = FViewport->mapFromGlobal(event.globalPosition());
        if (FViewport->isRightToLeft())  // the horizontal scroll position counts from the right there
            position.setX(FViewport->width() - position.x());
        QScroller* scroller = QScroller::scroller(FViewport);
        scroller->handleInput(input, position, qint64(event.timestamp()));
        return scroller->state();
    }

    QPointer<QWidget> FViewport;
    bool FTaken = false;
    bool FCancelling = false;
};

}  // namespace

void Look::EnableKineticScrolling(QAbstractScrollArea* area, bool enable)
{
    static QPointer<DragWatcher> watcher;
    if (!watcher) {
        watcher = new DragWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
    area->setProperty(KineticProperty, enable);
    if (!enable)
        return;
    if (auto* view = qobject_cast<QAbstractItemView*>(area)) {
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    QScroller* scroller = QScroller::scroller(area->viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::DragStartDistance, 0.003);  // metres
    properties.setScrollMetric(QScrollerProperties::AxisLockThreshold, 0.6);
    scroller->setScrollerProperties(properties);
}
