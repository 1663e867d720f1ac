// One cost centre. Centres form a tree; a group centre lists other centres as its members.
#pragma once

#include "accounts/vouchers/Undo.h"
#include "core/QorvanGlobalTypes.h"

class Tu_session;

struct CostCentreRecord
{
    static constexpr int GroupType = 1;

    int CC_Id = 0;
    QString CC_Name;
    QString CC_eName;
    QString cc_Code;
    QString cc_uuid;
    QString CC_Note;
    int per_level = 0;
    int cc_Fatherid = 0;
    int cc_Sons = 0;
    int cc_type = 0;
    IntArray SubCCs;  // the members of a group centre
};

class TDC_cc : public CostCentreRecord
{
public:
    explicit TDC_cc(Tu_session& session) : FSession(session) {}

    void SetClassExternalEvents(TDialogMsg dialogMsg) { FDialogMsg = std::move(dialogMsg); }
    bool DialogMsg(const QString& question, bool defaultResult) const;

    // With `setDefaults` it keeps the father, and proposes a uuid and the next code below it.
    void Clear(bool setDefaults = false);
    void Load(int id);
    // These three answer true or raise.
    bool CheckData(OPerationMode mode) const;
    bool SaveData(OPerationMode mode, bool checkData = true);
    bool Delete();

    QString GeneratCCCode(int fatherId) const;
    // Renumbers all below a centre.
    void ReEncodeCC(int id);
    static QString get_cc_name(Tu_session& session, int id);

private:
    void CheckWritable() const;
    void Write(OPerationMode mode);
    void OfferToRenumberSiblings();

    Tu_session& FSession;
    TDialogMsg FDialogMsg;
    Undo FUndo;
};
