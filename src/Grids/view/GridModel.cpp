#include "Grids/view/GridModel.h"

#include "Grids/QorvanStringGrid.h"

GridModel::GridModel(TQorvanStringGrid& grid) : QAbstractTableModel(&grid), FGrid(grid) {}

QModelIndex GridModel::IndexOf(int col, int row) const
{
    const TQorvanGridRow* rowObj = FGrid.GetRowObject(row);
    return rowObj ? index(rowObj->VisibleNum() - 1, col) : QModelIndex();
}

int GridModel::GridRow(int modelRow) const
{
    const TQorvanGridRowList& rows = FGrid.VisibleRows();
    return modelRow >= 0 && modelRow < std::ssize(rows) ? rows[modelRow]->Row() : -1;
}

// Growing and shrinking at the end, unlike a reset, keeps the scroll position.
void GridModel::Resize()
{
    if (const int cols = FGrid.ColCount(); cols > FCols) {
        beginInsertColumns({}, FCols, cols - 1);
        FCols = cols;
        endInsertColumns();
    } else if (cols < FCols) {
        beginRemoveColumns({}, cols, FCols - 1);
        FCols = cols;
        endRemoveColumns();
    }
    if (const int rows = int(FGrid.VisibleRows().size()); rows > FRows) {
        beginInsertRows({}, FRows, rows - 1);
        FRows = rows;
        endInsertRows();
    } else if (rows < FRows) {
        beginRemoveRows({}, rows, FRows - 1);
        FRows = rows;
        endRemoveRows();
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    return role == Qt::DisplayRole ? FGrid.GetDisplayCell(index.column(), GridRow(index.row())) : QVariant();
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const TQorvanGridCol* col = FGrid.GetColObject(section);
    return col && orientation == Qt::Horizontal && role == Qt::DisplayRole ? col->Title() : QVariant();
}
