// A query: SQL that is built up clause by clause, and the rows that it gave.
#pragma once

#include "core/sql/DataSet.h"
#include "core/sql/Sql.h"

class Tconnection;
struct QueryRun;

// It must not be opened after its connection is gone; its rows stay readable.
class TQuery : public DataSet
{
public:
    explicit TQuery(Tconnection& connection, Sql sql = {}) : SQL(std::move(sql)), FConnection(&connection) {}

    Tconnection& TConnection() const { return *FConnection; }

    // Runs SQL, also when the query is open already, and keeps the rows of the last statement that has columns.
    void Open();
    // For one select run again and again, such as a report's that its screen runs at each search: the session keeps it
    // prepared, so that the server does not parse it again.
    void OpenKept();
    // Opens and delivers, here or on a named worker: see core/sql/SqlThread.h.
    void Open(QueryRun run);
    // Opens; if exactly one of several rows has the text in one of the fields, keeps only that row.
    void ExecuteAndTryMatch(const QStringList& matchingFields, const QString& matchString, bool tryToMatch);
    // True once the worker that runs this query was told to stop. Long fills look at it between rows.
    bool IsCancelled() const;

    // These continue their clause when the text has its keyword anywhere outside quotes, and else begin it.
    void AddWhereToSql(const Sql& condition);
    void AddOrderByToSql(const Sql& field);
    void AddGroupByToSql(const Sql& field);
    // For a text whose earlier statements or sub-selects have the keyword too.
    void AddOrderByToSql(const Sql& field, bool& isAdded);
    void AddGroupByToSql(const Sql& field, bool& isAdded);
    // Continues only the HAVING of the select that is being written.
    void AddHavingCondition(const Sql& having, const Sql& joiner = "and");

    // A bracketed group of alternatives; one that gets none leaves nothing behind.
    void StartOrConditions(const Sql& before = {});
    void AddOrConditions(const Sql& alternative, const Sql& joiner = "or");
    void EndOrConditions();

    Sql SQL;

private:
    void AddToList(const Sql& keyword, const Sql& field, bool isAdded);

    Tconnection* FConnection;
    Sql FOrGroupStart;
    bool FHaveOrCondition = false;
};
