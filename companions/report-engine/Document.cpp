#include "Document.h"

#include "core/RepVariables.h"
#include "core/ui/Look.h"
#include "platform/Pictures.h"

#include <QPagedPaintDevice>
#include <QRegularExpression>
#include <QStyle>
#include <QTextLayout>

namespace {

constexpr qreal PageMargin = 36;
constexpr qreal FooterHeight = 22;
constexpr qreal Padding = 4;
constexpr qreal Gap = 10;
constexpr qreal Rule = 0.5;
constexpr qreal TableFontSize = 9;
constexpr qreal LineSpacing = 1.55;
constexpr qreal WidestTextColumn = 130;        // before its texts wrap, when room is short
constexpr qreal SmallestUnwrappedScale = 0.9;  // of the type, before texts wrap
constexpr qreal NarrowestTextColumn = 40;      // however short its words
// Text is shaped at this multiple of its size, so that whole-pixel fonts and metrics are fine enough.
constexpr qreal Fineness = 10;

// Figures stand under each other by their last digit, in both directions.
constexpr Qt::Alignment FigureAlignment = Qt::AlignRight | Qt::AlignAbsolute;

constexpr QColor Muted{0x5A, 0x65, 0x75};
constexpr QColor RuleColour{0xC9, 0xCF, 0xD8};
constexpr QColor Shade{0xE9, 0xED, 0xF2};

// Shapes the text into lines of that width, evenly spaced; answers the size that they take.
QSizeF Shape(QTextLayout& layout, const QString& text, qreal size, bool bold, qreal width, QTextOption option)
{
    QFont font = Look::Font(Look::FontSize, bold);
    font.setPixelSize(qRound(size * Fineness));
    font.setHintingPreference(QFont::PreferNoHinting);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setFont(font);
    layout.setTextOption(option);
    layout.setText(Look::KeepNumbersLeftToRight(text)
                       .replace("\r\n", "\n")
                       .replace('\r', '\n')
                       .replace('\n', QChar::LineSeparator));

    const qreal pitch = size * LineSpacing * Fineness;
    const qreal baseline = size * 1.12 * Fineness;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width * Fineness);
        line.setPosition({0, line.lineNumber() * pitch + baseline - line.ascent()});
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(widest, std::max(1, layout.lineCount()) * pitch) / Fineness;
}

QString LeftToRight(const QString& text)
{
    return text.isEmpty() ? text : QChar(0x2066) + text + QChar(0x2069);
}

// Each part of a line keeps its own reading order, so that a date after a name in another script stays whole.
QString Isolated(const QString& text)
{
    return text.isEmpty() ? text : QChar(0x2068) + text + QChar(0x2069);
}

// An amount in the company's picture, in Latin or Arabic digits: its figures grouped by thousands or with decimals, as
// a number, a date or a code is not. It may be followed by its currency's code, a short word of letters, dots or
// currency signs, but not by a percent sign.
bool IsAmount(const QString& text)
{
    static const QRegularExpression amount(
        QString(R"(^([-\x{2212}]?(?:D{1,3}(?:[,.\x{066C}]D{3})+|D+)(?:[.,\x{066B}]D+)?))"
                R"((?: (?=\S*[\p{L}\p{Sc}])[\p{L}\p{M}\p{Sc}.]{1,6})?$)")
            .replace(u'D', R"([0-9\x{0660}-\x{0669}\x{06F0}-\x{06F9}])"));
    static const QRegularExpression separator(R"([,.\x{066B}\x{066C}])");
    const QRegularExpressionMatch found = amount.match(text.trimmed());
    return found.hasMatch() && found.captured(1).contains(separator);
}

QString Joined(QStringList texts)
{
    texts.removeAll(QString());
    return texts.join("  ·  ");
}

