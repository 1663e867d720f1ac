#include "core/sql/WorkTables.h"

#include "core/QorvanConnection.h"

#include <thread>
#include <vector>

namespace {

// Settings of the session while work tables are made, each with its way back. Without strict mode, division by 0
// gives NULL; the server fixes a MEMORY table's limit when it makes it, from the session's setting then.
constexpr SqlConstant LaxMode = "@work_table_mode = @@session.sql_mode, session sql_mode = 'NO_ENGINE_SUBSTITUTION'";
constexpr SqlConstant StrictAgain = "session sql_mode = @work_table_mode";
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

// The rows of one part, as the values of inserts of a bounded size, and the columns that they fill.
struct PartRows
{
    QString Columns;
    QStringList Values;
    std::exception_ptr Error;
};

PartRows ReadPart(const ConnectionSettings& settings, const Sql& select)
{
    constexpr qsizetype InsertSize = 1 << 20;
    PartRows part;
    try {
        Tconnection own(settings);
        const TQuery rows = own.Query(select);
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
    return part;
}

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
    if (FConnection.InTransaction() || (tables.size() == 1 && tables.first().Selects.size() < 2)) {
        for (const Parts& table : tables)
            Create(table.Name, whole(table), table.Definitions);
        return;
    }
    const ConnectionSettings settings = FConnection.Settings();
    struct Job
    {
        qsizetype Table;
        Sql Select;
        PartRows Rows;
    };
    // The first part of the first table is read here, every other one on a connection of its own.
    std::vector<Job> jobs;
    for (qsizetype table = 0; table < tables.size(); ++table) {
        for (qsizetype part = table == 0 ? 1 : 0; part < tables[table].Selects.size(); ++part)
            jobs.push_back({table, tables[table].Selects[part], {}});
    }
    std::vector<std::jthread> workers;
    for (Job& job : jobs)
        workers.emplace_back([&settings, &job] { job.Rows = ReadPart(settings, job.Select); });
    std::exception_ptr error;
    try {
        const Parts& first = tables.first();
        Create(first.Name, first.Selects.first(), first.Definitions);
        // The others are made empty, with the columns that their selects give.
        for (qsizetype table = 1; table < tables.size(); ++table)
            Create(tables[table].Name,
                   Sql("select * from ({}) as first_part where false", tables[table].Selects.first()),
                   tables[table].Definitions);
    } catch (...) {
        error = std::current_exception();
    }
    workers.clear();
    if (error)
        std::rethrow_exception(error);
    for (const Job& job : jobs) {
        if (job.Rows.Error)
            std::rethrow_exception(job.Rows.Error);
    }
    for (const Job& job : jobs) {
        for (const QString& values : job.Rows.Values)
            Execute(Sql::Trusted(
                QString("insert into %1 (%2) values %3").arg(tables[job.Table].Name.Text(), job.Rows.Columns, values)));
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
