#include "DataBuilder/Query.h"

#include "core/sql/IdList.h"

namespace {

using TSQLField = TQorvanDataBuliderSQL::TSQLField;

const TSQLField& KeyOf(const TQorvanDataBuliderTable& table)
{
    const TSQLField* key = table.KeyMasterField();
    if (!key)
        throw EQorvanDataBuilder(QString("There is no Key field in table \"%1\"").arg(table.Name()));
    return *key;
}

}  // namespace

TQorvanDataBuliderQuery::TQorvanDataBuliderQuery(Tconnection& connection, TQorvanDataBuliderTables& tables)
    : DB(connection), FOwnerTables(tables)
{
}

TQorvanDataBuliderQuery::TSelectTable* TQorvanDataBuliderQuery::Master() const
{
    for (const auto& table : FTables)
        if (table->JoinType == jtMaster)
            return table.get();
    return nullptr;
}

TQorvanDataBuliderQuery::TSelectTable&
TQorvanDataBuliderQuery::AddSelectFields(const QString& tableName, const QStringList& fields, TJoinType joinType,
                                         TSelectTable* joinTable, const QString& joinField, TAggregateType aggregate)
{
    return AddSelectFields(FOwnerTables.GetTableByName(tableName), fields, joinType, joinTable, joinField, nullptr, {},
                           aggregate);
}

TQorvanDataBuliderQuery::TSelectTable&
TQorvanDataBuliderQuery::AddSelectFields(TQorvanDataBuliderTable* table, const QStringList& fields, TJoinType joinType,
                                         TSelectTable* joinTable, const QString& joinField,
                                         const TQorvanDataBuliderTable* originTable, const QString& originFieldName,
                                         TAggregateType aggregate)
{
    if (!table)
        throw EQorvanDataBuilder("Table Unknown not found in this tables list");
    for (const QString& field : fields)
        if (!table->IsFieldExistsInSelectPart(field))
            throw EQorvanDataBuilder(QString("Field \"%1\" not found in table \"%2\"").arg(field, table->Name()));
    TSelectTable& selected = AddSelectTable(*table, joinType, joinTable, joinField);
    for (const QString& field : fields)
        AddSelectField(selected, field, aggregate, originFieldName.isEmpty() ? field : originFieldName,
                       originTable ? originTable : table);
    return selected;
}

TQorvanDataBuliderQuery::TSelectTable& TQorvanDataBuliderQuery::AddSelectTable(TQorvanDataBuliderTable& table,
                                                                               TJoinType joinType,
                                                                               TSelectTable* joinTable,
                                                                               const QString& joinField)
{
    TSelectTable* master = Master();
    if (joinType == jtDefualt)
        joinType = master ? jtInnerJoin : jtMaster;
    auto selected = std::make_unique<TSelectTable>();
    selected->Table = &table;
    selected->JoinType = joinType;
    if (joinType == jtMaster) {
        selected->RefNameSQL = "M1";
    } else {
        selected->JoinTable = joinTable ? joinTable : master;
        if (!selected->JoinTable)
            throw EQorvanDataBuilder("No Master Table");
        selected->JoinField = joinField;
        selected->RefNameSQL =
            selected->JoinTable->RefNameSQL + "J" + QString::number(++selected->JoinTable->JoinedTablesCount);
    }
    return *FTables.emplace_back(std::move(selected));
}

void TQorvanDataBuliderQuery::AddSelectField(TSelectTable& table, const QString& name, TAggregateType aggregate,
                                             const QString& originName, const TQorvanDataBuliderTable* originTable)
{
    const TSQLField* field = table.Table->GetFieldByName(name);
    if (field && field->FieldType == TQorvanDataBuliderSQL::ftKeyForeign) {
        TQorvanDataBuliderTable* related = FOwnerTables.GetTableByPrimaryKeyName(field->RelativeKeys);
        if (!related)
            throw EQorvanDataBuilder(QString("There is no forgin table related to \"%1\", Field name \"%2\"")
                                         .arg(originTable->Name(), field->RelativeKeys));
        const TSQLField* main = related->MainStringField();
        if (!main)
            throw EQorvanDataBuilder(QString("There is no master string field in table \"%1\"").arg(related->Name()));
        AddSelectFields(related, {main->FirstName()}, jtOuterJoin, &table, field->FirstName(), originTable, originName,
                        aggregate);
        return;
    }
    if (field && field->FieldType == TQorvanDataBuliderSQL::ftKeyForeignTree) {
        if (!const_cast<TQorvanDataBuliderTable*>(originTable)->HaveTreeTable())
            throw EQorvanDataBuilder(QString("There is no Tree table related to table \"%1\", Field name \"%2\"")
                                         .arg(originTable->Name(), field->FirstName()));
        NewSelectField(table, "_GroupsIDs", aggregate, {}, nullptr);
        NewSelectField(table, "_DirectGroup", aggregate, originName, originTable);
        return;
    }
    NewSelectField(table, name, aggregate, originName, originTable);
}

void TQorvanDataBuliderQuery::NewSelectField(TSelectTable& table, const QString& name, TAggregateType aggregate,
                                             const QString& originName, const TQorvanDataBuliderTable* originTable)
{
    auto field = std::make_unique<TSelectField>();
    field->SelectedTable = &table;
    field->FieldName = name;
    field->SQLFieldName = table.GetDisplayFieldName(name);
    field->OriginTable = originTable;
    field->OriginFieldName = originName;
    field->AggregateType = aggregate;
    FFields.push_back(std::move(field));
}

