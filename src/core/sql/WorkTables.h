// Temporary tables. They are made on the connection that will read them and dropped when this object ends, also after
// a failure. Nothing here ends an open transaction or touches a stored table of the same name.
#pragma once

#include "core/sql/Query.h"

// Whether the server, and this connection's account, would still have room for others to log in once `more`
// connections were opened beside those open now: each keeps a few free, or a tenth of a large server's.
bool RoomToSpare(Tconnection& connection, qsizetype more);

class WorkTables
{
public:
    explicit WorkTables(Tconnection& connection);
    ~WorkTables();
    Q_DISABLE_COPY_MOVE(WorkTables)

    // Makes the table anew from a select. Keys and extra columns are declared here: "primary key (id), key (day)".
    void Create(const Sql& name, const Sql& select, const Sql& definitions = {});
    // Makes the table anew in memory: for a narrow table of fixed-width columns, looked up once for each row of a long
    // read, which would otherwise read its file each time. It may hold up to 256 MB, whatever the server's limit.
    void CreateInMemory(const Sql& name, const Sql& select, const Sql& definitions = {});
    // Makes the table anew from selects that each give some of its rows and differ in nothing else, run at the same
    // time: the first on this connection, each other on a connection of its own, whose rows are then written here. The
    // selects read stored tables only, as no other connection sees this one's work tables, but for those that the
    // table's Reads make on each connection (CreateAtOnce), and a key of the
    // definitions must not be one that two parts share. Like separate statements, each part sees what was committed
    // when it began. Inside a transaction, whose writes no other connection sees, they are one statement here.
    void CreateInParts(const Sql& name, const QList<Sql>& parts, const Sql& definitions = {});
    // A work table that the parts' selects read: each other connection makes its own first, as this one has.
    struct Made
    {
        Sql Name;
        Sql Select;
        Sql Definitions = {};
        bool InMemory = false;
    };
    struct Parts
    {
        Sql Name;
        QList<Sql> Selects;
        Sql Definitions = {};
        QList<Made> Reads = {};
    };
    // Makes several tables so, all of their parts at the same time.
    void CreateAtOnce(const QList<Parts>& tables);
    // Makes it anew and empty.
    void Define(const Sql& name, const Sql& definitions);
    // Fills or changes work tables. Like Create it runs without strict mode, so that division by 0 gives NULL.
    void Execute(const Sql& sql);
    void Drop(const Sql& name);

    Tconnection& Connection() const { return FConnection; }

private:
    enum class Engine
    {
        File,
        Memory,
    };
    void Make(const Sql& name, const Sql& definitions, const Sql& select, Engine engine = Engine::File);
    // Runs sql with the session's settings changed, and changes them back also after a failure.
    void Run(const Sql& change, const Sql& sql, const Sql& restore);

    Tconnection& FConnection;
    QList<Sql> FNames;
};
