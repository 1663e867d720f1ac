// The automatic widths of columns.
#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridPainter.h"

namespace {

// Fast looks at the first and last rows only.
int WidestCell(const GridPainter& painter, const TQorvanGridCol& col, const TQorvanGridRowList& rows, bool fast)
{
    constexpr size_t Sample = 50;
    int width = 0;
    for (size_t at = 0; at < rows.size(); ++at)
        if (!fast || at < Sample || at + Sample >= rows.size())
            width = std::max(width, painter.CellWidth(col, *rows[at]));
    return width;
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
// their size, gets the least width instead; too many of those make the grid scroll.
void TQorvanStringGrid::FitColsToWidth()
{
    constexpr int Narrowest = 72;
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
    for (TQorvanGridCol* col : sharing) {
        // Figures and dates shrink rather than be cut (GridPainter::PaintText), and would be read with difficulty.
        const bool figures = col->IsNumeric() || col->IsTemporal();
        const int widest = figures ? WidestCell(painter, *col, VisibleRows(), true) : 0;
        const int least = std::max({qRound(Narrowest * FZoom), painter.TitleFitWidth(*col), widest});
        col->FFittedWidth = std::max(qRound(room * col->FWidth / shares), least);
        room -= col->FFittedWidth;
        shares -= col->FWidth;
    }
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
