#include "core/ui/Look.h"

#include "core/ui/FlatStyle.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPainter>
#include <QScreen>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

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

// Oklab, in which equal steps look equal and a colour keeps its hue as its lightness changes.
struct Lab
{
    qreal L, a, b;
};

qreal ToLinear(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

qreal FromLinear(qreal channel)
{
    return channel <= 0.0031308 ? channel * 12.92 : 1.055 * std::pow(channel, 1 / 2.4) - 0.055;
}

Lab ToLab(const QColor& color)
{
    const qreal r = ToLinear(color.redF()), g = ToLinear(color.greenF()), b = ToLinear(color.blueF());
    const qreal l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const qreal m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const qreal s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Empty when the colour lies outside what a screen shows.
std::optional<QColor> FromLab(const Lab& lab)
{
    const qreal l = std::pow(lab.L + 0.3963377774 * lab.a + 0.2158037573 * lab.b, 3);
    const qreal m = std::pow(lab.L - 0.1055613458 * lab.a - 0.0638541728 * lab.b, 3);
    const qreal s = std::pow(lab.L - 0.0894841775 * lab.a - 1.2914855480 * lab.b, 3);
    const qreal linear[] = {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
                            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
                            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
    constexpr qreal Slack = 1e-4;
    for (const qreal channel : linear)
        if (channel < -Slack || channel > 1 + Slack)
            return std::nullopt;
    const auto channel = [](qreal value) { return std::clamp(FromLinear(std::clamp(value, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(linear[0])), float(channel(linear[1])), float(channel(linear[2])));
}

// The colour of that lightness and hue, with as much of the chroma as a screen can show.
QColor AtLightness(const Lab& lab, qreal lightness)
{
    qreal inside = 0, outside = 1;
    if (const auto whole = FromLab({lightness, lab.a, lab.b}))
        return *whole;
    for (int step = 0; step < 16; ++step) {
        const qreal middle = (inside + outside) / 2;
        (FromLab({lightness, lab.a * middle, lab.b * middle}) ? inside : outside) = middle;
    }
    return FromLab({lightness, lab.a * inside, lab.b * inside}).value_or(QColor());
}

qreal Luminance(const QColor& color)
{
    return 0.2126 * ToLinear(color.redF()) + 0.7152 * ToLinear(color.greenF()) + 0.0722 * ToLinear(color.blueF());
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

void Look::ApplyToDesktop()
{
    QApplication::setStyle("Fusion");
    QApplication::setPalette(PaletteOn(Surface));
    QApplication::setFont(Font(10));
}

void Look::UseLanguage(const QString& code, bool rightToLeft)
{
    QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    static std::unique_ptr<QTranslator> translator;
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(code), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        translator.reset();
}

void Look::ShowFitted(QWidget& window, QSize wanted)
{
    // Room for the title bar and the edges that a window manager adds.
    constexpr QSize Edges{16, 48};
    const QScreen* screen = window.screen();
    const QSize room = screen ? screen->availableGeometry().size() - Edges : wanted;
    window.resize(wanted.boundedTo(room));
    if (wanted.boundedTo(room) == wanted)
        window.show();
    else
        window.showMaximized();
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

QColor Look::ReadableOn(const QColor& ground, const QColor& wanted, qreal minimumContrast)
{
    if (!wanted.isValid() || Contrast(ground, wanted) >= minimumContrast)
        return wanted.isValid() ? wanted : TextOn(ground, Text, minimumContrast);
    // A deep colour chosen for paper stands as far from a dark ground as it stood from the paper, and further where
    // that is short: black becomes white. Elsewhere the lightness moves only as far as it must.
    const bool lighter = Contrast(ground, Qt::white) >= Contrast(ground, Qt::black);
    const Lab lab = ToLab(wanted);
    qreal lightness = lighter ? std::max(lab.L, 1 - lab.L) : lab.L;
    for (int step = 0; step <= 50; ++step) {
        const QColor ink = AtLightness(lab, std::clamp(lightness, 0.0, 1.0));
        if (ink.isValid() && Contrast(ground, ink) >= minimumContrast)
            return ink;
        lightness += lighter ? 0.02 : -0.02;
    }
    return TextOn(ground, Text, minimumContrast);
}

QPalette Look::PaletteOn(const QColor& ground)
{
    const bool dark = Contrast(ground, Qt::white) >= Contrast(ground, Qt::black);
    // On a dark ground the fields stand a little lighter, so that the outlines of their check marks show.
    const QColor button = dark ? Mix(ground, Qt::white, 0.16) : Mix(ground, Qt::black, 0.08);
    const QColor field = dark ? Mix(ground, Qt::white, 0.07) : Mix(ground, Qt::white, 0.75);
    QPalette palette(button, ground);
    palette.setColor(QPalette::Base, field);
    palette.setColor(QPalette::AlternateBase, Mix(field, ground, 0.5));
    const std::pair<QPalette::ColorRole, QColor> texts[] = {
        {QPalette::WindowText, ground}, {QPalette::ButtonText, button}, {QPalette::Text, field}};
    for (const auto& [role, under] : texts) {
        const QColor ink = TextOn(under, Text, BodyTextContrast);
        palette.setColor(role, ink);
        palette.setColor(QPalette::Disabled, role, Mix(ink, under, 0.5));
    }
    palette.setColor(QPalette::PlaceholderText, ReadableOn(field, Mix(TextOn(field, Text), field, 0.4)));
    palette.setColor(QPalette::BrightText, ReadableOn(ground, Danger));
    palette.setColor(QPalette::Highlight, Primary);
    palette.setColor(QPalette::HighlightedText, TextOn(Primary, Text, BodyTextContrast));
    palette.setColor(QPalette::Link, ReadableOn(field, PrimaryLight));
    palette.setColor(QPalette::ToolTipBase, dark ? Raised : QColor(Qt::white));
    palette.setColor(QPalette::ToolTipText, dark ? Text : DarkText);
    return palette;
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
