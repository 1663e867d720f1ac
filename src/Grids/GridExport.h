// A grid's visible rows and columns as plain data, for printing and for other programs.
#pragma once

#include "Grids/GridTypes.h"

#include <QList>
#include <QStringList>

struct GridExport
{
    struct Column
    {
        QString Name;
        QString Title;
        TColDataType DataType;
        int Width;
    };
    struct Cell
    {
        QString Text;   ///< As it is shown.
        QString Value;  ///< As it is stored: a number with all its digits, a date in ISO form.
    };

    /// With allowCols, just those columns, visible or not; exceptCols are left out in any case.
    static GridExport Of(const TQorvanStringGrid& grid, const QList<int>& allowCols = {},
                         const QList<int>& exceptCols = {});

    /// UTF-8 with a byte-order mark, as spreadsheets expect it.
    QByteArray AsCsv() const;
    QString AsHtml() const;

    QString Title;
    bool RightToLeft = false;
    QList<Column> Columns;
    QList<QList<Cell>> Rows;
    QList<int> GridRows;  ///< The grid's row of each of them.
};