qreal Sum(const QList<qreal>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

// The document is named by its caption, such as the type of a bill. A line "||..." only opens a group of variables
// for a template; its name stands in for a job without a caption.
QString TitleOf(const PrintJob& job)
{
    if (!job.RepCaption.trimmed().isEmpty())
        return job.RepCaption.trimmed();
    const auto group = std::ranges::find_if(job.Variables, [](const QString& line) { return line.startsWith("||"); });
    return group == job.Variables.end() ? QString() : group->mid(2);
}

QList<TReportGrid> TablesOf(const PrintJob& job)
{
    QList<TReportGrid> tables = job.Grids;
    for (const PrintedTable& table : job.ReportTables) {
        TReportGrid& grid = tables.emplace_back(TReportGrid{.Title = table.TableCaption, .Rows = table.TableArray});
        for (const QStringList& row : table.TableArray)
            grid.Columns.resize(std::max(grid.Columns.size(), row.size()));
    }
    tables.removeIf([](const TReportGrid& grid) { return grid.Columns.isEmpty(); });
    return tables;
}

}  // namespace

Document::Document(const PrintJob& job, const ReportEngineSetup& setup, Qt::LayoutDirection direction)
    : FSetup(setup), FDirection(direction)
{
    const QList<TReportGrid> tables = TablesOf(job);
    QList<ColumnWidths> widths;
    for (const TReportGrid& table : tables) {
        widths << WidthsOf(table);
        // Turned, the page keeps longer texts on one line and the type larger.
        FLandscape = FLandscape || Fit(table, widths.last(), WidestTextColumn).FontSize < TableFontSize * 0.85;
    }

    QList<TableLayout> layouts;
    for (qsizetype index = 0; index < tables.size(); ++index)
        layouts << Fit(tables[index], widths[index], 0);

    FY = PageMargin;
    const QString title = TitleOf(job);
    AddHeader(title);
    // The lines above a table are written as large as its rows.
    AddLines(LinesOf(job.Variables), layouts.isEmpty() ? TextStyle().Size : layouts.first().FontSize);
    for (qsizetype index = 0; index < tables.size(); ++index)
        AddTable(tables[index], layouts[index]);
    AddTotals(LinesOf(job.Totals));
    AddFooters(title);
}

QPageLayout Document::PageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), FLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, {});
}

QSizeF Document::PageSize() const
{
    return FLandscape ? QSizeF(842, 595) : QSizeF(595, 842);
}

qreal Document::Width() const
{
    return PageSize().width() - 2 * PageMargin;
}

QList<Document::Line> Document::LinesOf(const QStringList& texts)
{
    QList<Line> lines;
    for (const QString& text : texts) {
        if (!text.startsWith("||"))
            lines << Line{text.section('|', 0, 0), text.section('|', 1)};
    }
    return lines;
}

QSizeF Document::Measure(const QString& text, const TextStyle& style, qreal width)
{
    QTextLayout layout;
    return Shape(layout, text, style.Size, style.Bold, std::min(width, 5000.0), {});
}

// What each column needs to keep its title and its values on one line, what it needs when only its title wraps, and
// the least that keeps the words of both whole.
Document::ColumnWidths Document::WidthsOf(const TReportGrid& grid)
{
    ColumnWidths widths;
    for (qsizetype column = 0; column < grid.Columns.size(); ++column) {
        const QString& title = grid.Columns[column].Title;
        qreal titleWord = 0;
        for (const QString& word : title.split(' '))
            titleWord = std::max(titleWord, Measure(word, {TableFontSize, true}).width());
        QSet<QString> texts;
        QSet<QString> words;
        for (const QStringList& row : grid.Rows)
            texts << row.value(column);
        texts.remove(QString());
        widths.Empty << texts.isEmpty();
        qreal widestValue = 0;
        for (const QString& text : std::as_const(texts)) {
            widestValue = std::max(widestValue, Measure(text, {TableFontSize}).width());
            for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
                words << word;
        }
        const bool isNumber = grid.Columns[column].IsNumber;
        const qreal natural = std::max(Measure(title, {TableFontSize, true}).width(), widestValue);
        const qreal wrappedTitle = std::max({titleWord, widestValue, isNumber ? 0 : NarrowestTextColumn});
        qreal narrowest = wrappedTitle;
        if (!isNumber) {
            narrowest = std::max(titleWord, NarrowestTextColumn);
            for (const QString& word : std::as_const(words))
                narrowest = std::max(narrowest, Measure(word, {TableFontSize}).width());
        }
        const auto padded = [&](qreal width) { return std::min(width, natural) * 1.03 + 2 * Padding; };
        widths.Natural << padded(natural);
        widths.WrappedTitle << padded(wrappedTitle);
        widths.Narrowest << padded(narrowest);
    }
    return widths;
}

