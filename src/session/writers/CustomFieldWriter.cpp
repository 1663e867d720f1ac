#include "session/writers/CustomFieldWriter.h"

#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/writers/LogWriters.h"
#include "session/writers/RowWriter.h"

namespace {

constexpr auto DefinitionFields = std::tuple{
    Field{"CustomFields_Index", &CustomFieldRow::Index},
    Field{"CustomFields_Name", &CustomFieldRow::Name, Stored::Trimmed},
    Field{"CustomFields_EName", &CustomFieldRow::EName, Stored::Trimmed},
    Field{"CustomFields_FieldName", &CustomFieldRow::FieldName},
    Field{"CustomFields_CardID", &CustomFieldRow::CardID},
    Field{"CustomFields_Type", &CustomFieldRow::Type},
    Field{"CustomFields_ENumValues", &CustomFieldRow::ENumValues, Stored::Trimmed},
    Field{"CustomFields_Reciure", &CustomFieldRow::Required},
    Field{"CustomFields_Unique", &CustomFieldRow::Unique},
    Field{"CustomFields_DefVal", &CustomFieldRow::DefVal, Stored::Trimmed},
    Field{"CustomFields_GroupId", &CustomFieldRow::GroupId},
    Field{"CustomFields_DisplayLineNo", &CustomFieldRow::DisplayLineNo},
    Field{"CustomFields_DisplayWidth", &CustomFieldRow::DisplayWidth},
    Field{"CustomFields_length", &CustomFieldRow::Length},
};

// One definition to write: the one asked for, or its twin in a sibling kind.
struct Definition
{
    CustomFieldRow Row;
    ChangeLogging Logging;
};

IdList SiblingKinds(int cardKind)
{
    switch (cardKind) {
    case CustomCard::Bill:
        return {CustomCard::PosBill};
    case CustomCard::BillLine:
        return {CustomCard::IndustryLine, CustomCard::IndustryMakingLine, CustomCard::PosBillLine};
    case CustomCard::MoneyMove:
        return {CustomCard::CollationLine};
    default:
        return {};
    }
}

QList<Definition> DefinitionsOf(Tu_session& session, CustomFieldRow field, const CustomFieldWrite& write)
{
    field.FieldName = field.FieldName.trimmed();
    field.Length = field.Length > 10000 ? 9999 : std::max(field.Length, 256);

    QList<Definition> definitions{{field, write.Logging}};
    for (const int kind : write.WithSiblings ? SiblingKinds(field.CardID) : IdList()) {
        CustomFieldRow twin = field;
        twin.CardID = kind;
        twin.Id = field.Id == 0 ? 0 : GetCustomFieldId(session, kind, field.FieldName);
        twin.Uuid.clear();
        if (twin.Id != 0 || !write.IndexOnly)  // an index alone makes no definition
            definitions.append({twin, {}});
    }
    return definitions;
}

void CheckColumnName(Tu_session& session, const CustomFieldRow& field)
{
    const QStringList builtIn = GetCardColumns(session, field.CardID).BuiltIn;
    if (!Identifier::IsPlain(field.FieldName) || builtIn.isEmpty() || builtIn.contains(field.FieldName.toLower()))
        session.Refuse(1412, session.Text(9101_tag) + ": " + field.FieldName);
}

void MatchColumn(Tu_session& session, const CustomFieldRow& field)
{
    Tconnection& connection = *session.Connection;
    const CustomFieldType storedType = connection.RunSelect(
        Sql("select CustomFields_Type from custom_fields where CustomFields_ID = {}", field.Id), field.Type);
    if (!connection.AddUpdateTbColumn(field.FieldName, GetCustomFieldsTableName(field.CardID),
                                      GetCustomFieldColumnType(field.Type, field.Length),
                                      {.EmptyFieldB4Alter = storedType != field.Type, .AlterColumnIFExits = true}))
        session.Refuse(1413, session.Text(9102_tag) + ": " + field.FieldName);
}

// Answers the key of the first.
int WriteDefinitions(Tu_session& session, const QList<Definition>& definitions, bool indexOnly)
{
    IdList keys;
    for (const auto& [field, logging] : definitions) {
        keys << WriteRow(*session.Connection, {"custom_fields", "CustomFields_ID", field.Id},
                         indexOnly ? Sql("CustomFields_Index = {}", field.Index)
                                   : AssignFields(field, DefinitionFields),
                         Sql("CustomFields_uuid = {}", UuidOrNew(field.Uuid)));
        LogRecordChange(session, ChangeOrigin::CustomField, {"custom_fields", "CustomFields_uuid", "CustomFields_ID"},
                        {keys.last(), field.Id == 0 ? MyInsert : Myedit, field.Uuid, logging});
    }
    return keys.first();
}

void MatchColumns(Tu_session& session, const QList<Definition>& definitions)
{
    for (const Definition& definition : definitions)
        CheckColumnName(session, definition.Row);
    {
        // A changed column cannot be rolled back, so first make sure that the rows will be accepted.
        Transaction trial(*session.Connection);
        WriteDefinitions(session, definitions, false);
    }
    for (const Definition& definition : definitions)
        MatchColumn(session, definition.Row);
}

}  // namespace

int insup_custom_fields(Tu_session& session, const CustomFieldRow& field, const CustomFieldWrite& write)
{
    const QList<Definition> definitions = DefinitionsOf(session, field, write);
    if (!write.IndexOnly && field.Type != CustomFieldType::NoColumn)
        MatchColumns(session, definitions);

    Transaction transaction(*session.Connection);
    const int key = WriteDefinitions(session, definitions, write.IndexOnly);
    transaction.Commit();
    return key;
}

int GetCustomFieldId(Tu_session& session, int cardKind, const QString& fieldName)
{
    return session.Connection->RunSelect(
        Sql("select CustomFields_ID from custom_fields where CustomFields_FieldName = {} and CustomFields_CardID = {}",
            QuotedSqlStr(fieldName), cardKind),
        0);
}
