#include "touch/QVPanel.h"

#include "core/ui/Icons.h"

#include <QStyle>

namespace {

constexpr int IconGap = 10;
constexpr int VerticalPadding = 3;

}  // namespace

TQVPanel::TQVPanel(const QString& caption, TQVStyle& style)
{
    SetStyle(style);
    SetCaption(caption);
}

TQVPanel::TQVPanel(QLayout* content, TQVStyle& style) : TQVPanel(QString(), style)
{
    if (content)
        setLayout(content);
}

void TQVPanel::SetStyle(TQVStyle& style)
{
    if (FStyle)
        FStyle->disconnect(this);
    connect(&style, &TQVStyle::Changed, this, &TQVPanel::Restyle);
    Change(FStyle, &style);
}

void TQVPanel::SetCaption(const QString& caption)
{
    setAccessibleName(caption);
    Change(FCaption, caption);
}

void TQVPanel::SetWordWrap(bool wrap)
{
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    Change(FWordWrap, wrap);
}

void TQVPanel::Restyle()
{
    updateGeometry();
    update();
}

void TQVPanel::changeEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FontChange || type == QEvent::LayoutDirectionChange || type == QEvent::ParentChange ||
        type == QEvent::EnabledChange)
        Restyle();
    QWidget::changeEvent(event);
}

QColor TQVPanel::VisibleColor() const
{
    const QWidget* outer = parentWidget();
    while (outer && !qobject_cast<const TQVPanel*>(outer))
        outer = outer->parentWidget();
    const QColor behind =
        outer ? static_cast<const TQVPanel*>(outer)->VisibleColor() : window()->palette().color(QPalette::Window);
    const QColor fill = CurrentFace().Fill;
    return fill.isValid() ? Look::Mix(behind, fill, fill.alphaF()) : behind;
}

QSize TQVPanel::ContentSize(int wrapWidth) const
{
    const Face face = CurrentFace();
    const bool hasIcon = !face.Icon.isEmpty() && ViewType() != VT_TextOnly;
    if (hasIcon && (FCaption.isEmpty() || ViewType() == VT_ImageOnly))
        return {FIconSize, FIconSize};

    const int beside = hasIcon && ViewType() != VT_ImageAboveText ? FIconSize + IconGap : 0;
    const QSize text = Look::TextSize(face.Font.AppliedTo(font()), FCaption.trimmed(),
                                      wrapWidth > 0 ? std::max(1, wrapWidth - beside) : 0);
    if (!hasIcon)
        return text;
    if (beside)
        return {text.width() + beside, std::max(text.height(), FIconSize)};
    return {std::max(text.width(), FIconSize), text.height() + FIconSize + IconGap / 2};
}

QSize TQVPanel::sizeHint() const
{
    return layout() ? QWidget::sizeHint() : ContentSize(0) + 2 * QSize(Style().Padding, VerticalPadding);
}

QSize TQVPanel::minimumSizeHint() const
{
    return layout() ? QWidget::minimumSizeHint() : sizeHint().boundedTo({Look::TouchTarget, QWIDGETSIZE_MAX});
}

int TQVPanel::heightForWidth(int width) const
{
    if (layout() || !FWordWrap)
        return QWidget::heightForWidth(width);
    return ContentSize(width - 2 * Style().Padding).height() + 2 * VerticalPadding;
}

void TQVPanel::PaintFrame(QPainter& painter, const QColor& fill) const
{
    if (fill.isValid())
        Look::FillRounded(painter, rect(), fill, Round());

    const QMargins widths = Borders();
    if (widths.isNull())
        return;
    QColor color = FBorderColor.value_or(Style().BorderColor);
    if (!color.isValid())
        color = Look::Faded(Look::TextOn(VisibleColor()), 0.16);
    if (widths == QMargins() + widths.left())
        return Look::OutlineRounded(painter, rect(), color, Round(), widths.left());
    for (const QRect& side : QRegion(rect()).subtracted(rect().marginsRemoved(widths)))
        painter.fillRect(side, color);
}

void TQVPanel::PaintContent(QPainter& painter, const Face& face) const
{
    const QColor background = VisibleColor();
    const QColor textColor = Look::TextOn(background, face.Font.Color);
    const QColor iconColor = face.IconColor.isValid() ? Look::TextOn(background, face.IconColor) : textColor;
    const Qt::Alignment alignment = FAlignment.value_or(Style().Alignment);
    const QSize iconSize(FIconSize, FIconSize);
    int flags = int(alignment) | (FWordWrap ? Qt::TextWordWrap : 0);
    QRect area = contentsRect().adjusted(Style().Padding, 0, -Style().Padding, 0);

    if (!face.Icon.isEmpty() && ViewType() != VT_TextOnly) {
        const auto paintIcon = [&](const QRect& box, Qt::Alignment where) {
            Icons::Paint(painter, QStyle::alignedRect(layoutDirection(), where, iconSize, box), face.Icon, iconColor,
                         layoutDirection());
        };
        if (FCaption.isEmpty() || ViewType() == VT_ImageOnly)
            return paintIcon(rect(), Qt::AlignCenter);

        const QSize content = ContentSize(FWordWrap ? area.width() : 0).boundedTo(area.size());
        if (ViewType() == VT_ImageAboveText) {
            area.setTop((height() - content.height()) / 2);
            paintIcon(area, Qt::AlignHCenter | Qt::AlignTop);
            area.setTop(area.top() + FIconSize + IconGap / 2);
            flags = (flags & Qt::TextWordWrap) | Qt::AlignHCenter | Qt::AlignTop;
        } else {
            area = QStyle::alignedRect(layoutDirection(), alignment, {content.width(), height()}, area);
            paintIcon(area, Qt::AlignLeft | Qt::AlignVCenter);
            area = QStyle::visualRect(layoutDirection(), area, area.adjusted(FIconSize + IconGap, 0, 0, 0));
        }
    }
    painter.setFont(face.Font.AppliedTo(font()));
    painter.setPen(textColor);
    Look::DrawText(painter, area, FCaption.trimmed(), flags, layoutDirection());
}

void TQVPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Face face = CurrentFace();
    PaintFrame(painter, face.Fill);
    painter.setOpacity(isEnabled() ? 1 : Look::DisabledOpacity);
    PaintContent(painter, face);
}
