// The automatic widths of columns.
#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridPainter.h"

namespace {

// Fast looks at the first and last rows only. A figure at `scale` is drawn smaller, as when its column lacks room.
int WidestCell(const GridPainter& painter, const TQorvanGridCol& col, const TQorvanGridRowList& rows, bool fast,
               double scale = 1)
{
    constexpr size_t Sample = 50;
    int width = 0;
    for (size_t at = 0; at < rows.size(); ++at)
        if (!fast || at < Sample || at + Sample >= rows.size())
            width = std::max(width, painter.CellWidth(col, *rows[at], scale));
    return width;
}

constexpr int Narrowest = 72;

// The width that shows the widest of the column's own cells at full size; a cell joined with those beside it belongs to
// none of them. 0 when the column holds nothing.
int Holding(const TQorvanStringGrid& grid, const GridPainter& painter, const TQorvanGridCol& col,
            const TQorvanGridRowList& rows)
{
    constexpr size_t Sample = 50;
    int width = 0;
    for (size_t at = 0; at < rows.size(); ++at) {
        const TQorvanGridRow& row = *rows[at];
        if ((at < Sample || at + Sample >= rows.size()) && !col.DisplayText(row).trimmed().isEmpty() &&
            grid.MergedRect(col.ColIndex(), row.Row()).size() == QSize(1, 1))
            width = std::max(width, painter.CellWidth(col, row));
    }
    return width;
}

// A text of the column that lacks room could break at a space.
bool HasSpaces(const TQorvanStringGrid& grid, const TQorvanGridCol& col, const TQorvanGridRowList& rows)
{
    constexpr size_t Sample = 50;
    for (size_t at = 0; at < rows.size(); ++at)
        if ((at < Sample || at + Sample >= rows.size()) &&
            grid.MergedRect(col.ColIndex(), rows[at]->Row()).size() == QSize(1, 1) &&
            col.DisplayText(*rows[at]).trimmed().contains(u' '))
            return true;
    return false;
}

// Its texts are figures, days or numbers written as text, such as a mobile number: they have no letter, and read
// wrongly when cut or broken.
bool HoldsOnlyNumbers(const TQorvanStringGrid& grid, const TQorvanGridCol& col, const TQorvanGridRowList& rows)
{
    constexpr size_t Sample = 50;
    bool any = false;
    for (size_t at = 0; at < rows.size(); ++at) {
        if ((at >= Sample && at + Sample < rows.size()) ||
            grid.MergedRect(col.ColIndex(), rows[at]->Row()).size() != QSize(1, 1))
            continue;
        const QString text = col.DisplayText(*rows[at]).trimmed();
        if (std::ranges::any_of(text, [](QChar letter) { return letter.isLetter(); }))
            return false;
        any = any || !text.isEmpty();
    }
    return any;
}

int LongestWord(const GridPainter& painter, const TQorvanGridCol& col, const TQorvanGridRowList& rows)
{
    constexpr size_t Sample = 50;
    int width = 0;
    for (size_t at = 0; at < rows.size(); ++at)
        if (at < Sample || at + Sample >= rows.size())
            width = std::max(width, painter.WordWidth(col, *rows[at]));
    return width;
}

// Columns wider than what they hold give the difference to those that lack room for theirs, the columns that hold
// nothing first, and each column that lacks little before those that lack much, so that as many as can show whole.
// A column keeps at least its least width; one whose texts wrap neither gives nor takes.
struct Sharer
{
    int Width;
    int Least;
    int Holding;
    bool Wraps;

    int Spare() const { return Wraps ? 0 : std::max(0, Width - std::max(Holding, Least)); }
    int Lacking() const { return Wraps ? 0 : std::max(0, Holding - Width); }
};

void Lend(QList<Sharer>& cols)
{
    QList<Sharer*> givers;
    QList<Sharer*> takers;
    for (Sharer& col : cols) {
        if (col.Spare() > 0)
            givers << &col;
        else if (col.Lacking() > 0)
            takers << &col;
    }
    std::ranges::stable_sort(givers, {}, [](const Sharer* col) { return col->Holding > 0; });
    std::ranges::stable_sort(takers, {}, &Sharer::Lacking);
    for (Sharer* taker : takers) {
        for (Sharer* giver : givers) {
            const int given = std::min(giver->Spare(), taker->Lacking());
            giver->Width -= given;
            taker->Width += given;
        }
    }
}

// Figures and dates shrink rather than be cut (GridPainter::PaintText), and would be read with difficulty.
int LeastWidth(const GridPainter& painter, const TQorvanGridCol& col, const TQorvanGridRowList& rows, double zoom,
               double scale)
{
    const bool figures = col.IsNumeric() || col.IsTemporal();
    const int widest = figures ? WidestCell(painter, col, rows, true, scale) : 0;
    return std::max({qRound(Narrowest * zoom), painter.TitleFitWidth(col), widest});
}

}  // namespace

