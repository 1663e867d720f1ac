#pragma once

// The program's one icon set: the Material Icons font, addressed by icon name ("search", "arrow_back").
// Icons that point along the reading direction are mirrored for right-to-left.

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;

namespace Icons {

bool Exists(const QString& name);

// Draws the icon as large as fits, in the middle of the rectangle. An unknown name draws nothing.
void Paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color,
           Qt::LayoutDirection direction = Qt::LeftToRight);

// Sharp at every size and density. Without a colour it takes the text colour of the application's palette.
QIcon Icon(const QString& name, const QColor& color = {});

}  // namespace Icons
