#include "touch/QVForm.h"

#include "core/ui/QorvanFrame.h"
#include "touch/QVButton.h"
#include "touch/QVPanelLabeled.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QPropertyAnimation>
#include <QRadioButton>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>
#include <QTextEdit>
#include <QWindow>

namespace {

int FormsShown = 0;

const TQVForm* AsFloating(const QWidget* window)
{
    const auto* form = qobject_cast<const TQVForm*>(window);
    return form && form->IsFloating() ? form : nullptr;
}

class Scrim : public QWidget
{
public:
    explicit Scrim(QWidget* window) : QWidget(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window->rect());
        window->installEventFilter(this);
        show();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        PaintScrim(painter, *parentWidget());
    }
};

using Unlockers = std::vector<std::function<void()>>;

template <typename Input>
void LockInput(Input* input, Unlockers& unlockers)
{
    if (input->ReadOnly())
        return;
    input->SetReadOnly(true);
    unlockers.push_back([input = QPointer(input)] {
        if (input)
            input->SetReadOnly(false);
    });
}

template <typename... Kinds>
bool IsOneOf(const QWidget* widget)
{
    return (qobject_cast<const Kinds*>(widget) || ...);
}

bool TakesInput(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const TQVButton*>(widget))
        return button->ButtonType() != btButton && button->HoldsData;
    return IsOneOf<QLineEdit, QTextEdit, QComboBox, QCheckBox, QRadioButton, QAbstractSpinBox>(widget);
}

void LockChildren(const QWidget& container, Unlockers& unlockers)
{
    for (QWidget* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* input = qobject_cast<TQVPanelLabeled*>(child)) {
            LockInput(input, unlockers);
        } else if (auto* frame = qobject_cast<TQorvanFrame*>(child)) {
            LockInput(frame, unlockers);
            LockChildren(*frame, unlockers);
        } else if (TakesInput(child) && !child->testAttribute(Qt::WA_ForceDisabled)) {
            child->setEnabled(false);
            unlockers.push_back([child = QPointer(child)] {
                if (child)
                    child->setEnabled(true);
            });
        } else if (!child->isWindow()) {
            LockChildren(*child, unlockers);
        }
    }
}

}  // namespace

TQVForm::TQVForm() : QDialog(nullptr)
{
    Look::Apply();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    SetColor(Look::Background);
}

TQVForm::~TQVForm()
{
    delete FScrim;
}

bool TQVForm::ShowModal()
{
    return exec() == Accepted;
}

void TQVForm::SetFloating(QSize size, bool sizeable)
{
    FFloatingSize = size;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_QuitOnClose, false);
    SetColor(Look::Surface);
    if (sizeable && !FGrip) {
        FGrip = new QSizeGrip(this);
        FGrip->setFixedSize(Look::Margin, Look::Margin);
    }
}

void TQVForm::SetColor(const QColor& color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, color);
    setPalette(colors);
}

void TQVForm::SetReadOnlyMode(bool on)
{
    if (on)
        return LockChildren(*this, FUnlockers);
    for (const auto& unlock : std::exchange(FUnlockers, {}))
        unlock();
}

void TQVForm::EnsureStyle()
{
    if (!std::exchange(FStyled, true))
        InitStyle();
}

QRect TQVForm::FloatingBounds(QSize size, const QRect& area) const
{
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area);
}

void TQVForm::Place()
{
    const QRect area = ScreenBounds(FOwner);
    if (IsFloating()) {
        ensurePolished();
        const QSize room = area.size().shrunkBy(QMargins() + Look::Margin);
        QSize size = FFloatingSize->expandedTo(minimumSizeHint()).boundedTo(room);
        if (FFloatingSize->height() == 0)
            size.setHeight(hasHeightForWidth() ? heightForWidth(size.width()) : sizeHint().height());
        setGeometry(FloatingBounds(size.boundedTo(room), area));
    } else if (!testAttribute(Qt::WA_Resized)) {
        setGeometry(area);
        if (area == screen()->availableGeometry())
            setWindowState(Qt::WindowMaximized);
    }
}

void TQVForm::setVisible(bool visible)
{
    const bool opening = visible && !isVisible();
    if (opening) {
        ++FormsShown;
        FOwner = Look::FrontWindow();
        EnsureStyle();
        Place();
        if (FOwner) {
            create();
            windowHandle()->setTransientParent(FOwner->windowHandle());
            if (IsFloating())
                FScrim = new Scrim(FOwner);
        }
        if (Fade)
            setWindowOpacity(0);
    } else if (!visible) {
        delete FScrim;
    }
    QDialog::setVisible(visible);
    if (opening && Fade)
        FadeTo(1);
    if (!visible && FOwner && FOwner->isVisible())
        FOwner->activateWindow();
}

void TQVForm::done(int result)
{
    if (Fade && isVisible())
        FadeTo(0);
    QDialog::done(result);
}

void TQVForm::FadeTo(qreal opacity)
{
    QEventLoop wait;
    QPropertyAnimation animation(this, "windowOpacity");
    connect(&animation, &QPropertyAnimation::finished, &wait, &QEventLoop::quit);
    animation.setDuration(120);
    animation.setEndValue(opacity);
    animation.start();
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

// Unlike a plain dialog, a screen does not close on a key: that could drop a document. A form that floats over one is
// a dialog: Enter and Escape press its OK and Cancel, which may check, ask or refuse as a tap on them would.
void TQVForm::keyPressEvent(QKeyEvent* event)
{
    const char* name = !IsFloating()                    ? nullptr
                       : IsEnter(*event)                ? "BtnOk"
                       : event->key() == Qt::Key_Escape ? "BtnCancel"
                                                        : nullptr;
    auto* button = name ? findChild<TQVButton*>(name) : nullptr;
    if (!button || !button->isVisible() || !button->isEnabled())
        return event->ignore();
    try {
        button->Click();
    } catch (...) {
        Look::ReportUncaught(std::current_exception());
    }
}

void TQVForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (FGrip) {
        FGrip->move(isRightToLeft() ? 0 : width() - FGrip->width(), height() - FGrip->height());
        FGrip->raise();
    }
    if (std::exchange(FLandscape, IsLandscape()) != IsLandscape())
        OrientationChanged(IsLandscape());
}

void TQVForm::paintEvent(QPaintEvent*)
{
    if (!IsFloating())
        return;
    QPainter painter(this);
    Look::FillRounded(painter, rect(), palette().color(QPalette::Window), FloatingRadius);
    Look::OutlineRounded(painter, rect(), Look::Faded(Look::Text, 0.1), FloatingRadius, 1);
}

void PaintScrim(QPainter& painter, const QWidget& window)
{
    Look::FillRounded(painter, window.rect(), QColor(0, 0, 0, 150), AsFloating(&window) ? FloatingRadius : 0);
}

QRect ScreenBounds(const QWidget* window)
{
    for (const QWindow* handle = window ? window->windowHandle() : nullptr; handle; handle = handle->transientParent())
        if (const auto* form = qobject_cast<TQVForm*>(QWidget::find(handle->winId())); form && !form->IsFloating())
            return form->geometry();
    return (window ? window->screen() : QGuiApplication::primaryScreen())->availableGeometry();
}

bool CommitPendingEdit(const QWidget& widget)
{
    const int shownBefore = FormsShown;
    for (QWidget* focused = widget.window()->focusWidget(); focused; focused = focused->parentWidget())
        if (auto* input = qobject_cast<TQVPanelLabeled*>(focused)) {
            input->Commit();
            break;
        }
    return FormsShown == shownBefore;
}

bool IsEnter(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}
