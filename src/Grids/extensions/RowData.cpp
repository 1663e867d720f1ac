#include "Grids/extensions/RowData.h"

#include "Grids/GridLayout.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/ExpressionCols.h"
#include "core/QorvanConnection.h"
#include "core/QorvanStorage.h"
#include "core/sql/Query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {

const QString StorageClass = "TQorvanStringGrid";
const QString StorageName = "UserRows";
constexpr int RowsPerInsert = 1000;

StoragePlace PlaceOf(TQorvanStringGrid& grid)
{
    return {grid.objectName(), grid.Layout().WindowName(), grid.SaveOptions.SaveParameters.SubWindowID};
}

// Row data can be kept only for a named grid with a connection, whose rows have IDs.
bool CanStore(const TQorvanStringGrid& grid)
{
    const TQorvanGridRow* first = grid.GetRowObject(grid.FirstDataRow());
    return !grid.objectName().isEmpty() && grid.GetMyConnection() && first && first->ID > 0;
}

bool HasInputCols(const TQorvanStringGrid& grid)
{
    for (const TQorvanGridCol* col : grid.Cols())
        if (dynamic_cast<const TQorvanGridUserInputCol*>(col))
            return true;
    return false;
}

}  // namespace

// Row data

QJsonObject TQGUserRowData::AsJSON() const
{
    QJsonObject json;
    if (BackColor.isValid())
        json["BackColor"] = qint64(BackColor.rgb() & 0xFFFFFF);
    if (!UserNote.isEmpty())
        json["UserNote"] = UserNote;
    if (BookMarkID)
        json["BookMarkID"] = BookMarkID;
    if (FontAddSize)
        json["FontAddSize"] = FontAddSize;
    if (!UserLegendName.isEmpty())
        json["UserLegendName"] = UserLegendName;
    QJsonArray cols;
    for (const auto& [name, entry] : Cols) {
        QJsonObject col;
        if (!entry.UserNote.isEmpty())
            col["UserNote"] = entry.UserNote;
        if (!entry.UserData.isEmpty())
            col["UserData"] = entry.UserData;
        if (col.isEmpty())
            continue;
        const TQorvanGridCol* colObj = Row.Grid().ColByName(name);
        col["ColName"] = colObj ? colObj->Name() : name;
        cols << col;
    }
    if (!cols.isEmpty())
        json["ColsList"] = cols;
    return json;
}

void TQGUserRowData::SetAsJSON(const QJsonObject& json)
{
    if (json.isEmpty())
        return;
    const qint64 back = json["BackColor"].toInteger();
    BackColor = back ? QColor::fromRgb(QRgb(back)) : QColor();
    UserNote = json["UserNote"].toString();
    BookMarkID = json["BookMarkID"].toInt();
    FontAddSize = json["FontAddSize"].toInt();
    UserLegendName = json["UserLegendName"].toString();
    TQorvanStringGrid& grid = Row.Grid();
    for (const QJsonValue value : json["ColsList"].toArray()) {
        const QJsonObject col = value.toObject();
        TQorvanGridCol* colObj = grid.ColByName(col["ColName"].toString());
        if (!colObj)
            continue;
        ColEntry& entry = Cols[colObj->Name().toLower()];
        entry.UserNote = col["UserNote"].toString();
        entry.UserData = col["UserData"].toString();
        if (dynamic_cast<TQorvanGridUserInputCol*>(colObj))
            grid.WriteCellValue(colObj->ColIndex(), Row.Row(), false, entry.UserData);
    }
}

QString TQGUserRowData::GetUserColData(const TQorvanGridCol& col) const
{
    const auto found = Cols.find(col.Name().toLower());
    return found == Cols.end() ? QString() : found->second.UserData;
}

void TQGUserRowData::SetUserColData(const TQorvanGridCol& col, const QString& value)
{
    Cols[col.Name().toLower()].UserData = value.trimmed();
    Store();
}

void TQGUserRowData::Store()
{
    TQorvanStringGrid& grid = Row.Grid();
    if (Row.ID == 0 || !CanStore(grid))
        return;
    const QJsonObject json = AsJSON();
    // A row that carries nothing any more keeps a blank record, so that the old text does not come back.
    if (json.isEmpty() && Storage_ID == 0)
        return;
    const TssClassSaveOptions options = grid.StorageOptions();
    TQorvanClassDetailsStorage storage(StorageClass, options, StorageName);
    Storage_ID = storage.SaveValue(PlaceOf(grid),
                                   {.DBID = Storage_ID,
                                    .Ref1 = int(Row.ID),
                                    .Ref2 = int(Row.RefID),
                                    .Data = QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))});
}

// Input columns

TQorvanGridUserInputCol* TQorvanGridUserInputCol::AddToGrid(TQorvanStringGrid& grid, const QString& name,
                                                            const QString& title, const QStringList& pickList,
                                                            TColDataType dataType, const QJsonObject& json)
{
    const TQorvanStringGrid::ColClass before = std::exchange(
        grid.DefualtColClass, [] { return std::unique_ptr<TQorvanGridCol>(new TQorvanGridUserInputCol); });
    auto* col =
        static_cast<TQorvanGridUserInputCol*>(grid.AddCol({.Name = name, .Title = title, .DataType = dataType}));
    grid.DefualtColClass = before;
    col->ReadOnly = false;
    col->CreatedBy = cbPrivateUser;
    if (!pickList.isEmpty())
        col->SetPickList(pickList);
    col->SetAsJSON(json);
    return col;
}

QJsonObject TQorvanGridUserInputCol::AsJSON() const
{
    QJsonArray pickList;
    for (const GridPickItem& item : PickList())
        pickList << item.Text;
    return {{"DataType", int(DataType())}, {"PickListStrs", pickList}};
}

