#include "support/DatabaseSnapshot.h"

DatabaseSnapshot::DatabaseSnapshot(const ConnectionSettings& database, const QString& prefix)
    : FName(database.Database.toLower()), FCopies(prefix + FName), FConnection(database)
{
    FConnection.SetUpSession("keep keys of 0", "set sql_mode = concat(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO')");
    FTables = ReadTables();
    FRoutines = ReadRoutines();
    FStates = ReadStates({});

    FConnection.Execute(Sql("drop database if exists {};", Identifier(FCopies)) +
                        Tconnection::GetCreateDataBase(FCopies));
    for (const QString& table : FTables.keys()) {
        if (!FConnection.CheckIfQueryHaveResult(Sql("select 1 from {} limit 1", Identifier(table))))
            continue;
        FConnection.Execute(Sql("create table {} select * from {}", CopyOf(table), Identifier(table)));
        FTablesWithRows.insert(table);
    }
}

bool DatabaseSnapshot::Restore()
{
    if (!FConnection.CheckDBIfExits(FName))
        return false;
    FConnection.Execute(Sql("use {}", Identifier(FName)));

    const QMap<QString, Table> present = ReadTables();
    for (const QString& table : present.keys())
        if (present[table] != FTables.value(table))
            FConnection.Execute(Sql("drop table {}", Identifier(table)));

    for (const QString& table : FTables.keys()) {
        if (present.value(table) == FTables[table])
            continue;
        FConnection.Execute(Sql::Trusted(FTables[table].Definition));
        if (FTablesWithRows.contains(table))
            FConnection.Execute(Sql("insert into {} select * from {}", Identifier(table), CopyOf(table)));
    }
    return ReadRoutines() == FRoutines;
}

void DatabaseSnapshot::RestoreRows(const QStringList& tables)
{
    FConnection.Execute(Sql("use {}", Identifier(FName)));
    const QMap<QString, QString> present = ReadStates(tables);
    for (const QString& table : present.keys()) {
        if (present.value(table) == FStates[table])
            continue;
        FConnection.Execute(Sql("drop table if exists {}", Identifier(table)));
        FConnection.Execute(Sql::Trusted(FTables[table].Definition));
        if (FTablesWithRows.contains(table))
            FConnection.Execute(Sql("insert into {} select * from {}", Identifier(table), CopyOf(table)));
    }
}

QMap<QString, QString> DatabaseSnapshot::ReadStates(const QStringList& tables)
{
    QMap<QString, QString> states;
    const QStringList chosen = tables.isEmpty() ? FTables.keys() : tables;
    QList<Sql> names;
    for (const QString& table : chosen)
        names += Sql("{}", Identifier(table));
    if (names.isEmpty())
        return states;
    for (const Row& row : FConnection.Query(Sql("checksum table {}", Sql::Join(names))))
        states[row[0].AsString().section('.', 1)] = row[1].AsString();
    for (const Row& row : FConnection.Query(Sql(R"(select table_name, auto_increment from information_schema.tables
                                                   where table_schema = database() and table_name in {})",
                                                chosen)))
        states[row[0].AsString()] += u'/' + row[1].AsString();
    return states;
}

QMap<QString, DatabaseSnapshot::Table> DatabaseSnapshot::ReadTables()
{
    QMap<QString, Table> tables;
    QList<Sql> names;
    for (const QString& table : FConnection.SelectTexts("show full tables where table_type = 'BASE TABLE'")) {
        names += Sql("{}", Identifier(table));
        tables[table].Definition = FConnection.Query(Sql("show create table {}", names.last()))[1].AsString();
    }
    if (!names.isEmpty())
        for (const Row& row : FConnection.Query(Sql("checksum table {}", Sql::Join(names))))
            tables[row[0].AsString().section('.', 1)].Checksum = row[1].AsString();
    return tables;
}

QString DatabaseSnapshot::ReadRoutines()
{
    return FConnection
        .SelectTexts(R"(select concat(name, md5(body)) from mysql.proc where db = database()
                        union all
                        select trigger_name from information_schema.triggers where event_object_schema = database()
                        order by 1)")
        .join(',');
}

Identifier DatabaseSnapshot::CopyOf(const QString& table) const
{
    return Identifier(FCopies, table);
}
