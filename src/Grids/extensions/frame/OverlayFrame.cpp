#include "Grids/extensions/frame/OverlayFrame.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/frame/ParentFrame.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>

TQGOverlayFrame::TQGOverlayFrame(QWidget& form, QWidget& control) : QWidget(&form), FForm(&form), FCtrl(&control)
{
    setObjectName("QGOverlayFrame");
    setCursor(Qt::BusyCursor);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    form.installEventFilter(this);
}

TQGOverlayFrame::~TQGOverlayFrame()
{
    if (FCtrl && FCursorTaken) {
        if (FOwnCursor)
            FCtrl->setCursor(*FOwnCursor);
        else
            FCtrl->unsetCursor();
    }
    if (QGParentFrame)
        QGParentFrame->HideCancelProgressBtn();
}

QRegion TQGOverlayFrame::Holes()
{
    QRegion holes;
    const auto cut = [&](QWidget* control) {
        if (control && control->isVisible())
            holes += QRect(control->mapTo(FForm, QPoint(0, 0)), control->size());
    };
    auto* grid = qobject_cast<TQorvanStringGrid*>(FCtrl.data());
    if (TQGParentFrame* frame = grid ? TQGParentFrame::FrameOf(*grid) : nullptr) {
        QGParentFrame = frame;
        frame->InitCancelProgressBtn();
        cut(frame->CancelButton());
        cut(frame->ProgressPanel());
    } else if (FCtrl && FCtrl->isVisible()) {
        // The control shows through, and takes the mouse, but says that work goes on.
        if (!FCursorTaken) {
            FCursorTaken = true;
            if (FCtrl->testAttribute(Qt::WA_SetCursor))
                FOwnCursor = FCtrl->cursor();
        }
        FCtrl->setCursor(cursor());
        cut(FCtrl);
    }
    return holes;
}

void TQGOverlayFrame::UpdateShadow()
{
    if (!FForm || !FCtrl || !FCtrl->isVisible() || !FCtrl->isEnabled()) {
        hide();
        return;
    }
    setGeometry(FForm->rect());
    setMask(QRegion(rect()) - Holes());
    raise();
    if (isVisible())
        update();
    else
        show();
    FIsVisible = true;
}

void TQGOverlayFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor sky(135, 206, 235);
    sky.setAlpha(128);
    painter.fillRect(rect(), sky);
}

bool TQGOverlayFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FForm && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) && isVisible())
        UpdateShadow();
    return QWidget::eventFilter(watched, event);
}
