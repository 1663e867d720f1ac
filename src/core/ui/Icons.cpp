#include "core/ui/Icons.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

namespace {

constexpr int DesignSize = 96;

// The font turns an icon's name into a single ligature; anything else is not an icon.
QPainterPath ShapeOutline(const QString& name)
{
    QFont font("Material Icons");
    font.setPixelSize(DesignSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);

    QTextLayout layout(name, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();

    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1)
        return {};
    return runs[0].rawFont().pathForGlyph(runs[0].glyphIndexes()[0]).translated(-DesignSize / 2, DesignSize / 2);
}

QPainterPath Outline(const QString& name)
{
    static QHash<QString, QPainterPath> outlines;
    auto found = outlines.constFind(name);
    if (found == outlines.constEnd())
        found = outlines.insert(name, ShapeOutline(name));
    return *found;
}

bool FollowsReadingDirection(const QString& name)
{
    static const QSet<QString> names{"arrow_back",
                                     "arrow_forward",
                                     "chevron_left",
                                     "chevron_right",
                                     "first_page",
                                     "last_page",
                                     "navigate_next",
                                     "navigate_before",
                                     "login",
                                     "logout",
                                     "send",
                                     "undo",
                                     "redo",
                                     "list",
                                     "view_list",
                                     "sort",
                                     "play_arrow",
                                     "menu_open",
                                     "keyboard_double_arrow_left",
                                     "keyboard_double_arrow_right"};
    return names.contains(name);
}

class FontIconEngine : public QIconEngine
{
public:
    FontIconEngine(QString name, const QColor& color) : FName(std::move(name)), FColor(color) {}

    QIconEngine* clone() const override { return new FontIconEngine(FName, FColor); }
    QString iconName() override { return FName; }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = FColor.isValid() ? FColor : QGuiApplication::palette().color(QPalette::WindowText);
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.38f);
        Icons::Paint(*painter, rect, FName, color, QGuiApplication::layoutDirection());
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, picture.rect(), mode, state);
        return picture;
    }

private:
    QString FName;
    QColor FColor;
};

}  // namespace

bool Icons::Exists(const QString& name)
{
    return !Outline(name).isEmpty();
}

void Icons::Paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color,
                  Qt::LayoutDirection direction)
{
    const qreal scale = std::min(rect.width(), rect.height()) / DesignSize;
    const bool mirrored = direction == Qt::RightToLeft && FollowsReadingDirection(name);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center());
    painter.scale(mirrored ? -scale : scale, scale);
    painter.fillPath(Outline(name), color);
    painter.restore();
}

QIcon Icons::Icon(const QString& name, const QColor& color)
{
    return QIcon(new FontIconEngine(name, color));
}
