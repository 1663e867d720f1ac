#include "find/Find.h"

#include "find/Lookup.h"
#include "platform/Pictures.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The match kind of a tag is the user option with this number, plus the tag.
constexpr int FirstMatchKindOption = 506;
// The digits and the sign of a 32-bit integer.
constexpr int IntegerFieldSize = 11;

const QMap<int, Lookup (*)(const Search&)>& Builders()
{
    static const auto builders = [] {
        QMap<int, Lookup (*)(const Search&)> all;
        for (const auto tags :
             {AccountTags, AddressTags, BillTags, CatalogueTags, ClientTags, DocumentTypeTags, MaterialTags, OrderTags,
              OrganisationTags, PaymentTags, PointOfSaleTags, ReportTags, StockTags}) {
            for (const auto& [tag, builder] : tags())
                all.insert(tag, builder);
        }
        return all;
    }();
    return builders;
}

QString CleanText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.endsWith(u'\\') ? trimmed.chopped(1).trimmed() : trimmed;
}

Sql SelectList(const Lookup& lookup)
{
    QList<Sql> expressions;
    for (const LookupColumn& column : lookup.Columns)
        expressions << column.Expression;
    return Sql::Join(expressions);
}

// Adds the columns of the main table that are not there yet. Password digests stay out: they would let anyone log in.
void AddOtherColumns(Lookup& lookup, Tconnection& connection)
{
    const Sql& table = lookup.AllFieldsOf;
    const TQuery selected = connection.Query(Sql("select {} from {} limit 0", SelectList(lookup), lookup.From));
    const TQuery all = connection.Query(Sql("select * from {} limit 0", table));
    for (const TField& field : all.Fields) {
        if (selected.FieldIndex(field.FieldName) < 0 && !field.FieldName.endsWith("password", Qt::CaseInsensitive))
            lookup.Columns << LookupColumn{Sql("{}.{}", table, Identifier(field.FieldName))};
    }
}

void AddSelection(Lookup& lookup, const IdList& selected)
{
    const Sql& id = lookup.SelectionId;
    QList<Sql> arguments{id};
    for (const int chosen : selected)
        arguments << Sql("{}", chosen);
    const Sql position("field({})", Sql::Join(arguments));
    lookup.Match = AnyOf({lookup.Match, Sql("{} in {}", id, selected)});
    lookup.Order = Sql::Join({Sql("{} = 0", position), position, lookup.Order});
}

QJsonValue ToJson(const DbValue& value, const TField& field)
{
    if (field.Kind == FieldKind::Integer && field.Size <= IntegerFieldSize)
        return value.AsInteger();
    if (field.Kind == FieldKind::Float)
        return double(value.AsFloat());
    if (field.Kind == FieldKind::Date && !value.IsNull())
        return DateToStr(value.AsDateTime());
    if (field.Kind == FieldKind::DateTime && !value.IsNull())
        return DateTimeToStr(value.AsDateTime());
    return value.AsString();
}

}  // namespace

TBC_Find::TBC_Find(Tu_session& session, int searchTag) : QFind(*session.Connection), FSession(session)
{
    SetWhatToFind(searchTag);
    if (searchTag == SearchTag::MaterialClassesWithGroups)
        Set_STag_Classes_Params({.WithGroupClasses = true});
}

IdList TBC_Find::KnownTags()
{
    return Builders().keys();
}

void TBC_Find::SetWhatToFind(int searchTag)
{
    if (std::exchange(FWhatToFind, searchTag) != searchTag)
        FMatchtype = FSession.Options->ReadUserOption(FirstMatchKindOption + searchTag, "0").toInt();
}

void TBC_Find::SetMatchtype(int kind)
{
    if (std::exchange(FMatchtype, kind) != kind)
        FSession.Options->WriteUserOption(FirstMatchKindOption + FWhatToFind, QString::number(kind));
}

