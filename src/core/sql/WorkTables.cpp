#include "core/sql/WorkTables.h"

#include "core/QorvanConnection.h"

WorkTables::WorkTables(Tconnection& connection) : FConnection(connection)
{
    FConnection.open_connecttion();
    ++FConnection.FWorkTableSets;
}

WorkTables::~WorkTables()
{
    if (!FNames.isEmpty())
        FConnection.DropTemporaryTable(Sql::Join(FNames));
    --FConnection.FWorkTableSets;
}

void WorkTables::Create(const Sql& name, const Sql& select, const Sql& definitions)
{
    Make(name, definitions, Clause("as", select));
}

void WorkTables::CreateInMemory(const Sql& name, const Sql& select, const Sql& definitions)
{
    if (!FNames.contains(name))
        FNames << name;
    // The server fixes the table's limit when it makes it, from the session's setting then.
    const Sql restore = "set session max_heap_table_size = @work_heap_size";
    FConnection.Execute("set @work_heap_size = @@session.max_heap_table_size, "
                        "session max_heap_table_size = greatest(@@session.max_heap_table_size, 268435456)");
    try {
        Execute(Sql("drop temporary table if exists {}; create temporary table {} {} engine = MEMORY as {}", name, name,
                    SqlIf(!definitions.IsEmpty(), Sql("({})", definitions)), select));
    } catch (const std::exception&) {
        try {
            FConnection.Execute(restore);
        } catch (const EDatabaseError&) {
            FConnection.Close_connecttion();
        }
        throw;
    }
    FConnection.Execute(restore);
}

void WorkTables::Define(const Sql& name, const Sql& definitions)
{
    Make(name, definitions, {});
}

void WorkTables::Make(const Sql& name, const Sql& definitions, const Sql& select)
{
    if (!FNames.contains(name))
        FNames << name;
    // MyISAM takes TEXT columns and any number of rows, on both kinds of server.
    Execute(Sql("drop temporary table if exists {}; create temporary table {} {} engine = MyISAM {}", name, name,
                SqlIf(!definitions.IsEmpty(), Sql("({})", definitions)), select));
}

void WorkTables::Execute(const Sql& sql)
{
    const Sql restore = "set session sql_mode = @work_table_mode";
    try {
        FConnection.Execute("set @work_table_mode = @@session.sql_mode, session sql_mode = 'NO_ENGINE_SUBSTITUTION';" +
                            sql + ";" + restore);
    } catch (const std::exception&) {
        // A session that cannot be made strict again must not be used for saving.
        try {
            FConnection.Execute(restore);
        } catch (const EDatabaseError&) {
            FConnection.Close_connecttion();
        }
        throw;
    }
}

void WorkTables::Drop(const Sql& name)
{
    FConnection.DropTemporaryTable(name);
    FNames.removeAll(name);
}
