#include "core/dump/DumpWriter.h"

namespace {

// Long enough to restore quickly, and well below the smallest packet size that a server allows by default.
constexpr std::size_t InsertSize = 1'000'000;
constexpr auto StatementEnd = ";\r\n";

enum class Literal
{
    Number,
    Text,
    Hexadecimal,
};

Literal LiteralOf(const QString& dataType)
{
    static const QRegularExpression number("^((tiny|small|medium|big)?int|decimal|float|double)$");
    static const QRegularExpression bytes("blob|binary|^bit$|geom|point|linestring|polygon");
    return dataType.contains(number)  ? Literal::Number
           : dataType.contains(bytes) ? Literal::Hexadecimal
                                      : Literal::Text;
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '\'';
    for (const char byte : text) {
        switch (byte) {
        case '\0':
            out += "\\0";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\'':
        case '\\':
            out += '\\';
            [[fallthrough]];
        default:
            out += byte;
        }
    }
    out += '\'';
}

void AppendValue(std::string& out, const DbValue& value, Literal literal)
{
    const std::string_view raw = value.Raw();
    if (value.IsNull())
        out += "NULL";
    else if (literal == Literal::Number)
        out += raw;
    else if (literal == Literal::Text)
        AppendQuoted(out, raw);
    else
        out.append("X'").append(QByteArray::fromRawData(raw.data(), raw.size()).toHex().constData()) += '\'';
}

// The definer is an account of this server, which the one that restores may not have.
QString WithoutDefiner(const QString& definition)
{
    static const QRegularExpression definer(R"(\A(CREATE\s+(?:ALGORITHM=\w+\s+)?)DEFINER=`[^`]*`(?:@`[^`]*`)?\s*)");
    return QString(definition).replace(definer, "\\1");
}

}  // namespace

DumpWriter::DumpWriter(const Tconnection& source, Sink sink) : FConnection(source.Settings()), FSink(std::move(sink))
{
    FConnection.OnError = source.OnError;
    // Its moment is the one that the source's node has reached, whichever node its own link reaches.
    FConnection.FollowOn();
    FConnection.ExecuteTrustedStatement("set transaction isolation level repeatable read");
    FConnection.ExecuteTrustedStatement("start transaction with consistent snapshot");
}

QList<SchemaObject> DumpWriter::List(const DumpObjects& kinds, const QStringList& tableNames)
{
    QList<SchemaObject> objects = ListSchemaObjects(FConnection, kinds, tableNames);
    PutViewsAfterTheirSources(objects);
    return objects;
}

TQuery DumpWriter::ShowCreate(const SchemaObject& object)
{
    return FConnection.Query(Sql("show create {} {}", object.Keyword(), Identifier(object.Name)));
}

void DumpWriter::PutViewsAfterTheirSources(QList<SchemaObject>& objects)
{
    const auto isView = [](const SchemaObject& object) { return object.Type == SchemaObject::Kind::View; };
    const auto first = std::ranges::find_if(objects, isView);
    const auto last = std::find_if_not(first, objects.end(), isView);
    QHash<QString, QString> definitions;
    for (auto view = first; view != last; ++view)
        definitions[view->Name] = ShowCreate(*view)[1].AsString();

    for (auto place = first; place != last; ++place) {
        const auto ready = std::find_if(place, last, [&](const SchemaObject& view) {
            return std::none_of(place, last, [&](const SchemaObject& other) {
                return other.Name != view.Name && definitions[view.Name].contains(Identifier(other.Name).Quoted());
            });
        });
        if (ready != last)
            std::iter_swap(place, ready);
    }
}

void DumpWriter::Write(const SchemaObject& object, const DumpObjects& kinds)
{
    if (object.Type == SchemaObject::Kind::Table) {
        if (kinds.Tables)
            WriteDefinition(object);
        if (kinds.Data)
            WriteRows(object.Name);
    } else if (object.Type == SchemaObject::Kind::View) {
        WriteDefinition(object);
    } else {
        WriteStoredProgram(object);
    }
}

void DumpWriter::WriteDefinition(const SchemaObject& object)
{
    const QString definition = WithoutDefiner(ShowCreate(object)[1].AsString());
    FSink(QString(object.DropStatement().Text() + StatementEnd + definition + StatementEnd).toUtf8());
}

// A routine or trigger keeps for good the SQL mode under which it is created.
void DumpWriter::WriteStoredProgram(const SchemaObject& object)
{
    const TQuery shown = ShowCreate(object);
    const QString definition = WithoutDefiner(shown[2].AsString());
    if (definition.isEmpty())
        throw EDatabaseError(QString("The database user may not read the definition of \"%1\".").arg(object.Name));
    QString delimiter = "$$";
    while (definition.contains(delimiter))
        delimiter += '$';

    const QStringList lines{
        object.DropStatement().Text() + ';',
        Sql("SET @mode_of_session = @@sql_mode, sql_mode = {};", shown["sql_mode"].AsString()).Text(),
        "DELIMITER " + delimiter,
        definition,
        delimiter,
        "DELIMITER ;",
        "SET sql_mode = @mode_of_session"};
    FSink(lines.join("\r\n").toUtf8().append(StatementEnd));
}

void DumpWriter::WriteRows(const QString& table)
{
    const Sql storedColumns(R"(select column_name, data_type from information_schema.columns
                               where table_schema = database() and table_name = {}
                                 and coalesce(generation_expression, '') = ''
                               order by ordinal_position)",
                            table);
    QList<Sql> names;
    std::vector<Literal> literals;
    for (const Row& column : FConnection.Query(storedColumns)) {
        names << Sql("{}", Identifier(column[0].AsString()));
        literals.push_back(LiteralOf(column[1].AsString()));
    }
    const Sql columns = Sql::Join(names);
    const std::string start = Sql("INSERT INTO {} ({}) VALUES ", Identifier(table), columns).Text().toStdString();

    std::string insert;
    std::string row;
    const auto endInsert = [&] {
        if (!insert.empty())
            FSink(insert += StatementEnd);
        insert.clear();
    };
    FConnection.Stream(Sql("select {} from {}", columns, Identifier(table)), [&](const std::vector<DbValue>& values) {
        row.clear();
        for (std::size_t index = 0; index < values.size(); ++index)
            AppendValue(row += index == 0 ? '(' : ',', values[index], literals[index]);
        if (insert.size() + row.size() > InsertSize)
            endInsert();
        insert.append(insert.empty() ? start : ",\n").append(row) += ')';
    });
    endInsert();
}
