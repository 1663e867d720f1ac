// The grid's built-in icons, drawn from the program's icon font.
#pragma once

#include "Grids/GridTypes.h"

#include <QIcon>

class QPainter;

class TQorvanResource
{
public:
    static constexpr int IconCount = 69;

    static int Pixels(TQorvanPNGSize size);
    /// Empty for a number that is no icon.
    static QString IconName(TQorvanPNGIcon icon);
    /// A few icons, such as warnings, have a colour of their own; the others take the given one.
    static QColor IconColor(TQorvanPNGIcon icon, const QColor& usual);
    static QPixmap GetPNG(TQorvanPNGIcon icon, TQorvanPNGSize size);
};
