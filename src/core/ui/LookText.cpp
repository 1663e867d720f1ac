#include "core/ui/Look.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QTextLayout>
#include <QValidator>
#include <QtMath>
#include <unordered_map>

namespace {

constexpr QChar LeftToRightIsolate(0x2066);
constexpr QChar EndOfIsolate(0x2069);
constexpr qreal Unbounded = 1e6;

bool IsRightToLeftLetter(QChar letter)
{
    return letter.direction() == QChar::DirR || letter.direction() == QChar::DirAL;
}

// After a Latin word a number already runs left to right, and isolating it would tear it from that word.
bool FollowsLatinWord(const QString& text, qsizetype position)
{
    while (position-- > 0) {
        if (IsRightToLeftLetter(text[position]))
            return false;
        if (text[position].direction() == QChar::DirL)
            return true;
    }
    return false;
}

// A text without an Arabic letter (an amount, a phone number, a code) runs left to right on any screen.
bool RunsRightToLeft(const QString& text, Qt::LayoutDirection screen)
{
    return screen == Qt::RightToLeft ? std::any_of(text.begin(), text.end(), IsRightToLeftLetter)
                                     : text.isRightToLeft();
}

// Lines break at spaces, and a number keeps the short unit after it: "Butter ghee" over "250 g".
QString ForDisplay(QString text, bool rightToLeft, bool wrap)
{
    if (text.contains('\r') || text.contains('\n'))
        text.replace("\r\n", "\n").replace('\r', '\n').replace('\n', QChar::LineSeparator);
    if (wrap) {
        static const QRegularExpression unit(R"((?<=[0-9]) (?=\p{L}{1,3}(?: |$)))");
        text.replace(unit, QString(QChar::Nbsp));
    }
    return rightToLeft ? Look::KeepNumbersLeftToRight(text) : text;
}

// A word wider than the line is drawn smaller rather than broken inside it, down to three quarters of its size;
// only a longer one is broken still.
QFont FittingWords(const QFont& font, const QString& text, qreal width)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& word : Look::WrapWords(text))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    if (widest <= width || width <= 0)
        return font;
    const qreal scale = std::max(0.75, width / widest);
    QFont smaller(font);
    if (font.pixelSize() > 0)
        smaller.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
    else
        smaller.setPointSizeF(font.pointSizeF() * scale);
    return smaller;
}

void BreakIntoLines(QTextLayout& layout, bool rightToLeft, qreal width, bool wrap)
{
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
}

// Lines stand on the baseline of the Latin font: the Arabic font's own line box is far taller than its letters.
void DrawLine(QPainter& painter, const QTextLine& line, const QRectF& box, Qt::Alignment side)
{
    const QRectF ink = line.naturalTextRect();
    const qreal spare = box.width() - ink.width();
    const qreal left = box.left() + (side & Qt::AlignHCenter ? spare / 2 : side & Qt::AlignRight ? spare : 0);
    const qreal baseline = box.center().y() + QFontMetricsF(painter.font()).capHeight() / 2;
    line.draw(&painter, {left - ink.left(), qRound(baseline) - line.ascent()});
}

void DrawElided(QPainter& painter, QString text, bool rightToLeft, const QRectF& box, Qt::Alignment side)
{
    text.replace(QChar::LineSeparator, ' ');
    QTextLayout layout(QFontMetricsF(painter.font()).elidedText(text, Qt::ElideRight, box.width()), painter.font());
    BreakIntoLines(layout, rightToLeft, box.width(), false);
    DrawLine(painter, layout.lineAt(0), box, side);
}

class DigitConverter : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& text, int&) const override
    {
        text = Look::WesternDigits(text);
        return Acceptable;
    }
};

// Every repaint draws the same texts again, and shaping them is what costs. Widgets live on one thread.
const QTextLayout& LaidOut(const QFont& font, const QString& text, bool rightToLeft, qreal width, bool wrap)
{
    struct Key
    {
        QString Font, Text;
        qreal Width;
        bool RightToLeft, Wrap;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const
        {
            return qHashMulti(0, key.Font, key.Text, key.Width, key.RightToLeft, key.Wrap);
        }
    };
    static std::unordered_map<Key, std::unique_ptr<QTextLayout>, KeyHash> known;
    constexpr size_t MostKnown = 2048;
    Key key{font.key(), text, width, rightToLeft, wrap};
    if (const auto found = known.find(key); found != known.end())
        return *found->second;
    if (known.size() >= MostKnown)
        known.clear();
    auto layout = std::make_unique<QTextLayout>(ForDisplay(text, rightToLeft, wrap), font);
    BreakIntoLines(*layout, rightToLeft, width, wrap);
    return *(known[std::move(key)] = std::move(layout));
}

}  // namespace

