#include "catalogue/MaterialList.h"

#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/MereonRtti.h"
#include "session/records/CustomFields.h"

TDC_material_List::TDC_material_List(Tu_session& session, std::shared_ptr<TCustomField> customFields)
    : FSession(session), FCustomFields(customFields ? customFields : LoadCustomFields(session, CustomCard::Material))
{
}

void TDC_material_List::Clear()
{
    MaxMatIndex = 0;
    FMaterials.clear();
}

TBC_material& TDC_material_List::AddCard()
{
    return *FMaterials.emplace_back(std::make_unique<TBC_material>(FSession, FCustomFields));
}

int TDC_material_List::GetMaterialIndexById(int materialId) const
{
    const auto found = std::ranges::find(FMaterials, materialId, &TBC_material::Material_id);
    return found == end() ? -1 : int(found - begin());
}

int TDC_material_List::GetMinMaxIndex() const
{
    return FMaterials.empty() ? -1 : (*std::ranges::min_element(FMaterials, {}, &TBC_material::mat_index))->mat_index;
}

void TDC_material_List::Assgin(const TDC_material_List& source)
{
    MaxMatIndex = source.MaxMatIndex;
    for (int index = 0, count = source.Count(); index < count; ++index)
        AddCard().Assgin(source.GetItem(index));
}

Sql TDC_material_List::AddMatQryConditions(Tu_session& session, const MaterialFilter& filter)
{
    Sql sql("where material.Material_Class_ID <> 0");
    sql += SqlIf(filter.ClassId != 0, Sql("and material.Material_Class_ID = {}", filter.ClassId));
    sql += session.Functions->AddGeneralClassCondtions({"material.Material_Class_ID", false});
    sql += session.Functions->AddGeneralMatCondtions({.FilterDisActiveItems = true});
    sql += SqlIf(!filter.specialmatlist.isEmpty(), Sql("and material.Material_id in {}", filter.specialmatlist));
    return sql + filter.Changes.Condition(ChangeOrigin::Material) + filter.SpecialCondition;
}

TQuery TDC_material_List::InitMatQry(Tu_session& session, const MaterialFilter& filter)
{
    const bool paged = filter.pagenumber > 0;
    Sql sql("select {} {} from material", SqlIf(paged, "SQL_CALC_FOUND_ROWS"), TBC_material::SelectList(session));
    sql += filter.Changes.Join("material.Material_id");
    sql += AddMatQryConditions(session, filter);
    sql += "order by mat_index = -1, mat_index, material.Material_id";
    sql += SqlIf(paged, Sql("limit {}, {}", (filter.pagenumber - 1) * PageSize, PageSize));
    return session.Connection->Query(sql);
}

TQuery TDC_material_List::InitUnitQry(Tu_session& session, int classId, const IdList& materials)
{
    return session.Connection->Query(Sql("select * from material inner join units on Ut_Mat_ID = Material_id") +
                                     AddMatQryConditions(session, {classId, materials}));
}

void TDC_material_List::LoadMatList(const MaterialFilter& filter, const MaterialListLoad& load)
{
    Clear();
    FPagecount = 0;
    if (DataSet* given = load.LoadFrmMatQry) {
        given->ClearFilter();
        if (const int classId = filter.ClassId)
            given->SetFilter([classId](const Row& row) { return row["Material_Class_ID"].AsInteger() == classId; });
        ReadCards(*given, load);
        return;
    }
    const TQuery rows = InitMatQry(FSession, filter);
    if (filter.pagenumber > 0)
        FPagecount = (FSession.Connection->RunSelect("select found_rows()", 0) + PageSize - 1) / PageSize;
    ReadCards(rows, load);
}

void TDC_material_List::ReadCards(const DataSet& rows, const MaterialListLoad& load)
{
    QList<int*> positions;
    for (const Row& row : rows) {
        TBC_material& card = AddCard();
        card.Load(row, {.unit_type = load.unit_type,
                        .LoadUnits = load.loadunits,
                        .LoadProcessDetails = false,
                        .withattachment = load.withattachments});
        positions << &card.mat_index;
    }
    const ArrangedPositions arranged = ArrangePositions(positions, AutoUpdateMatIndex);
    MaxMatIndex = arranged.Highest;
    if (arranged.Repaired && AutoUpdateMatIndex)
        SaveMatListIndex();
}

void TDC_material_List::LoadNewMatList(qint64 fromTransactionId, MaterialFilter filter, const MaterialListLoad& load)
{
    filter.Changes = {CardChange::Added, fromTransactionId};
    LoadMatList(filter, load);
}

void TDC_material_List::LoadModfiedMatList(qint64 fromTransactionId, MaterialFilter filter,
                                           const MaterialListLoad& load)
{
    filter.Changes = {CardChange::Modified, fromTransactionId};
    LoadMatList(filter, load);
}

QStringList TDC_material_List::LoadDeletedMatList(qint64 fromTransactionId) const
{
    return DeletedCardUuids(*FSession.Connection, ChangeOrigin::Material, fromTransactionId);
}

void TDC_material_List::SaveMatListIndex() const
{
    Transaction transaction(*FSession.Connection);
    for (const auto& material : FMaterials)
        material->SaveMatIndex();
    transaction.Commit();
}

QJsonValue TDC_material_List::MaterialsAsJson() const
{
    return TMereonRtti::serialize(FMaterials);
}

QJsonValue TDC_material_List::MembersToJson() const
{
    return FMaterials.empty() ? QJsonObject() : MaterialsAsJson();
}
