#pragma once

// A grid of tiles that scrolls under the finger. There is one template widget for all tiles: the owner fills it for a
// cell in InitCellPanel, and the grid takes its picture. Only the tiles in view are ever filled.

#include "core/ui/Look.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QVariant>

#include <memory>

struct TileLayout
{
    int CellWidth = 150;  // the least; tiles widen to fill their row
    int CellHeight = 140;
    int LineWidth = Look::Gap;
    QColor BorderColor;  // between the tiles; none lets the parent show through
};

class TTochStringGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    TTochStringGrid();

    // Takes over the template. A screen hands it over as soon as it builds it, so that a screen whose building stops
    // half way still frees it; Init with the same template then only lays the tiles out.
    void SetCellPanel(QWidget* cellPanel);
    // Takes over the template, as SetCellPanel does, and lays the tiles out.
    void Init(QWidget* cellPanel, const TileLayout& layout);
    // Starts afresh at the top with this many empty cells and no selection, then raises OnInitGrid.
    void InitGrid(int count);
    // Lays the same cells out again, then raises OnInitGrid.
    void ReInit();
    // Fills the tiles again, after a change in what they show.
    void ReDraw();

    int Count() const { return int(FObjects.size()); }
    int ColCount() const;
    int RowCount() const { return (Count() + ColCount() - 1) / ColCount(); }
    // (-1, -1) outside the grid.
    QPoint CellToColRow(int index) const;
    // In the viewport's coordinates.
    QRect CellRect(int index) const;

    // A value that the owner keeps with a cell. Cells outside the grid hold nothing.
    QVariant CellObject(int index) const { return FObjects.value(index); }
    void SetCellObject(int index, const QVariant& object);

    // Outlines a cell and brings it into view; -1 is none.
    void select(int index);
    int selectedIndex() const { return FSelected; }

    // A drag carries a tile to another cell, and neither scrolls nor clicks.
    bool DesignMode() const { return FDesignMode; }
    void SetDesignMode(bool on);

    // The height of all rows: with a fixed vertical size policy, the grid is a strip that never scrolls.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {FLayout.CellWidth, FLayout.CellHeight}; }

signals:
    void InitCellPanel(int index);
    void CellClick(int index);
    // The owner moves the contents.
    void OnMoveCell(int from, int to);
    void OnInitGrid();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int RowPitch() const { return FLayout.CellHeight + FLayout.LineWidth; }
    int CellAt(QPoint position) const;
    void LayOut();
    QPixmap Tile(int index);
    void PaintCarriedTile(QPainter& painter);

    std::unique_ptr<QWidget> FTemplate;
    TileLayout FLayout;
    QList<QVariant> FObjects;
    QCache<int, QPixmap> FTiles{200};
    int FSelected = -1;
    int FPressed = -1;
    QPoint FPressPoint;
    QPoint FFinger;
    bool FDesignMode = false;
};
