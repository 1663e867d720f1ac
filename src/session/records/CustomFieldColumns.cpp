// The tables and columns that hold custom fields.
#include "session/records/CustomFields.h"

#include "session/BC_Usersession.h"

namespace {

struct CardTable
{
    const char* Name = "";
    const char* Key = "";
    // The program's own columns are NOT NULL, but for these; a custom one never is.
    QStringList NullableBuiltIns = {};
};

CardTable TableOf(int cardKind)
{
    static const QStringList ofBills{"bill_tid", "bill_checktime", "bill_cdatetime", "alterdatetime", "bill_status"};
    // A return's share of its sale's rounding, and of its discount and addition at each rate, is NULL on the lines
    // stored before it was kept.
    static const QStringList ofLines{"mat_col",      "expire_date",      "bill_createtime", "bill_delivtime",
                                     "bd_backround", "bd_backrounddisc", "bd_backroundadd", "bd_backroundvat",
                                     "bd_backdisc",  "bd_backdiscvat",   "bd_backadd",      "bd_backaddvat"};
    // In the order of CustomCard::Kind.
    static const QList<CardTable> tables{
        {"material", "Material_id", {"material_pic"}},
        {"client", "Client_ID", {"client_age"}},
        {"bill", "Bill_ID", ofBills},
        {"acc_bonds", "Bn_id", {"bn_ctime"}},
        {"hot_client", "hot_client_id"},
        {"hot_res", "res_id"},
        {"acc_moneymoves", "MM_Id"},
        {"bill_detail", "Bill_Detail_ID", ofLines},
        {"material_class", "Material_Class_ID"},
        {"industry_details", "ID"},
        {"industry_details_making", "ID"},
        {"pos_bill", "Bill_ID", ofBills},
        {"pos_bill_detail", "Bill_Detail_ID", ofLines},
        {"acc_collation_det", "acold_id", {"acold_accid", "acold_ccid", "acold_brid", "acold_acperid"}},
        {"paper_note", "pn_id", {"pn_maturitydate", "pn_tid", "pn_mseries"}},
    };
    return tables.value(cardKind);
}

}  // namespace

QString GetCustomFieldsTableName(int cardKind)
{
    return TableOf(cardKind).Name;
}

QString GetCustomFieldsKeyField(int cardKind)
{
    return TableOf(cardKind).Key;
}

Sql GetCustomFieldColumnType(CustomFieldType type, int length)
{
    using enum CustomFieldType;
    switch (type) {
    case Integer:
        return "INT DEFAULT NULL";
    case Text:
        return Sql("VARCHAR({}) DEFAULT NULL", length);
    case Date:
        return "DATE DEFAULT NULL";
    case Time:
        return "TIME DEFAULT NULL";
    case MultiChoice:
        return "VARCHAR(512) DEFAULT NULL";
    case Choice:
        return "VARCHAR(250) DEFAULT NULL";
    case Decimal:
        return "DOUBLE DEFAULT 0";
    default:
        return {};
    }
}

TColDataType GetCustomFieldGridDataType(CustomFieldType type, TColDataType fallback)
{
    using enum CustomFieldType;
    switch (type) {
    case Integer:
        return dtInteger;
    case Text:
        return dtString;
    case Date:
        return dtDate;
    case Time:
        return dtTime;
    case MultiChoice:
        return dtMultiSelection;
    case Choice:
        return dtPickList;
    case Decimal:
        return dtFloat;
    default:
        return fallback;
    }
}

CardColumns GetCardColumns(Tu_session& session, int cardKind)
{
    const CardTable table = TableOf(cardKind);
    CardColumns columns;
    if (!*table.Name)
        return columns;
    for (const Row& column : session.Connection->Query(Sql("show columns from {}", Identifier(table.Name)))) {
        const QString name = column["Field"].AsString().toLower();
        const bool isCustom = column["Null"].AsString() == u"YES" && !table.NullableBuiltIns.contains(name);
        (isCustom ? columns.Custom : columns.BuiltIn) << name;
    }
    return columns;
}

bool SyncCustomFieldsColumns(Tu_session& session)
{
    bool allAdded = true;
    for (const Row& definition : session.Connection->Query("select * from custom_fields order by CustomFields_ID")) {
        const Sql type = GetCustomFieldColumnType(definition["CustomFields_Type"].As<CustomFieldType>(),
                                                  definition["CustomFields_length"].AsInteger());
        if (type.IsEmpty())
            continue;
        const QString column = definition["CustomFields_FieldName"].AsString();
        const QString table = GetCustomFieldsTableName(definition["CustomFields_CardID"].AsInteger());
        allAdded &= Identifier::IsPlain(column) && !table.isEmpty() &&
                    session.Connection->AddUpdateTbColumn(column, table, type, {});
    }
    return allAdded;
}
