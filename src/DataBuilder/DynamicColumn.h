// A grid column that shows a field of a data-builder table for each row's reference value. All such columns of a grid
// fill together: the columns that share a reference and a way through the tables read every row with one query,
// joined to a memory table of the rows' reference values.
#pragma once

#include "DataBuilder/Query.h"
#include "Grids/table/GridCol.h"

class TQorvanGridDynamicDataCol : public TQorvanGridCol
{
public:
    QString RefName;
    QString TablesList;      ///< Comma list: the reference's table first, the field's table last.
    QString FieldsKeysList;  ///< Comma list: entry i names the column of table i-1 that holds the key of table i.
    QString FieldName;
    int RelatedDBField = -1;  ///< The column of the current query that this column reads.

    QJsonObject AsJSON() const;
    void SetAsJSON(const QJsonObject& json);
    /// Fills every dynamic column of the grid.
    void RefreshAllValues();
    void FillCellFromDBField(int row, const DataSet& record);
};

namespace DynamicColumns {

/// Adds one column per field, read-only, made by the user (for all users when public), and fills them.
bool AddDynamicColsToGrid(TQorvanStringGrid& grid, const QString& tablesList, const QString& fieldsKeyList,
                          const QString& refName, const QStringList& fieldsName, const QStringList& colsCaptions,
                          bool isPublicCols);
/// One upload of the reference values and one query per list of columns that share a reference and a way.
void RefreshAllDynamicCols(TQorvanStringGrid& grid);
/// Keeps the grid's dynamic columns in its layout, and makes those of a loaded layout that it lacks.
void SaveLayout(TQorvanStringGrid& grid, QJsonObject& layout);
void LoadLayout(TQorvanStringGrid& grid, const QJsonObject& layout);
/// The dynamic columns of one row, after its reference value changed.
void RefreshRowDynamicCols(TQorvanGridRow& row);

}  // namespace DynamicColumns
