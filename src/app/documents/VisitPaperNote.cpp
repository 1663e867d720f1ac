#include "app/documents/VisitPaperNote.h"

#include "accounts/AccFunctions.h"
#include "accounts/types/PaperNoteType.h"
#include "app/DataModule.h"
#include "app/documents/PaperNoteForm.h"
#include "app/home/Today.h"
#include "app/shared/Figures.h"
#include "app/shared/Printing.h"
#include "app/visits/DelegateVisit.h"
#include "catalogue/Client.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"

namespace {

constexpr int CurrencyMissing = 2005;
constexpr int ValueMissing = 2003;
constexpr int HasOperations = 2008;

}  // namespace

VisitPaperNote::VisitPaperNote(TDataModule1& app, const PaperNoteRequest& request)
    : Note(app.Session), FApp(app), FEveId(request.EventId)
{
    if (request.Id > 0) {
        Note.LoadPaper(request.Id);
        FStoredValue = Note.pn_value;
        // Held while the note is open, and told to whoever opens it meanwhile.
        Note.LockOnEdit = true;
        Note.SetEditMode(true);
        return;
    }
    Note.SetPaperTypeId(request.TypeId);
    Note.pn_brid = app.Session.Branch->br_id;
    Note.pn_orgin = request.OriginType;
    Note.pn_orginid = request.OriginId;
    Note.pn_InOut = Note.PaperNoteType->IsRecivePaper() ? PaperNoteRecord::Received : PaperNoteRecord::Paid;
    Note.pn_ClientId = request.ClientId != 0 ? request.ClientId : app.Visit->FClient->Client_ID;
    Note.pn_curid = request.CurrencyId;
    Note.pnt_bankid = Note.PaperNoteType->pnt_defbankid;
    Note.pn_releasedate = Note.pn_MaturityDate = Now();
}

bool VisitPaperNote::Save()
{
    Tu_session& session = FApp.Session;
    if (Note.pn_curid == 0)
        session.Refuse(CurrencyMissing, 9544_tag);
    if (!IsStored() || Note.pn_value != FStoredValue)
        Note.pn_value = session.Functions->StoredAmount(Note.pn_value, ValueMissing, 529_tag);
    // The keypad's sign key can make the amount negative, which would turn a received cheque into a paid one; one
    // of nothing is asked for as such by the note's own checks.
    if (Note.pn_value != 0 && session.Functions->RoundVal(Note.pn_value) <= 0)
        session.Refuse(ValueMissing, session.Labelled(529_tag, session.Text(9541_tag)));
    Note.pn_delid = FApp.DelegateId;
    Note.pn_uid = session.user->UserID;
    // The check may ask the user, so it comes before the books are locked.
    if (!Note.CheckData())
        return false;

    bool saved = false;
    WriteWhole(session, [&] {
        BooksTransaction transaction(*session.Connection);
        if (!Note.SaveData({.CheckDataVaildation = false}))
            return;
        if (FApp.Visit->FOpened)
            FApp.Visit->AddEvent({.eve_id = FEveId,
                                  .eve_type = VisitEvent::PaperNote,
                                  .eve_orgin_id = Note.pn_id,
                                  .eve_orgin_type = Note.PaperTypeId(),
                                  .eve_info = PaperNoteText(session, Note.pn_id)});
        transaction.Commit();
        saved = true;
    });
    return saved;
}

void VisitPaperNote::Delete()
{
    const int id = Note.pn_id;
    WriteWhole(FApp.Session, [&] {
        BooksTransaction transaction(*FApp.Session.Connection);
        if (!Note.DeletePaperNot())
            FApp.Session.Refuse(HasOperations, 9872_tag);
        FApp.Visit->DelEvent(VisitEvent::PaperNote, id);
        transaction.Commit();
    });
}

void VisitPaperNote::Print() const
{
    Tu_session& session = FApp.Session;
    const TBc_AccFunctions& accounts = *session.AccFunctions;
    const auto line = [&](Tag caption, const QString& value) { return PrintLine(session.Text(caption), value); };
    const QString type = accounts.GetPnname(Note.PaperTypeId());
    const QString currency = accounts.GetCurrencyName(Note.pn_curid);

    QStringList lines{PrintHeading(session.Text(4374_tag)),
                      line(4375_tag, QString::number(Note.pn_tid)),
                      line(251_tag, type),
                      line(2593_tag, Note.pn_number),
                      line(2595_tag, Note.pnt_enternalnum),
                      line(2598_tag, accounts.GetAccName(Note.pn_fto_accid)),
                      line(1338_tag, accounts.GetAccName(Note.PapersAccount())),
                      line(135_tag, currency),
                      line(276_tag, FloatToStr(Note.pn_curequal)),
                      line(2564_tag, session.Functions->Date2Str(Note.pn_releasedate)),
                      line(7547_tag, session.Functions->Date2Str(Note.pn_MaturityDate)),
                      line(105_tag, Note.pn_note),
                      line(529_tag, session.Functions->Format_price_print(Note.pn_value))};
    FillClientBalanceLines(session, Note.pn_ClientId, lines);
    PrintDocument(session, {.Variables = lines,
                            .RepName = "TfrmPaperNote",
                            .RepCaption = type,
                            .Param1 = Note.PaperTypeId(),
                            .RepCurId = Note.pn_curid,
                            .RepCurCode = currency,
                            .PrintGuild = Note.pn_uuid()});
}
