// One SELECT over the views of a data-builder tables set: a master table, tables joined to it, the fields with their
// aggregates, a filter on the master's key, and optionally an outside table whose rows the result follows. Foreign
// keys are shown by the text of the related table.
#pragma once

#include "DataBuilder/Tables.h"
#include "core/sql/IdList.h"

#include <optional>

class TQorvanDataBuliderQuery
{
public:
    enum TJoinType
    {
        jtDefualt,
        jtMaster,
        jtInnerJoin,
        jtOuterJoin
    };
    enum TAggregateType
    {
        atNone,
        atCount,
        atSum,
        atMin,
        atMax,
        atAvg,
        atGroupConcat
    };
    struct TSelectTable
    {
        TQorvanDataBuliderTable* Table = nullptr;
        TJoinType JoinType = jtDefualt;
        TSelectTable* JoinTable = nullptr;
        QString JoinField;
        QString RefNameSQL;
        int JoinedTablesCount = 0;
        QString KeyFieldName;

        QString GetDisplayFieldName(const QString& fieldName) const { return RefNameSQL + "_" + fieldName; }
    };
    struct TSelectField
    {
        TSelectTable* SelectedTable = nullptr;
        QString FieldName;
        QString SQLFieldName;
        const TQorvanDataBuliderTable* OriginTable = nullptr;
        QString OriginFieldName;
        TAggregateType AggregateType = atNone;
    };

    TQorvanDataBuliderQuery(Tconnection& connection, TQorvanDataBuliderTables& tables);

    TSelectTable& AddSelectFields(const QString& tableName, const QStringList& fields, TJoinType joinType = jtDefualt,
                                  TSelectTable* joinTable = nullptr, const QString& joinField = {},
                                  TAggregateType aggregate = atNone);
    TSelectTable& AddSelectFields(TQorvanDataBuliderTable* table, const QStringList& fields,
                                  TJoinType joinType = jtDefualt, TSelectTable* joinTable = nullptr,
                                  const QString& joinField = {}, const TQorvanDataBuliderTable* originTable = nullptr,
                                  const QString& originFieldName = {}, TAggregateType aggregate = atNone);
    TSelectTable& AddAggregateField(TQorvanDataBuliderTable& table, const QString& fieldName, TAggregateType aggregate);
    void AddWhereByKeyField(int keyValue);
    /// The text is read as a list of numbers.
    void AddWhereByKeysList(const QString& keyValues);
    void AddMasterTableJoin(const QString& tableName, const QString& keyField, const QString& orderField);

    /// The result column of a field that a caller asked for; empty when it was not selected.
    QString GetFieldSQLName(const TQorvanDataBuliderTable& table, const QString& fieldName) const;
    QStringList BuildSQLStrings();
    /// The statement, to open.
    Sql BuildSQL();
    const std::vector<std::unique_ptr<TSelectTable>>& Tables() const { return FTables; }

    Tconnection& DB;

private:
    TSelectTable& AddSelectTable(TQorvanDataBuliderTable& table, TJoinType joinType, TSelectTable* joinTable,
                                 const QString& joinField);
    void AddSelectField(TSelectTable& table, const QString& name, TAggregateType aggregate, const QString& originName,
                        const TQorvanDataBuliderTable* originTable);
    void NewSelectField(TSelectTable& table, const QString& name, TAggregateType aggregate, const QString& originName,
                        const TQorvanDataBuliderTable* originTable);
    TSelectTable* Master() const;

    struct TMasterTableJoin
    {
        QString TableName;
        QString KeyName;
        QString OrderField;
    };
    struct TWhereStatment
    {
        std::optional<int> KeyValue;
        IdList KeyValues;
    };

    std::vector<std::unique_ptr<TSelectField>> FFields;
    std::vector<std::unique_ptr<TSelectTable>> FTables;
    std::vector<TWhereStatment> FWhereStatments;
    TQorvanDataBuliderTables& FOwnerTables;
    std::optional<TMasterTableJoin> FMasterTableJoin;
};
