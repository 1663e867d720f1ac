// The strip that shows the grid's fixed rows. Dragging between two titles resizes a column.
#pragma once

#include <QHeaderView>

class TQorvanStringGrid;

class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(TQorvanStringGrid& grid);

    QSize sizeHint() const override;
    /// The part of the strip that a fixed cell takes.
    QRect CellRect(int col, int row) const;
    QPoint CellAt(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

private:
    TQorvanStringGrid& FGrid;
    std::optional<QPoint> FPressedAt;
};
