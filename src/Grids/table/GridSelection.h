// The cells that are selected in a grid: any number of rectangles and whole rows.
#pragma once

#include "Grids/table/GridRow.h"

#include <QRect>

#include <unordered_set>

/// Rectangles and coordinates have the column as x and the row as y.
class TQorvanGridSelectionList
{
public:
    explicit TQorvanGridSelectionList(TQorvanStringGrid& grid) : FGrid(&grid) {}

    TQorvanStringGrid& Grid() const { return *FGrid; }

    void AddRect(QPoint from, QPoint to);
    /// Replaces the latest rectangle, as dragging does.
    void ExtendRect(QPoint from, QPoint to);
    void SelectRow(const TQorvanGridRow& row, bool selected = true);
    void SelectAllRows();
    void SelectAllGrid();
    void Clear();
    void ClearRects();

    bool IsEmpty() const { return FRects.empty() && FRows.empty(); }
    bool IsContainCell(int col, int row) const;
    bool IsContainRow(const TQorvanGridRow& row) const { return FRows.contains(&row); }
    /// The whole rows, in the grid's order.
    TQorvanGridRowList SelectionRows() const;
    int Count() const;
    /// The corners of the bounding rectangle; (-1, -1) without a selection.
    QPoint MinCoord() const;
    QPoint MaxCoord() const;

    bool CopyWithHeaders = false;

private:
    friend class TQorvanStringGrid;

    QRect Bounds() const;
    void Changed(bool rowsChanged);

    TQorvanStringGrid* FGrid;
    std::vector<QRect> FRects;
    std::unordered_set<const TQorvanGridRow*> FRows;
};
