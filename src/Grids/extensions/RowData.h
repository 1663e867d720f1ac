// What a user keeps on a grid row: annotations and the texts typed into user input columns. They are stored per row
// of the grid's window and brought back after every fill, matched by the row's ID and RefID.
#pragma once

#include "Grids/GridObjects.h"
#include "Grids/table/GridCol.h"

#include <QColor>

class TQGUserRowData : public TQorvanGridRowSubObject
{
public:
    using TQorvanGridRowSubObject::TQorvanGridRowSubObject;

    struct ColEntry
    {
        QString UserNote;
        QString UserData;
    };

    /// Keys only for what the row carries; empty when it carries nothing.
    QJsonObject AsJSON() const override;
    void SetAsJSON(const QJsonObject& json) override;

    QString GetUserColData(const TQorvanGridCol& col) const;
    /// Keeps the text without its surrounding blanks, and stores the row at once.
    void SetUserColData(const TQorvanGridCol& col, const QString& value);
    /// Writes the row's record, or blanks it when the row no longer carries anything.
    void Store();

    QColor BackColor;  ///< Invalid: none.
    QString UserNote;
    int BookMarkID = 0;
    int FontAddSize = 0;
    QString UserLegendName;
    std::map<QString, ColEntry> Cols;  ///< By the column's name in lower case.
    int Storage_ID = 0;                ///< The record in the storage; 0 while it was never stored.
};

/// A column whose cells the user types into; each text is kept with its row.
class TQorvanGridUserInputCol : public TQorvanGridCol
{
public:
    static TQorvanGridUserInputCol* AddToGrid(TQorvanStringGrid& grid, const QString& name, const QString& title,
                                              const QStringList& pickList = {}, TColDataType dataType = dtString,
                                              const QJsonObject& json = {});

    QJsonObject AsJSON() const;
    void SetAsJSON(const QJsonObject& json);
    void DoUserChangedCell(int row, const QString& oldValue, const QString& newValue) override;
};

namespace GridRowData {
/// A named grid with a connection can keep what users type into its rows.
bool IsCanSaveUserData(const TQorvanStringGrid& grid);
/// Brings the stored row data back into the rows of a grid that was just filled.
void LoadStoredRowData(TQorvanStringGrid& grid);
/// Loads at once when the rows have their IDs, else as soon as their screen has given them theirs.
void AfterFill(TQorvanStringGrid& grid);
/// Keeps the grid's input columns in its layout, and makes those of a loaded layout that it lacks.
void SaveInputCols(TQorvanStringGrid& grid, QJsonObject& layout);
void LoadInputCols(TQorvanStringGrid& grid, const QJsonObject& layout);
}  // namespace GridRowData
