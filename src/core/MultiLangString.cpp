#include "core/MultiLangString.h"

#include "core/QorvanGlobalProcs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString TMultiLangString::GetStr(int langId) const
{
    for (const auto& [key, text] : FStrsList)
        if (key == langId)
            return text;
    return {};
}

void TMultiLangString::SetStr(int langId, const QString& value)
{
    const auto found = std::ranges::find(FStrsList, langId, &std::pair<int, QString>::first);
    if (found == FStrsList.end())
        FStrsList.append({langId, value});
    else
        found->second = value;
}

QJsonArray TMultiLangString::ToJson() const
{
    QJsonArray pairs;
    for (const auto& [key, text] : FStrsList)
        if (!text.isEmpty())
            pairs.append(QJsonObject{{"Key", key}, {"Value", text}});
    return pairs;
}

QString TMultiLangString::AsJSONStr() const
{
    return QJsonDocument(ToJson()).toJson(QJsonDocument::Compact);
}

void TMultiLangString::SetAsJSONStr(const QString& json)
{
    FStrsList.clear();
    const QJsonArray pairs = QJsonDocument::fromJson(json.toUtf8()).array();
    for (const QJsonValue& pair : pairs)
        SetStr(JsonGetInt(pair.toObject(), "Key"), JsonGetStr(pair.toObject(), "Value"));
}
