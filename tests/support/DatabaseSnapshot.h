// A database as it was at one moment, and a quick way back: only the tables that changed since are made anew.
#pragma once

#include "core/QorvanConnection.h"

class DatabaseSnapshot
{
public:
    // The rows are kept in a second database beside it.
    explicit DatabaseSnapshot(const ConnectionSettings& database);

    // False when that is not enough, because the database is gone or its routines or triggers changed.
    bool Restore();

private:
    struct Table
    {
        QString Definition;  // with its next key
        QString Checksum;

        bool operator==(const Table&) const = default;
    };

    QMap<QString, Table> ReadTables();
    QString ReadRoutines();
    Identifier CopyOf(const QString& table) const;

    QString FName;
    Tconnection FConnection;
    QMap<QString, Table> FTables;
    QSet<QString> FTablesWithRows;
    QString FRoutines;
};
