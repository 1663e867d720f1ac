#include "touch/QVStyle.h"

namespace {

// A veil of white lifts a control off whatever colour lies beneath it.
constexpr QColor Veil{255, 255, 255, 20};
constexpr QColor Tint{0x2D, 0xD4, 0xBF, 36};
constexpr int Pill = 100;

}  // namespace

QFont TQVFont::AppliedTo(QFont font) const
{
    font.setPointSize(std::max(6, (Size > 0 ? Size : font.pointSize()) + Grow));
    font.setBold(Bold);
    return font;
}

void TQVStyle::Assign(const TQVCustomStyle& values)
{
    TQVCustomStyle::operator=(values);
    emit Changed();
}

TQVStyle& Styles::Label()
{
    static TQVStyle style({.Padding = 4});
    return style;
}

TQVStyle& Styles::Hint()
{
    static TQVStyle style({.Font = {.Grow = -1, .Color = Look::MutedText}, .Padding = 4});
    return style;
}

TQVStyle& Styles::Title()
{
    static TQVStyle style({.Font = {.Grow = 2, .Bold = true}, .Padding = 4});
    return style;
}

TQVStyle& Styles::Card()
{
    static TQVStyle style({.Color = Look::Surface, .Round = 16});
    return style;
}

TQVStyle& Styles::Badge()
{
    static TQVStyle style({.Color = Look::Accent,
                           .Font = {.Grow = -1, .Bold = true},
                           .Round = Pill,
                           .Padding = 10,
                           .Alignment = Qt::AlignHCenter});
    return style;
}

TQVStyle& Styles::ToolBar()
{
    static TQVStyle style({.Color = Look::Primary, .Font = {.Grow = 3, .Bold = true}, .Round = 0});
    return style;
}

TQVStyle& Styles::Input()
{
    static TQVStyle style({.Font = {.Color = Look::MutedText}, .Font2 = {.Grow = 1}});
    return style;
}

TQVStyle& Styles::Button()
{
    static TQVStyle style({.Color = Veil, .Color2 = Look::Primary, .Padding = 18, .Alignment = Qt::AlignHCenter});
    return style;
}

TQVStyle& Styles::PrimaryButton()
{
    static TQVStyle style(
        {.Color = Look::Primary, .Font = {.Bold = true}, .Padding = 24, .Alignment = Qt::AlignHCenter});
    return style;
}

TQVStyle& Styles::DangerButton()
{
    static TQVStyle style({.Color = Look::Faded(Look::Danger, 0.14),
                           .Font = {.Color = Look::Danger},
                           .Padding = 18,
                           .Alignment = Qt::AlignHCenter});
    return style;
}

TQVStyle& Styles::IconButton()
{
    static TQVStyle style({.Color2 = Look::Faded(Look::Text, 0.2), .Round = Pill, .ViewType = VT_ImageOnly});
    return style;
}

TQVStyle& Styles::MenuItem()
{
    static TQVStyle style({.Color2 = Tint});
    return style;
}

TQVStyle& Styles::CheckButton()
{
    static TQVStyle style({.Color2 = Tint, .ButtonType = btCheckBox});
    return style;
}

TQVStyle& Styles::RadioButton()
{
    static TQVStyle style({.Color2 = Tint, .ButtonType = btRadioButton});
    return style;
}

TQVStyle& Styles::Segment()
{
    static TQVStyle style({.Color = Veil,
                           .Color2 = Look::Primary,
                           .Font2 = {.Bold = true},
                           .Round = Pill,
                           .Padding = 18,
                           .Alignment = Qt::AlignHCenter,
                           .ButtonType = btRadioButton,
                           .ShowsMark = false});
    return style;
}
