// The material card, with its units, classes, components, custom fields, attachments and picture.
#pragma once

#include "catalogue/Card.h"
#include "catalogue/Units.h"
#include "session/records/Attachments.h"
#include "session/writers/MaterialWriters.h"

struct TDc_process_detail
{
    int Material_Id = 0;
    int Material_Unit_ID = 0;
    int prd_type = 0;
    Extended Material_Ammount = 0;

    QJsonValue MembersToJson() const;
};

// The components of a produced material.
class TDc_process_details : public QList<TDc_process_detail>
{
public:
    explicit TDc_process_details(Tu_session& session) : FSession(&session) {}

    // Only one that has a material, a unit and a positive amount is added.
    void AddItem(const TDc_process_detail& component);
    void Load(int processId);
    // Always answers true: a failure raises instead.
    bool Save(int processId) const;

private:
    Tu_session* FSession;
};

// How much of a dish may still be sold, in base units, as it was when last read.
struct RestaurantLimitState
{
    bool Material_Resturant_HaveLimit = false;
    Extended Material_Resturant_RemainAmount = 0;
    Extended Material_Resturant_UsedAmount = 0;  // by the document being written; its writer keeps it
};

struct MaterialLoad
{
    int unit_type = UnitChoice::All;
    bool LoadUnits = true;
    bool LoadProcessDetails = true;
    bool withattachment = false;
    bool withPic = false;
};

class TBC_material : public TDc_Card, public MaterialRecord, public RestaurantLimitState
{
public:
    // The cards of a list share the definitions of their custom fields; a card alone reads its own.
    explicit TBC_material(Tu_session& session, std::shared_ptr<TCustomField> customFields = {});

    // With `setDefaults` the classes stay.
    void Clear(bool setDefaults = false) override;
    // Turns the card into a new one with the same contents.
    void InitForRepeat();
    void Assgin(const TBC_material& source);
    void SetPicture(const QImage& picture) { Material_Pic = picture; }

    // False, and an empty card, when there is no such material.
    bool Load(int id, const MaterialLoad& load = {});
    // From a row of a query whose select list is SelectList.
    void Load(const Row& row, const MaterialLoad& load = {});
    static Sql SelectList(const Tu_session& session);

    bool CheckData(OPerationMode mode) override;
    bool SaveData(OPerationMode mode, bool checkData = true) override;
    bool Delete(const TProc& sendToRecycle = {});
    void SaveMatIndex() const;
    // True when the company forbids repeats and another material, or a unit of another one, has the barcode.
    static bool ChecKReaptedBarcode(Tu_session& session, const QString& barcode, int exceptMaterialId);

    void ClearUseResturantLimit() { RestaurantLimitState::operator=({}); }
    void SetMatResturantLimit(bool haveLimit, Extended permittedAmount, int fromBillId);
    void LoadMatResturantLimit();

    TBC_mat_unit& mat_unit(int index) { return Funits[index]; }
    int unitcount() const { return int(Funits.size()); }
    QString mat_color_HEX() const { return CardColorToHex(mat_color); }
    Extended ItemBalance() const;
    QString ItemClassName() const;
    // How long ago it first moved, and last moved on the selling (-1) or the buying side. Empty for never or today.
    QString material_from() const;
    QString LastBillFrom(int direction) const;

    QJsonValue MembersToJson() const override;

    QString Display_Name;
    QString Material_Path;  // of its picture file
    IntArray Material_Class_List;
    TDC_mat_units Funits;
    TDc_process_details Process_details;
    std::shared_ptr<TCustomField> MatCustomField;
    StrArray MatCustomFieldsVal;
    TDC_Attachment_List Attachments;

private:
    void LoadUnits(int unitChoice);
    void CheckRequired() const;
    void CheckRepeats() const;
    void CheckUnit(int position) const;
    void CheckRemovedUnits() const;
    void WriteParts(OPerationMode mode);
    // A new card whose save went unanswered may have been stored all the same. Its uuid and its units' are made before
    // the first save, so that saved again it is found as that card, and its units as those that the lost save stored.
    bool AdoptStoredCard();
    QString AgeText(const Sql& daysSelect) const;

    bool FOldIs_pr = false;
};
using TDC_material = TBC_material;
