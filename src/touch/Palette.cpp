#include "touch/Palette.h"

#include "core/ui/Look.h"

namespace {

constexpr int OwnShade = 5;

constexpr QRgb Hues[] = {0x000000, 0xFFFFFF, 0xEF4444, 0xEC4899, 0xA855F7, 0x8B5CF6, 0x6366F1,
                         0x1E88E5, 0x0EA5E9, 0x06B6D4, 0x0D9488, 0x22A855, 0x7CB342, 0xA3C520,
                         0xFACC15, 0xFBBF24, 0xF97316, 0xF4511E, 0x8D6E63, 0x8A8A8F};

// How far each shade lies from its hue: towards white below the hue's own shade, towards the dark above it.
constexpr qreal Distances[] = {0.93, 0.8, 0.62, 0.42, 0.2, 0, 0.12, 0.24, 0.42, 0.6};

// The backgrounds of all screens, so chosen by hand.
constexpr QColor SlateShades[] = {{0xF5, 0xF7, 0xFA}, {0xE2, 0xE8, 0xF0}, {0xCB, 0xD5, 0xE1}, Look::MutedText,
                                  {0x82, 0x92, 0xA8}, {0x5F, 0x70, 0x88}, Look::Outline,      Look::Raised,
                                  Look::Surface,      Look::Background};

}  // namespace

QColor PaletteShade(int colorIndex, int shade)
{
    shade = std::clamp(shade, 0, 9);
    if (colorIndex >= Hue::Slate)
        return SlateShades[shade];
    if (colorIndex <= Hue::White)
        return colorIndex == Hue::White ? Qt::white : Qt::black;
    return Look::Mix(Hues[colorIndex], shade < OwnShade ? Look::Text : Look::Background, Distances[shade]);
}

QColor LightenColor(const QColor& color, int red, int green, int blue)
{
    const auto moved = [](int channel, int amount) { return std::clamp(channel + amount, 0, 255); };
    return {moved(color.red(), red), moved(color.green(), green), moved(color.blue(), blue)};
}

QColor DarkenColor(const QColor& color, int red, int green, int blue)
{
    return LightenColor(color, -red, -green, -blue);
}