void TQorvanGridUserInputCol::SetAsJSON(const QJsonObject& json)
{
    if (json.isEmpty())
        return;
    const int type = json["DataType"].toInt(dtString);
    SetDataType(type >= dtDefualt && type <= dtMultiSelection ? TColDataType(type) : dtString);
    QStringList pickList;
    for (const QJsonValue item : json["PickListStrs"].toArray())
        pickList << item.toString();
    ClearPickList();
    if (!pickList.isEmpty())
        SetPickList(pickList);
}

void TQorvanGridUserInputCol::DoUserChangedCell(int row, const QString& oldValue, const QString& newValue)
{
    TQorvanGridCol::DoUserChangedCell(row, oldValue, newValue);
    if (TQorvanGridRow* rowObj = Grid().GetRowObject(row))
        rowObj->Attached<TQGUserRowData>().SetUserColData(*this, newValue);
}

bool GridRowData::IsCanSaveUserData(const TQorvanStringGrid& grid)
{
    return !grid.objectName().isEmpty() && grid.GetMyConnection();
}

// Loading after a fill

void GridRowData::LoadStoredRowData(TQorvanStringGrid& grid)
{
    if (!HasInputCols(grid) || !CanStore(grid))
        return;
    Tconnection& connection = *grid.GetMyConnection();
    const TssClassSaveOptions options = grid.StorageOptions();
    TQorvanClassDetailsStorage storage(StorageClass, options, StorageName);
    const StoragePlace place = PlaceOf(grid);
    const auto [minID, maxID] = storage.GetValuesParameters(place);
    if (minID == 0 || maxID == 0)
        return;
    std::vector<const TQorvanGridRow*> rows;
    for (int row = grid.FirstDataRow(); row <= grid.LastDataRow(); ++row)
        if (const TQorvanGridRow* rowObj = grid.GetRowObject(row); rowObj->ID >= minID && rowObj->ID <= maxID)
            rows.push_back(rowObj);
    if (rows.empty())
        return;

    // The rows' keys go into a temporary table, which the stored records are joined to.
    const QString table = "Grid_" + grid.objectName() + "_RowRefers";
    connection.Execute(Sql("drop temporary table if exists {}", Identifier(table)));
    connection.Execute(Sql(R"(create temporary table {} (__RowNum INT(11) DEFAULT 0, RowID INT(11) DEFAULT 0,
                              RefID INT(11) DEFAULT 0, PRIMARY KEY (__RowNum), INDEX UK_RowID (RowID),
                              INDEX UK_RowRef (RowID, RefID)) ENGINE = MEMORY)",
                           Identifier(table)));
    const auto dropTable =
        qScopeGuard([&] { connection.Execute(Sql("drop temporary table if exists {}", Identifier(table))); });
    for (size_t from = 0; from < rows.size(); from += RowsPerInsert) {
        QList<Sql> values;
        for (size_t at = from; at < std::min(rows.size(), from + RowsPerInsert); ++at)
            values << Sql("({}, {}, {})", rows[at]->Row(), rows[at]->ID, rows[at]->RefID);
        connection.Execute(Sql("insert into {} values {}", Identifier(table), Sql::Join(values, ",")));
    }
    const DataSet stored = connection.Query(storage.JoinReferTable(place, table, "RowID", "RefID"));
    GridUpdate update(grid);
    for (const Row record : stored) {
        TQorvanGridRow* row = grid.GetRowObject(record[1].AsInteger());
        const QJsonDocument json = QJsonDocument::fromJson(record[2].AsString().toUtf8());
        if (!row || !json.isObject())
            continue;
        auto& data = row->Attached<TQGUserRowData>();
        data.SetAsJSON(json.object());
        data.Storage_ID = record[0].AsInteger();
    }
}

namespace {

// Counts the fills of a grid, so that a load that waits is dropped when another fill came meanwhile.
struct FillCount : TQorvanGridObject
{
    using TQorvanGridObject::TQorvanGridObject;
    int Fills = 0;
};

}  // namespace

void GridRowData::AfterFill(TQorvanStringGrid& grid)
{
    if (!HasInputCols(grid))
        return;
    const int fill = ++grid.Attached<FillCount>().Fills;
    if (CanStore(grid))
        return LoadStoredRowData(grid);
    QTimer::singleShot(0, &grid, [&grid, fill] {
        if (grid.Attached<FillCount>().Fills == fill)
            LoadStoredRowData(grid);
    });
}

void GridRowData::SaveInputCols(TQorvanStringGrid& grid, QJsonObject& layout)
{
    QJsonArray cols;
    for (const TQorvanGridCol* col : grid.Cols())
        if (const auto* input = dynamic_cast<const TQorvanGridUserInputCol*>(col))
            cols << ExpressionCols::LayoutEntry(*input, "TQorvanGridUserInputCol", input->AsJSON());
    if (cols.isEmpty())
        layout.remove("UserInputCols");
    else
        layout["UserInputCols"] = cols;
}

void GridRowData::LoadInputCols(TQorvanStringGrid& grid, const QJsonObject& layout)
{
    for (const QJsonValue value : layout["UserInputCols"].toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry["Class"] != "TQorvanGridUserInputCol" || grid.ColByName(entry["Name"].toString()))
            continue;
        TQorvanGridUserInputCol* col = TQorvanGridUserInputCol::AddToGrid(
            grid, entry["Name"].toString(), entry["Title"].toString(), {}, dtString, entry["ColJSON"].toObject());
        ExpressionCols::TakeCreator(*col, entry);
    }
}
