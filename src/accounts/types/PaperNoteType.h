// A kind of paper note (cheque, promissory note ...): whether it is received or paid, and where it posts.
#pragma once

#include "core/QorvanGlobalTypes.h"

class Tu_session;

// Values of pnt_type.
namespace PaperUse {
enum : int
{
    Received,
    Paid,
    Both
};
}

struct PaperNoteTypeRecord
{
    int pnt_id = 0;
    QString pnt_name;
    QString pnt_ename;
    QString Display_Name;  // in the session's language
    int pnt_recacc = 0;    // the papers accounts of received and of paid notes
    int pnt_payacc = 0;
    QString pnt_menu;
    QString pnt_emenu;
    bool pnt_genbn = true;  // a note writes its own voucher
    int pnt_type = PaperUse::Both;
    int pnt_comacc = 0;  // the commission's account and counter account
    int pnt_acomacc = 0;
    int pnt_defcurid = 1;
    int pnt_bntypeid = 0;
    int pnt_defbankid = 0;
    bool pnt_autocollect = true;
    int pnt_DefPerlevel = 0;
    QString pnt_Optypes = "-";
    QString Pnt_specialBanklist;
    QString Pnt_specialSourceBanklist;
    QString Pnt_customfields;
    QString paper_notetype_uuid;  // written on insert only
};

// It may be copied and assigned.
class TBC_PaperNoteType : public PaperNoteTypeRecord
{
public:
    explicit TBC_PaperNoteType(Tu_session& session);

    OPerationMode IsInsertMode() const { return pnt_id == 0 ? MyInsert : Myedit; }
    bool IsRecivePaper() const { return pnt_type == PaperUse::Received || pnt_type == PaperUse::Both; }
    bool IsPayPaper() const { return pnt_type == PaperUse::Paid || pnt_type == PaperUse::Both; }

    void clear();
    // For a type that does not exist both clear; the first answers false, the second raises 3000.
    bool LoadById(int id);
    void LoadPaperType(int id);
    // A broken rule raises EAccountException (3001 to 3006).
    bool CheckData() const;
    // Always answers true: a failure raises instead.
    bool SaveData(bool checkDataValidation = true);

private:
    Tu_session* FSession;
};

using TDC_PaperNoteType = TBC_PaperNoteType;

// A type without an id is inserted. Answers the id.
int insup_paper_notetype(Tu_session& session, const PaperNoteTypeRecord& type);
