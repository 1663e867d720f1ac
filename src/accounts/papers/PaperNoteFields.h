// The columns of a paper note, for the sources of this folder only. The type and the uuid are not among them.
#pragma once

#include "accounts/papers/PaperNote.h"
#include "core/sql/Fields.h"

namespace PaperNoteFields {

using Note = PaperNoteRecord;

constexpr auto Edited = std::tuple{
    Field{"pn_tid", &Note::pn_tid},
    Field{"pn_number", &Note::pn_number, Stored::Trimmed},
    Field{"pn_releasedate", &Note::pn_releasedate, Stored::DateOnly},
    Field{"pn_InOut", &Note::pn_InOut},
    Field{"pn_fto_accid", &Note::pn_fto_accid},
    Field{"pn_fto_ccid", &Note::pn_fto_ccid},
    Field{"pn_accid", &Note::pn_accid},
    Field{"pn_ccid", &Note::pn_ccid},
    Field{"pn_value", &Note::pn_value},
    Field{"pn_curid", &Note::pn_curid},
    Field{"pn_curequal", &Note::pn_curequal},
    Field{"pn_note", &Note::pn_note, Stored::Trimmed},
    Field{"pn_prelevel", &Note::pn_prelevel},
    Field{"pn_uid", &Note::pn_uid},
    Field{"pn_brid", &Note::pn_brid},
    Field{"pn_Cdatetime", &Note::pn_Cdatetime},
    Field{"pnt_enternalnum", &Note::pnt_enternalnum, Stored::Trimmed},
    Field{"pnt_bankid", &Note::pnt_bankid},
    Field{"pn_payee", &Note::pn_payee, Stored::Trimmed},
    Field{"pnt_exporterbankid", &Note::pnt_exporterbankid},
    Field{"pn_delid", &Note::pn_delid},
    Field{"pn_drawer", &Note::pn_drawer, Stored::Trimmed},
    Field{"pn_drawee", &Note::pn_drawee, Stored::Trimmed},
    Field{"Pn_Sn", &Note::Pn_Sn, Stored::Trimmed},
    Field{"pn_iscache", &Note::pn_iscache},
    Field{"pn_FPOnly", &Note::pn_FPOnly},
    Field{"pn_DueDate", &Note::pn_DueDate},
    Field{"pn_CO", &Note::pn_CO},
    Field{"pn_ClientId", &Note::pn_ClientId},
    Field{"pn_Client_accid", &Note::pn_Client_accid},
    Field{"pn_mseries", &Note::pn_mseries},
};

// An edit never writes these.
constexpr auto Inserted = std::tuple{
    Field{"pb_bnid", &Note::pb_bnid},         Field{"pn_stat", &Note::pn_stat},
    Field{"pn_orgin", &Note::pn_orgin},       Field{"pn_orginid", &Note::pn_orginid},
    Field{"pn_ComValue", &Note::pn_ComValue}, Field{"pn_remainVal", &Note::pn_remainVal},
};

constexpr auto All = std::tuple_cat(
    std::tuple{Field{"pn_id", &Note::pn_id}, Field{"pn_MaturityDate", &Note::pn_MaturityDate}}, Edited, Inserted);

}  // namespace PaperNoteFields