QString Look::KeepNumbersLeftToRight(const QString& text)
{
    static const QRegularExpression number(R"((?<![\p{L}0-9])[-+]?[0-9]++(?:[.,:/-][0-9]++)*+%?(?![A-Za-z]))");
    QString marked;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& match : number.globalMatch(text)) {
        const QStringView found = match.capturedView();
        const bool wouldTurn = found.contains('-') || found.contains('+') || found.contains('%');
        if (!wouldTurn || FollowsLatinWord(text, match.capturedStart()))
            continue;
        marked.append(QStringView(text).mid(copied, match.capturedStart() - copied));
        marked.append(LeftToRightIsolate).append(found).append(EndOfIsolate);
        copied = match.capturedEnd();
    }
    return copied == 0 ? text : marked.append(QStringView(text).mid(copied));
}

QString Look::WesternDigits(QString text)
{
    for (QChar& letter : text) {
        if (letter.isDigit())
            letter = QChar('0' + letter.digitValue());
        else if (letter == u'\u066B')
            letter = '.';
        else if (letter == u'\u066C')
            letter = ',';
        else if (letter == u'\u066A')
            letter = '%';
    }
    return text;
}

void Look::AcceptArabicDigits(QLineEdit* edit)
{
    edit->setValidator(new DigitConverter(edit));
}

int Look::LineHeight(const QFont& font)
{
    return qCeil(QFontMetricsF(font).height() * 1.1);
}

namespace {

QSize MeasureText(const QFont& unfitted, const QString& text, int wrapWidth)
{
    const bool rightToLeft = RunsRightToLeft(text, Qt::RightToLeft);
    const bool wrap = wrapWidth > 0;
    const QFont font = wrap ? FittingWords(unfitted, text, wrapWidth) : unfitted;
    QTextLayout layout(ForDisplay(text, rightToLeft, wrap), font);
    BreakIntoLines(layout, rightToLeft, wrap ? wrapWidth : Unbounded, wrap);

    qreal width = 0;
    for (int index = 0; index < layout.lineCount(); ++index)
        width = std::max(width, layout.lineAt(index).naturalTextWidth());
    return {qCeil(width) + 1, layout.lineCount() * Look::LineHeight(font)};
}

}  // namespace

QStringList Look::WrapWords(const QString& text)
{
    QStringList words;
    for (const QString& line : ForDisplay(text, false, true).split(QChar::LineSeparator))
        words += line.split(u' ', Qt::SkipEmptyParts);
    return words;
}

QStringList Look::LinesOf(const QFont& font, const QString& text, int wrapWidth)
{
    const bool rightToLeft = RunsRightToLeft(text, Qt::RightToLeft);
    const QTextLayout& layout = LaidOut(FittingWords(font, text, wrapWidth), text, rightToLeft, wrapWidth, true);
    QStringList lines;
    for (int index = 0; index < layout.lineCount(); ++index) {
        const QTextLine line = layout.lineAt(index);
        lines << layout.text().mid(line.textStart(), line.textLength()).replace(QChar::Nbsp, u' ').trimmed();
    }
    return lines;
}

QSize Look::TextSize(const QFont& font, const QString& text, int wrapWidth)
{
    // Layouts ask for the same sizes again and again, and shaping a text is what costs. Widgets live on one thread.
    struct Key
    {
        QString Font, Text;
        int Width;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const { return qHashMulti(0, key.Font, key.Text, key.Width); }
    };
    static std::unordered_map<Key, QSize, KeyHash> known;
    constexpr size_t MostKnown = 4096;
    Key key{font.key(), text, wrapWidth};
    if (const auto found = known.find(key); found != known.end())
        return found->second;
    if (known.size() >= MostKnown)
        known.clear();
    return known[std::move(key)] = MeasureText(font, text, wrapWidth);
}

void Look::DrawText(QPainter& painter, const QRectF& rect, const QString& text, int flags,
                    Qt::LayoutDirection direction)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    const bool rightToLeft = RunsRightToLeft(text, direction);
    const bool wrap = flags & Qt::TextWordWrap;
    const QFont unfitted = painter.font();
    const auto restore = qScopeGuard([&] { painter.setFont(unfitted); });
    if (wrap)
        painter.setFont(FittingWords(unfitted, text, rect.width()));
    const QTextLayout& layout = LaidOut(painter.font(), text, rightToLeft, rect.width(), wrap);

    const Qt::Alignment side = QStyle::visualAlignment(direction, Qt::Alignment(flags));
    const int lineHeight = LineHeight(painter.font());
    const int shown = std::clamp(int(rect.height()) / lineHeight, 1, layout.lineCount());
    const qreal spare = rect.height() - shown * lineHeight;
    const qreal top = rect.top() + (flags & Qt::AlignTop ? 0 : flags & Qt::AlignBottom ? spare : spare / 2);

    for (int index = 0; index < shown; ++index) {
        const QTextLine line = layout.lineAt(index);
        const QRectF box(rect.left(), top + index * lineHeight, rect.width(), lineHeight);
        if (index == shown - 1 && shown < layout.lineCount())
            DrawElided(painter, layout.text().mid(line.textStart()), rightToLeft, box, side);
        else if (line.naturalTextWidth() > rect.width())
            DrawElided(painter, layout.text().mid(line.textStart(), line.textLength()), rightToLeft, box, side);
        else
            DrawLine(painter, line, box, side);
    }
}
