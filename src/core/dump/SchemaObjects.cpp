#include "core/dump/SchemaObjects.h"

#include "core/QorvanConnection.h"

Sql SchemaObject::Keyword() const
{
    static const Sql keywords[] = {"TABLE", "FUNCTION", "PROCEDURE", "VIEW", "TRIGGER"};
    return keywords[int(Type)];
}

Sql SchemaObject::DropStatement() const
{
    return Sql("DROP {} IF EXISTS {}", Keyword(), Identifier(Name));
}

QList<SchemaObject> ListSchemaObjects(Tconnection& connection, const DumpObjects& kinds, const QStringList& tableNames)
{
    using enum SchemaObject::Kind;
    if (connection.Database().isEmpty())
        throw EDatabaseError("No database is selected.");
    const QStringList existing =
        connection.SelectTexts("select table_name from information_schema.tables where table_schema = database()");
    QStringList wanted;
    for (const QString& name : tableNames) {
        if (!existing.contains(name, Qt::CaseInsensitive))
            throw EDatabaseError(QString("The table \"%1\" does not exist.").arg(name),
                                 DatabaseErrorCode::UnknownTable);
        wanted << name.toLower();
    }
    const auto ofWantedTables = [&](const Sql& column) {
        return SqlIf(!wanted.isEmpty(), Sql("and lower({}) in {}", column, wanted));
    };
    const auto tables = [&](const QString& type) {
        return Sql(R"(select table_name from information_schema.tables
                      where table_schema = database() and table_type = {} {} order by 1)",
                   type, ofWantedTables("table_name"));
    };
    const auto routines = [](const QString& type) {
        return Sql(R"(select routine_name from information_schema.routines
                      where routine_schema = database() and routine_type = {} order by 1)",
                   type);
    };
    const Sql triggers(R"(select trigger_name from information_schema.triggers
                          where trigger_schema = database() {}
                          order by event_object_table, action_order, trigger_name)",
                       ofWantedTables("event_object_table"));

    QList<SchemaObject> objects;
    const auto add = [&](bool included, SchemaObject::Kind kind, const Sql& select) {
        for (const QString& name : included ? connection.SelectTexts(select) : QStringList())
            objects.append({kind, name});
    };
    add(kinds.Tables || kinds.Data, Table, tables("BASE TABLE"));
    add(kinds.Routines, Function, routines("FUNCTION"));
    add(kinds.Routines, Procedure, routines("PROCEDURE"));
    add(kinds.Views, View, tables("VIEW"));
    add(kinds.Triggers, Trigger, triggers);
    return objects;
}
