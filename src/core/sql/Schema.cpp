// What a connection knows and changes of tables, columns and databases.
#include "core/QorvanConnection.h"

namespace {

// "_" and "%" in a name must not act as wildcards.
QString ExactPattern(const QString& name)
{
    return EscapeBackslashes(name).replace('_', "\\_").replace('%', "\\%");
}

}  // namespace

int Tconnection::Get_Column_length(const QString& fieldName, const QString& tableName)
{
    const Sql select(R"(select least(CHARACTER_MAXIMUM_LENGTH, 2147483647)
                        from information_schema.columns
                        where table_schema = DATABASE() and table_name = {} and COLUMN_NAME = {})",
                     tableName.toLower(), fieldName);
    return RunSelect(select, 0);
}

QStringList Tconnection::GetTablesList()
{
    return SelectTexts(R"(select table_name
                          from information_schema.tables
                          where table_schema = DATABASE() and Table_Type = 'BASE TABLE'
                          order by table_name)");
}

bool Tconnection::CheckTableIfExits(const QString& tableName, const QString& database)
{
    const Sql from = SqlIf(!database.isEmpty(), Sql("from {}", Identifier(database)));
    return CheckIfQueryHaveResult(Sql("show tables {} like {}", from, ExactPattern(tableName.toLower())));
}

bool Tconnection::CheckDBIfExits(const QString& database)
{
    return CheckIfQueryHaveResult(Sql("show databases like {}", ExactPattern(database.toLower())));
}

bool Tconnection::CheckColumnIfExists(const QString& fieldName, const QString& tableName)
{
    return CheckIfQueryHaveResult(Sql("show columns from {} like {}", Identifier(tableName), ExactPattern(fieldName)));
}

bool Tconnection::Add_Column(const QString& fieldName, const QString& tableName, const Sql& dataType)
{
    return !CheckColumnIfExists(fieldName, tableName) &&
           RunCommand(Sql("alter table {} add column {} {}", Identifier(tableName), Identifier(fieldName), dataType));
}

bool Tconnection::alter_Column(const QString& fieldName, const QString& tableName, const Sql& alterStatement)
{
    return CheckColumnIfExists(fieldName, tableName) && RunCommand(alterStatement);
}

bool Tconnection::Drop_Column(const QString& fieldName, const QString& tableName)
{
    return alter_Column(fieldName, tableName,
                        Sql("alter table {} drop column {}", Identifier(tableName), Identifier(fieldName)));
}

bool Tconnection::AddIndex(const QString& tableName, const QString& fieldNames, const QString& indexPrefix)
{
    const Identifier table(tableName);
    const QString index = indexPrefix + fieldNames;
    if (CheckIfQueryHaveResult(Sql("show index from {} where Key_name = {}", table, index)))
        return false;

    QList<Sql> columns;
    for (const QString& name : fieldNames.split(','))
        columns << Sql("{}", Identifier(name.trimmed()));
    return RunCommand(Sql("alter table {} add index {} ({})", table, Identifier(index), Sql::Join(columns)));
}

bool Tconnection::AddUpdateTbColumn(const QString& fieldName, const QString& tableName, const Sql& dataType,
                                    ExistingColumn existing)
{
    if (!CheckColumnIfExists(fieldName, tableName))
        return Add_Column(fieldName, tableName, dataType);
    if (!existing.AlterColumnIFExits)
        return true;

    const Identifier table(tableName);
    const Identifier column(fieldName);
    if (existing.EmptyFieldB4Alter && !RunCommand(Sql("update {} set {} = null", table, column)))
        return false;
    return RunCommand(Sql("alter table {} modify column {} {}", table, column, dataType));
}

Sql Tconnection::GetCreateDataBase(const QString& database)
{
    return Sql("create database if not exists {} character set utf8mb4 collate utf8mb4_general_ci;",
               Identifier(database));
}
