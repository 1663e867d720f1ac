#include "core/ui/Look.h"

#include "core/ui/FlatStyle.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

std::function<void(std::exception_ptr)> UncaughtErrorHandler;

void DrawRounded(QPainter& painter, const QRectF& rect, qreal radius, const QPen& pen, const QBrush& brush)
{
    radius = std::clamp(radius, 0.0, std::max(0.0, std::min(rect.width(), rect.height()) / 2));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

qreal Luminance(const QColor& color)
{
    const auto linear = [](qreal channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

QPalette BasePalette()
{
    QPalette palette(Look::Raised, Look::Surface);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText}) {
        palette.setColor(role, Look::Text);
        palette.setColor(QPalette::Disabled, role, Look::Faded(Look::Text, 0.4));
    }
    palette.setColor(QPalette::Base, Look::Raised);
    palette.setColor(QPalette::AlternateBase, Look::Surface);
    palette.setColor(QPalette::Highlight, Look::Primary);
    palette.setColor(QPalette::PlaceholderText, Look::MutedText);
    palette.setColor(QPalette::Link, Look::PrimaryLight);
    palette.setColor(QPalette::Mid, Look::Outline);
    palette.setColor(QPalette::ToolTipBase, Look::Raised);
    palette.setColor(QPalette::ToolTipText, Look::Text);
    return palette;
}

}  // namespace

void Look::Apply()
{
    if (qApp->property("lookApplied").toBool())
        return;
    qApp->setProperty("lookApplied", true);
    QApplication::setStyle(new FlatStyle);
    QApplication::setPalette(BasePalette());
    QApplication::setFont(Font());
}

QFont Look::Font(int pointSize, bool bold)
{
    QFont font(QStringList{"Noto Sans", "Noto Sans Arabic"}, pointSize, bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);  // a tablet turns, and its subpixels with it
    return font;
}

QColor Look::Mix(const QColor& from, const QColor& to, qreal amount)
{
    const auto mix = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return {mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue())};
}

QColor Look::Faded(const QColor& color, qreal opacity)
{
    return {color.red(), color.green(), color.blue(), qRound(color.alpha() * opacity)};
}

qreal Look::Contrast(const QColor& one, const QColor& other)
{
    const qreal ratio = (Luminance(one) + 0.05) / (Luminance(other) + 0.05);
    return std::max(ratio, 1 / ratio);
}

QColor Look::TextOn(const QColor& background, const QColor& wanted, qreal minimumContrast)
{
    if (wanted.isValid() && Contrast(background, wanted) >= minimumContrast)
        return wanted;
    // On a middling ground neither white nor the dark text may reach what body text needs, and black then does.
    const QColor candidates[] = {Text, DarkText, QColor(Qt::black)};
    for (const QColor& candidate : candidates)
        if (Contrast(background, candidate) >= minimumContrast)
            return candidate;
    return *std::ranges::max_element(
        candidates, {}, [&background](const QColor& candidate) { return Contrast(background, candidate); });
}

void Look::FillRounded(QPainter& painter, const QRectF& rect, const QColor& color, qreal radius)
{
    DrawRounded(painter, rect, radius, Qt::NoPen, color);
}

void Look::OutlineRounded(QPainter& painter, const QRectF& rect, const QColor& color, qreal radius, qreal width)
{
    const qreal half = width / 2;
    DrawRounded(painter, rect.adjusted(half, half, -half, -half), radius - half, QPen(color, width), Qt::NoBrush);
}

QWidget* Look::FrontWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog))
            return window;
    return nullptr;
}

void Look::ReportUncaught(std::exception_ptr error)
{
    if (!UncaughtErrorHandler)
        std::rethrow_exception(error);
    UncaughtErrorHandler(std::move(error));
}

void Look::SetUncaughtErrorHandler(std::function<void(std::exception_ptr)> handler)
{
    UncaughtErrorHandler = std::move(handler);
}
