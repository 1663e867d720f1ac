#include "session/writers/VoucherDeletes.h"

bool Del_BondById(Tu_session& session, int bondId, const VoucherDelete& how)
{
    if (bondId == 0)
        return false;
    TBC_Bond bond(session);
    return bond.LoadBondHeader(bondId) && bond.DelBond(how);
}

bool Del_PaperNoteById(Tu_session& session, int noteId, const PaperNoteDelete& how, const HostCallbacks& host)
{
    if (noteId == 0)
        return false;
    try {
        TBC_PaperNote note(session);
        note.SetClassExternalEvents(host);
        note.LoadPaper(noteId);
        return note.DeletePaperNot(how);
    } catch (const EAccountException& refusal) {
        if (host.ErrorMsg)
            host.ErrorMsg(refusal.Message());
        return false;
    }
}

bool Del_OriginPaperNotes(Tu_session& session, const OriginPaperNotes& notes, const HostCallbacks& host)
{
    if (notes.Origin == PaperOrigin::None)
        return false;
    const IdList ids = session.Connection->SelectIds(
        Sql("select pn_id from paper_note where pn_orgin = {} and pn_orginid = {} {} order by pn_id", notes.Origin,
            notes.OriginId, SqlIf(!notes.AllNotes, Sql("and not {}", TDC_PaperNote::HasOperationsSql()))));
    if (notes.OnStart)
        notes.OnStart();

    bool allDeleted = true;
    for (const int id : ids)
        allDeleted &= Del_PaperNoteById(session, id, {.WithItsGroup = true}, host);
    return allDeleted;
}

void RequireOriginPaperNotesDeleted(Tu_session& session, const OriginPaperNotes& notes)
{
    QString reason = session.Text(3561_tag, 4743_tag);
    if (!Del_OriginPaperNotes(session, notes, {.ErrorMsg = [&](const QString& refusal) { reason = refusal; }}))
        session.Refuse(1403, reason);
}

bool Del_Installments(Tu_session& session, int installmentId, bool releaseOnly, const TDialogMsg& ask)
{
    Tconnection& connection = *session.Connection;
    if (releaseOnly) {
        connection.Execute(
            Sql("update installment set Ins_Orgin = 0, Ins_OrginId = 0 where Ins_id = {}", installmentId));
        return true;
    }

    const Sql vouchers(R"(select Bn_Id
                          from installment_details
                          join acc_bonds on Bn_Orgin2 = {} and Bn_OrginId = Ind_Id
                          where Ind_Ins_Id = {})",
                       VoucherOrigin::Installment, installmentId);
    const QString question =
        session.Text(4725_tag) + "  " + QString::number(installmentId) + session.Text(4726_tag) + "؟";
    const bool deleteVouchers = ask && connection.CheckIfQueryHaveResult(vouchers) && ask(question, true);

    BooksTransaction transaction(connection);
    for (const int bondId : connection.SelectIds(vouchers))
        Del_BondById(session, bondId, {.JustRelease = !deleteVouchers});
    connection.Execute(
        Sql("delete from installment_details where Ind_Ins_Id = {}; delete from installment where Ins_id = {}",
            installmentId, installmentId));
    transaction.Commit();
    return true;
}
