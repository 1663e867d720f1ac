// Cells and blocks of cells in a grid. -1 in every member means "not set".
#pragma once

#include <algorithm>
#include <cstdlib>

// The corners may be given in either order.
struct GridRect
{
    int Left = -1;
    int Top = -1;
    int Right = -1;
    int Bottom = -1;

    bool operator==(const GridRect&) const = default;
};

struct GridCoord
{
    int X = -1;  // column
    int Y = -1;  // row

    bool operator==(const GridCoord&) const = default;
};

inline void ResetGridRect(GridRect& rect)
{
    rect = {};
}

inline bool GridRectIsReset(const GridRect& rect)
{
    return rect.Left + rect.Top + rect.Right + rect.Bottom < 0;
}

inline int GridRectCellCount(const GridRect& rect)
{
    return (std::abs(rect.Right - rect.Left) + 1) * (std::abs(rect.Bottom - rect.Top) + 1);
}

inline bool GridRectContains(const GridRect& rect, int column, int row)
{
    const auto between = [](int value, int a, int b) { return value >= std::min(a, b) && value <= std::max(a, b); };
    return between(column, rect.Left, rect.Right) && between(row, rect.Top, rect.Bottom);
}

inline void ResetGridCoord(GridCoord& coord)
{
    coord = {};
}

inline void GridCoordMax(GridCoord& coord, int column, int row)
{
    coord = {std::max(coord.X, column), std::max(coord.Y, row)};
}

inline void GridCoordMin(GridCoord& coord, int column, int row)
{
    coord = {coord.X == -1 ? column : std::min(coord.X, column), coord.Y == -1 ? row : std::min(coord.Y, row)};
}
