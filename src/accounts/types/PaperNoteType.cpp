#include "accounts/types/PaperNoteType.h"

#include "accounts/AccFunctions.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/writers/RowWriter.h"

namespace {

constexpr auto TypeFields = std::tuple{
    Field{"pnt_name", &PaperNoteTypeRecord::pnt_name, Stored::Trimmed},
    Field{"pnt_ename", &PaperNoteTypeRecord::pnt_ename, Stored::Trimmed},
    Field{"pnt_recacc", &PaperNoteTypeRecord::pnt_recacc},
    Field{"pnt_payacc", &PaperNoteTypeRecord::pnt_payacc},
    Field{"pnt_menu", &PaperNoteTypeRecord::pnt_menu, Stored::Trimmed},
    Field{"pnt_emenu", &PaperNoteTypeRecord::pnt_emenu, Stored::Trimmed},
    Field{"pnt_genbn", &PaperNoteTypeRecord::pnt_genbn},
    Field{"pnt_type", &PaperNoteTypeRecord::pnt_type},
    Field{"pnt_comacc", &PaperNoteTypeRecord::pnt_comacc},
    Field{"pnt_acomacc", &PaperNoteTypeRecord::pnt_acomacc},
    Field{"pnt_defcurid", &PaperNoteTypeRecord::pnt_defcurid},
    Field{"pnt_bntypeid", &PaperNoteTypeRecord::pnt_bntypeid},
    Field{"pnt_defbankid", &PaperNoteTypeRecord::pnt_defbankid},
    Field{"pnt_autocollect", &PaperNoteTypeRecord::pnt_autocollect},
    Field{"pnt_DefPerlevel", &PaperNoteTypeRecord::pnt_DefPerlevel},
    Field{"pnt_Optypes", &PaperNoteTypeRecord::pnt_Optypes, Stored::Trimmed},
    Field{"Pnt_specialBanklist", &PaperNoteTypeRecord::Pnt_specialBanklist, Stored::Trimmed},
    Field{"Pnt_specialSourceBanklist", &PaperNoteTypeRecord::Pnt_specialSourceBanklist, Stored::Trimmed},
    Field{"Pnt_customfields", &PaperNoteTypeRecord::Pnt_customfields, Stored::Trimmed},
};

}  // namespace

TBC_PaperNoteType::TBC_PaperNoteType(Tu_session& session) : FSession(&session)
{
    clear();
}

void TBC_PaperNoteType::clear()
{
    static_cast<PaperNoteTypeRecord&>(*this) = {};
    pnt_defcurid = FSession->AccFunctions->GetBasicCurrencyId();
    paper_notetype_uuid = FSession->Functions->GetNewUuid(true);
}

bool TBC_PaperNoteType::LoadById(int id)
{
    const TQuery row = FSession->Connection->Query(Sql("select * from paper_notetype where pnt_id = {}", id));
    if (row.IsEmpty()) {
        clear();
        return false;
    }
    pnt_id = id;
    LoadFields(*this, row, TypeFields);
    paper_notetype_uuid = row["paper_notetype_uuid"].AsString();
    Display_Name = FSession->Name(pnt_name, pnt_ename);
    return true;
}

void TBC_PaperNoteType::LoadPaperType(int id)
{
    if (!LoadById(id))
        FSession->Refuse(3000, 3807_tag);
}

bool TBC_PaperNoteType::CheckData() const
{
    FSession->Functions->CheckReadOnlymod();
    if (!IsRecivePaper() && !IsPayPaper())
        FSession->Refuse(3001, 2880_tag, 1289_tag);
    if (IsRecivePaper() && pnt_recacc == 0)
        FSession->Refuse(3002, 2880_tag, 1338_tag);
    if (IsPayPaper() && pnt_payacc == 0)
        FSession->Refuse(3003, 2880_tag, 1338_tag);
    if (pnt_name.trimmed().isEmpty())
        FSession->Refuse(3004, 2880_tag, 1535_tag);
    if (pnt_Optypes.isEmpty())
        FSession->Refuse(3005, 2880_tag, 2591_tag);
    if (FSession->Connection->CheckIfQueryHaveResult(
            Sql("select 1 from paper_notetype where pnt_name = {} and pnt_id <> {}", QuotedSqlStr(pnt_name), pnt_id)))
        FSession->Refuse(3006, 2899_tag);
    return true;
}

bool TBC_PaperNoteType::SaveData(bool checkDataValidation)
{
    if (checkDataValidation)
        CheckData();
    pnt_id = insup_paper_notetype(*FSession, *this);
    return true;
}

int insup_paper_notetype(Tu_session& session, const PaperNoteTypeRecord& type)
{
    return WriteRow(*session.Connection, {"paper_notetype", "pnt_id", type.pnt_id}, AssignFields(type, TypeFields),
                    Sql("paper_notetype_uuid = {}", UuidOrNew(type.paper_notetype_uuid)));
}
