// A text with one value for each interface language, such as a column's caption in a saved layout.
#pragma once

#include <QList>
#include <QString>

class QJsonArray;

class TMultiLangString
{
public:
    QString GetStr(int langId) const;
    void SetStr(int langId, const QString& value);

    // [{"Key": language id, "Value": text}, ...], without the empty texts.
    QJsonArray ToJson() const;
    QString AsJSONStr() const;
    // What is no JSON array leaves no texts.
    void SetAsJSONStr(const QString& json);

private:
    QList<std::pair<int, QString>> FStrsList;
};