// When room is short, the type shrinks a little first; then the titles over texts wrap, then the columns that hold
// nothing give up their room, then the texts wrap, down to `floor` or to their longest word, then the titles over
// figures, and then the type shrinks further. A figure is never cut or wrapped, and a title over figures wraps only
// when nothing else gives way.
Document::TableLayout Document::Fit(const TReportGrid& grid, const ColumnWidths& natural, qreal floor) const
{
    QList<qreal> widths = natural.Natural;
    const qreal room = Width() / SmallestUnwrappedScale;
    const auto narrow = [&](bool figures, const QList<qreal>& least, qreal lowest) {
        for (qreal limit = Width(); Sum(widths) > room && limit >= lowest && limit > 0; limit -= 5) {
            for (qsizetype column = 0; column < widths.size(); ++column) {
                if (grid.Columns[column].IsNumber == figures)
                    widths[column] = std::min(widths[column], std::max(limit, least[column]));
            }
        }
    };
    narrow(false, natural.WrappedTitle, 0);
    for (qsizetype column = 0; column < widths.size() && Sum(widths) > room; ++column) {
        if (natural.Empty[column])
            widths[column] = 0;
    }
    narrow(false, natural.Narrowest, floor);
    narrow(true, natural.WrappedTitle, 0);
    const qreal scale = Width() / Sum(widths);
    for (qreal& width : widths)
        width *= scale;
    return {std::max(1.0, std::floor(TableFontSize * std::min(scale, 1.0) * Fineness) / Fineness), widths};
}

QString Document::Variable(const char* path) const
{
    const TQorvanRepVariable* variable = FSetup.Variables->GetVarByName(QString("FirmaINfo.") + path);
    return variable ? variable->Value.Text.trimmed() : QString();
}

bool Document::MakeRoom(qreal height)
{
    if (FY + height <= PageSize().height() - PageMargin - FooterHeight || FY == PageMargin)
        return false;
    FPages.emplace_back();
    FY = PageMargin;
    return true;
}

void Document::Put(qreal x, qreal width, qreal height, const QString& text, const TextStyle& style)
{
    if (!text.isEmpty())
        FPages.last() << Piece{{x, FY, width, height}, text, style};
}

void Document::Fill(qreal x, qreal width, qreal height, const QColor& colour)
{
    FPages.last() << Piece{{x, FY, width, height}, {}, {.Colour = colour}};
}

void Document::PutParagraph(const QString& text, const TextStyle& style)
{
    if (text.isEmpty())
        return;
    const qreal height = Measure(text, style, Width()).height();
    MakeRoom(height);
    Put(0, Width(), height, text, style);
    FY += height;
}

void Document::AddHeader(const QString& heading)
{
    const TextStyle small{.Size = 8.5, .Colour = Muted};
    PutParagraph(Variable("FirmaName"), {15, true});
    PutParagraph(Joined({Variable("FirmaWork"), Variable("FirmaAddress")}), small);
    // Numbers and addresses read from the left, also inside right-to-left text.
    QStringList contacts;
    for (const char* path : {"FirmaTel1", "FirmaMob", "FirmaEmail", "FirmaWebSite"})
        contacts << LeftToRight(Variable(path));
    PutParagraph(Joined(contacts), small);
    FY += Gap / 2;
    Fill(0, Width(), 1.5, Look::Primary);
    FY += Gap;
    PutParagraph(heading, {14, true, Qt::AlignHCenter, Look::Primary});
    FY += Gap / 2;
}

