#include "core/sql/Fields.h"

Sql FieldDetail::Column(const char* name)
{
    return Sql("{}", Identifier(QString::fromLatin1(name)));
}

QJsonValue ToJsonValue(bool value)
{
    return value;
}

QJsonValue ToJsonValue(qint64 value)
{
    return value;
}

QJsonValue ToJsonValue(Extended value)
{
    return double(value);
}

QJsonValue ToJsonValue(const QString& value)
{
    return value;
}

QJsonValue ToJsonValue(DateTime value)
{
    return SqlDateTimeStr(value);
}

QJsonValue ToJsonValue(const QByteArray& value)
{
    return QString::fromLatin1(value.toBase64());
}

void FromJsonValue(const QJsonValue& json, bool& value)
{
    const QByteArray text = json.toString().toUtf8();
    value = json.toBool() || json.toDouble() != 0 || DbValue(text, text.size(), FieldKind::Text).AsBoolean();
}

void FromJsonValue(const QJsonValue& json, qint64& value)
{
    Extended number = 0;
    FromJsonValue(json, number);
    value = json.toInteger(std::llrint(number));
}

void FromJsonValue(const QJsonValue& json, Extended& value)
{
    value = json.isDouble() ? FromDouble(json.toDouble()) : StrToFloatDef(json.toString(), json.toBool());
}

void FromJsonValue(const QJsonValue& json, QString& value)
{
    value = json.isDouble() ? FloatToStr(FromDouble(json.toDouble())) : json.toString();
}

void FromJsonValue(const QJsonValue& json, DateTime& value)
{
    const QString text = json.toString();
    value =
        json.isDouble() ? DateTime::FromDays(json.toDouble()) : SqlToDateTime(text, SqlToDate(text, SqlToTime(text)));
}

void FromJsonValue(const QJsonValue& json, QByteArray& value)
{
    value = QByteArray::fromBase64(json.toString().toLatin1());
}
