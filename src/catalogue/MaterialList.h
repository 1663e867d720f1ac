// Many material cards read by one query, in their display order.
#pragma once

#include "catalogue/CardLists.h"
#include "catalogue/Material.h"

class DataSet;
class TQuery;

// Whatever is 0 or empty does not restrict.
struct MaterialFilter
{
    int ClassId = 0;
    IdList specialmatlist;
    CardChanges Changes;
    int pagenumber = 0;    // from 1
    Sql SpecialCondition;  // begins with "and"
};

struct MaterialListLoad
{
    int unit_type = UnitChoice::All;
    bool loadunits = true;
    bool withattachments = false;
    // Rows of InitMatQry to read in place of a query. Only the class restricts them, and they stay filtered by it.
    DataSet* LoadFrmMatQry = nullptr;
};

class TDC_material_List
{
public:
    static constexpr int PageSize = 500;

    explicit TDC_material_List(Tu_session& session, std::shared_ptr<TCustomField> customFields = {});

    void Clear();
    void Add(std::unique_ptr<TBC_material> material) { FMaterials.push_back(std::move(material)); }
    TBC_material& GetItem(int index) const { return *FMaterials.at(index); }
    int Count() const { return int(FMaterials.size()); }
    auto begin() const { return FMaterials.begin(); }
    auto end() const { return FMaterials.end(); }
    // -1 when it is not in the list.
    int GetMaterialIndexById(int materialId) const;
    // The smallest display position; -1 for an empty list.
    int GetMinMaxIndex() const;
    // Appends copies.
    void Assgin(const TDC_material_List& source);

    void LoadMatList(const MaterialFilter& filter = {}, const MaterialListLoad& load = {});
    // Those added, and those modified (once for each time), after that entry of the change log.
    void LoadNewMatList(qint64 fromTransactionId, MaterialFilter filter = {}, const MaterialListLoad& load = {});
    void LoadModfiedMatList(qint64 fromTransactionId, MaterialFilter filter = {}, const MaterialListLoad& load = {});
    // The uuids of those deleted after it.
    QStringList LoadDeletedMatList(qint64 fromTransactionId) const;
    int pagecount() const { return FPagecount; }
    void SaveMatListIndex() const;

    static TQuery InitMatQry(Tu_session& session, const MaterialFilter& filter = {});
    // A row for each unit of each material.
    static TQuery InitUnitQry(Tu_session& session, int classId = 0, const IdList& materials = {});
    // The WHERE clause.
    static Sql AddMatQryConditions(Tu_session& session, const MaterialFilter& filter);

    QJsonValue MaterialsAsJson() const;
    // An empty list travels as an empty object.
    QJsonValue MembersToJson() const;

    int MaxMatIndex = 0;
    bool AutoUpdateMatIndex = false;  // a load gives positions to the cards that have none, and stores them all

private:
    void ReadCards(const DataSet& rows, const MaterialListLoad& load);
    TBC_material& AddCard();

    Tu_session& FSession;
    std::shared_ptr<TCustomField> FCustomFields;
    std::vector<std::unique_ptr<TBC_material>> FMaterials;
    int FPagecount = 0;
};
