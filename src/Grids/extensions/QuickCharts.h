// Small charts of a column beside its current cell: how a number column's total divides around the current row, and a
// pie of a number column summed by the texts of a text column.
#pragma once

#include "Grids/extensions/FlowForms.h"
#include "platform/Numbers.h"

#include <QColor>

class GridButton;
class QLabel;
class TQorvanGridCol;

class TQG_FastFloatColChart : public TQGFlowForm
{
    Q_OBJECT
public:
    struct Part
    {
        QString Name;
        Extended Value;
        QColor Color;
    };

    static TQG_FastFloatColChart& ShowFastChartForCol(TQorvanGridCell& cell);
    /// The heights of the bar's parts above, at and below the current row, for a bar of that height.
    static std::array<int, 3> BarHeights(int height, Extended top, Extended current, Extended bottom, Extended total);
    const std::vector<Part>& Legend() const { return FLegend; }

private:
    explicit TQG_FastFloatColChart(TQorvanStringGrid& grid);
    void paintEvent(QPaintEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    QLabel* FTitle;
    TQorvanStringGrid* FLegendGrid;
    std::array<int, 3> FBar{};
    std::vector<Part> FLegend;
};

class TQG_FastStringColChart : public TQGFlowForm
{
    Q_OBJECT
public:
    struct Slice
    {
        QString Text;
        Extended Value = 0;
        int Row = 0;  ///< The first row of the text.
        QColor Color;
    };

    static TQG_FastStringColChart& ShowFastChartForCol(TQorvanGridCell& cell);
    void SetDataCol(TQorvanGridCol* col);
    const std::vector<Slice>& Slices() const { return FSlices; }
    int CurrentSlice() const { return FCurrent; }
    TQorvanGridCol* DataCol() const { return FDataCol; }
    /// The slice under a point of the pie, or -1.
    int SliceAt(QPoint at) const;

private:
    explicit TQG_FastStringColChart(TQorvanStringGrid& grid);
    void Build();
    QRect PieRect() const;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    TQorvanGridCol* FCol = nullptr;
    TQorvanGridCol* FDataCol = nullptr;
    QLabel* FTitle;
    QLabel* FFoot;
    std::vector<GridButton*> FButtons;
    std::vector<TQorvanGridCol*> FButtonCols;
    std::vector<Slice> FSlices;
    int FCurrent = -1;
};
