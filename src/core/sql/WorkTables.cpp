#include "core/sql/WorkTables.h"

#include "core/QorvanConnection.h"

namespace {

// Settings of the session while work tables are made, each with its way back. Without strict mode, division by 0
// gives NULL; the server fixes a MEMORY table's limit when it makes it, from the session's setting then.
constexpr SqlConstant LaxMode = "@work_table_mode = @@session.sql_mode, session sql_mode = 'NO_ENGINE_SUBSTITUTION'";
constexpr SqlConstant StrictAgain = "session sql_mode = @work_table_mode";
constexpr SqlConstant RoomInMemory = "@work_heap_size = @@session.max_heap_table_size, "
                                     "session max_heap_table_size = greatest(@@session.max_heap_table_size, 268435456)";
constexpr SqlConstant HeapAgain = "session max_heap_table_size = @work_heap_size";

}  // namespace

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
    Make(name, definitions, Clause("as", select), Engine::Memory);
}

void WorkTables::Define(const Sql& name, const Sql& definitions)
{
    Make(name, definitions, {});
}

void WorkTables::Make(const Sql& name, const Sql& definitions, const Sql& select, Engine engine)
{
    if (!FNames.contains(name))
        FNames << name;
    // MyISAM takes TEXT columns and any number of rows, on both kinds of server.
    const Sql make("drop temporary table if exists {}; create temporary table {} {} engine = {} {}", name, name,
                   SqlIf(!definitions.IsEmpty(), Sql("({})", definitions)),
                   engine == Engine::Memory ? Sql("MEMORY") : Sql("MyISAM"), select);
    if (engine == Engine::Memory)
        Run(Sql("set {}, {}", Sql(LaxMode), Sql(RoomInMemory)), make,
            Sql("set {}, {}", Sql(StrictAgain), Sql(HeapAgain)));
    else
        Execute(make);
}

void WorkTables::Execute(const Sql& sql)
{
    Run(Sql("set {}", Sql(LaxMode)), sql, Sql("set {}", Sql(StrictAgain)));
}

void WorkTables::Run(const Sql& change, const Sql& sql, const Sql& restore)
{
    try {
        FConnection.Execute(change + ";" + sql + ";" + restore);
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
