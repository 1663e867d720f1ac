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
    if (parts.size() < 2 || FConnection.InTransaction()) {
        QList<Sql> each;
        for (const Sql& part : parts)
            each << Sql("({})", part);
        Create(name, Sql::Join(each, " union all "), definitions);
        return;
    }
    const ConnectionSettings settings = FConnection.Settings();
    std::vector<PartRows> others(parts.size() - 1);
    std::vector<std::jthread> workers;
    for (qsizetype index = 1; index < parts.size(); ++index)
        workers.emplace_back([&, index] { others[index - 1] = ReadPart(settings, parts[index]); });
    std::exception_ptr error;
    try {
        Create(name, parts.first(), definitions);
    } catch (...) {
        error = std::current_exception();
    }
    workers.clear();
    if (error)
        std::rethrow_exception(error);
    for (const PartRows& part : others) {
        if (part.Error)
            std::rethrow_exception(part.Error);
    }
    for (const PartRows& part : others) {
        for (const QString& values : part.Values)
            Execute(Sql::Trusted(QString("insert into %1 (%2) values %3").arg(name.Text(), part.Columns, values)));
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
