// The form of a cheque or a promissory note that changes hands during a visit.
#pragma once

#include "platform/Numbers.h"
#include "session/records/VoucherOrigin.h"

#include <optional>

class TDataModule1;

struct PaperNoteRequest
{
    int Id = 0;  // 0 for a new note
    int TypeId = 0;
    int EventId = 0;  // the visit's event that stands for a stored note

    // What a new note pays, and what it starts with.
    PaperOrigin OriginType = PaperOrigin::None;
    int OriginId = 0;
    Extended Value = 0;
    int CurrencyId = 0;  // 0: the basic currency
    Extended Rate = 0;   // 0: the currency's present rate
    int ClientId = 0;    // 0: the client of the open visit
};

// The id of the saved note, 0 when it was deleted, and nothing when the user left it as it was.
std::optional<int> ShowPaperNote(TDataModule1& app, const PaperNoteRequest& request);