// Two to a row.
void Document::AddLines(const QList<Line>& lines, qreal size)
{
    const TextStyle captionStyle{.Size = size, .Colour = Muted};
    const TextStyle valueStyle{.Size = size, .Bold = true};
    const TextStyle amountStyle{.Size = size, .Bold = true, .Alignment = FigureAlignment};
    const qreal half = (Width() - Gap) / 2;
    const qreal captionWidth = half * 0.38;
    const qreal valueWidth = half - captionWidth - Padding;

    for (qsizetype first = 0; first < lines.size(); first += 2) {
        const QList<Line> row = lines.mid(first, 2);
        QList<QSizeF> sizes;
        qreal height = 0;
        for (const Line& line : row) {
            sizes << Measure(line.Caption, captionStyle, captionWidth) << Measure(line.Value, valueStyle, valueWidth);
            height = std::max({height, sizes[sizes.size() - 2].height(), sizes.last().height()});
        }
        MakeRoom(height);
        // A caption stands beside the first line of a long value.
        qreal x = 0;
        for (qsizetype index = 0; index < row.size(); ++index) {
            Put(x, captionWidth, sizes[2 * index].height(), row[index].Caption, captionStyle);
            Put(x + captionWidth + Padding, valueWidth, sizes[2 * index + 1].height(), row[index].Value,
                IsAmount(row[index].Value) ? amountStyle : valueStyle);
            x += half + Gap;
        }
        FY += height + 2;
    }
    FY += Gap;
}

// Under the far end of the table, where its amounts stand, and on one page. A long value widens the block.
void Document::AddTotals(const QList<Line>& lines)
{
    const TextStyle captionStyle{.Colour = Muted};
    const TextStyle valueStyle{.Bold = true, .Alignment = FigureAlignment};
    const qreal captionWidth = 130;
    qreal valueWidth = 190;
    for (const Line& line : lines)
        valueWidth = std::max(valueWidth, Measure(line.Value, valueStyle).width() + Padding);
    valueWidth = std::min(valueWidth, Width() - captionWidth - Padding);
    const qreal x = Width() - captionWidth - valueWidth - Padding;

    QList<qreal> heights;
    for (const Line& line : lines)
        heights << std::max(Measure(line.Caption, captionStyle, captionWidth).height(),
                            Measure(line.Value, valueStyle, valueWidth).height()) +
                       Padding;
    MakeRoom(Sum(heights));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        MakeRoom(heights[index]);
        Put(x, captionWidth, heights[index], lines[index].Caption, captionStyle);
        Put(x + captionWidth + Padding, valueWidth, heights[index], lines[index].Value, valueStyle);
        FY += heights[index];
        Fill(x, Width() - x, Rule, RuleColour);
    }
}

