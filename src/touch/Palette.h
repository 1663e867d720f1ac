#pragma once

// The colour palettes. Each has ten shades, from 0 (lightest) to 9 (darkest); 5 is the hue itself.

#include <QColor>

namespace Hue {
enum : int
{
    Black,
    White,
    Red,
    Pink,
    Purple,
    DeepPurple,
    Indigo,
    Blue,
    LightBlue,
    Cyan,
    Teal,
    Green,
    LightGreen,
    Lime,
    Yellow,
    Amber,
    Orange,
    DeepOrange,
    Brown,
    Grey,
    Slate
};
}  // namespace Hue

// An index or a shade out of range counts as the nearest one.
QColor PaletteShade(int colorIndex, int shade);

inline QColor PaletteShade0(int colorIndex)
{
    return PaletteShade(colorIndex, 0);
}
inline QColor PaletteShade1(int colorIndex)
{
    return PaletteShade(colorIndex, 1);
}
inline QColor PaletteShade2(int colorIndex)
{
    return PaletteShade(colorIndex, 2);
}
inline QColor PaletteShade3(int colorIndex)
{
    return PaletteShade(colorIndex, 3);
}
inline QColor PaletteShade4(int colorIndex)
{
    return PaletteShade(colorIndex, 4);
}
inline QColor PaletteShade5(int colorIndex)
{
    return PaletteShade(colorIndex, 5);
}
inline QColor PaletteShade6(int colorIndex)
{
    return PaletteShade(colorIndex, 6);
}
inline QColor PaletteShade7(int colorIndex)
{
    return PaletteShade(colorIndex, 7);
}
inline QColor PaletteShade8(int colorIndex)
{
    return PaletteShade(colorIndex, 8);
}
inline QColor PaletteShade9(int colorIndex)
{
    return PaletteShade(colorIndex, 9);
}

// Each channel moves by its amount, and stops at 0 or 255.
QColor DarkenColor(const QColor& color, int red, int green, int blue);
QColor LightenColor(const QColor& color, int red, int green, int blue);
