#include "Grids/view/GridPainter.h"

#include "Grids/GridIcons.h"
#include "Grids/table/GridValues.h"
#include "core/ui/Icons.h"

namespace {

constexpr int Padding = 12;
constexpr int NarrowPadding = 6;
static_assert(GridPainter::CellWidthBeyondText == 2 * Padding + 2);
constexpr int NarrowWidth = 96;
constexpr int TextMargin = 8;
constexpr int FilterButtonWidth = 36;
constexpr int SortMarkWidth = 20;
// What a figure drawn smaller keeps free of its room, against the rounding of the smaller font.
constexpr double FigureMargin = 0.95;
constexpr int SmallIcon = 18;

// For marks and icons, which want less contrast than text: keeps the hue of a colour chosen for another ground.
QColor Legible(const QColor& wanted, const QColor& ground)
{
    const bool deepOnDark = ground.lightnessF() < 0.5 && wanted.lightnessF() < 0.55;
    QColor ink = deepOnDark ? Look::Mix(wanted, Qt::white, 0.45) : wanted;
    for (int step = 0; step < 6 && Look::TextOn(ground, ink) != ink; ++step)
        ink = Look::Mix(ink, Look::TextOn(ground), 0.25);
    return Look::TextOn(ground, ink);
}

QFont Scaled(QFont font, double factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(font.pixelSize() * factor));
    return font;
}

// A narrow cell has the narrow padding, and the padding grows with the width above that, so that a wider cell never
// has less room inside.
int PaddingFor(int width)
{
    return std::clamp((width - NarrowWidth) / 2 + NarrowPadding, NarrowPadding, Padding);
}

QRect Padded(const QRect& rect)
{
    const int padding = PaddingFor(rect.width());
    return rect.adjusted(padding, 0, -padding, 0);
}

QString WithPlainBreaks(QString text)
{
    return text.replace("\r\n", "\n").replace(u'\r', u'\n');
}

QRect Square(const QRect& room, int side)
{
    QRect square(0, 0, side, side);
    square.moveCenter(room.center());
    return square;
}

}  // namespace

QColor GridPainter::LegibleInk(const QColor& wanted, const QColor& ground)
{
    return Look::ReadableOn(ground, wanted, RowTextContrast);
}

QFont GridPainter::Font(TGridFontSize size, bool bold) const
{
    const double factor = std::array{0.87, 1.0, 1.15, 1.3}[size] * FGrid.Zoom();
    QFont font = factor == 1 ? FGrid.font() : Scaled(FGrid.font(), factor);
    if (bold)
        font.setBold(true);
    return font;
}

