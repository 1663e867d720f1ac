// Several paper notes of one type that belong together: those of a voucher, or a group that stands by itself.
#pragma once

#include "accounts/papers/PaperNote.h"

struct MultiPaperSave
{
    OPerationMode Mode = MyInsert;
    bool CheckDataVaildation = true;
    TDC_Bond* AAddDetToBnId = nullptr;  // the voucher that takes the notes' lines; its owner saves it
    const TDC_BondReleationsList* ABondRelationList = nullptr;
};

class TDc_MutiPaper
{
public:
    explicit TDc_MutiPaper(Tu_session& session);
    ~TDc_MutiPaper();
    Q_DISABLE_COPY_MOVE(TDc_MutiPaper)

    void Clear(bool initForInsert = false);
    // Begins a group that stands by itself.
    void InitForInsert();
    void LoadMultiPn(PaperOrigin origin, int originId);
    int PaperTypeId() const;
    void SetPaperTypeId(int typeId);  // raises 3000
    void LoadCustomFieldsType();
    void SetClassExternalEvents(HostCallbacks callbacks) { FHost = std::move(callbacks); }

    TBC_PaperNote& CreatePaperNote();
    int Count() const { return int(FNotes.size()); }
    TBC_PaperNote& GetItem(int index) const { return *FNotes.at(index); }
    TBC_PaperNote* GetItemById(int noteId) const;
    void DeleteItem(int index);
    // Leaves only the notes that have operations.
    void ClearUNPaidPaper();
    Extended GetTotal() const;
    bool CheckIfHaveOperation() const;
    qint64 GetNewSerial() const;

    // The user's rights; a refusal raises 1403.
    bool CheckAdd() const;
    bool CheckEdit() const;
    bool Checkdelete() const;
    // Raises 6001 to 6009; false when the person declines.
    bool CheckData(bool isInsert) const;
    // An edit writes the notes without operations anew, under new ids. All or nothing.
    bool SaveData(const MultiPaperSave& save = {});

    PaperOrigin pn_orgin = PaperOrigin::None;
    int pn_orginid = 0;
    const std::unique_ptr<TBC_PaperNoteType> PaperNoteType;
    const std::unique_ptr<TCustomField> paperCustomField;
    TPaperAccs PaperAccs;  // counter accounts that the notes share

private:
    void RequireRight(int position) const;
    void RequireEditable() const;
    bool CheckChange(int right) const;
    bool CheckNote(const TBC_PaperNote& note) const;
    void DoSave(const MultiPaperSave& save);
    void RefuseDroppingWorkedNotes() const;
    void RemoveNoteLines(TDC_Bond& bond) const;
    // Answers the notes that were saved, each with what the change log calls its save.
    std::vector<std::pair<TBC_PaperNote*, OPerationMode>> SaveNotes(const MultiPaperSave& save, TDC_Bond* group);
    void LoadSharedAccounts();
    Sql OfThisOrigin() const;

    Tu_session& FSession;
    HostCallbacks FHost;
    std::vector<std::unique_ptr<TBC_PaperNote>> FNotes;
    Undo FUndo;
};
