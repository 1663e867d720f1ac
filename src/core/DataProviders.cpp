#include "core/DataProviders.h"

#include "platform/CommaText.h"
#include "platform/Exception.h"

TQorvanDataProvider::TQorvanDataProvider(const QString& name, const QString& title, const QString& description)
    : Name(name), Title(title), Description(description)
{
}

void TQorvanDataProvider::AddElement(const QString& name, const QString& title, const QStringList& valuesTitles)
{
    if (!ElementByName(name).Name.isEmpty())
        throw Exception("Element name already exists");
    FElements.append({int(valuesTitles.size()), name, title, JoinCommaText(valuesTitles)});
}

TQorvanDataElement TQorvanDataProvider::ElementByName(const QString& name) const
{
    for (const TQorvanDataElement& element : FElements)
        if (element.Name.compare(name, Qt::CaseInsensitive) == 0)
            return element;
    return {};
}

QVariant TQorvanDataProvider::GetElementData(const QString& elementName, const QStringList& values) const
{
    return OnGetElementData ? OnGetElementData(Name, elementName, values) : QVariant();
}

QVariant TQorvanDataProvider::GetElementSQL(const QString& elementName, const QStringList& values) const
{
    return OnGetElementSQL ? OnGetElementSQL(Name, elementName, values) : QVariant();
}

void TQorvanDataProviders::AddDataProvider(TQorvanDataProvider& provider)
{
    if (std::ranges::count(FProviders, provider.Name, &TQorvanDataProvider::Name) > 0)
        throw Exception("Provider name already exists");
    FProviders << &provider;
}

TQorvanDataProvider* TQorvanDataProviders::ProviderByName(const QString& name) const
{
    for (TQorvanDataProvider* provider : FProviders)
        if (provider->Name.compare(name, Qt::CaseInsensitive) == 0)
            return provider;
    return nullptr;
}

QVariant TQorvanDataProviders::GetElementData(const QString& providerName, const QString& elementName,
                                              const QStringList& values) const
{
    const TQorvanDataProvider* provider = ProviderByName(providerName);
    return provider ? provider->GetElementData(elementName, values) : QVariant();
}

QVariant TQorvanDataProviders::GetElementSQL(const QString& providerName, const QString& elementName,
                                             const QStringList& values) const
{
    const TQorvanDataProvider* provider = ProviderByName(providerName);
    return provider ? provider->GetElementSQL(elementName, values) : QVariant();
}
