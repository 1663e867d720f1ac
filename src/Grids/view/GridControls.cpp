#include "Grids/view/GridControls.h"

#include "Grids/table/GridValues.h"
#include "core/AccProcs.h"
#include "core/ui/Icons.h"
#include "core/ui/Look.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QValidator>

namespace {

class NumberValidator : public QValidator
{
public:
    explicit NumberValidator(TQorvanNumEdit& edit) : QValidator(&edit), FEdit(edit) {}

    State validate(QString& text, int&) const override
    {
        static const QRegularExpression number(R"(^[-+]?[\d,]*(\.\d*)?$)");
        text = Look::WesternDigits(text);
        return number.match(text).hasMatch() && !(FEdit.IntegersOnly && text.contains(u'.')) ? Acceptable : Invalid;
    }

private:
    const TQorvanNumEdit& FEdit;
};

}  // namespace

TQorvanEdit::TQorvanEdit(QWidget* parent, const QString& name) : QLineEdit(parent)
{
    setObjectName(name);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (std::ranges::any_of(text, [](QChar c) { return c.isLetterOrNumber(); }))
            setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        else
            unsetLayoutDirection();
    });
}

TQorvanNumEdit::TQorvanNumEdit(QWidget* parent, const QString& name) : QLineEdit(parent)
{
    setObjectName(name);
    setLayoutDirection(Qt::LeftToRight);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setValidator(new NumberValidator(*this));
}

Extended TQorvanNumEdit::Value() const
{
    return GridValues::ParseNumber(text()).value_or(0);
}

void TQorvanNumEdit::SetValue(Extended value)
{
    if (value == 0 && AllowBlank)
        clear();
    else
        setText(IntegersOnly ? QString::number(std::llround(value))
                             : TAccProcs::FloatToStr(TAccProcs::RoundFloat(value)));
}

GridButton::GridButton(const QString& name, const QString& icon, std::function<void()> onClick, Kind kind)
    : FIcon(icon), FKind(kind)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, std::move(onClick));
}

void GridButton::SetIconName(const QString& icon)
{
    FIcon = icon;
    update();
}

void GridButton::SetTint(const QColor& tint)
{
    FTint = tint;
    update();
}

QSize GridButton::sizeHint() const
{
    const int label = text().isEmpty() ? 0 : Look::TextSize(font(), text()).width() + 2 * Look::Margin;
    const int icon = FIcon.isEmpty() ? 0 : Look::IconSize + Look::Gap;
    return {std::max(label + icon, Look::TouchTarget), Look::TouchTarget};
}

void GridButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1 : 0.35);
    const bool accented = isChecked() || FKind == Kind::Primary;
    if (accented || FKind == Kind::Filled)
        Look::FillRounded(painter, rect(), accented ? Look::Primary : Look::Raised);
    if (isDown())
        Look::FillRounded(painter, rect(), Look::Faded(Look::Text, 0.16));

    const int icon = FIcon.isEmpty() ? 0 : Look::IconSize;
    const int gap = icon && !text().isEmpty() ? Look::Gap : 0;
    const int label =
        text().isEmpty() ? 0 : std::min(Look::TextSize(font(), text()).width() + 2, width() - icon - gap - Look::Gap);
    const int start = (width() - icon - gap - label) / 2;
    const auto placed = [this](const QRect& logical) { return QStyle::visualRect(layoutDirection(), rect(), logical); };
    if (icon)
        Icons::Paint(painter, placed({start, (height() - icon) / 2, icon, icon}), FIcon,
                     FTint.isValid() ? FTint : Look::Text, layoutDirection());
    painter.setPen(Look::Text);
    if (label)
        Look::DrawText(painter, placed({start + icon + gap, 0, label, height()}), text(), Qt::AlignCenter,
                       layoutDirection());
}

QWidget* GridStrip(const QList<QWidget*>& widgets, Qt::Orientation orientation)
{
    auto* strip = new QWidget;
    auto* layout =
        new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, strip);
    layout->setContentsMargins({});
    layout->setSpacing(Look::Gap);
    for (QWidget* widget : widgets) {
        if (widget)
            layout->addWidget(widget);
        else
            layout->addStretch(1);
    }
    return strip;
}

void PrepareGridList(QAbstractItemView& list)
{
    list.setFrameShape(QFrame::NoFrame);
    list.viewport()->setAutoFillBackground(false);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    Look::EnableKineticScrolling(&list);
}

QLineEdit* GridSearchEdit(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->addAction(Icons::Icon("search", Look::MutedText), QLineEdit::LeadingPosition);
    return edit;
}
