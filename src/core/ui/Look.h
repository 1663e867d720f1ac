#pragma once

// What all widgets share: the fonts, the base colours, finger scrolling, and text that mixes Arabic with numbers.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <exception>
#include <functional>

class QAbstractScrollArea;
class QLineEdit;
class QPainter;
class QWidget;

namespace Look {

constexpr int TouchTarget = 48;  // the least height of anything that a finger must hit
constexpr int Gap = 8;
constexpr int Margin = 16;
constexpr int Radius = 10;
constexpr int IconSize = 24;
constexpr int FontSize = 12;  // points
constexpr qreal DisabledOpacity = 0.45;

constexpr QColor Background{0x11, 0x19, 0x23};
constexpr QColor Surface{0x1B, 0x25, 0x33};
constexpr QColor Raised{0x2A, 0x36, 0x47};
constexpr QColor Outline{0x41, 0x50, 0x65};
constexpr QColor Text{0xFF, 0xFF, 0xFF};
constexpr QColor MutedText{0xA3, 0xB0, 0xC2};
constexpr QColor DarkText{0x11, 0x19, 0x23};
constexpr QColor Primary{0x0F, 0x76, 0x6E};
constexpr QColor PrimaryLight{0x5E, 0xD6, 0xC6};
constexpr QColor Accent{0xFB, 0xBF, 0x24};
constexpr QColor Danger{0xF8, 0x71, 0x71};
constexpr QColor Success{0x4A, 0xDE, 0x80};

// Gives the application its font, its palette and flat, finger-sized standard widgets. Later calls do nothing.
void Apply();
// For a program at a desk: the font and the colours, on standard widgets of their usual size.
void ApplyToDesktop();
// The language of the user, as far as Qt's own texts go: the direction of every window, and the translations of the
// standard buttons of Qt's dialogs, its editing menus and its file dialogs, from Qt's folder of translations. A
// language that has none there leaves them in English.
void UseLanguage(const QString& code, bool rightToLeft);
// Shows a window of a desktop program at the size that it wants, or maximised on a screen that has less room.
void ShowFitted(QWidget& window, QSize wanted);

QFont Font(int pointSize = FontSize, bool bold = false);

// `amount` 0 gives `from`, 1 gives `to`.
QColor Mix(const QColor& from, const QColor& to, qreal amount);
QColor Faded(const QColor& color, qreal opacity);
// The wanted colour where it can be read on the background, else white, near black or black, the first that can.
QColor TextOn(const QColor& background, const QColor& wanted = Text, qreal minimumContrast = 3);
// As WCAG reckons it: from 1 (the same) to 21 (black on white). Body text wants 4.5.
qreal Contrast(const QColor& one, const QColor& other);
constexpr qreal BodyTextContrast = 4.5;
// A colour chosen for another ground, made light enough or dark enough to be read on this one. Its hue stays as the
// eye sees it, so that a blue chosen for white paper is a lighter blue on a dark ground, and black there is white.
QColor ReadableOn(const QColor& ground, const QColor& wanted, qreal minimumContrast = BodyTextContrast);
// The colours of standard widgets that stand on this ground: fields and buttons a shade apart from it, and every text,
// placeholder and selection as readable as body text.
QPalette PaletteOn(const QColor& ground);

void FillRounded(QPainter& painter, const QRectF& rect, const QColor& color, qreal radius = Radius);
// The line lies inside the rectangle.
void OutlineRounded(QPainter& painter, const QRectF& rect, const QColor& color, qreal radius = Radius, qreal width = 2);

// A drag scrolls and a flick coasts; a tap still reaches the content. When a press turns into a drag, the pressed
// widget gets a release far outside itself, so act on a release inside. Switch it off while a drag means something
// else.
void EnableKineticScrolling(QAbstractScrollArea* area, bool enable = true);

// Marks signed numbers, dates and percentages so that they read left to right inside right-to-left text.
// The marks are invisible, and are for display only.
QString KeepNumbersLeftToRight(const QString& text);
// Arabic-Indic and Persian digits and their separators become 0-9 . , %
QString WesternDigits(QString text);
// Turns such digits into 0-9 as they are typed or pasted. Takes the place of the edit's validator.
void AcceptArabicDigits(QLineEdit* edit);

// Draws with the painter's font and pen: numbers kept left to right, lines evenly spaced in either script, and an
// ellipsis where the text does not fit. `flags` is an alignment, with Qt::TextWordWrap if wanted; Qt::AlignLeft is
// the side where reading starts, unless Qt::AlignAbsolute is given.
void DrawText(QPainter& painter, const QRectF& rect, const QString& text, int flags, Qt::LayoutDirection direction);
// The room that DrawText needs; words wrap when a width is given.
QSize TextSize(const QFont& font, const QString& text, int wrapWidth = 0);
// The lines into which DrawText wraps a text at that width: at spaces, a number with its short unit, and a word wider
// than the line drawn smaller rather than broken, as far as three quarters of the size allow.
QStringList LinesOf(const QFont& font, const QString& text, int wrapWidth);
// What such a wrap never breaks: the words, a number with its unit as one.
QStringList WrapWords(const QString& text);
int LineHeight(const QFont& font);

// The window that a new dialog belongs to: the topmost modal one, else the active one, else any that shows.
QWidget* FrontWindow();

// An error of a person's action that no screen caught. The application shows and logs it; without a handler it rises
// again. Controls hand their handlers' errors here rather than let them unwind Qt's event delivery, which skips its own
// clean-ups on the way.
void ReportUncaught(std::exception_ptr error);
void SetUncaughtErrorHandler(std::function<void(std::exception_ptr)> handler);

}  // namespace Look
