// Turns data objects into the JSON that they are exchanged in, and back. It knows no business class: a class takes
// part by having these methods, and keeps its field list in its source file.
//
//     QJsonValue TDC_x::MembersToJson() const { return TMereonRtti::WriteMembers(*this, XFields); }
//     void TDC_x::MembersFromJson(const QJsonValue& json) { TMereonRtti::ReadMembers(*this, json, XFields); }
//
// The list is one of core/sql/Fields.h. Here it may also name members that are lists, dictionaries, queries, other
// such classes or smart pointers to them; leave out secrets and references back to an owner. A class whose shape is not
// "one key for each member" (a payment condition, a list of postings or attachments) writes those two methods by hand.
//
// A class with an exchange format of its own has AsMereonJson() const and FromMereonJson(json) too, or only those.
// An enumeration travels by name when a function `QStringList EnumNames(TheEnum)` stands beside it, else by number.
#pragma once

#include "core/sql/Fields.h"

#include <QJsonArray>
#include <QMap>
#include <ranges>

class Tu_session;

class TMereonRtti
{
public:
    TMereonRtti() = delete;

    // `considerOwnForm` prefers the class's exchange format, and for a list that of its items.
    template <class T>
    static QJsonValue serialize(const T& value, bool considerOwnForm = false);
    // A member without a key keeps its value. JSON of the wrong shape raises "Invalid object".
    template <class T>
    static void DeSerialize(T& value, const QJsonValue& json, bool considerOwnForm = false);

    template <class Record, class Fields>
    static QJsonObject WriteMembers(const Record& record, const Fields& fields);
    template <class Record, class Fields>
    static void ReadMembers(Record& record, const QJsonValue& json, const Fields& fields);

    // Sample requests of the exchange formats. A class that has none gives null.
    static QJsonValue ExtractTemplate(Tu_session& session, const QString& className);
    static QJsonObject GetBillPaymentTemplate();
    static QJsonObject GetBillPNPaymentTemplate();
    static QJsonObject GetPaymentVoucherTemplate();
    static QJsonObject GetQuickVoucherTemplate();
};

// The types with a shape of their own.
namespace JsonShape {

QJsonValue Write(DateTime date);                        // the short date, without the time
QJsonValue Write(const QStringList& lines);             // [{"val": line}]
QJsonValue Write(const QMap<QString, QString>& pairs);  // [{"key": key, "val": value}]
QJsonValue Write(const QMap<int, QString>& pairs);
QJsonValue Write(const DataSet& rows);  // an object for each row; numbers as numbers, all else as text

void Read(const QJsonValue& json, DateTime& date);  // a short date, or a count of days
void Read(const QJsonValue& json, QStringList& lines);
void Read(const QJsonValue& json, QMap<QString, QString>& pairs);
void Read(const QJsonValue& json, QMap<int, QString>& pairs);

void Expect(bool rightShape);

template <class T>
concept Plain =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>;
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T value)
{
    EnumNames(value);
};
template <class T>
concept Nullable = requires(T value)
{
    *value;
    !value;
};

// Hands an exchange method whichever kind of JSON it asks for.
struct Argument
{
    const QJsonValue& Json;

    operator const QJsonValue&() const { return Json; }
    operator QJsonObject() const
    {
        Expect(Json.isObject());
        return Json.toObject();
    }
    operator QJsonArray() const
    {
        Expect(Json.isArray());
        return Json.toArray();
    }
};

}  // namespace JsonShape

template <class T>
QJsonValue TMereonRtti::serialize(const T& value, [[maybe_unused]] bool considerOwnForm)
{
    constexpr bool hasOwnForm = requires
    {
        value.AsMereonJson();
    };
    if constexpr (requires { value.MembersToJson(); }) {
        if constexpr (hasOwnForm) {
            if (considerOwnForm)
                return value.AsMereonJson();
        }
        return value.MembersToJson();
    } else if constexpr (hasOwnForm) {
        return value.AsMereonJson();
    } else if constexpr (std::is_same_v<T, Tu_session*>) {
        return QJsonObject();
    } else if constexpr (JsonShape::NamedEnum<T>) {
        return EnumNames(value).value(int(value));
    } else if constexpr (JsonShape::Plain<T>) {
        return ToJsonValue(value);
    } else if constexpr (std::is_same_v<T, QVariant>) {
        return QJsonValue::fromVariant(value);
    } else if constexpr (requires { JsonShape::Write(value); }) {
        return JsonShape::Write(value);
    } else if constexpr (JsonShape::Nullable<T>) {
        return value ? serialize(*value, considerOwnForm) : QJsonValue();
    } else {
        static_assert(std::ranges::range<T>, "the class needs MembersToJson or AsMereonJson");
        QJsonArray items;
        for (const auto& item : value)
            items.append(serialize(item, considerOwnForm));
        return items;
    }
}

template <class T>
void TMereonRtti::DeSerialize(T& value, const QJsonValue& json, [[maybe_unused]] bool considerOwnForm)
{
    const JsonShape::Argument argument{json};
    constexpr bool hasOwnForm = requires
    {
        value.FromMereonJson(argument);
    };
    if constexpr (requires { value.MembersFromJson(argument); }) {
        if constexpr (hasOwnForm) {
            if (considerOwnForm)
                return void(value.FromMereonJson(argument));
        }
        value.MembersFromJson(argument);
    } else if constexpr (hasOwnForm) {
        value.FromMereonJson(argument);
    } else if constexpr (std::is_same_v<T, Tu_session*>) {
        return;
    } else if constexpr (JsonShape::NamedEnum<T>) {
        const QStringList names = EnumNames(value);
        const qsizetype index = json.isString() ? names.indexOf(json.toString()) : json.toInt(-1);
        JsonShape::Expect(index >= 0 && index < names.size());
        value = T(index);
    } else if constexpr (JsonShape::Plain<T>) {
        JsonShape::Expect(!json.isObject() && !json.isArray());
        FromJsonValue(json, value);
    } else if constexpr (std::is_same_v<T, QVariant>) {
        value = json.toVariant();
    } else if constexpr (requires { JsonShape::Read(json, value); }) {
        JsonShape::Read(json, value);
    } else if constexpr (requires { value.has_value(); }) {
        json.isNull() ? value.reset() : DeSerialize(value.emplace(), json, considerOwnForm);
    } else if constexpr (JsonShape::Nullable<T>) {
        // Only its owner can make the object; one that is there is filled.
        if (value && !json.isNull())
            DeSerialize(*value, json, considerOwnForm);
    } else if (!json.isNull()) {
        static_assert(!JsonShape::Nullable<typename T::value_type>, "make the items in MembersFromJson");
        const QJsonArray items = argument;
        T list;
        for (const QJsonValue& item : items)
            DeSerialize(list.emplace_back(), item, considerOwnForm);
        value = std::move(list);
    }
}

template <class Record, class Fields>
QJsonObject TMereonRtti::WriteMembers(const Record& record, const Fields& fields)
{
    QJsonObject json;
    ForEachField(fields, [&](const auto& field) { json[QLatin1String(field.Name)] = serialize(record.*field.Member); });
    return json;
}

template <class Record, class Fields>
void TMereonRtti::ReadMembers(Record& record, const QJsonValue& json, const Fields& fields)
{
    JsonShape::Expect(json.isObject());
    ForEachField(fields, [&](const auto& field) {
        if (const QJsonValue member = json[QLatin1String(field.Name)]; !member.isUndefined())
            DeSerialize(record.*field.Member, member);
    });
}