void TQorvanStringGrid::AutoSizeColsToGridWidth()
{
    FFit = Fit::GridWidth;
    FitColsToWidth();
    Refresh();
}

void TQorvanStringGrid::AutoFit()
{
    FFit = Fit::Contents;
    AutoSizeAllCols();
}

void TQorvanStringGrid::CancelAutoFit()
{
    for (const auto& col : FCols)
        if (const int fitted = std::exchange(col->FFittedWidth, 0); fitted > 0)
            col->FWidth = fitted / FZoom;
    FFit = Fit::None;
}

// A column whose share is too narrow to read, to show its title on two lines, to show its figures or dates whole at
// their size or, on a report screen, its numbers written as text whole and the longest word of a text that wraps, gets
// the least width instead; what a column does not need of its share goes to the texts that lack room.
// Where the figures at their size would take more than the grid has, they are drawn smaller, step by step, rather than
// run beyond its edge, where a leading digit would be out of sight with nothing to tell of it; only when even the
// smallest are too many does the grid scroll.
void TQorvanStringGrid::FitColsToWidth()
{
    for (const auto& col : FCols) {
        col->FFittedWidth = 0;
        col->FFittedWrap = false;
        col->FFittedFigures = 0;
    }
    if (FFit != Fit::GridWidth)
        return;

    TQorvanGridColList sharing;
    int room = viewport()->width() + AutoSizeOffset;
    double shares = 0;
    for (TQorvanGridCol* col : VisibleCols()) {
        if (col->FixedWidth) {
            room -= col->Width();
        } else {
            sharing.push_back(col);
            shares += col->FWidth;
        }
    }
    std::ranges::stable_sort(sharing, {}, &TQorvanGridCol::FWidth);
    const GridPainter painter(*this);
    const TQorvanGridRowList& rows = VisibleRows();
    for (TQorvanGridCol* col : sharing)
        if (col->IsNumeric() || col->IsTemporal())
            col->FFittedFigures = WidestCell(painter, *col, rows, true) - GridPainter::CellWidthBeyondText;
    QList<int> holding;
    // What a column needs at least of its cells: numbers written as text, which are not drawn smaller as figures are,
    // whole; a text that can wrap at its spaces, its longest word.
    std::vector<bool> numbers;
    QList<int> leastWhole;
    for (const TQorvanGridCol* col : sharing) {
        holding << (EmptyColsGiveWay ? Holding(*this, painter, *col, rows) : 0);
        const bool texts = EmptyColsGiveWay && !col->IsNumeric() && !col->IsTemporal();
        numbers.push_back(texts && HoldsOnlyNumbers(*this, *col, rows));
        leastWhole << (numbers.back()                                             ? holding.last()
                       : texts && (col->WrapText || HasSpaces(*this, *col, rows)) ? LongestWord(painter, *col, rows)
                                                                                  : 0);
    }
    // Those that hold nothing and give up even the room of their titles.
    std::vector<bool> givenWay(sharing.size(), false);
    // The least widths are asked for again at each scale and after each column that gives way: they are measured once.
    std::map<std::pair<size_t, double>, int> leastWidths;
    const auto leastWidth = [&](size_t at, double scale) {
        const auto [found, isNew] = leastWidths.try_emplace({at, scale}, 0);
        if (isNew)
            found->second = LeastWidth(painter, *sharing[at], rows, FZoom, scale);
        return found->second;
    };
    bool textLacks = false;
    const auto fit = [&](double scale) {
        int left = room;
        double unshared = shares;
        QList<Sharer> shared;
        for (size_t at = 0; at < sharing.size(); ++at) {
            const TQorvanGridCol& col = *sharing[at];
            if (givenWay[at]) {
                shared << Sharer{.Width = 0, .Least = 0, .Holding = 0, .Wraps = true};  // out of the lending
                continue;
            }
            const int least = std::max(leastWidth(at, scale), leastWhole[at]);
            shared << Sharer{std::max(qRound(left * col.FWidth / unshared), least), least, holding[at], col.WrapText};
            left -= shared.last().Width;
            unshared -= col.FWidth;
        }
        if (EmptyColsGiveWay)
            Lend(shared);
        textLacks = false;
        for (size_t at = 0; at < sharing.size(); ++at) {
            sharing[at]->FFittedWidth = givenWay[at] ? TQorvanGridCol::Collapsed : shared[at].Width;
            textLacks =
                textLacks || (shared[at].Lacking() > 0 && !sharing[at]->IsNumeric() && !sharing[at]->IsTemporal());
        }
        return left >= 0;
    };
    // Where a text lacks room even so, the widest column that holds nothing gives way, and then the next, as a print's
    // do.
    bool fits = false;
    for (;;) {
        double scale = 1;
        const double smallest = std::clamp(LeastFigureScale, GridPainter::SmallestFigureScale, 1.0);
        while (!(fits = fit(scale)) && scale > smallest)
            scale = std::max(smallest, scale - 0.1);
        std::optional<size_t> widestEmpty;
        for (size_t at = 0; at < sharing.size(); ++at)
            if (holding[at] == 0 && !givenWay[at] && !sharing[at]->WrapText &&
                (!widestEmpty || sharing[at]->FFittedWidth > sharing[*widestEmpty]->FFittedWidth))
                widestEmpty = at;
        if (!EmptyColsGiveWay || !textLacks || !widestEmpty)
            break;
        givenWay[*widestEmpty] = true;
        shares -= sharing[*widestEmpty]->FWidth;
    }
    // A text that lacks room even so wraps at its spaces, its row growing, rather than being cut. Wrapped, it needs
    // only its longest word, and lends the rest to the texts that cannot wrap. One that is left narrower than its
    // longest word is cut rather than broken inside a word.
    if (fits && EmptyColsGiveWay) {
        QList<Sharer> wrapped;
        QList<int> longestWords;
        bool anyWraps = false;
        for (size_t at = 0; at < sharing.size(); ++at) {
            TQorvanGridCol& col = *sharing[at];
            const bool figures = col.IsNumeric() || col.IsTemporal() || numbers[at];
            col.FFittedWrap = !givenWay[at] && !col.WrapText && !figures && holding[at] > col.FFittedWidth &&
                              HasSpaces(*this, col, rows);
            anyWraps = anyWraps || col.FFittedWrap;
            longestWords << (col.FFittedWrap ? LongestWord(painter, col, rows) : 0);
            const int width = col.FFittedWidth;
            if (givenWay[at] || figures || col.WrapText)
                wrapped << Sharer{.Width = width, .Least = width, .Holding = 0, .Wraps = true};
            else
                wrapped << Sharer{width, leastWidth(at, 1), col.FFittedWrap ? longestWords.last() : holding[at], false};
        }
        if (anyWraps) {
            Lend(wrapped);
            for (size_t at = 0; at < sharing.size(); ++at) {
                if (wrapped[at].Wraps)
                    continue;
                sharing[at]->FFittedWidth = wrapped[at].Width;
                if (wrapped[at].Width < longestWords[at])
                    sharing[at]->FFittedWrap = false;
            }
        }
    }
    // A result that scrolls whatever its columns give up has no room to save: each column then shows what it holds
    // whole, its figures at their size, up to the width of the grid, where a longer text is still cut. A grid that is
    // written in keeps its columns in sight.
    if (fits || !EmptyColsGiveWay)
        return;
    for (size_t at = 0; at < sharing.size(); ++at) {
        TQorvanGridCol& col = *sharing[at];
        if (givenWay[at] || col.WrapText)
            continue;
        const int whole = std::min(holding[at], viewport()->width());
        col.FFittedWidth = std::max({col.FFittedWidth, whole, leastWidth(at, 1)});
    }
}