int TBC_Find::GetInsertparam() const
{
    return FWhatToFind == SearchTag::ClientsAdvanced ? FOptions.Clients.NewClientKind : 0;
}

void TBC_Find::find(const QString& text, const IdList& selectedIds)
{
    const auto build = Builders().value(FWhatToFind);
    if (!build)
        return;

    QFind.Close();
    const Search search{.Session = FSession,
                        .Functions = *FSession.Functions,
                        .Branch = *FSession.Branch,
                        .Company = *FSession.Options,
                        .Options = FOptions,
                        .Text = CleanText(text),
                        .Kind = FMatchtype,
                        .GetAllFields = GetAllFields};
    Lookup lookup = build(search);
    if (GetAllFields && !lookup.AllFieldsOf.IsEmpty())
        AddOtherColumns(lookup, *FSession.Connection);
    if (MultiSelect && !selectedIds.isEmpty() && !lookup.SelectionId.IsEmpty())
        AddSelection(lookup, selectedIds);

    // Named before the statement runs: they belong to the tag, also when the database refuses it.
    IDFieldname = lookup.Keys.Id;
    Valuefieldname = lookup.Keys.Value;
    Extrafieldname = lookup.Keys.Extra;
    Totalfieldname = lookup.Keys.Total;
    ExecuteFind(lookup, search.Text, TryToMath && selectedIds.isEmpty());
    Present(lookup);
}

void TBC_Find::ExecuteFind(const Lookup& lookup, const QString& text, bool tryToMatch)
{
    QFind.SQL = Sql("select {} {} from {} where ({})", SqlIf(lookup.Distinct, "distinct"), SelectList(lookup),
                    lookup.From, lookup.Match) +
                lookup.Filter + lookup.Grouping + Clause("order by", lookup.Order) +
                SqlIf(AddLimit, Sql("limit {}", std::max(LimitVal, 0)));
    QFind.ExecuteAndTryMatch(lookup.NarrowBy, lookup.NarrowTo.isEmpty() ? text : lookup.NarrowTo, tryToMatch);
}

void TBC_Find::Present(const Lookup& lookup)
{
    FWithheldColumns.clear();
    for (int index = 0; index < lookup.Columns.size(); ++index) {
        const LookupColumn& column = lookup.Columns[index];
        TField& field = QFind.Fields[index];
        field.Visible = column.Visible;
        if (column.Width != 0)
            field.DisplayWidth = column.Width;
        if (const auto* tag = std::get_if<Tag>(&column.Caption))
            field.DisplayLabel = FSession.Text(*tag);
        if (const auto* caption = std::get_if<QString>(&column.Caption))
            field.DisplayLabel = *caption;
        if (column.Withheld)
            FWithheldColumns << index;
    }
    if (lookup.HijriDates)
        FSession.Functions->SetHijriField(QFind);
}

QJsonValue TBC_Find::getjson(const QString& idKey, const QString& valueKey, const QString& extraKey,
                             const QString& totalKey)
{
    if (!QFind.Active())
        return QJsonObject();

    const std::pair<QString, QString> keys[] = {
        {IDFieldname, idKey}, {Valuefieldname, valueKey}, {Extrafieldname, extraKey}, {Totalfieldname, totalKey}};
    for (TField& field : QFind.Fields) {
        const auto* key = std::ranges::find(keys, field.FieldName, &std::pair<QString, QString>::first);
        field.DisplayLabel = key != std::end(keys) && !key->second.isEmpty() ? key->second : field.FieldName;
    }
    QFind.SetPosition(QFind.RecordCount());
    return QueryToJson();
}

QJsonArray TBC_Find::QueryToJson() const
{
    QJsonArray rows;
    for (const Row& row : QFind) {
        QJsonObject object;
        for (int index = 0; index < QFind.FieldCount(); ++index) {
            const TField& field = QFind.Fields[index];
            object[field.DisplayLabel] = FWithheldColumns.contains(index) ? QString() : ToJson(row[index], field);
        }
        rows << object;
    }
    return rows;
}
