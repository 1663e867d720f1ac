// A database as it was at one moment, and a quick way back: only the tables that changed since are made anew.
#pragma once

#include "core/QorvanConnection.h"

class DatabaseSnapshot
{
public:
    // The rows are kept in a second database beside it, named with the prefix.
    explicit DatabaseSnapshot(const ConnectionSettings& database, const QString& prefix = "snapshot_");

    const QString& CopiesDatabase() const { return FCopies; }

    // False when that is not enough, because the database is gone or its routines or triggers changed.
    bool Restore();
    // Quicker, for a database whose tables and routines keep their definitions: only the tables whose rows or next key
    // changed are made anew. Only those named, when a list is given.
    void RestoreRows(const QStringList& tables = {});

private:
    struct Table
    {
        QString Definition;  // with its next key
        QString Checksum;

        bool operator==(const Table&) const = default;
    };

    QMap<QString, Table> ReadTables();
    // A checksum and the next key of each table.
    QMap<QString, QString> ReadStates(const QStringList& tables);
    QString ReadRoutines();
    Identifier CopyOf(const QString& table) const;

    QString FName;
    QString FCopies;
    Tconnection FConnection;
    QMap<QString, Table> FTables;
    QSet<QString> FTablesWithRows;
    QMap<QString, QString> FStates;
    QString FRoutines;
};
