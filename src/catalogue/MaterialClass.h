// The card of a material class, and the list of classes through which screens browse the catalogue.
#pragma once

#include "catalogue/MaterialList.h"

struct TDc_class_son
{
    int class_Id = 0;
    Extended class_Per = 0;

    QJsonValue MembersToJson() const;
};

// The members of a distributive class.
class TDc_class_sons : public QList<TDc_class_son>
{
public:
    explicit TDc_class_sons(Tu_session& session) : FSession(&session) {}

    void AddItem(int classId, Extended percent) { append({classId, percent}); }
    void Load(int classId);
    // Always answers true: a failure raises instead.
    bool Save(int classId) const;

private:
    Tu_session* FSession;
};

struct ClassLoad
{
    bool withmaterial = false;
    int unittype = UnitChoice::All;
    bool withattachment = false;
    DataSet* LoadFrmMatQry = nullptr;  // see MaterialListLoad
};

class TBC_mat_class : public TDc_Card, public MaterialClassRecord
{
public:
    // The cards of a list share the definitions of the custom fields; a card alone reads its own.
    explicit TBC_mat_class(Tu_session& session, std::shared_ptr<TCustomField> classFields = {},
                           std::shared_ptr<TCustomField> materialFields = {});

    void Clear(bool setDefaults = false) override;
    // The columns, and copies of the materials after those that it has.
    void Assgin(const TBC_mat_class& source);

    // False, and an empty card, when there is no such class.
    bool Load(int id, const ClassLoad& load = {});
    // From a row of a query whose select list is SelectList.
    void Load(const Row& row, const ClassLoad& load = {});
    static Sql SelectList(const Tu_session& session);
    void FillClassMatList(const MaterialListLoad& load = {}, const IdList& specialmatlist = {});

    bool CheckData(OPerationMode mode) override;
    bool SaveData(OPerationMode mode, bool checkData = true) override;
    bool Delete(const TProc& sendToRecycle = {});
    QString GeneratClassCode(int fatherId) const;
    void saveClassIndex() const;

    void LoadMatResturantLimit();
    void ClearMatResturantUsedAmount();

    TBC_material& material(int index) const { return MatList.GetItem(index); }
    int matcount() const { return MatList.Count(); }
    QString Class_color_Hex() const { return CardColorToHex(Class_color); }

    QJsonValue MembersToJson() const override;

    QString Display_Name;
    std::shared_ptr<TCustomField> ClassCustomField;
    StrArray ClassCustomFieldsVal;
    TDC_Attachment_List Attachments;
    TDC_material_List MatList;
    TDc_class_sons SubClasses;

private:
    bool OtherClassHas(const Sql& column, const QString& value) const;
    void CheckFather() const;
};
using TDC_mat_class = TBC_mat_class;

// Whatever is -1 or empty does not restrict.
struct ClassFilter
{
    bool JustSellClass = false;
    int ClassStorId = -1;
    int ClassFatherId = -1;
    IdList specialclasslist;          // these classes and all below them
    bool GetFatherListForCL = false;  // and all above them
    IdList specialMatlist;            // the classes of these materials, in place of specialclasslist
    CardChanges Changes;
};

class TBC_MatClass_List
{
public:
    explicit TBC_MatClass_List(Tu_session& session);

    void Clear();
    // Appends copies.
    void Assgin(const TBC_MatClass_List& source);

    void get_classes(const ClassFilter& filter = {}, ClassLoad load = {});
    // Those added, and those modified, after that entry of the change log.
    void GetNewClasses(qint64 fromTransactionId, ClassFilter filter = {}, const ClassLoad& load = {});
    void GetModifiedClasses(qint64 fromTransactionId, ClassFilter filter = {}, const ClassLoad& load = {});
    // The uuids of those deleted after it.
    QStringList GetDeletedClasses(qint64 fromTransactionId) const;
    void SaveCalssesIndex() const;

    TBC_mat_class& Get(int index) const { return *FClasses.at(index); }
    int classcount() const { return int(FClasses.size()); }
    auto begin() const { return FClasses.begin(); }
    auto end() const { return FClasses.end(); }
    // -1, null and -1 when there is none.
    int GetClassIdexById(int classId) const;
    TBC_material* GetMaterialIndexById(int materialId) const;
    int GetMinClassIndex() const;

    // The restaurant limits of the loaded materials. Nothing here writes to the database.
    void LoadMatResturantLimit();
    void ClearMatResturantUsedAmount();
    // False when nothing changed: the amount is 0, or the material is not loaded or has no limit.
    bool ChangeMatresturantLimit(int materialId, Extended addAmount);
    bool ChangeMatresturantUsedAmount(int materialId, Extended addAmount);
    bool CheckMAtLimitAvilableAmt(int materialId, Extended requiredAmount) const;

    QJsonValue ClassesAsJsonObject() const;
    QString ClassesAsJson() const;
    QJsonValue MembersToJson() const;

    int MaxClassIndex = 0;
    bool AutoUpdateClassIndex = false;  // a load gives positions to the cards that have none, and stores them all

private:
    Sql ClassesSelect(const ClassFilter& filter) const;
    IdList WantedClasses(const ClassFilter& filter) const;
    TBC_mat_class& AddCard();
    TBC_material* LimitedMaterial(int materialId, Extended amount) const;

    Tu_session& FSession;
    std::shared_ptr<TCustomField> FClassFields;
    std::shared_ptr<TCustomField> FMaterialFields;
    std::vector<std::unique_ptr<TBC_mat_class>> FClasses;
};
using TDC_MatClass_List = TBC_MatClass_List;
