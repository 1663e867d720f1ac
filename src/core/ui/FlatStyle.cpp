#include "core/ui/FlatStyle.h"

#include "core/ui/Icons.h"
#include "core/ui/Look.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>

namespace {

constexpr int CompactHeight = 40;

template <typename Option>
const Option* As(const QStyleOption* option)
{
    return qstyleoption_cast<const Option*>(option);
}

void DrawField(QPainter& painter, const QStyleOption& option)
{
    Look::FillRounded(painter, option.rect, option.palette.color(QPalette::Base), Look::Gap);
    if (option.state & QStyle::State_HasFocus)
        Look::OutlineRounded(painter, option.rect, Look::PrimaryLight, Look::Gap);
}

void DrawButton(QPainter& painter, const QStyleOption& option)
{
    const auto* button = As<QStyleOptionButton>(&option);
    const bool leading = (option.state & QStyle::State_On) || (button && (button->features & button->DefaultButton));
    const QColor color = option.palette.color(leading ? QPalette::Highlight : QPalette::Button);
    Look::FillRounded(painter, option.rect,
                      Look::Mix(color, Look::Text, option.state & QStyle::State_Sunken ? 0.18 : 0), Look::Gap);
}

void DrawMark(QPainter& painter, const QStyleOption& option, const char* on, const char* off)
{
    const bool mixed = option.state & QStyle::State_NoChange;
    const bool marked = mixed || (option.state & QStyle::State_On);
    const QColor color = marked ? Look::PrimaryLight : Look::MutedText;
    Icons::Paint(painter, option.rect,
                 mixed    ? "indeterminate_check_box"
                 : marked ? on
                          : off,
                 Look::Faded(color, option.state & QStyle::State_Enabled ? 1 : 0.4));
}

void DrawProgress(QPainter& painter, const QStyleOptionProgressBar& bar)
{
    constexpr int Thickness = 8;
    const QRect track(bar.rect.left(), bar.rect.center().y() - Thickness / 2 + 1, bar.rect.width(), Thickness);
    Look::FillRounded(painter, track, Look::Faded(Look::Text, 0.16), Thickness / 2);
    if (bar.maximum <= bar.minimum || bar.progress <= bar.minimum)
        return;
    QRect done = track;
    done.setWidth(qRound(track.width() * qreal(bar.progress - bar.minimum) / (bar.maximum - bar.minimum)));
    Look::FillRounded(painter, QStyle::visualRect(bar.direction, track, done), Look::Accent, Thickness / 2);
}

void DrawTab(QPainter& painter, const QStyleOption& tab)
{
    const bool selected = tab.state & QStyle::State_Selected;
    const int thickness = selected ? 3 : 1;
    painter.fillRect(tab.rect.adjusted(0, tab.rect.height() - thickness, 0, 0),
                     selected ? Look::PrimaryLight : Look::Outline);
}

void DrawGrip(QPainter& painter, const QStyleOption& grip)
{
    for (const QPoint dot : {QPoint(6, 1), QPoint(1, 6), QPoint(6, 6)})
        Look::FillRounded(painter, QStyle::visualRect(grip.direction, grip.rect, {dot, QSize(2, 2)}), Look::Outline);
}

// The bar has no arrows: the thumb runs over its whole length.
QRect Thumb(const QStyleOptionSlider& bar)
{
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? bar.rect.width() : bar.rect.height();
    const qint64 total = std::max<qint64>(1, qint64(bar.maximum) - bar.minimum + bar.pageStep);
    const int size = std::min(length, std::max(CompactHeight, int(qint64(length) * bar.pageStep / total)));
    const int start =
        QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - size, bar.upsideDown);
    const QRect thumb = horizontal ? QRect(start, 0, size, bar.rect.height()) : QRect(0, start, bar.rect.width(), size);
    return QStyle::visualRect(bar.direction, bar.rect, thumb);
}

}  // namespace

FlatStyle::FlatStyle() : QProxyStyle("Fusion") {}

void FlatStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QScrollBar*>(widget))
        widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

int FlatStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return 10;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
        return Look::IconSize;
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing:
    case PM_SplitterWidth:
        return Look::Gap;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int FlatStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* result) const
{
    switch (hint) {
    case SH_LineEdit_PasswordCharacter:
        return '*';
    case SH_ComboBox_Popup:
    case SH_DialogButtonBox_ButtonsHaveIcons:
    case SH_EtchDisabledText:
    case SH_UnderlineShortcut:
        return false;
    default:
        return QProxyStyle::styleHint(hint, option, widget, result);
    }
}

QSize FlatStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                  const QWidget* widget) const
{
    const QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    switch (type) {
    case CT_PushButton:
    case CT_ComboBox:
    case CT_TabBarTab:
        return {size.width() + Look::Margin, std::max(size.height(), CompactHeight)};
    case CT_ToolButton:
    case CT_LineEdit:
    case CT_SpinBox:
    case CT_CheckBox:
    case CT_RadioButton:
    case CT_ItemViewItem:
        return size.expandedTo({CompactHeight, CompactHeight});
    case CT_MenuItem:
        return contents.isEmpty() ? size : size.expandedTo({0, CompactHeight});
    default:
        return size;
    }
}

QRect FlatStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    const QRect rect = QProxyStyle::subElementRect(element, option, widget);
    const auto* frame = As<QStyleOptionFrame>(option);
    const bool framedEdit = element == SE_LineEditContents && frame && frame->lineWidth > 0;
    return framedEdit ? rect.adjusted(Look::Gap, 0, -Look::Gap, 0) : rect;
}

QRect FlatStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                const QWidget* widget) const
{
    if (const auto* bar = As<QStyleOptionSlider>(option); bar && control == CC_ScrollBar)
        return part == SC_ScrollBarSlider ? Thumb(*bar) : part == SC_ScrollBarGroove ? bar->rect : QRect();
    if (control == CC_ComboBox && part == SC_ComboBoxEditField)
        return visualRect(option->direction, option->rect, option->rect.adjusted(Look::Gap, 2, -32, -2));
    if (control == CC_ComboBox && part == SC_ComboBoxArrow)
        return visualRect(option->direction, option->rect, option->rect.adjusted(option->rect.width() - 32, 0, -4, 0));
    return QProxyStyle::subControlRect(control, option, part, widget);
}

void FlatStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    switch (element) {
    case PE_PanelButtonCommand:
    case PE_PanelButtonTool:
        return DrawButton(*painter, *option);
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        return DrawMark(*painter, *option, "check_box", "check_box_outline_blank");
    case PE_IndicatorRadioButton:
        return DrawMark(*painter, *option, "radio_button_checked", "radio_button_unchecked");
    case PE_PanelLineEdit:
        if (const auto* frame = As<QStyleOptionFrame>(option); frame && frame->lineWidth > 0)
            return DrawField(*painter, *option);
        break;
    case PE_FrameFocusRect:
    case PE_FrameTabWidget:
    case PE_FrameTabBarBase:
    case PE_PanelScrollAreaCorner:
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FlatStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    if (const auto* bar = As<QStyleOptionProgressBar>(option); bar && element == CE_ProgressBar)
        DrawProgress(*painter, *bar);
    else if (element == CE_TabBarTabShape)
        DrawTab(*painter, *option);
    else if (element == CE_SizeGrip)
        DrawGrip(*painter, *option);
    else
        QProxyStyle::drawControl(element, option, painter, widget);
}

void FlatStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const
{
    if (const auto* bar = As<QStyleOptionSlider>(option); bar && control == CC_ScrollBar) {
        if (bar->maximum > bar->minimum)
            Look::FillRounded(*painter, Thumb(*bar).adjusted(3, 3, -3, -3), Look::Faded(Look::MutedText, 0.55), 2);
    } else if (control == CC_ComboBox) {
        DrawField(*painter, *option);
        Icons::Paint(*painter, subControlRect(control, option, SC_ComboBoxArrow, widget), "expand_more",
                     Look::MutedText);
    } else {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
}
