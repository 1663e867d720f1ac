#include "accounts/AccFunctions.h"
#include "catalogue/MaterialClass.h"
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/MereonRtti.h"
#include "session/Trees.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

#include <QJsonDocument>

TBC_MatClass_List::TBC_MatClass_List(Tu_session& session)
    : FSession(session), FClassFields(LoadCustomFields(session, CustomCard::MaterialClass)),
      FMaterialFields(LoadCustomFields(session, CustomCard::Material))
{
}

void TBC_MatClass_List::Clear()
{
    MaxClassIndex = 0;
    FClasses.clear();
}

TBC_mat_class& TBC_MatClass_List::AddCard()
{
    return *FClasses.emplace_back(std::make_unique<TBC_mat_class>(FSession, FClassFields, FMaterialFields));
}

void TBC_MatClass_List::Assgin(const TBC_MatClass_List& source)
{
    MaxClassIndex = source.MaxClassIndex;
    for (int index = 0, count = source.classcount(); index < count; ++index)
        AddCard().Assgin(source.Get(index));
}

IdList TBC_MatClass_List::WantedClasses(const ClassFilter& filter) const
{
    const IdList classes =
        filter.specialMatlist.isEmpty()
            ? filter.specialclasslist
            : FSession.Connection->SelectIds(Sql(
                  "select distinct Material_Class_ID from material where Material_id in {}", filter.specialMatlist));
    return filter.GetFatherListForCL ? FSession.AccFunctions->GetSeriesList(classes, Tree::MaterialClasses)
                                     : FSession.StorFunctions->GetSubClassForClasslist(classes);
}

Sql TBC_MatClass_List::ClassesSelect(const ClassFilter& filter) const
{
    const TBC_Options& options = *FSession.Options;
    Sql sql("select {} from material_class", TBC_mat_class::SelectList(FSession));
    sql += filter.Changes.Join("Material_Class_ID");
    sql += "where Material_Class_ID > 0";
    sql += filter.Changes.Condition(ChangeOrigin::MaterialClass);
    sql += SqlIf(filter.JustSellClass, "and Material_Class_SellT = 'Y'");
    sql += SqlIf(filter.ClassStorId > -1, Sql("and Material_Class_DefStor = {}", filter.ClassStorId));
    sql += SqlIf(filter.ClassFatherId > -1, Sql("and Material_Class_Father = {}", filter.ClassFatherId));
    sql += SqlIf(options.UsesPosSettings() && !options.Cur_PosClasses.isEmpty(),
                 Sql("and Material_Class_ID in {}", options.Cur_PosClasses));
    sql += FSession.Functions->AddGeneralClassCondtions();
    if (!filter.specialclasslist.isEmpty() || !filter.specialMatlist.isEmpty())
        sql += Sql("and Material_Class_ID in {}", WantedClasses(filter));
    return sql + "order by Material_Class_index = -1, Material_Class_index, Material_Class_ID";
}

void TBC_MatClass_List::get_classes(const ClassFilter& filter, ClassLoad load)
{
    Clear();
    DataSet materials;
    if (load.withmaterial && !load.LoadFrmMatQry) {
        materials = TDC_material_List::InitMatQry(FSession);
        load.LoadFrmMatQry = &materials;
    }
    QList<int*> positions;
    for (const Row& row : FSession.Connection->Query(ClassesSelect(filter))) {
        TBC_mat_class& card = AddCard();
        card.MatList.AutoUpdateMatIndex = AutoUpdateClassIndex;
        card.Load(row, load);
        positions << &card.Class_index;
    }

    const ArrangedPositions arranged = ArrangePositions(positions, AutoUpdateClassIndex);
    MaxClassIndex = arranged.Highest;
    // Where a branch sees only some classes, its positions would upset the others'.
    if (arranged.Repaired && AutoUpdateClassIndex &&
        !(FSession.Branch->IsThereBranches() && FSession.Branch->IsThereCustomClassInBranches()))
        SaveCalssesIndex();
}

void TBC_MatClass_List::GetNewClasses(qint64 fromTransactionId, ClassFilter filter, const ClassLoad& load)
{
    filter.Changes = {CardChange::Added, fromTransactionId};
    get_classes(filter, load);
}

void TBC_MatClass_List::GetModifiedClasses(qint64 fromTransactionId, ClassFilter filter, const ClassLoad& load)
{
    filter.Changes = {CardChange::Modified, fromTransactionId};
    get_classes(filter, load);
}

QStringList TBC_MatClass_List::GetDeletedClasses(qint64 fromTransactionId) const
{
    return DeletedCardUuids(*FSession.Connection, ChangeOrigin::MaterialClass, fromTransactionId);
}

void TBC_MatClass_List::SaveCalssesIndex() const
{
    Transaction transaction(*FSession.Connection);
    for (const auto& card : FClasses)
        card->saveClassIndex();
    transaction.Commit();
}

int TBC_MatClass_List::GetClassIdexById(int classId) const
{
    const auto found = std::ranges::find(FClasses, classId, &TBC_mat_class::Class_ID);
    return found == end() ? -1 : int(found - begin());
}

TBC_material* TBC_MatClass_List::GetMaterialIndexById(int materialId) const
{
    for (const auto& card : FClasses) {
        if (const int index = card->MatList.GetMaterialIndexById(materialId); index >= 0)
            return &card->material(index);
    }
    return nullptr;
}

int TBC_MatClass_List::GetMinClassIndex() const
{
    return FClasses.empty() ? -1 : (*std::ranges::min_element(FClasses, {}, &TBC_mat_class::Class_index))->Class_index;
}

void TBC_MatClass_List::LoadMatResturantLimit()
{
    for (const auto& card : FClasses)
        card->LoadMatResturantLimit();
}

void TBC_MatClass_List::ClearMatResturantUsedAmount()
{
    for (const auto& card : FClasses)
        card->ClearMatResturantUsedAmount();
}

TBC_material* TBC_MatClass_List::LimitedMaterial(int materialId, Extended amount) const
{
    TBC_material* material = amount != 0 ? GetMaterialIndexById(materialId) : nullptr;
    return material && material->Material_Resturant_HaveLimit ? material : nullptr;
}

bool TBC_MatClass_List::ChangeMatresturantLimit(int materialId, Extended addAmount)
{
    TBC_material* material = LimitedMaterial(materialId, addAmount);
    if (material)
        material->Material_Resturant_RemainAmount += addAmount;
    return material;
}

bool TBC_MatClass_List::ChangeMatresturantUsedAmount(int materialId, Extended addAmount)
{
    TBC_material* material = LimitedMaterial(materialId, addAmount);
    if (material)
        material->Material_Resturant_UsedAmount += addAmount;
    return material;
}

bool TBC_MatClass_List::CheckMAtLimitAvilableAmt(int materialId, Extended requiredAmount) const
{
    const TBC_material* material = LimitedMaterial(materialId, requiredAmount);
    return !material || FSession.Functions->RoundCount(material->Material_Resturant_RemainAmount - requiredAmount -
                                                       material->Material_Resturant_UsedAmount) >= 0;
}

QJsonValue TBC_MatClass_List::ClassesAsJsonObject() const
{
    return TMereonRtti::serialize(FClasses);
}

QString TBC_MatClass_List::ClassesAsJson() const
{
    return QString::fromUtf8(QJsonDocument(ClassesAsJsonObject().toArray()).toJson(QJsonDocument::Compact));
}

QJsonValue TBC_MatClass_List::MembersToJson() const
{
    return ClassesAsJsonObject();
}
