#include "core/sql/WorkTables.h"

#include "core/QorvanConnection.h"

#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Settings of the session while work tables are made, each with its way back. Without strict mode, division by 0
// gives NULL; the server fixes a MEMORY table's limit when it makes it, from the session's setting then.
constexpr SqlConstant LaxMode = "@work_table_mode = @@session.sql_mode, session sql_mode = 'NO_ENGINE_SUBSTITUTION'";
constexpr SqlConstant StrictAgain = "session sql_mode = @work_table_mode";
// Held while a reader in parts counts the server's free connections and opens its own.
const QString PartsLock = "tarvo_work_table_parts";
constexpr int PartsLockSeconds = 10;
constexpr SqlConstant RoomInMemory = "@work_heap_size = @@session.max_heap_table_size, "
                                     "session max_heap_table_size = greatest(@@session.max_heap_table_size, 268435456)";
constexpr SqlConstant HeapAgain = "session max_heap_table_size = @work_heap_size";

// A number as the server writes it, which goes back as it stands so that no digit changes.
bool IsPlainNumber(std::string_view text)
{
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at > from;
    };
    if (at < text.size() && text[at] == '-')
        ++at;
    if (!digits())
        return false;
    if (at < text.size() && text[at] == '.' && (++at, !digits()))
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        if (!digits())
            return false;
    }
    return at == text.size();
}

void AppendLiteral(QString& out, const DbValue& value)
{
    if (value.IsNull()) {
        out += u"NULL";
        return;
    }
    const std::string_view raw = value.Raw();
    switch (value.Kind()) {
    case FieldKind::Integer:
    case FieldKind::Float:
        if (IsPlainNumber(raw)) {
            out += QLatin1StringView(raw.data(), qsizetype(raw.size()));
            return;
        }
        break;
    case FieldKind::Blob:
        out += SqlValue(value.AsBytes()).Text;
        return;
    default:
        break;
    }
    out += SqlValue(QString::fromUtf8(raw.data(), qsizetype(raw.size()))).Text;
}

// One part read on a connection of its own: its rows, as the values of inserts of a bounded size, and the columns that
// they fill.
struct PartRead
{
    Sql Select;
    QList<WorkTables::Made> Reads;
    qsizetype Table = 0;
    QString Columns;
    QStringList Values;
    std::exception_ptr Error;
    std::atomic<bool> Connected = false;
    std::mutex Lock;      // held while its id is changed or a kill is sent to it
    qint64 ServerId = 0;  // while its connection is open and its statement may run
    std::atomic<bool> Done = false;
};

void ReadPart(const ConnectionSettings& settings, PartRead& part)
{
    // Well under the server's smallest packet, however many bytes an Arabic text takes.
    constexpr qsizetype InsertSize = 1 << 18;
    try {
        Tconnection own(settings);
        own.FollowOn();
        const qint64 id = own.ServerThreadId();
        part.Connected = true;
        // The id is given up before the connection closes, however its statement ends, so that no kill names a
        // connection that the server no longer knows.
        const auto forget = [&part] {
            const std::lock_guard lock(part.Lock);
            part.ServerId = 0;
        };
        const auto forgetAtEnd = qScopeGuard(forget);
        {
            const std::lock_guard lock(part.Lock);
            part.ServerId = id;
        }
        // Its own copies of the work tables that the select reads, dropped before the connection closes.
        WorkTables made(own);
        for (const WorkTables::Made& table : part.Reads) {
            if (table.InMemory)
                made.CreateInMemory(table.Name, table.Select, table.Definitions);
            else
                made.Create(table.Name, table.Select, table.Definitions);
        }
        const TQuery rows = own.Query(part.Select);
        forget();
        QStringList columns;
        for (const TField& field : rows.Fields)
            columns << Identifier(field.FieldName).Quoted();
        part.Columns = columns.join(',');
        QString values;
        for (const Row& row : rows) {
            values += values.isEmpty() ? QLatin1StringView("(") : QLatin1StringView(",(");
            for (int column = 0; column < rows.FieldCount(); ++column) {
                if (column > 0)
                    values += u',';
                AppendLiteral(values, row[column]);
            }
            values += u')';
            if (values.size() >= InsertSize)
                part.Values << std::exchange(values, {});
        }
        if (!values.isEmpty())
            part.Values << values;
    } catch (...) {
        part.Error = std::current_exception();
    }
    part.Done = true;
}

