#include "Grids/view/GridHeader.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridPainter.h"

#include <algorithm>

GridHeader::GridHeader(TQorvanStringGrid& grid) : QHeaderView(Qt::Horizontal, &grid), FGrid(grid)
{
    static constexpr int NarrowestByHand = 35;
    setMinimumSectionSize(1);
    connect(this, &QHeaderView::sectionResized, this, [this](int col, int, int width) {
        if (FPressedAt && !FGrid.FSyncing && FGrid.GetColObject(col))
            FGrid.GetColObject(col)->SetWidth(std::max(width, NarrowestByHand));
    });
}

QSize GridHeader::sizeHint() const
{
    int height = 0;
    for (int row = 0; row < FGrid.FixedRows(); ++row)
        height += GridPainter(FGrid).RowHeight(*FGrid.GetRowObject(row));
    return {0, height};
}

QRect GridHeader::CellRect(int col, int row) const
{
    int top = 0;
    for (int above = 0; above < row; ++above)
        top += FGrid.GetRowObject(above)->Height();
    const QRect strip = FGrid.ColStrip(col);
    return {strip.left(), top, strip.width(),
            row == FGrid.FixedRows() - 1 ? height() - top : FGrid.GetRowObject(row)->Height()};
}

QPoint GridHeader::CellAt(QPoint point) const
{
    const int col = FGrid.ColAt(point.x());
    for (int row = 0; col >= 0 && row < FGrid.FixedRows(); ++row)
        if (CellRect(col, row).contains(point))
            return {col, row};
    return {-1, -1};
}

void GridHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(rect(), FGrid.Colors().Fixed);
    TQorvanGridColList cols = FGrid.VisibleCols();
    std::stable_partition(cols.begin(), cols.end(),
                          [this](const TQorvanGridCol* col) { return !FGrid.IsPinned(*col); });
    for (const TQorvanGridCol* col : cols)
        for (int row = 0; row < FGrid.FixedRows(); ++row)
            if (const QRect cell = CellRect(col->ColIndex(), row); cell.intersects(rect()))
                FGrid.PaintCell(painter, col->ColIndex(), row, cell, true);
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    FPressedAt = event->pos();
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    QHeaderView::mouseReleaseEvent(event);
    const std::optional<QPoint> pressed = std::exchange(FPressedAt, {});
    const QPoint cell = CellAt(event->pos());
    if (!pressed || cell.x() < 0 || (*pressed - event->pos()).manhattanLength() >= QApplication::startDragDistance())
        return;
    const QRect button = GridPainter(FGrid).FilterButton(*FGrid.GetColObject(cell.x()), CellRect(cell.x(), cell.y()));
    FGrid.TapTitle(cell, button.contains(event->pos()));
}
