// Loading the definitions of custom fields, and the select lists that they give.
#include "session/records/CustomFields.h"

#include "core/sql/Fields.h"
#include "platform/CommaText.h"
#include "session/BC_Usersession.h"

namespace {

constexpr auto DefinitionFields = std::tuple{
    Field{"CustomFields_ID", &CustomFielsRec::FieldId},
    Field{"CustomFields_FieldName", &CustomFielsRec::FieldNAme},
    Field{"CustomFields_Type", &CustomFielsRec::FieldType},
    Field{"CustomFields_ENumValues", &CustomFielsRec::ENumValues},
    Field{"CustomFields_DefVal", &CustomFielsRec::DefVal},
    Field{"CustomFields_Reciure", &CustomFielsRec::IsRequired},
    Field{"CustomFields_Unique", &CustomFielsRec::IsUniqe},
    Field{"CustomFields_GroupId", &CustomFielsRec::GroupId},
    Field{"CustomFields_DisplayLineNo", &CustomFielsRec::CustomFields_DisplayLineNo},
    Field{"CustomFields_DisplayWidth", &CustomFielsRec::CustomFields_DisplayWidth},
};

int DefiningKind(int cardKind)
{
    switch (cardKind) {
    case CustomCard::PosBill:
        return CustomCard::Bill;
    case CustomCard::PosBillLine:
        return CustomCard::BillLine;
    case CustomCard::CollationLine:
        return CustomCard::MoneyMove;
    default:
        return cardKind;
    }
}

// The comma list of what each field gives.
Sql ListOf(const QList<CustomFielsRec>& fields, const std::function<Sql(const CustomFielsRec&)>& item)
{
    QList<Sql> items;
    for (const CustomFielsRec& field : fields)
        items << item(field);
    return Sql::Join(items);
}

template <class Test>
int IndexWhere(const QList<CustomFielsRec>& fields, Test test)
{
    const auto found = std::ranges::find_if(fields, test);
    return found == fields.end() ? -1 : int(found - fields.begin());
}

TCustomField Loaded(Tu_session& session, int cardKind, const QString& aliasPrefix = {})
{
    TCustomField fields(session);
    fields.GetCustomFieldForCard(cardKind, {.TbAliasName = aliasPrefix});
    return fields;
}

}  // namespace

QStringList CustomFielsRec::Choices() const
{
    return SplitDelimitedText(ENumValues, u'\'');
}

std::optional<IdList> TCustomField::ParseFieldIds(const QString& text)
{
    return text.trimmed() == u"-" ? std::nullopt : std::optional(IdList::Parse(text));
}

void TCustomField::GetCustomFieldForCard(int cardKind, const CustomFieldSelection& selection)
{
    *this = TCustomField(*FSession, FOrderById);
    IsLoaded = true;
    CustomFields_CardID = cardKind;
    Tbname = GetCustomFieldsTableName(cardKind);
    KeyField = GetCustomFieldsKeyField(cardKind);

    Tconnection& connection = *FSession->Connection;
    if (selection.CheckTableIfExits && !connection.CheckTableIfExits(selection.tblname))
        return;

    Sql select("select {}, {} as caption from {} where CustomFields_CardID = {} and CustomFields_Type != {}",
               FieldColumns(DefinitionFields), FSession->NameColumn("CustomFields_Name", "CustomFields_EName"),
               Identifier(selection.tblname), DefiningKind(cardKind), CustomFieldType::NoColumn);
    if (selection.SpecialFieldsIds)
        select += Sql("and CustomFields_ID in {}", *selection.SpecialFieldsIds);
    select += Sql("order by {} CustomFields_ID", SqlIf(!FOrderById, "CustomFields_GroupId, CustomFields_Index,"));
    const TQuery definitions = connection.Query(select);
    if (definitions.IsEmpty())
        return;

    const QStringList columns = GetCardColumns(*FSession, cardKind).Custom;
    for (const Row& definition : definitions) {
        CustomFielsRec field;
        LoadFields(field, definition, DefinitionFields);
        field.FieldCap = definition["caption"].AsString();
        field.FieldQueryNAme = (selection.TbAliasName.isEmpty() ? Tbname : selection.TbAliasName) + field.FieldNAme;
        if (columns.contains(field.FieldNAme.toLower()))
            FieldsArr << field;
    }
    ComposeLists();
}

void TCustomField::ComposeLists()
{
    Count = int(FieldsArr.size());
    HasCustomFields = Count > 0;
    if (!HasCustomFields)
        return;

    HaveGroups = std::ranges::any_of(FieldsArr, [](const auto& field) { return field.GroupId > 0; });
    Fields = GetFields(false, Sql("{}.", Identifier(Tbname)));
    QueryFields = QueryFieldsOf(Sql("{}", Identifier(Tbname)));
    NullFields = ListOf(FieldsArr, [](const auto& field) { return Sql("'' as {}", Identifier(field.FieldQueryNAme)); });
    QueryFieldsCaptions =
        ListOf(FieldsArr, [](const auto& field) { return Sql("{}", Identifier(field.FieldQueryNAme)); });
    StringFields = ListOf(FieldsArr, [](const auto& field) {
        return SqlIf(field.FieldType != CustomFieldType::Date && field.FieldType != CustomFieldType::Time,
                     Sql("ifnull({}, '')", Identifier(field.FieldNAme)));
    });
}

Sql TCustomField::GetFields(bool addIsNull, const Sql& prefix) const
{
    return ListOf(FieldsArr, [&](const auto& field) {
        const Sql column("{}{}", prefix, Identifier(field.FieldNAme));
        return addIsNull ? Sql("ifnull({}, '')", column) : column;
    });
}

Sql TCustomField::QueryFieldsOf(const Sql& table) const
{
    return ListOf(FieldsArr, [&](const auto& field) {
        return Sql("{}.{} as {}", table, Identifier(field.FieldNAme), Identifier(field.FieldQueryNAme));
    });
}

int TCustomField::GetFieldIndex(const QString& fieldName) const
{
    return IndexWhere(FieldsArr,
                      [&](const auto& field) { return field.FieldNAme.compare(fieldName, Qt::CaseInsensitive) == 0; });
}

int TCustomField::GetFieldIndexById(int fieldId) const
{
    return IndexWhere(FieldsArr, [&](const auto& field) { return field.FieldId == fieldId; });
}

int TCustomField::GetFieldIndexByGridCol(const QString& column) const
{
    return IndexWhere(FieldsArr, [&](const auto& field) { return !column.isEmpty() && field.ColObj == column; });
}

int TCustomField::GetGroupFIeldsCount(int groupId) const
{
    return int(std::ranges::count(FieldsArr, groupId, &CustomFielsRec::GroupId));
}

Sql TCustomField::AddCustomFieldsToQuery(Tu_session& session, int cardKind, const QString& aliasPrefix)
{
    return Clause(",", Loaded(session, cardKind, aliasPrefix).QueryFields);
}

Sql TCustomField::AddCustomFieldsCaptionsToQuery(Tu_session& session, int cardKind)
{
    return Clause(",", Loaded(session, cardKind).QueryFieldsCaptions);
}

Sql TCustomField::AddCustomFieldsValues(Tu_session& session, int cardKind, const StrArray& values, bool useQueryNames)
{
    return Loaded(session, cardKind).GetColsSaveSqlString(values, {.AddComma = true, .AUserQuesyName = useQueryNames});
}
