// Deletes vouchers, paper notes and instalment plans by their keys. Each record goes whole or not at all.
#pragma once

#include "accounts/papers/PaperNote.h"
#include "accounts/vouchers/Bond.h"

// False when there is no such voucher.
bool Del_BondById(Tu_session& session, int bondId, const VoucherDelete& how = {});

// A refusal goes to the host's ErrorMsg and gives false.
bool Del_PaperNoteById(Tu_session& session, int noteId, const PaperNoteDelete& how = {},
                       const HostCallbacks& host = {});

struct OriginPaperNotes
{
    PaperOrigin Origin = PaperOrigin::None;
    int OriginId = 0;
    bool AllNotes = false;  // also those that have operations
    TProc OnStart = {};
};

// Goes on after a note that is refused, and then answers false.
bool Del_OriginPaperNotes(Tu_session& session, const OriginPaperNotes& notes, const HostCallbacks& host = {});
// The same as a step of a document's save or delete: a note that stays raises.
void RequireOriginPaperNotesDeleted(Tu_session& session, const OriginPaperNotes& notes);

// The vouchers of the instalments are deleted if the person says so, and else released.
// Always answers true: a failure raises instead.
bool Del_Installments(Tu_session& session, int installmentId, bool releaseOnly, const TDialogMsg& ask = {});