int TQorvanStringGrid::LeastFittedWidth() const
{
    const GridPainter painter(*this);
    int least = width() - viewport()->width() - AutoSizeOffset;
    for (const TQorvanGridCol* col : VisibleCols())
        least += col->FixedWidth ? col->Width()
                                 : LeastWidth(painter, *col, VisibleRows(), FZoom, GridPainter::SmallestFigureScale);
    return least;
}

bool TQorvanStringGrid::ShowsEveryCellWhole() const
{
    const GridPainter painter(*this);
    // A text that wraps shows whole only where its longest word has room; a longer one is broken inside it.
    return std::ranges::all_of(VisibleCols(), [&](const TQorvanGridCol* col) {
        return col->Width() >= (col->Wraps() ? LongestWord(painter, *col, VisibleRows())
                                             : Holding(*this, painter, *col, VisibleRows()));
    });
}

int TQorvanStringGrid::ContentWidth(const TQorvanGridCol& col, bool fast) const
{
    const GridPainter painter(*this);
    return qRound(std::max(painter.TitleWidth(col), WidestCell(painter, col, VisibleRows(), fast)) / FZoom);
}

void TQorvanStringGrid::AutoSizeAllCols(int minWidth, int maxWidth, bool fast)
{
    for (TQorvanGridCol* col : VisibleCols()) {
        if (col->FixedWidth)
            continue;
        const int width = std::max(ContentWidth(*col, fast), minWidth);
        col->FWidth = maxWidth > 0 ? std::min(width, maxWidth) : width;
    }
    FitColsToWidth();
    Refresh();
}
