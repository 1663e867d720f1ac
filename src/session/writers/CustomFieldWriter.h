// The definition of a custom field, with its column.
#pragma once

#include "server/sync/ChangeLog.h"
#include "session/records/CustomFields.h"

struct CustomFieldRow
{
    int Id = 0;
    int CardID = CustomCard::Material;
    QString FieldName = {};  // the column: letters, digits and "_"
    CustomFieldType Type = CustomFieldType::Text;
    QString Name = {};
    QString EName = {};
    QString ENumValues = {};
    QString DefVal = {};
    bool Required = false;
    bool Unique = false;
    int GroupId = 0;
    int Index = 0;
    int DisplayLineNo = 0;
    int DisplayWidth = 0;
    int Length = 0;
    QString Uuid = {};
};

struct CustomFieldWrite
{
    bool IndexOnly = false;
    // Also for the kinds that mirror this one: those of the point of sale, of industry and of collations.
    bool WithSiblings = false;
    ChangeLogging Logging = {};
};

// A change of type empties the column. A name that is not plain, or is one of the table's own, raises 1412. It alters
// tables, so it cannot run inside a Transaction.
int insup_custom_fields(Tu_session& session, const CustomFieldRow& field, const CustomFieldWrite& write = {});

// The definition of that column in a kind; 0 when there is none.
int GetCustomFieldId(Tu_session& session, int cardKind, const QString& fieldName);
