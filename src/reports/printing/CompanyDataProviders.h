// What a print layout may look up in the company: accounts by code, materials by code, clients and delegates by name.
// Only the listed elements are answered.
#pragma once

#include "core/DataProviders.h"
#include "core/Tag.h"
#include "core/sql/Sql.h"

#include <deque>

class Tu_session;

class CompanyDataProviders : public TQorvanDataProviders
{
public:
    explicit CompanyDataProviders(Tu_session& session);
    Q_DISABLE_COPY_MOVE(CompanyDataProviders)

private:
    // From the key values to the select; empty when the user may not see the element.
    using Select = std::function<Sql(const QList<Sql>& keys)>;

    struct Element
    {
        const char* Name;
        Tag Caption;
        Sql Expression = {};  // the column of that name by default
        Sql Join = {};
        bool IsBalance = false;
    };

    void Begin(const char* table, Tag title, Tag keyTitle, const Sql& keyColumn);
    void Add(const QString& name, const QString& caption, const QStringList& keyTitles, Select select);
    void AddColumn(const QString& name, const QString& caption, const Element& source);
    void AddColumns(std::initializer_list<Element> elements);
    void AddCustomFields(int cardKind);
    void AddAccounts();
    void AddMaterials();
    void AddUnit(int position);
    void AddUnitBalance();
    void AddClients();
    void AddDelegates();
    Sql SelectOf(const QString& provider, const QString& element, const QList<Sql>& keys) const;

    Tu_session& FSession;
    std::deque<TQorvanDataProvider> FOwned;
    QHash<QString, Select> FSelects;  // by "provider.element" in lower case
    QString FKeyTitle;                // of the provider being built
    Sql FKeyColumn;
};
