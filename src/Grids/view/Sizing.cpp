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
        if (col->FFittedWidth > 0)
            col->FWidth = std::exchange(col->FFittedWidth, 0) / FZoom;
    FFit = Fit::None;
}

// A column whose share is too narrow to read, to show its title on two lines or to show its figures or dates whole at
// their size, gets the least width instead. Where the figures at their size would take more than the grid has, they
// are drawn smaller, step by step, rather than run beyond its edge, where a leading digit would be out of sight with
// nothing to tell of it; only when even the smallest are too many does the grid scroll.
void TQorvanStringGrid::FitColsToWidth()
{
    for (const auto& col : FCols)
        col->FFittedWidth = 0;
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
    const auto fit = [&](double scale) {
        int left = room;
        double unshared = shares;
        for (TQorvanGridCol* col : sharing) {
            const int least = LeastWidth(painter, *col, rows, FZoom, scale);
            col->FFittedWidth = std::max(qRound(left * col->FWidth / unshared), least);
            left -= col->FFittedWidth;
            unshared -= col->FWidth;
        }
        return left >= 0;
    };
    for (double scale = 1; !fit(scale) && scale > GridPainter::SmallestFigureScale;)
        scale = std::max(GridPainter::SmallestFigureScale, scale - 0.1);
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
