// Objects that all have the same keys, made faster than key by key: each starts as a copy of one that holds every key,
// null, and its values are set where the object keeps each key, with no search.
#pragma once

#include <QJsonObject>
#include <vector>

class JsonShape
{
public:
    explicit JsonShape(const QStringList& keys)
    {
        for (const QString& key : keys)
            FBlank.insert(key, QJsonValue());
        for (const QString& key : keys)
            FPlaces.push_back(std::distance(FBlank.constBegin(), FBlank.constFind(key)));
    }

    // An object with every key; `value(index)` gives the value of the index-th key, in the order given above. Where
    // a key was given twice, the later one's value stays, as when the object is written key by key.
    template <typename Values>
    void Fill(QJsonObject& object, const Values& value) const
    {
        object = FBlank;
        if (FPlaces.empty())
            return;
        const QJsonObject::iterator first = object.begin();
        for (qsizetype index = 0; index < qsizetype(FPlaces.size()); ++index)
            (first + FPlaces[index]).value() = value(index);
    }

private:
    QJsonObject FBlank;
    std::vector<qsizetype> FPlaces;
};
