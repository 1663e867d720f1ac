// A picture column shows, in each cell, the picture file whose path the cell holds.
#pragma once

#include "Grids/GridObjects.h"

#include <QImage>
#include <QRect>

class TQorvanGridColSideProcs_PIC : public TQorvanGridColSideProcs
{
public:
    using TQorvanGridColSideProcs::TQorvanGridColSideProcs;

    bool DrawCell(QPainter& painter, const QRect& rect, int row) override;
    void DoUserChangedCell(int row, const QString& oldValue, const QString& newValue) override;

    /// Where a picture of that size is drawn in the cell: as large as it fits, in its proportions, in the middle.
    static QRect CalcPictureRect(QSize picture, const QRect& cell);
    /// The picture as a cell keeps it: no wider than the column allows. Null when the file is no picture.
    static QImage LoadBitmap(const QString& path, int maxWidth);
    /// The row height that shows the picture at the column's width; never below the grid's default height.
    static int WantedRowHeight(QSize picture, int colWidth, int defaultHeight);
};
