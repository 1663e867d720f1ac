#include "DataBuilder/DynamicColumn.h"

#include "DataBuilder/DynamicData.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/ExpressionCols.h"
#include "core/QorvanConnection.h"
#include "core/sql/Query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QUuid>

namespace {

bool SameName(const QString& left, const QString& right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

std::vector<TQorvanGridDynamicDataCol*> DynamicColsOf(const TQorvanStringGrid& grid)
{
    std::vector<TQorvanGridDynamicDataCol*> cols;
    for (TQorvanGridCol* col : grid.Cols())
        if (auto* dynamic = dynamic_cast<TQorvanGridDynamicDataCol*>(col))
            cols.push_back(dynamic);
    return cols;
}

/// The columns that one query fills.
struct ColsList
{
    QString RefName;
    QString TablesList;
    QString FieldsKeysList;
    std::vector<TQorvanGridDynamicDataCol*> Cols;
    std::optional<DataSet> Rows;
    int RowNumField = -1;

    /// All rows through the memory table, or one row by its value.
    void Open(TQorvanStringGrid& grid, const QString& refTable, const TQorvanGridRow* single)
    {
        TQG_DynamicDataProcs& procs = TQG_DynamicDataProcs::GetDataProcs(grid);
        if (procs.UsedReferances().empty() || procs.UsedReferances().front()->UsedByObjects.empty())
            return;
        Tconnection& connection = *grid.GetMyConnection();
        TQorvanDataBuliderTables& tables = procs.UsedReferances().front()->UsedByObjects.front()->Parent();
        TQorvanDataBuliderQuery query(connection, tables);
        const QStringList names = TablesList.split(u',');
        const QStringList keys = FieldsKeysList.split(u',');
        QStringList fields;
        for (const TQorvanGridDynamicDataCol* col : Cols)
            fields << col->FieldName;
        TQorvanDataBuliderQuery::TSelectTable* last = nullptr;
        for (qsizetype index = 0; index < names.size(); ++index) {
            const QStringList wanted = index + 1 == names.size() ? fields : QStringList();
            last = &query.AddSelectFields(names[index].trimmed(), wanted,
                                          index == 0 ? TQorvanDataBuliderQuery::jtDefualt
                                                     : TQorvanDataBuliderQuery::jtInnerJoin,
                                          last, keys.value(index).trimmed());
        }
        if (single)
            query.AddWhereByKeyField(
                const_cast<TQorvanGridRow*>(single)->Attached<TQG_RowReferances>().GetRefValue(RefName));
        else
            query.AddMasterTableJoin(refTable, RefName, "__RowNum");
        Rows = connection.Query(query.BuildSQL());
        RowNumField = Rows->FieldIndex("__RowNum");
        for (TQorvanGridDynamicDataCol* col : Cols)
            col->RelatedDBField = Rows->FieldIndex(query.GetFieldSQLName(*last->Table, col->FieldName));
    }

    /// Rows come in ascending order, and so does the query: one pass fills the grid.
    void FillCols(int row)
    {
        if (!Rows || RowNumField < 0)
            return;
        while (!Rows->Eof() && (*Rows)[RowNumField].AsInteger() < row)
            Rows->Next();
        if (Rows->Eof() || (*Rows)[RowNumField].AsInteger() != row)
            return;
        for (TQorvanGridDynamicDataCol* col : Cols)
            col->FillCellFromDBField(row, *Rows);
        Rows->Next();
    }

    void FillSingleRow(int row)
    {
        if (!Rows || Rows->IsEmpty())
            return;
        for (TQorvanGridDynamicDataCol* col : Cols)
            col->FillCellFromDBField(row, *Rows);
    }
};

std::vector<ColsList> ListsOf(const TQorvanStringGrid& grid)
{
    std::vector<ColsList> lists;
    for (TQorvanGridDynamicDataCol* col : DynamicColsOf(grid)) {
        auto list = std::ranges::find_if(lists, [&](const ColsList& known) {
            return SameName(known.RefName, col->RefName) && SameName(known.TablesList, col->TablesList);
        });
        if (list == lists.end())
            list = lists.insert(lists.end(), ColsList{col->RefName, col->TablesList, col->FieldsKeysList, {}, {}, -1});
        list->Cols.push_back(col);
    }
    return lists;
}

}  // namespace

QJsonObject TQorvanGridDynamicDataCol::AsJSON() const
{
    return {
        {"RefName", RefName}, {"TablesList", TablesList}, {"FieldName", FieldName}, {"FieldsKeysList", FieldsKeysList}};
}

void TQorvanGridDynamicDataCol::SetAsJSON(const QJsonObject& json)
{
    RefName = json["RefName"].toString();
    TablesList = json["TablesList"].toString();
    FieldName = json["FieldName"].toString();
    FieldsKeysList = json["FieldsKeysList"].toString();
}

void TQorvanGridDynamicDataCol::RefreshAllValues()
{
    DynamicColumns::RefreshAllDynamicCols(Grid());
}

void TQorvanGridDynamicDataCol::FillCellFromDBField(int row, const DataSet& record)
{
    if (RelatedDBField < 0)
        return;
    const DbValue value = record[RelatedDBField];
    if (DataType() == dtDefualt) {
        switch (value.Kind()) {
        case FieldKind::Text:
        case FieldKind::Memo:
            SetDataType(dtString);
            break;
        case FieldKind::Integer:
            SetDataType(dtInteger);
            break;
        case FieldKind::Float:
            SetDataType(dtFloat);
            break;
        case FieldKind::Date:
        case FieldKind::DateTime:
            SetDataType(dtDate);
            break;
        case FieldKind::Time:
            SetDataType(dtTime);
            break;
        default:
            break;
        }
    }
    TQorvanGridCell& cell = *GetCellObject(row);
    switch (DataType()) {
    case dtInteger:
        cell.SetAsInteger(value.AsInteger());
        break;
    case dtFloat:
        cell.SetAsFloat(value.AsFloat());
        break;
    case dtDatetime:
        cell.SetAsDateTime(value.AsDateTime());
        break;
    case dtDate:
        cell.SetAsDate(value.AsDateTime().Date());
        break;
    case dtTime:
        cell.SetAsTime(value.AsDateTime().Time());
        break;
    case dtBoolean:
        cell.SetAsBoolean(value.AsString() == "Y");
        break;
    default:
        cell.SetAsString(value.AsString());
        break;
    }
}

namespace {

// The grid's own class of columns comes back afterwards, so that later columns are plain ones.
TQorvanGridDynamicDataCol& AddDynamicCol(TQorvanStringGrid& grid, const QString& name, const QString& title)
{
    const TQorvanStringGrid::ColClass plain =
        std::exchange(grid.DefualtColClass, [] { return std::make_unique<TQorvanGridDynamicDataCol>(); });
    const auto restore = qScopeGuard([&] { grid.DefualtColClass = plain; });
    auto& col =
        *static_cast<TQorvanGridDynamicDataCol*>(grid.AddCol({.Name = name, .Title = title, .DataType = dtDefualt}));
    col.ReadOnly = true;
    col.OrginalTitle = title;
    col.CreatedBy = TQorvanGridCol::cbPrivateUser;
    return col;
}

}  // namespace

bool DynamicColumns::AddDynamicColsToGrid(TQorvanStringGrid& grid, const QString& tablesList,
                                          const QString& fieldsKeyList, const QString& refName,
                                          const QStringList& fieldsName, const QStringList& colsCaptions,
                                          bool isPublicCols)
{
    {
        GridUpdate update(grid);
        for (qsizetype index = 0; index < fieldsName.size(); ++index) {
            TQorvanGridDynamicDataCol& col =
                AddDynamicCol(grid, ExpressionCols::NewColName(), colsCaptions.value(index));
            col.RefName = refName;
            col.TablesList = tablesList;
            col.FieldsKeysList = fieldsKeyList;
            col.FieldName = fieldsName[index];
            col.CreatedBy = isPublicCols ? TQorvanGridCol::cbPublicUser : TQorvanGridCol::cbPrivateUser;
            col.CreatedUser = TQorvanStringGrid::Defaults().ClassSaveOptions.UserID;
        }
    }
    RefreshAllDynamicCols(grid);
    return true;
}

void DynamicColumns::SaveLayout(TQorvanStringGrid& grid, QJsonObject& layout)
{
    QJsonArray cols;
    for (const TQorvanGridCol* col : grid.Cols())
        if (const auto* dynamic = dynamic_cast<const TQorvanGridDynamicDataCol*>(col); dynamic && !col->IsDeleted())
            cols << ExpressionCols::LayoutEntry(
                *col, "TQorvanGridDynamicDataCol",
                QString::fromUtf8(QJsonDocument(dynamic->AsJSON()).toJson(QJsonDocument::Compact)));
    if (cols.isEmpty())
        layout.remove("DynamicCols");
    else
        layout["DynamicCols"] = cols;
}

void DynamicColumns::LoadLayout(TQorvanStringGrid& grid, const QJsonObject& layout)
{
    bool made = false;
    for (const QJsonValue value : layout["DynamicCols"].toArray()) {
        const QJsonObject entry = value.toObject();
        const QString name = entry["Name"].toString();
        if (entry["Class"] != "TQorvanGridDynamicDataCol" || name.isEmpty() || grid.ColByName(name))
            continue;
        TQorvanGridDynamicDataCol& col = AddDynamicCol(grid, name, entry["Title"].toString());
        col.SetAsJSON(QJsonDocument::fromJson(entry["ColJSON"].toString().toUtf8()).object());
        ExpressionCols::TakeCreator(col, entry);
        made = true;
    }
    // Rows that already carry their references fill at once; others fill with their next fill.
    if (made && !TQG_DynamicDataProcs::GetDataProcs(grid).UsedReferances().empty())
        RefreshAllDynamicCols(grid);
}

void DynamicColumns::RefreshAllDynamicCols(TQorvanStringGrid& grid)
{
    std::vector<ColsList> lists = ListsOf(grid);
    if (lists.empty())
        return;
    GridUpdate update(grid);
    TQG_DynamicDataProcs& procs = TQG_DynamicDataProcs::GetDataProcs(grid);
    const QString table = procs.UploadReferancesToDatabase(nullptr);
    struct DropAtEnd
    {
        TQG_DynamicDataProcs& Procs;
        QString Table;
        ~DropAtEnd()
        {
            try {
                Procs.DestroyReferanceTempTable(nullptr, Table);
            } catch (const std::exception& error) {
                qWarning() << "The memory table of the references was not dropped:" << error.what();
            }
        }
    } drop{procs, table};
    for (ColsList& list : lists)
        list.Open(grid, table, nullptr);
    for (int row = grid.FirstDataRow(); row <= grid.LastDataRow(); ++row)
        for (ColsList& list : lists)
            list.FillCols(row);
}

void DynamicColumns::RefreshRowDynamicCols(TQorvanGridRow& row)
{
    TQorvanStringGrid& grid = row.Grid();
    std::vector<ColsList> lists = ListsOf(grid);
    if (lists.empty())
        return;
    GridUpdate update(grid);
    for (ColsList& list : lists) {
        list.Open(grid, {}, &row);
        list.FillSingleRow(row.Row());
    }
}
