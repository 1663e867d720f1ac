// A record's columns, listed once. Loading, writing and JSON all walk the list:
//
//     constexpr auto CurrencyFields = std::tuple{
//         Field{"Cur_id", &TDC_currency::Cur_id},
//         Field{"IsBasic", &TDC_currency::IsBasic},
//     };
//     LoadFields(*this, row, CurrencyFields);
//     connection.Insert(Sql("insert into currency set {}", AssignFields(*this, CurrencyFields)));
//
// A member is an integer, enum, bool (Y or N), Extended, double, QString, DateTime, QByteArray, or an optional of one.
// std::tuple_cat joins lists, where a key or a computed column is loaded but not written.
#pragma once

#include "core/sql/DataSet.h"
#include "core/sql/Sql.h"

#include <QJsonObject>
#include <tuple>

// How a member is written to its column, where the plain form will not do.
enum class Stored
{
    Plain,
    Trimmed,         // a text without the blanks around it
    DateOnly,        // a DateTime in a DATE column
    TimeOnly,        // a DateTime in a TIME column
    Digit,           // a bool as 1 or 0
    NullIfZero,      // an integer whose 0 is NULL
    NullIfMinusOne,  // an integer whose -1 is NULL
    MomentOrNull,    // a DateTime whose zero is NULL
};

// The writes that a column takes part in.
enum class Written
{
    Always,
    OnInsert,  // an update leaves it as it is
};

template <class Record, class T>
struct Field
{
    const char* Name;
    T Record::*Member;
    Stored As = Stored::Plain;
    Written When = Written::Always;
};

template <class Record, class T>
Field(const char*, T Record::*) -> Field<Record, T>;
template <class Record, class T>
Field(const char*, T Record::*, Stored) -> Field<Record, T>;
template <class Record, class T>
Field(const char*, T Record::*, Stored, Written) -> Field<Record, T>;

template <class Fields, class Visit>
void ForEachField(const Fields& fields, Visit visit)
{
    std::apply([&](const auto&... field) { (visit(field), ...); }, fields);
}

namespace FieldDetail {

Sql Column(const char* name);

template <class T>
SqlValue ToSql(const T& value, [[maybe_unused]] Stored as)
{
    if constexpr (std::is_same_v<T, QString>)
        return QuotedSqlStr(value, as == Stored::Trimmed);
    else if constexpr (std::is_same_v<T, DateTime>)
        return as == Stored::DateOnly                         ? DateToSql(value)
               : as == Stored::TimeOnly                       ? TimeToSql(value)
               : as == Stored::MomentOrNull && value.IsZero() ? Sql("NULL")
                                                              : DateTimeToSql(value);
    else if constexpr (std::is_same_v<T, bool>)
        return as == Stored::Digit ? SqlValue(int(value)) : SqlValue(value);
    else if constexpr (std::is_integral_v<T>)
        return as == Stored::NullIfZero                      ? SqlValue(NullIfZero(value))
               : as == Stored::NullIfMinusOne && value == -1 ? SqlValue(std::nullopt)
                                                             : SqlValue(value);
    else
        return value;
}

}  // namespace FieldDetail

// One member as JSON and back. Dates travel in their SQL form and bytes as Base64. Reading is lenient about numbers
// and flags that arrive as text.
QJsonValue ToJsonValue(bool value);
QJsonValue ToJsonValue(qint64 value);
QJsonValue ToJsonValue(Extended value);
QJsonValue ToJsonValue(const QString& value);
QJsonValue ToJsonValue(DateTime value);
QJsonValue ToJsonValue(const QByteArray& value);
void FromJsonValue(const QJsonValue& json, bool& value);
void FromJsonValue(const QJsonValue& json, qint64& value);
void FromJsonValue(const QJsonValue& json, Extended& value);
void FromJsonValue(const QJsonValue& json, QString& value);
void FromJsonValue(const QJsonValue& json, DateTime& value);
void FromJsonValue(const QJsonValue& json, QByteArray& value);

template <class T>
concept NarrowNumber = std::is_enum_v<T> || std::is_same_v<T, int> || std::is_same_v<T, double>;
template <class T>
using WideNumber = std::conditional_t<std::is_floating_point_v<T>, Extended, qint64>;

template <NarrowNumber T>
QJsonValue ToJsonValue(T value)
{
    return ToJsonValue(static_cast<WideNumber<T>>(value));
}

template <NarrowNumber T>
void FromJsonValue(const QJsonValue& json, T& value)
{
    WideNumber<T> wide = 0;
    FromJsonValue(json, wide);
    value = static_cast<T>(wide);
}

template <class T>
QJsonValue ToJsonValue(const std::optional<T>& value)
{
    return value ? ToJsonValue(*value) : QJsonValue();
}

template <class T>
void FromJsonValue(const QJsonValue& json, std::optional<T>& value)
{
    if (json.isNull())
        value.reset();
    else
        FromJsonValue(json, value.emplace());
}

// Every listed column must be in the row.
template <class Record, class Fields>
void LoadFields(Record& record, const Row& row, const Fields& fields)
{
    ForEachField(fields, [&]<class Owner, class T>(const Field<Owner, T>& field) {
        record.*field.Member = row[field.Name].template As<T>();
    });
}

// "a = 1, b = 'x'", for "insert into t set {}" and "update t set {}".
template <class Record, class Fields>
Sql AssignFields(const Record& record, const Fields& fields)
{
    QList<Sql> assignments;
    ForEachField(fields, [&](const auto& field) {
        assignments << Sql("{} = {}", FieldDetail::Column(field.Name),
                           FieldDetail::ToSql(record.*field.Member, field.As));
    });
    return Sql::Join(assignments);
}

// The same, of the columns that an update writes.
template <class Record, class Fields>
Sql AssignUpdatedFields(const Record& record, const Fields& fields)
{
    QList<Sql> assignments;
    ForEachField(fields, [&](const auto& field) {
        if (field.When == Written::Always)
            assignments << Sql("{} = {}", FieldDetail::Column(field.Name),
                               FieldDetail::ToSql(record.*field.Member, field.As));
    });
    return Sql::Join(assignments);
}

// "a, b"
template <class Fields>
Sql FieldColumns(const Fields& fields)
{
    QList<Sql> columns;
    ForEachField(fields, [&](const auto& field) { columns << FieldDetail::Column(field.Name); });
    return Sql::Join(columns);
}

// "1, 'x'", for a row of a many-row insert or the arguments of a routine.
template <class Record, class Fields>
Sql FieldValues(const Record& record, const Fields& fields)
{
    QList<Sql> values;
    ForEachField(fields,
                 [&](const auto& field) { values << Sql("{}", FieldDetail::ToSql(record.*field.Member, field.As)); });
    return Sql::Join(values);
}

template <class Record, class Fields>
QJsonObject FieldsToJson(const Record& record, const Fields& fields)
{
    QJsonObject json;
    ForEachField(fields,
                 [&](const auto& field) { json.insert(QLatin1String(field.Name), ToJsonValue(record.*field.Member)); });
    return json;
}

// A member without a key keeps its value.
template <class Record, class Fields>
void FieldsFromJson(Record& record, const QJsonObject& json, const Fields& fields)
{
    ForEachField(fields, [&](const auto& field) {
        if (const QJsonValue value = json.value(QLatin1String(field.Name)); !value.isUndefined())
            FromJsonValue(value, record.*field.Member);
    });
}