// Amounts stand at the right in both directions, so that their digits line up.
Qt::Alignment GridPainter::Alignment(const TQorvanGridCol& col) const
{
    if (col.TextAlign)
        return QStyle::visualAlignment(FGrid.layoutDirection(), col.TextAlign & Qt::AlignHorizontal_Mask);
    if (col.DataType() == dtBoolean || col.DataType() == dtPic)
        return Qt::AlignHCenter;
    return (col.IsNumeric() || FGrid.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

QColor GridPainter::RowGround(const TQorvanGridRow& row) const
{
    if (row.Color().isValid())
        return row.Color();
    if (row.Legend() && row.Legend()->BackColor.isValid())
        return row.Legend()->BackColor;
    return row.VisibleNum() % 2 ? FGrid.Colors().FirstRow : FGrid.Colors().SecoundRow;
}

QColor GridPainter::Marked(QColor ground, const TQorvanGridRow& row, bool selected) const
{
    if (!FLive)
        return ground;
    const GridColors& colors = FGrid.Colors();
    if (row.Row() == FGrid.Row() && colors.FoucsedRow.isValid())
        ground = colors.FoucsedRow;
    if (selected)
        ground = Look::Mix(ground, colors.Accent, 0.25);
    return row.Row() == FGrid.FPressedCell.y() ? Look::Mix(ground, Look::TextOn(ground), 0.12) : ground;
}

QColor GridPainter::Hot(QColor ground, int col, int row) const
{
    const QPoint hot = FGrid.HotCell();
    if (!FLive || hot.x() < 0)
        return ground;
    const int crossings = (col == hot.x()) + (row == hot.y());
    return crossings ? Look::Mix(ground, FGrid.Colors().Accent, 0.12 * crossings) : ground;
}

GridPainter::Style GridPainter::StyleOf(const TQorvanGridCol& col, const TQorvanGridRow& row) const
{
    static const TQorvanGridLegend plain;
    const TQorvanGridLegend* found = FGrid.GetCellLegendStyle(col.ColIndex(), row);
    const TQorvanGridLegend& legend = found ? *found : plain;
    const TQorvanGridCell* cell = row.FindCell(col);

    QColor ground = legend.BackColor.isValid() && !row.Color().isValid() ? legend.BackColor : RowGround(row);
    ground = Marked(ground, row, FGrid.SelectionList().IsContainCell(col.ColIndex(), row.Row()));
    ground = Hot(ground, col.ColIndex(), row.Row());
    if (cell && cell->Color().isValid())
        ground = Look::Mix(cell->Color(), ground, FLive && row.Row() == FGrid.Row() ? 0.3 : 0);

    QColor ink = legend.FontColor.isValid() ? legend.FontColor : FGrid.Colors().Text;
    if (cell && cell->FontColor().isValid())
        ink = cell->FontColor();
    ink = ink == FGrid.Colors().Text ? Look::TextOn(ground, ink, RowTextContrast) : LegibleInk(ink, ground);
    if (!col.IsDataCol())
        return {ground, Look::Mix(ink, ground, 0.35), Font(fsSmall)};
    return {ground, ink,
            Font(cell && cell->FontSize() != fsNormal ? cell->FontSize() : legend.FontSize, legend.IsBold)};
}

QRect GridPainter::TakeFromSide(QRect& room, int width, bool left) const
{
    const QRect taken(left ? room.left() : room.right() + 1 - width, room.top(), width, room.height());
    room.adjust(left ? width : 0, 0, left ? 0 : -width, 0);
    return taken;
}

void GridPainter::PaintCell(QPainter& painter, const TQorvanGridCol& col, const TQorvanGridRow& row,
                            const QRect& rect) const
{
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    if (row.Row() < FGrid.FixedRows()) {
        PaintTitle(painter, col, row, rect);
    } else {
        const Style style = StyleOf(col, row);
        const QRect body = rect.adjusted(0, 0, 0, -FooterHeight(row));
        painter.fillRect(body, style.Ground);
        if (!col.SideProcs() || !col.SideProcs()->DrawCell(painter, body, row.Row()))
            PaintContent(painter, col, row, Padded(body), style);
        PaintMarks(painter, col, row, body);
        PaintRowEnd(painter, &col, row, rect);
    }
    if (FGrid.Options.VertLines)
        painter.fillRect(FGrid.isRightToLeft() ? rect.left() : rect.right(), rect.top(), 1, rect.height(),
                         FGrid.Colors().FixedLine);
    painter.restore();
}

void GridPainter::PaintFiller(QPainter& painter, const TQorvanGridRow& row, const QRect& rect) const
{
    painter.fillRect(rect, Hot(Marked(RowGround(row), row, FGrid.SelectionList().IsContainRow(row)), -1, row.Row()));
    PaintRowEnd(painter, nullptr, row, rect);
}

void GridPainter::PaintContent(QPainter& painter, const TQorvanGridCol& col, const TQorvanGridRow& row, QRect room,
                               const Style& style) const
{
    if (const TQorvanGridCell* cell = row.FindCell(col)) {
        for (const TQorvanGridErrorCode& error : cell->ErrorCodes())
            PaintIcon(painter, {.Status = isRight, .IconType = error.Icon}, room, style);
        for (const TQorvanGridCellIcon& icon : cell->Icons())
            PaintIcon(painter, icon, room, style);
        if (const QImage& picture = cell->Picture(); !picture.isNull()) {
            const QSize size = picture.size().scaled(room.size() - QSize(0, 4), Qt::KeepAspectRatio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            return painter.drawImage(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, room), picture);
        }
    }
    if (col.DataType() != dtBoolean)
        return PaintText(painter, col, col.DisplayText(row), room, style);
    if (row.IsEmpty() && !FGrid.Options.Editing)
        return;
    const bool on = GridValues::ParseFlag(row.Text(col));
    Icons::Paint(painter, Square(room, qRound(22 * FGrid.Zoom())),
                 TQorvanResource::IconName(on ? pngCheckedCheckbox : pngUncheckedCheckbox),
                 on ? Legible(FGrid.Colors().Accent, style.Ground) : Look::Mix(style.Ink, style.Ground, 0.55));
}

void GridPainter::PaintIcon(QPainter& painter, const TQorvanGridCellIcon& icon, QRect& room, const Style& style) const
{
    if (icon.Status == isNone)
        return;
    const int wanted = qRound(TQorvanResource::Pixels(icon.Size) * FGrid.Zoom());
    const int side = std::min(wanted, icon.Status == isTop ? room.height() / 2 : room.height() - 12);
    QRect place(room.left(), room.top() + 2, room.width(), side);
    if (icon.Status == isTop) {
        room.setTop(place.bottom());
    } else {
        const bool left = (icon.Status == isLeft) != FGrid.isRightToLeft();
        place = TakeFromSide(room, side, left);
        TakeFromSide(room, Look::Gap, left);
    }
    Icons::Paint(painter, Square(place, side), TQorvanResource::IconName(icon.IconType),
                 Legible(TQorvanResource::IconColor(icon.IconType, style.Ink), style.Ground), FGrid.layoutDirection());
}

void GridPainter::PaintText(QPainter& painter, const TQorvanGridCol& col, const QString& text, const QRect& room,
                            Style style) const
{
    if (text.isEmpty())
        return;
    // A figure that is cut short misleads, so it shrinks first; as much as the widest of its column, so that the
    // column reads at one size.
    const bool figure = col.IsNumeric() || col.IsTemporal();
    if (figure)
        if (const int needed = std::max(Look::TextSize(style.Font, text).width(), col.FittedFiguresWidth());
            needed > room.width())
            style.Font = Scaled(style.Font, std::max(SmallestFigureScale, FigureMargin * room.width() / needed));
    painter.setFont(style.Font);
    painter.setPen(style.Ink);
    const bool wraps = col.Wraps() && !figure;
    const QString shown = WithPlainBreaks(text);
    Look::DrawText(painter, room, wraps ? shown : QString(shown).replace(u'\n', u' '),
                   int(Alignment(col) | Qt::AlignVCenter) | (wraps ? Qt::TextWordWrap : 0),
                   figure && col.SuffixText.isEmpty() ? Qt::LeftToRight : FGrid.layoutDirection());
}

void GridPainter::PaintMarks(QPainter& painter, const TQorvanGridCol& col, const TQorvanGridRow& row,
                             const QRect& rect) const
{
    if (!FLive)
        return;
    if (const TQorvanGridCell* cell = row.FindCell(col); cell && cell->IsChanged()) {
        const int x = FGrid.isRightToLeft() ? rect.left() + 5 : rect.right() - 10;
        Look::FillRounded(painter, QRect(x, rect.top() + 5, 6, 6), Look::Accent, 3);
    }
    const bool marksCell = !FGrid.Options.RowSelect && (FGrid.Options.Editing || FGrid.hasFocus());
    if (marksCell && row.Row() == FGrid.Row() && col.ColIndex() == FGrid.Col())
        Look::OutlineRounded(painter, rect.adjusted(1, 1, -1, -1), FGrid.Colors().Accent, 6);
}

int GridPainter::FooterHeight(const TQorvanGridRow& row) const
{
    const TQorvanGridChangeFlag* flag = FGrid.GroupEndingAt(row);
    return flag && flag->ShowGroupFooter ? Look::LineHeight(Font(fsSmall, true)) + TextMargin : 0;
}

void GridPainter::PaintRowEnd(QPainter& painter, const TQorvanGridCol* col, const TQorvanGridRow& row,
                              const QRect& rect) const
{
    const GridColors& colors = FGrid.Colors();
    if (const int height = FooterHeight(row)) {
        const QRect footer(rect.left(), rect.bottom() + 1 - height, rect.width(), height);
        painter.fillRect(footer, colors.Fixed);
        if (col && col->DataType() == dtFloat) {
            Extended total = 0;
            for (const TQorvanGridRow* member : FGrid.GroupOf(row))
                total += col->Value(member->Text(*col)).value_or(0);
            PaintText(painter, *col, col->Format(col->TextOf(total)), Padded(footer),
                      {colors.Fixed, Look::TextOn(colors.Fixed, colors.Text), Font(fsSmall, true)});
        }
    }
    if (const TQorvanGridChangeFlag* flag = FGrid.GroupEndingAt(row))
        painter.fillRect(rect.left(), rect.bottom() - 1, rect.width(), 2,
                         flag->Color.isValid() ? flag->Color : colors.FixedLine);
    else if (FGrid.Options.HorzLines)
        painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, colors.FixedLine);
}

bool GridPainter::HasFilterButton(const TQorvanGridCol& col) const
{
    return FGrid.AllowFilter && col.AllowFilter && col.IsDataCol() && GridHooks::Registry().ShowColPopup;
}

// It stands on the side that the title leaves free.
QRect GridPainter::FilterButton(const TQorvanGridCol& col, const QRect& title) const
{
    QRect room = title;
    const Qt::Alignment alignment = Alignment(col);
    const bool left = alignment & Qt::AlignRight || (alignment & Qt::AlignHCenter && FGrid.isRightToLeft());
    return HasFilterButton(col) ? TakeFromSide(room, FilterButtonWidth, left) : QRect();
}

int GridPainter::TitleMarksWidth(const TQorvanGridCol& col, int padding) const
{
    return (HasFilterButton(col) ? FilterButtonWidth - padding : 0) + (FGrid.SortedCol() == &col ? SortMarkWidth : 0);
}

void GridPainter::PaintTitle(QPainter& painter, const TQorvanGridCol& col, const TQorvanGridRow& row,
                             const QRect& rect) const
{
    const GridColors& colors = FGrid.Colors();
    const QColor ground = Hot(colors.Fixed, col.ColIndex(), -1);
    const QColor ink = Look::TextOn(ground, colors.Text);
    const QColor accent = Legible(colors.Accent, ground);
    const QColor muted = Look::Mix(ink, ground, 0.4);
    const bool isTitleRow = row.Row() == FGrid.FixedRows() - 1;
    const bool sorted = FLive && isTitleRow && FGrid.SortedCol() == &col;
    const QString title = col.DisplayText(row);
    const Qt::Alignment alignment = Alignment(col);
    painter.fillRect(rect, ground);
    const QRect divider =
        QStyle::alignedRect(FGrid.layoutDirection(), Qt::AlignRight | Qt::AlignVCenter, {1, rect.height() / 2}, rect);
    painter.fillRect(divider, Look::Mix(ground, ink, 0.16));

    QRect room = Padded(rect);
    if (const QRect button = FilterButton(col, rect); FLive && isTitleRow && !button.isEmpty()) {
        const bool filtered = !col.FilterList.empty();
        if (filtered)
            Look::FillRounded(painter, Square(button, 28), Look::Faded(accent, 0.22), 14);
        Icons::Paint(painter, Square(button, SmallIcon), "filter_list", filtered ? accent : muted);
        TakeFromSide(room, FilterButtonWidth - (room.left() - rect.left()), button.left() == rect.left());
    }
    if (isTitleRow && !col.ColGroupTitle().isEmpty()) {
        painter.setFont(Scaled(Font(fsSmall), 0.85));
        painter.setPen(accent);
        const QRect caption(room.left(), room.top() + 4, room.width(), Look::LineHeight(painter.font()));
        Look::DrawText(painter, caption, col.ColGroupTitle(), int(alignment | Qt::AlignVCenter),
                       FGrid.layoutDirection());
        room.setTop(caption.bottom() - 4);
    }
    painter.setFont(Font(fsSmall, true));
    if (sorted) {
        const bool left = alignment & Qt::AlignRight;
        if (!(alignment & Qt::AlignHCenter))
            TakeFromSide(room,
                         std::max(0, room.width() - Look::TextSize(painter.font(), title).width() - SortMarkWidth - 4),
                         left);
        Icons::Paint(painter, Square(TakeFromSide(room, SortMarkWidth, left), 16),
                     col.SortMode == smDescending ? "arrow_downward" : "arrow_upward", accent);
    }
    painter.setPen(sorted ? accent : col.IsDataCol() ? ink : muted);
    Look::DrawText(painter, room, title,
                   int(alignment | Qt::AlignVCenter) | (title.contains(u' ') ? Qt::TextWordWrap : 0),
                   FGrid.layoutDirection());
}

int GridPainter::RowHeight(const TQorvanGridRow& row) const
{
    int height = row.Height();
    const bool isTitleRow = row.Row() == FGrid.FixedRows() - 1;
    if (isTitleRow)
        height = std::max(height, Look::TouchTarget);
    for (const auto& col : FGrid.FCols) {
        if (!col->Visible())
            continue;
        if (isTitleRow &&
            (!col->ColGroupTitle().isEmpty() || (col->Title().contains(u' ') && TitleWidth(*col) > col->Width()))) {
            height = std::max(height, 2 * Look::LineHeight(Font(fsSmall, true)) + TextMargin);
        } else if (col->Wraps() && !col->IsNumeric() && !col->IsTemporal() && row.Row() >= FGrid.FixedRows()) {
            const int width = std::max(1, Padded({0, 0, col->Width(), 1}).width());
            height = std::max(
                height,
                Look::TextSize(StyleOf(*col, row).Font, WithPlainBreaks(col->DisplayText(row)), width).height() +
                    2 * TextMargin);
        }
    }
    return height + FooterHeight(row);
}

int GridPainter::TitleWidth(const TQorvanGridCol& col) const
{
    return Look::TextSize(Font(fsSmall, true), col.Title()).width() + TitleMarksWidth(col, Padding) + 2 * Padding + 2;
}

int GridPainter::TitleFitWidth(const TQorvanGridCol& col) const
{
    // The title breaks at one of its spaces onto a second line: the best break leaves the longer line shortest.
    const QFont font = Font(fsSmall, true);
    const QStringList words = col.Title().split(u' ', Qt::SkipEmptyParts);
    const auto width = [&](qsizetype from, qsizetype to) {
        return Look::TextSize(font, words.mid(from, to - from).join(u' ')).width();
    };
    int least = width(0, words.size());
    for (qsizetype at = 1; at < words.size(); ++at)
        least = std::min(least, std::max(width(0, at), width(at, words.size())));
    // The room inside is that with which the title is painted.
    const auto room = [&](int width) {
        const int padding = PaddingFor(width);
        return width - 2 * padding - TitleMarksWidth(col, padding) - 2;
    };
    int fit = least + 2 * NarrowPadding + TitleMarksWidth(col, NarrowPadding) + 2;
    while (room(fit) < least)
        ++fit;
    return fit;
}

int GridPainter::WordWidth(const TQorvanGridCol& col, const TQorvanGridRow& row) const
{
    const QFont font = StyleOf(col, row).Font;
    int width = 0;
    for (const QString& word : Look::WrapWords(col.DisplayText(row)))
        width = std::max(width, Look::TextSize(font, word).width());
    return width + 2 * Padding + 2;
}

int GridPainter::CellWidth(const TQorvanGridCol& col, const TQorvanGridRow& row, double scale) const
{
    const QFont font = StyleOf(col, row).Font;
    const QString text = col.DisplayText(row);
    int width =
        (scale < 1 ? int(std::ceil(Look::TextSize(Scaled(font, std::max(scale, SmallestFigureScale)), text).width() /
                                   FigureMargin))
                   : Look::TextSize(font, text).width()) +
        2 * Padding + 2;
    if (const TQorvanGridCell* cell = row.FindCell(col))
        for (const TQorvanGridCellIcon& icon : cell->Icons())
            if (icon.Status == isLeft || icon.Status == isRight)
                width += TQorvanResource::Pixels(icon.Size) + Look::Gap;
    return width;
}
