// The tables, views, routines and triggers of a connection's database.
#pragma once

#include "core/dump/Dump.h"
#include "core/sql/Sql.h"

struct SchemaObject
{
    enum class Kind
    {
        Table,
        Function,
        Procedure,
        View,
        Trigger,
    };

    // The kind's word in SQL.
    Sql Keyword() const;
    Sql DropStatement() const;

    Kind Type;
    QString Name;
};

// In the order of Kind, and the triggers of a table in the order in which they fire. Table names, when given, restrict
// the tables, views and triggers; one that does not exist raises.
QList<SchemaObject> ListSchemaObjects(Tconnection& connection, const DumpObjects& kinds,
                                      const QStringList& tableNames = {});
