#include "session/MereonRtti.h"

#include "platform/Exception.h"
#include "platform/Pictures.h"

namespace {

template <class Key>
QJsonArray WritePairs(const QMap<Key, QString>& pairs)
{
    QJsonArray json;
    for (const auto& [key, value] : pairs.asKeyValueRange())
        json.append(QJsonObject{{"key", key}, {"val", value}});
    return json;
}

template <class Key>
QMap<Key, QString> ReadPairs(const QJsonArray& json)
{
    QMap<Key, QString> pairs;
    for (const QJsonValue& pair : json) {
        Key key{};
        FromJsonValue(pair["key"], key);
        FromJsonValue(pair["val"], pairs[key]);
    }
    return pairs;
}

QJsonValue CellJson(const DbValue& value)
{
    const auto text = [&](auto toText) { return value.IsNull() ? QString() : toText(value.AsDateTime()); };
    switch (value.Kind()) {
    case FieldKind::Integer:
        return value.AsInt64();
    case FieldKind::Float:
        return double(value.AsFloat());
    case FieldKind::Date:
        return text(DateToStr);
    case FieldKind::Time:
        return text(TimeToStr);
    case FieldKind::DateTime:
        return text(DateTimeToStr);
    default:
        return value.AsString();
    }
}

}  // namespace

namespace JsonShape {

void Expect(bool rightShape)
{
    if (!rightShape)
        throw Exception("Invalid object");
}

QJsonValue Write(DateTime date)
{
    return DateToStr(date);
}

QJsonValue Write(const QStringList& lines)
{
    QJsonArray json;
    for (const QString& line : lines)
        json.append(QJsonObject{{"val", line}});
    return json;
}

QJsonValue Write(const QMap<QString, QString>& pairs)
{
    return WritePairs(pairs);
}

QJsonValue Write(const QMap<int, QString>& pairs)
{
    return WritePairs(pairs);
}

QJsonValue Write(const DataSet& rows)
{
    QJsonArray json;
    for (const Row& row : rows) {
        QJsonObject object;
        // Backwards, so that of two columns with one name the first wins.
        for (int column = rows.FieldCount() - 1; column >= 0; --column)
            object[rows.Fields[column].FieldName] = CellJson(row[column]);
        json.append(object);
    }
    return json;
}

void Read(const QJsonValue& json, DateTime& date)
{
    constexpr double LastDay = 2'958'466;  // the end of the year 9999
    const bool isDayCount = json.isDouble() && std::abs(json.toDouble()) < LastDay;
    const auto read = isDayCount ? DateTime::FromDays(json.toDouble()) : TryStrToDate(json.toString());
    Expect(read.has_value());
    date = *read;
}

void Read(const QJsonValue& json, QStringList& lines)
{
    const QJsonArray items = Argument{json};
    lines.clear();
    for (const QJsonValue& item : items)
        FromJsonValue(item.isObject() ? item["val"] : item, lines.emplace_back());
}

void Read(const QJsonValue& json, QMap<QString, QString>& pairs)
{
    pairs = ReadPairs<QString>(Argument{json});
}

void Read(const QJsonValue& json, QMap<int, QString>& pairs)
{
    pairs = ReadPairs<int>(Argument{json});
}

}  // namespace JsonShape