void Document::AddTable(const TReportGrid& grid, const TableLayout& layout)
{
    const qreal padding = Padding * layout.FontSize / TableFontSize;
    const auto styleOf = [&](qsizetype column, bool isTitle) {
        return TextStyle{layout.FontSize, isTitle, grid.Columns[column].IsNumber ? FigureAlignment : Qt::AlignLeft};
    };
    const auto heightOf = [&](const QStringList& row, bool isTitle) {
        qreal height = 0;
        for (qsizetype column = 0; column < layout.Widths.size(); ++column) {
            if (layout.Widths[column] > 0)
                height = std::max(
                    height,
                    Measure(row.value(column), styleOf(column, isTitle), layout.Widths[column] - 2 * padding).height());
        }
        return height + padding * 1.5;
    };
    const auto putRow = [&](const QStringList& row, bool isTitle, qreal height) {
        if (isTitle)
            Fill(0, Width(), height, Shade);
        qreal x = 0;
        for (qsizetype column = 0; column < layout.Widths.size(); x += layout.Widths[column++]) {
            if (layout.Widths[column] > 0)
                Put(x + padding, layout.Widths[column] - 2 * padding, height, row.value(column),
                    styleOf(column, isTitle));
        }
        FY += height;
        Fill(0, Width(), Rule, RuleColour);
    };

    QStringList titles;
    for (const TReportGrid::Column& column : grid.Columns)
        titles << column.Title;
    const qreal titleHeight = titles.join("").isEmpty() ? 0 : heightOf(titles, true);

    QList<qreal> heights;
    for (const QStringList& row : grid.Rows)
        heights << heightOf(row, false);
    // A row with those that it keeps with: the room that they need together. A run that no page holds breaks where
    // the page ends, as other rows do; moving it would only leave a page empty.
    const qreal page = PageSize().height() - 2 * PageMargin - FooterHeight - titleHeight;
    const auto keptHeight = [&](qsizetype first) {
        qreal height = heights.value(first);
        for (qsizetype row = first; grid.KeepWithNext.value(row) && row + 1 < heights.size();)
            height += heights[++row];
        return height <= page ? height : heights.value(first);
    };

    PutParagraph(grid.Title, {11, true});
    MakeRoom(titleHeight + keptHeight(0));
    putRow(titles, true, titleHeight);
    for (qsizetype row = 0; row < grid.Rows.size(); ++row) {
        // Only the first of a run that keeps together makes room for the run.
        const bool kept = row > 0 && grid.KeepWithNext.value(row - 1);
        if (MakeRoom(kept ? heights[row] : keptHeight(row)))
            putRow(titles, true, titleHeight);
        putRow(grid.Rows[row], false, heights[row]);
    }
    FY += Gap;
}

// A loose page still says what it belongs to.
void Document::AddFooters(const QString& heading)
{
    const qreal top = PageSize().height() - PageMargin - FooterHeight + Gap;
    const qreal height = FooterHeight - Gap + Padding;
    const QString stamp =
        Joined({Isolated(heading), Isolated(Variable("UserName")), Isolated(FormatDateTime("dd/mm/yyyy hh:nn", Now())),
                Isolated(FSetup.FooterName), Isolated(FSetup.FooterWebAddress)});
    for (int page = 0; page < PageCount(); ++page) {
        FPages[page] << Piece{{0, top, Width(), Rule}, {}, {.Colour = RuleColour}}
                     << Piece{{0, top, Width() * 0.85, height}, stamp, {.Size = 7.5, .Colour = Muted}}
                     << Piece{{0, top, Width(), height},
                              QString("%1/%2").arg(page + 1).arg(PageCount()),
                              {7.5, false, Qt::AlignRight, Muted}};
    }
}

void Document::PaintPage(QPainter& painter, int page, const QSizeF& size) const
{
    const qreal scale = std::min(size.width() / PageSize().width(), size.height() / PageSize().height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale / Fineness, scale / Fineness);
    for (const Piece& piece : FPages[page]) {
        QRectF rect = piece.Rect;
        rect.moveLeft(PageMargin + (FDirection == Qt::RightToLeft ? Width() - rect.right() : rect.left()));
        if (piece.Text.isEmpty()) {
            painter.fillRect(QRectF(rect.topLeft() * Fineness, rect.size() * Fineness), piece.Style.Colour);
            continue;
        }
        QTextOption option(QStyle::visualAlignment(FDirection, piece.Style.Alignment));
        option.setTextDirection(FDirection);
        QTextLayout layout;
        const qreal height =
            Shape(layout, piece.Text, piece.Style.Size, piece.Style.Bold, rect.width(), option).height();
        painter.setPen(piece.Style.Colour);
        layout.draw(&painter, QPointF(rect.left(), rect.center().y() - height / 2) * Fineness);
    }
    painter.restore();
}

QImage Document::PageImage(int page, qreal width) const
{
    QImage image((PageSize() * width / PageSize().width()).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, page, image.size());
    return image;
}

bool Document::PaintAll(QPagedPaintDevice& device) const
{
    device.setPageOrientation(PageLayout().orientation());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int page = 0; page < PageCount(); ++page) {
        if (page > 0 && !device.newPage())
            return false;
        PaintPage(painter, page, QSizeF(device.width(), device.height()));
    }
    return painter.end();
}
