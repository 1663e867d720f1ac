#include "core/ui/QorvanPopupForm.h"

#include "core/ui/Look.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>

namespace {

QPoint KeepOnScreen(QRect popup, const QRect& area, int topPos, bool rightToLeft)
{
    if (popup.bottom() > area.bottom())
        popup.moveTop(std::max(area.top(), topPos - popup.height()));
    if (popup.right() > area.right())
        popup.moveRight(area.right() - (rightToLeft ? 0 : 2));
    if (popup.left() < area.left() + (rightToLeft ? 0 : 1))
        popup.moveLeft(area.left() + (rightToLeft ? 2 : 1));
    return popup.topLeft();
}

bool BelongsTo(const QObject* object, const QObject* owner)
{
    while (object && object != owner)
        object = object->parent();
    return object;
}

}  // namespace

TQorvanPopupForm::TQorvanPopupForm(QWidget* owner)
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint), FGrip(new QSizeGrip(this))
{
    FGrip->setFixedSize(Look::Margin, Look::Margin);
}

void TQorvanPopupForm::ShowDropdown(QWidget* ownerForm, QPoint popupPosition, int topPos)
{
    AllowCloseOnDeActive = true;
    if (ownerForm) {
        if (parentWidget() != ownerForm->window())
            setParent(ownerForm->window(), windowFlags());
        setLayoutDirection(ownerForm->layoutDirection());
    }
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    if (layout())
        layout()->activate();

    const QScreen* under = QGuiApplication::screenAt(popupPosition);
    move(KeepOnScreen({popupPosition, size()}, (under ? under : screen())->availableGeometry(), topPos,
                      isRightToLeft()));
    show();
    raise();
    activateWindow();
}

void TQorvanPopupForm::CloseUp()
{
    if (!isVisible())
        return;
    hide();
    DoCloseUp();
}

void TQorvanPopupForm::DoCloseUp()
{
    emit OnCloseUp();
}

bool TQorvanPopupForm::Resizable() const
{
    return FGrip->isVisibleTo(this);
}

void TQorvanPopupForm::SetResizable(bool resizable)
{
    FGrip->setVisible(resizable);
}

void TQorvanPopupForm::UserTurnedAway()
{
    if (!isVisible() || !std::exchange(AllowCloseOnDeActive, false))
        return;
    // A popup that was opened again in the meantime stays.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!AllowCloseOnDeActive)
                CloseUp();
        },
        Qt::QueuedConnection);
}

bool TQorvanPopupForm::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        qApp->installEventFilter(this);
        [[fallthrough]];
    case QEvent::Resize:
        FGrip->move(width() - FGrip->width(), height() - FGrip->height());
        FGrip->raise();
        break;
    case QEvent::Hide:
        qApp->removeEventFilter(this);
        break;
    case QEvent::ActivationChange:
        if (QApplication::activeWindow() == this)
            AllowCloseOnDeActive = true;
        else if (!BelongsTo(QApplication::activeWindow(), this))
            UserTurnedAway();
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            break;
        CloseUp();
        return true;
    default:
        break;
    }
    return QFrame::event(event);
}

// Not every window system moves the activation for a tap on the owner, so presses are watched as well.
bool TQorvanPopupForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && !BelongsTo(watched, this))
        UserTurnedAway();
    return QFrame::eventFilter(watched, event);
}

void TQorvanPopupForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Look::OutlineRounded(painter, rect(), Look::Outline, 0, 1);
}
