// A paper note of the open visit. It is saved and deleted in one transaction with the visit's event.
#pragma once

#include "accounts/papers/PaperNote.h"

class TDataModule1;
struct PaperNoteRequest;

class VisitPaperNote
{
public:
    // Raises when a stored note, or the type of a new one, does not exist.
    VisitPaperNote(TDataModule1& app, const PaperNoteRequest& request);

    bool IsStored() const { return Note.pn_id != 0; }

    // Both raise a refusal.
    bool Save();
    void Delete();
    void Print() const;

    TBC_PaperNote Note;

private:
    TDataModule1& FApp;
    int FEveId;
    // As it was loaded: shown again as it stands, it keeps its digits.
    Extended FStoredValue = 0;
};
