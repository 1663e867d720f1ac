// Shows the grid's visible data rows to Qt's view. The one place where grid indexes and model indexes are converted.
#pragma once

#include <QAbstractTableModel>
#include <QPoint>

class TQorvanStringGrid;

class GridModel : public QAbstractTableModel
{
public:
    explicit GridModel(TQorvanStringGrid& grid);

    /// Not valid for a fixed row or one that is not visible.
    QModelIndex IndexOf(int col, int row) const;
    /// The grid's row for a row of the model; -1 when there is none.
    int GridRow(int modelRow) const;
    /// Takes on the grid's present numbers of rows and columns.
    void Resize();

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FRows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FCols; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TQorvanStringGrid& FGrid;
    int FRows = 0;
    int FCols = 0;
};
