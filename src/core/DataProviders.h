// Named sources of extra data that a printed document may ask for while the report engine lays it out.
#pragma once

#include <QStringList>
#include <QVariant>
#include <functional>

struct TQorvanDataElement
{
    int ValuesCount = 0;
    QString Name{};
    QString Caption{};
    QString ValuesTitles{};  // of its parameters, as comma text
};

using TOnGetElementData =
    std::function<QVariant(const QString& ProviderName, const QString& ElementName, const QStringList& Values)>;

class TQorvanDataProvider
{
public:
    TQorvanDataProvider(const QString& name, const QString& title, const QString& description);

    const QString Name;
    const QString Title;
    const QString Description;
    TOnGetElementData OnGetElementData;
    TOnGetElementData OnGetElementSQL;

    void AddElement(const QString& name, const QString& title, const QStringList& valuesTitles);
    const QList<TQorvanDataElement>& Elements() const { return FElements; }
    int ElementsCount() const { return int(FElements.size()); }
    // An empty element when there is none of that name.
    TQorvanDataElement ElementByName(const QString& name) const;

    // Null when the callback is not bound.
    QVariant GetElementData(const QString& elementName, const QStringList& values) const;
    QVariant GetElementSQL(const QString& elementName, const QStringList& values) const;

private:
    QList<TQorvanDataElement> FElements;
};

// Does not own its providers.
class TQorvanDataProviders
{
public:
    void AddDataProvider(TQorvanDataProvider& provider);
    int Count() const { return int(FProviders.size()); }
    TQorvanDataProvider* Get(int index) const { return FProviders.value(index); }
    TQorvanDataProvider* ProviderByName(const QString& name) const;

    // Null when there is no such provider.
    QVariant GetElementData(const QString& providerName, const QString& elementName, const QStringList& values) const;
    QVariant GetElementSQL(const QString& providerName, const QString& elementName, const QStringList& values) const;

private:
    QList<TQorvanDataProvider*> FProviders;
};
