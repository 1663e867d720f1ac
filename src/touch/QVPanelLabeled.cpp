#include "touch/QVPanelLabeled.h"

#include "touch/Layout.h"
#include "touch/QVForm.h"

TQVPanelLabeled::TQVPanelLabeled(const QString& caption, TQVStyle& style)
    : TQVPanel(caption, style), FLabel(new TQVPanel), FButtons(new TQVPanel(Row({}, 0))), FBody(Column({FLabel}, 0)),
      FRow(Row({Grow(FBody), FButtons}, 0))
{
    FBody->setContentsMargins(10, 2, 10, 2);
    FRow->addStrut(Look::TouchTarget);
    setLayout(FRow);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    TQVPanelLabeled::Restyle();
}

void TQVPanelLabeled::SetContent(QWidget* content)
{
    FBody->addWidget(content, 1);
}

void TQVPanelLabeled::SetLeading(QWidget* widget)
{
    FRow->insertWidget(0, widget);
}

TQVButton* TQVPanelLabeled::AddButton(const QString& name, const QString& icon)
{
    TQVButton* button = Named(name, IconButton(icon));
    button->setFocusPolicy(Qt::NoFocus);
    button->SetFont({.Color = Look::MutedText});
    FButtons->layout()->addWidget(button);
    return button;
}

void TQVPanelLabeled::AdoptEditor(QWidget* editor, QWidget* surface)
{
    FEditor = editor;
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    editor->installEventFilter(this);
    surface->installEventFilter(this);
    SetContent(editor);
    setFocusProxy(editor);
}

TQVPanel::Face TQVPanelLabeled::CurrentFace() const
{
    const QColor field = Style().Color2.isValid() ? Style().Color2 : Look::Faded(Look::Text, 0.07);
    return {.Fill = FReadOnly ? QColor() : Color().isValid() ? Color() : field};
}

void TQVPanelLabeled::RestyleCaption()
{
    const bool above = FCaptionPosition == cpAbove;
    TQVFont font = Font();
    font.Grow -= above ? 2 : 0;
    if (!font.Color.isValid() || font.Color == ValueFont().Color)
        font.Color = Look::MutedText;
    FLabel->SetFont(font);
    FLabel->SetCaption(Caption());
    FLabel->setMinimumSize(above ? 0 : FCaptionWidth, above ? FCaptionHeight : 0);
    FLabel->setHidden(!FCaptionVisible || Caption().isEmpty());
    FBody->setDirection(above ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void TQVPanelLabeled::Restyle()
{
    RestyleCaption();
    FButtons->setHidden(FReadOnly);
    if (FEditor) {
        const QColor text = Look::TextOn(VisibleColor(), ValueFont().Color);
        QPalette colors = FEditor->palette();
        colors.setColor(QPalette::Base, Qt::transparent);
        colors.setColor(QPalette::Text, Look::Faded(text, isEnabled() ? 1 : 0.7));
        FEditor->setPalette(colors);
        FEditor->setFont(ValueFont().AppliedTo(font()));
    }
    TQVPanel::Restyle();
}

bool TQVPanelLabeled::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        update();
        break;
    case QEvent::FocusOut:
        update();
        // Not from inside the focus change, since the handler may open a dialog.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (window()->isVisible() && !FEditor->hasFocus())
                    Commit();
            },
            Qt::QueuedConnection);
        break;
    case QEvent::MouseButtonRelease:
        if (isEnabled() && !FReadOnly && FEditor->rect().contains(static_cast<QMouseEvent*>(event)->pos())) {
            Tapped();
            return true;
        }
        break;
    default:
        break;
    }
    return TQVPanel::eventFilter(watched, event);
}

void TQVPanelLabeled::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1 : Look::DisabledOpacity);
    PaintFrame(painter, CurrentFace().Fill);
    if (FPressed)
        Look::FillRounded(painter, rect(), Look::Faded(Look::Text, 0.1), Round());

    const bool typing =
        FEditor ? FEditor->hasFocus() : hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (typing && !FReadOnly)
        Look::OutlineRounded(painter, rect(), Look::PrimaryLight, Round());
    else
        Look::OutlineRounded(painter, rect(), Look::Faded(Look::Text, 0.1), Round(), 1);
}

void TQVPanelLabeled::mousePressEvent(QMouseEvent* event)
{
    FPressed = event->button() == Qt::LeftButton && !FReadOnly;
    update();
}

void TQVPanelLabeled::mouseReleaseEvent(QMouseEvent* event)
{
    update();
    if (!std::exchange(FPressed, false) || !rect().contains(event->pos()))
        return;
    if (!isAncestorOf(window()->focusWidget()) && !CommitPendingEdit(*this))
        return;
    setFocus(Qt::MouseFocusReason);
    Tapped();
}

void TQVPanelLabeled::keyPressEvent(QKeyEvent* event)
{
    const bool chosen = !FEditor && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (chosen && !FReadOnly && (event->key() == Qt::Key_Space || IsEnter(*event)))
        Tapped();
    else
        TQVPanel::keyPressEvent(event);
}