// Ends the statements of the parts that still run, as a cancelled search ends its own.
void StopParts(const ConnectionSettings& settings, std::vector<PartRead>& parts)
{
    Tconnection other({.Server = settings.Server,
                       .Port = settings.Port,
                       .UserName = settings.UserName,
                       .Password = settings.Password});
    try {
        while (!std::ranges::all_of(parts, [](const PartRead& part) { return part.Done.load(); })) {
            for (PartRead& part : parts) {
                // A statement that was just being sent escapes a kill, so it is repeated until the part ends.
                const std::lock_guard lock(part.Lock);
                if (part.ServerId)
                    other.RunCommand(Sql("kill query {}", part.ServerId));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    } catch (const EDatabaseError&) {
        // A server that cannot be reached ends the statements by itself.
    }
}

}  // namespace

bool RoomToSpare(Tconnection& connection, qsizetype more)
{
    const auto keptFree = [](qint64 most) { return std::max<qint64>(8, most / 10); };
    const TQuery limits = connection.Query(R"(select @@max_connections, @@max_user_connections,
                                                     (select count(*) from information_schema.processlist
                                                      where user = substring_index(current_user(), '@', 1)))");
    const TQuery open = connection.Query("show global status like 'Threads_connected'");
    const qint64 most = limits[0].AsInt64(), mostOfAccount = limits[1].AsInt64();
    const qint64 used = open.IsEmpty() ? most : open[1].AsInt64(), usedByAccount = limits[2].AsInt64();
    return used + more + keptFree(most) <= most &&
           (mostOfAccount <= 0 || usedByAccount + more + keptFree(mostOfAccount) <= mostOfAccount);
}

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

void WorkTables::CreateInParts(const Sql& name, const QList<Sql>& parts, const Sql& definitions)
{
    CreateAtOnce({{name, parts, definitions}});
}

void WorkTables::CreateAtOnce(const QList<Parts>& tables)
{
    const auto whole = [](const Parts& table) {
        QList<Sql> each;
        for (const Sql& part : table.Selects)
            each << Sql("({})", part);
        return Sql::Join(each, " union all ");
    };
    const auto oneByOne = [&] {
        for (const Parts& table : tables)
            Create(table.Name, whole(table), table.Definitions);
    };
    if (tables.isEmpty())
        return;
    if (FConnection.InTransaction() || (tables.size() == 1 && tables.first().Selects.size() < 2))
        return oneByOne();

    // The first part of the first table is read here, every other one on a connection of its own, while the server
    // has room for them beside the logins of others.
    const ConnectionSettings settings = FConnection.Settings();
    qsizetype count = 0;
    for (const Parts& table : tables)
        count += table.Selects.size();
    // Readers in parts on this server, of all stations, count what is free one at a time, each until its parts have
    // connected, so that no two open the same spare connections. One that waits long reads all here instead.
    if (!FConnection.RunSelect(Sql("select get_lock({}, {})", PartsLock, PartsLockSeconds), false))
        return oneByOne();
    const auto release = [&] { FConnection.RunCommand(Sql("do release_lock({})", PartsLock)); };
    auto unlock = qScopeGuard(release);
    if (!RoomToSpare(FConnection, count - 1)) {
        unlock.dismiss();
        release();
        return oneByOne();
    }
    std::vector<PartRead> parts(count - 1);
    auto next = parts.begin();
    for (qsizetype table = 0; table < tables.size(); ++table) {
        for (qsizetype part = table == 0 ? 1 : 0; part < tables[table].Selects.size(); ++part, ++next) {
            next->Table = table;
            next->Select = tables[table].Selects[part];
            next->Reads = tables[table].Reads;
        }
    }
    std::vector<std::jthread> workers;
    for (PartRead& part : parts)
        workers.emplace_back([&settings, &part] { ReadPart(settings, part); });
    while (!std::ranges::all_of(parts, [](const PartRead& part) { return part.Connected || part.Done; }))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    unlock.dismiss();
    release();
    std::exception_ptr error;
    try {
        const Parts& first = tables.first();
        Create(first.Name, first.Selects.first(), first.Definitions);
        // The others are made empty, with the columns that their selects give.
        for (qsizetype table = 1; table < tables.size(); ++table)
            Create(tables[table].Name, Sql("({}) limit 0", tables[table].Selects.first()), tables[table].Definitions);
        // A search that is given up stops its parts too.
        while (!std::ranges::all_of(parts, [](const PartRead& part) { return part.Done.load(); })) {
            if (FConnection.IsCancelled())
                throw EDatabaseError("The query was cancelled", DatabaseErrorCode::Cancelled);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } catch (...) {
        error = std::current_exception();
        StopParts(settings, parts);
    }
    workers.clear();
    const auto dropAll = [&] {
        for (const Parts& table : tables)
            Drop(table.Name);
    };
    if (error) {
        dropAll();
        std::rethrow_exception(error);
    }
    // Where a part found no connection, as when the server has no more to give, all is read here instead.
    if (std::ranges::any_of(parts, [](const PartRead& part) { return part.Error && !part.Connected; })) {
        dropAll();
        return oneByOne();
    }
    for (const PartRead& part : parts) {
        if (part.Error) {
            dropAll();
            try {
                std::rethrow_exception(part.Error);
            } catch (const EDatabaseError& failure) {
                try {
                    if (FConnection.OnError)
                        FConnection.OnError(failure);
                } catch (...) {
                    // As for the connection's own errors, one in the handler is dropped.
                }
                throw;
            }
        }
    }
    try {
        for (const PartRead& part : parts) {
            for (const QString& values : part.Values)
                Execute(Sql::Trusted(QString("insert into %1 (%2) values %3")
                                         .arg(tables[part.Table].Name.Text(), part.Columns, values)));
        }
    } catch (...) {
        dropAll();
        throw;
    }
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
        // A session that cannot be made strict again must not be used for saving. A cancelled one sends nothing
        // more, and is left to its owner to close: a search that cancels it may still be ending its statement.
        try {
            FConnection.Execute(restore);
        } catch (const EDatabaseError&) {
            if (!FConnection.IsCancelled())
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
