#include "touch/QVButton.h"

#include "core/ui/Look.h"
#include "touch/QVForm.h"

namespace {

constexpr int RepeatDelayMs = 400;
constexpr int RepeatIntervalMs = 50;

}  // namespace

TQVButton::TQVButton(const QString& caption, const QString& icon, TQVStyle& style) : TQVPanel(caption, style)
{
    SetICon(icon);
    // A tap leaves the focus where it is, so that a barcode reader keeps its edit.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TQVButton* IconButton(const QString& icon)
{
    auto* button = new TQVButton({}, icon, Styles::IconButton());
    button->setFixedSize(Look::TouchTarget, Look::TouchTarget);
    return button;
}

QList<TQVButton*> TQVButton::CheckedRivals() const
{
    if (ButtonType() != btRadioButton || !parentWidget())
        return {};
    auto rivals = parentWidget()->findChildren<TQVButton*>(Qt::FindDirectChildrenOnly);
    rivals.removeIf([this](const TQVButton* other) {
        return other == this || !other->FChecked || other->ButtonType() != btRadioButton ||
               other->CheckGroup != CheckGroup;
    });
    return rivals;
}

void TQVButton::SetChecked(bool checked)
{
    if (checked)
        for (TQVButton* rival : CheckedRivals())
            rival->SetChecked(false);
    Change(FChecked, checked);
}

QColor TQVButton::ColorOn() const
{
    if (FColorOn.isValid())
        return FColorOn;
    const bool ownColor = Color().isValid() && Color() != Style().Color;
    if (!ownColor && Style().Color2.isValid())
        return Style().Color2;
    return Color().isValid() ? Look::Mix(Color(), Qt::black, 0.2) : Styles::CheckButton().Color2;
}

void TQVButton::Click()
{
    // Any handler on the way may delete the button.
    const QPointer self(this);
    if (!isEnabled() || !CommitPendingEdit(*this) || !self)
        return;

    if (ButtonType() == btCheckBox || (ButtonType() == btRadioButton && !FChecked)) {
        const QPointer rival = CheckedRivals().value(0);
        SetChecked(!FChecked);
        if (rival)
            emit rival->OnCheckChange(false);
        if (self)
            emit OnCheckChange(FChecked);
    }
    if (self)
        emit OnClick();
}

TQVPanel::Face TQVButton::CurrentFace() const
{
    Face face = TQVPanel::CurrentFace();
    if (FChecked) {
        face.Fill = ColorOn();
        face.Font.Bold |= Style().Font2.Bold;
        if (Style().Font2.Size > 0)
            face.Font.Size = Style().Font2.Size;
        if (Style().Font2.Color.isValid())
            face.Font.Color = Style().Font2.Color;
    }
    if (face.Icon.isEmpty() && ButtonType() != btButton && Style().ShowsMark) {
        if (ButtonType() == btCheckBox)
            face.Icon = FChecked ? "check_box" : "check_box_outline_blank";
        else
            face.Icon = FChecked ? "radio_button_checked" : "radio_button_unchecked";
        face.IconColor = FChecked ? Look::PrimaryLight : Look::MutedText;
    }
    return face;
}

QSize TQVButton::sizeHint() const
{
    const int air = ViewType() == VT_ImageAboveText ? 2 * Look::Margin : Look::Gap;
    return (TQVPanel::sizeHint() + QSize(0, layout() ? 0 : air)).expandedTo({Look::TouchTarget, Look::TouchTarget});
}

int TQVButton::heightForWidth(int width) const
{
    const int height = TQVPanel::heightForWidth(width);
    return height < 0 ? height : std::max(height + Look::Margin, Look::TouchTarget);
}

void TQVButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1 : Look::DisabledOpacity);
    if (FPressed && OpClickZoom) {
        painter.translate(width() * 0.03, height() * 0.03);
        painter.scale(0.94, 0.94);
    }
    const Face face = CurrentFace();
    PaintFrame(painter, face.Fill);
    if (FPressed)
        Look::FillRounded(painter, rect(), Look::Faded(Look::TextOn(VisibleColor()), 0.2), Round());
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        Look::OutlineRounded(painter, rect(), Look::PrimaryLight, Round());
    PaintContent(painter, face);
}

void TQVButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    SetPressed(true);
    FRepeated = false;
    if (AutoRepeat)
        FRepeat.start(RepeatDelayMs, this);
}

void TQVButton::mouseMoveEvent(QMouseEvent* event)
{
    if (FPressed && !rect().contains(event->pos()))
        SetPressed(false);
}

void TQVButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tapped = FPressed && !FRepeated && rect().contains(event->pos());
    FRepeat.stop();
    SetPressed(false);
    if (tapped)
        ClickFromEvent();
}

void TQVButton::timerEvent(QTimerEvent*)
{
    if (!FPressed || !isEnabled()) {
        FRepeat.stop();
        return SetPressed(false);
    }
    FRepeated = true;
    FRepeat.start(RepeatIntervalMs, this);
    ClickFromEvent();
}

void TQVButton::ClickFromEvent()
{
    try {
        Click();
    } catch (...) {
        Look::ReportUncaught(std::current_exception());
    }
}

void TQVButton::keyPressEvent(QKeyEvent* event)
{
    // A barcode reader ends with Enter: that must not press a button which the user never moved to.
    const bool chosen = window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (chosen && (event->key() == Qt::Key_Space || IsEnter(*event)))
        ClickFromEvent();
    else
        TQVPanel::keyPressEvent(event);
}
