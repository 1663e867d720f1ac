// Draws the grid's cells and measures the room that they need.
#pragma once

#include "Grids/QorvanStringGrid.h"

class GridPainter
{
public:
    /// Without `live` there is no selection, press or filter button, as suits a picture of the cells.
    explicit GridPainter(const TQorvanStringGrid& grid, bool live = false) : FGrid(grid), FLive(live) {}

    void PaintCell(QPainter& painter, const TQorvanGridCol& col, const TQorvanGridRow& row, const QRect& rect) const;
    /// The row's ground and lines, where it runs on beyond the last column.
    void PaintFiller(QPainter& painter, const TQorvanGridRow& row, const QRect& rect) const;

    /// With wrapped texts and the group's subtotals.
    int RowHeight(const TQorvanGridRow& row) const;
    /// At `scale` of the cell's font, as a figure is drawn when its column is short of room (with the margin that
    /// it then keeps), down to SmallestFigureScale.
    int CellWidth(const TQorvanGridCol& col, const TQorvanGridRow& row, double scale = 1) const;
    /// The width that the cell's longest word needs, as its text wraps at spaces.
    int WordWidth(const TQorvanGridCol& col, const TQorvanGridRow& row) const;
    int TitleWidth(const TQorvanGridCol& col) const;
    // The least width in which the title fits, on two lines when it has a space.
    int TitleFitWidth(const TQorvanGridCol& col) const;
    /// Empty when the column has none.
    QRect FilterButton(const TQorvanGridCol& col, const QRect& title) const;
    /// Absolute: left is left in either direction.
    Qt::Alignment Alignment(const TQorvanGridCol& col) const;
    QFont Font(TGridFontSize size = fsNormal, bool bold = false) const;

    /// A figure or a date is drawn down to this share of its font rather than be cut; past it, it is cut.
    static constexpr double SmallestFigureScale = 0.6;
    /// What the width of a cell holds besides its text and icons: its padding.
    static constexpr int CellWidthBeyondText = 26;

    /// What the text of a row needs against its ground, as for body text (WCAG AA).
    static constexpr qreal RowTextContrast = 4.5;
    /// A colour chosen for another ground, such as a report's black or dark blue, made readable on this one while
    /// it keeps its hue.
    static QColor LegibleInk(const QColor& wanted, const QColor& ground);

private:
    struct Style
    {
        QColor Ground;
        QColor Ink;
        QFont Font;
    };

    QColor RowGround(const TQorvanGridRow& row) const;
    QColor Marked(QColor ground, const TQorvanGridRow& row, bool selected) const;
    /// Tinted where the row or the column is that of the cell under the mouse; -1 stands for no column.
    QColor Hot(QColor ground, int col, int row) const;
    Style StyleOf(const TQorvanGridCol& col, const TQorvanGridRow& row) const;
    bool HasFilterButton(const TQorvanGridCol& col) const;
    int TitleMarksWidth(const TQorvanGridCol& col, int padding) const;
    int FooterHeight(const TQorvanGridRow& row) const;
    QRect TakeFromSide(QRect& room, int width, bool left) const;

    void PaintTitle(QPainter& painter, const TQorvanGridCol& col, const TQorvanGridRow& row, const QRect& rect) const;
    void PaintContent(QPainter& painter, const TQorvanGridCol& col, const TQorvanGridRow& row, QRect room,
                      const Style& style) const;
    void PaintIcon(QPainter& painter, const TQorvanGridCellIcon& icon, QRect& room, const Style& style) const;
    void PaintText(QPainter& painter, const TQorvanGridCol& col, const QString& text, const QRect& room,
                   Style style) const;
    void PaintMarks(QPainter& painter, const TQorvanGridCol& col, const TQorvanGridRow& row, const QRect& rect) const;
    void PaintRowEnd(QPainter& painter, const TQorvanGridCol* col, const TQorvanGridRow& row, const QRect& rect) const;

    const TQorvanStringGrid& FGrid;
    bool FLive;
};