TQorvanDataBuliderQuery::TSelectTable& TQorvanDataBuliderQuery::AddAggregateField(TQorvanDataBuliderTable& table,
                                                                                  const QString& fieldName,
                                                                                  TAggregateType aggregate)
{
    return AddSelectFields(&table, {fieldName}, jtDefualt, nullptr, {}, nullptr, {}, aggregate);
}

void TQorvanDataBuliderQuery::AddWhereByKeyField(int keyValue)
{
    FWhereStatments.push_back({keyValue, {}});
}

void TQorvanDataBuliderQuery::AddWhereByKeysList(const QString& keyValues)
{
    FWhereStatments.push_back({{}, IdList::Parse(keyValues)});
}

void TQorvanDataBuliderQuery::AddMasterTableJoin(const QString& tableName, const QString& keyField,
                                                 const QString& orderField)
{
    if (!tableName.isEmpty())
        FMasterTableJoin = TMasterTableJoin{tableName, keyField, orderField};
}

QString TQorvanDataBuliderQuery::GetFieldSQLName(const TQorvanDataBuliderTable& table, const QString& fieldName) const
{
    for (const auto& field : FFields)
        if (field->OriginTable == &table && field->OriginFieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return field->SQLFieldName;
    return {};
}

QStringList TQorvanDataBuliderQuery::BuildSQLStrings()
{
    const TSelectTable* master = Master();
    if (!master)
        throw EQorvanDataBuilder("No Master Table");
    QStringList lines{"SELECT"};
    int items = 0;
    const auto item = [&](const QString& text) { lines << "\t" + QString(items++ > 0 ? "," : "") + text; };
    if (FMasterTableJoin)
        item(FMasterTableJoin->TableName + ".*");
    const auto fieldItems = [&](const TSelectTable& table, const QString& names, TAggregateType aggregate) {
        const QStringList all = names.split(u',');
        const QString column = table.RefNameSQL + "." + all.front().trimmed();
        for (const QString& name : all) {
            const QString alias = table.RefNameSQL + "_" + name.trimmed();
            const char* pattern = aggregate == atCount ? "count(%1) as \"%2\""
                                  : aggregate == atSum ? "Sum(%1) as \"%2\""
                                  : aggregate == atMin ? "min(%1) as \"%2\""
                                  : aggregate == atMax ? "max(%1) as \"%2\""
                                                       : "%1 as \"%2\"";
            item(QString(pattern).arg(column, alias));
        }
    };
    const bool onlyCount = FFields.size() == 1 && FFields.front()->AggregateType == atCount;
    if (!onlyCount)
        for (const auto& table : FTables) {
            const TSQLField& key = KeyOf(*table->Table);
            fieldItems(*table, key.Name, atNone);
            if (table->KeyFieldName.isEmpty())
                table->KeyFieldName = table->GetDisplayFieldName(key.FirstName());
        }
    for (const auto& field : FFields) {
        const TSQLField* known = field->SelectedTable->Table->GetFieldByName(field->FieldName);
        fieldItems(*field->SelectedTable, known ? known->Name : field->FieldName, field->AggregateType);
    }
    lines << "FROM";
    if (FMasterTableJoin)
        lines << "\t" + FMasterTableJoin->TableName;
    for (const auto& table : FTables) {
        const QString view = table->Table->DBViewName() + " " + table->RefNameSQL;
        if (table->JoinType == jtMaster) {
            if (!FMasterTableJoin) {
                lines << "\t" + view;
                continue;
            }
            lines << "\tinner join " + view + " on ";
            lines << "\t\t" + QString("%1.%2 = %3.%4")
                                  .arg(table->RefNameSQL, KeyOf(*table->Table).FirstName(), FMasterTableJoin->TableName,
                                       FMasterTableJoin->KeyName);
            continue;
        }
        lines << (table->JoinType == jtOuterJoin ? "\tLeft outer join " : "\tinner join ") + view + " on ";
        lines << "\t\t" + QString("%1.%2 = %3.%4")
                              .arg(table->RefNameSQL, KeyOf(*table->Table).FirstName(), table->JoinTable->RefNameSQL,
                                   table->JoinField);
    }
    lines << "Where 1";
    const QString masterKey = master->RefNameSQL + "." + KeyOf(*master->Table).FirstName();
    for (const TWhereStatment& where : FWhereStatments) {
        if (where.KeyValue) {
            lines << QString("\tand (%1 = %2)").arg(masterKey).arg(*where.KeyValue);
        } else {
            QStringList values;
            for (const int value : where.KeyValues)
                values << QString::number(value);
            lines << QString("\tand (%1 in (%2))").arg(masterKey, values.join(u','));
        }
    }
    lines << "order by null";
    if (FMasterTableJoin)
        lines << "\t, " + FMasterTableJoin->OrderField;
    return lines;
}

Sql TQorvanDataBuliderQuery::BuildSQL()
{
    // The names come from the program's description of its tables, the values are numbers.
    return Sql::Trusted(BuildSQLStrings().join(u'\n'));
}
